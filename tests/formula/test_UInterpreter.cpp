/*
 * Runs formulas through lexer, parser and interpreter and compares the numbers that come out, then
 * feeds the interpreter hand-built token programs to reach states the parser does not produce.
 * Channel values come from a terminal registered globally through SetTerminal, and sheet() goes
 * through a global hook, so the fixtures install both before a test and remove them afterwards.
 * Interpret takes its result off the shared stack, which is why the tests can read
 * UPNStack().Count to see what was left behind. A compiled program points into its token list, so
 * the list must live as long as the program is run.
 */
#include "FormulaTestUtil.h"

#include "uTerminal.h"
#include "WiredTerminal.h"

#include <limits>
#include <map>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN(); // "expect the formulas' NaN"
constexpr double Inf = std::numeric_limits<double>::infinity();

// Registers its own terminal for the length of one test. TearDown has to clear the global pointer,
// because m_terminal is destroyed with the fixture and the pointer would otherwise dangle.
class InterpreterTest : public testing::Test
{
protected:
    void SetUp() override { SetTerminal(&m_terminal); }
    void TearDown() override { SetTerminal(nullptr); }

    // Writes straight into the channel store without a range check, so keys must be valid channel
    // numbers. Channels that are not listed keep the value they had.
    void SetChannels(const std::map<int, double> &values)
    {
        for (const auto &[ch, v] : values)
            m_terminal.Kanal[std::size_t(ch)].Value = v;
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
    // compile the run still goes on with whatever program is there. The local c owns the tokens,
    // so Interpret must finish before it goes out of scope.
    double Eval(const char *source)
    {
        TCompiled c;
        CompileInto(QString::fromUtf8(source), c);
        EXPECT_TRUE(c.ParseOk) << source << ": " << c.LexError.toStdString()
                               << c.ParseError.toStdString();
        return Interpret(c.Upn);
    }

    TWiredTerminal m_terminal;
};

struct TEvalCase
{
    const char *Source;
    double Expected;
};

class Evaluates : public InterpreterTest, public testing::WithParamInterface<TEvalCase>
{
};

// The expected values in the tables below assume #1 = 2.5, #2 = 4 and #3 = -7; other channels such
// as #9 read 0, so "#1+#9" gives 2.5.
TEST_P(Evaluates, GivesTheResult)
{
    SetChannels({{1, 2.5}, {2, 4}, {3, -7}});
    const TEvalCase &c = GetParam();
    const double r = Eval(c.Source);
    ExpectFormulaResult(c.Expected, r, c.Source);
    // Compares bit patterns because NaN is not equal to itself, and many cases yield NaN.
    EXPECT_EQ(Bits(InterpreterResult()), Bits(r));
}

constexpr double Pi = 3.141592653589793;

// Operators of equal rank group from the left, also for powers: "2^3^2" is (2^3)^2 = 64, not 2^9 =
// 512. Division by zero gives NaN rather than infinity. The sum 2147483647+1 must not wrap around,
// so the addition has to happen in floating point.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, Evaluates,
    testing::Values(TEvalCase{"#1+#2", 6.5}, TEvalCase{"#1+#9", 2.5}, TEvalCase{"#0", 0},
                    TEvalCase{"7-10", -3}, TEvalCase{"6*7", 42}, TEvalCase{"7/2", 3.5},
                    TEvalCase{"8-2-1", 5}, TEvalCase{"8/4/2", 1}, TEvalCase{"2^3^2", 64},
                    TEvalCase{"1+2*3", 7}, TEvalCase{"(1+2)*3", 9}, TEvalCase{"-#1+2", -0.5},
                    TEvalCase{"-(#1+#2)", -6.5}, TEvalCase{"-#3", 7}, TEvalCase{"2*(-3)", -6},
                    TEvalCase{"10/0", NaN}, TEvalCase{"0/0", NaN}, TEvalCase{"1/(-0)", NaN},
                    TEvalCase{"1/(0/0)", NaN}, TEvalCase{"1.5*2", 3},
                    TEvalCase{"2147483647+1", 2147483648.0}));

// A leading minus binds tighter than the power: "-2^2" is (-1*2)^2 = 4, and "-1^0.5" is a
// fractional power of a negative base, hence NaN. Unlike a division by zero, "0^(-1)" gives
// infinity.
INSTANTIATE_TEST_SUITE_P(Power, Evaluates,
                         testing::Values(TEvalCase{"-1^0.5", NaN}, TEvalCase{"2^(-1)", 0.5},
                                         TEvalCase{"0^0", 1}, TEvalCase{"2^10", 1024},
                                         TEvalCase{"-2^2", 4}, TEvalCase{"(-2)^3", -8},
                                         TEvalCase{"4^0.5", 2}, TEvalCase{"0^2", 0},
                                         TEvalCase{"0^(-1)", Inf}, TEvalCase{"2^1024", Inf},
                                         TEvalCase{"(-8)^(1/3)", NaN},
                                         TEvalCase{"2^0.5", 1.4142135623730951}));

// With NaN on either side every comparison tested gives 0 except "/=", which gives 1, even when
// both sides are NaN.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, Evaluates,
    testing::Values(TEvalCase{"1==1", 1}, TEvalCase{"1==2", 0}, TEvalCase{"1/=2", 1},
                    TEvalCase{"1/=1", 0}, TEvalCase{"1<2", 1}, TEvalCase{"2<1", 0},
                    TEvalCase{"2<2", 0}, TEvalCase{"2<=2", 1}, TEvalCase{"3<=2", 0},
                    TEvalCase{"3>2", 1}, TEvalCase{"2>2", 0}, TEvalCase{"2>=2", 1},
                    TEvalCase{"1>=2", 0}, TEvalCase{"#2>#1", 1}, TEvalCase{"1+1==2", 1},
                    TEvalCase{"(0/0)==(0/0)", 0}, TEvalCase{"1==(0/0)", 0},
                    TEvalCase{"(0/0)/=(0/0)", 1}, TEvalCase{"(0/0)/=1", 1}, TEvalCase{"(0/0)<1", 0},
                    TEvalCase{"1<(0/0)", 0}, TEvalCase{"(0/0)<=1", 0}, TEvalCase{"(0/0)>1", 0},
                    TEvalCase{"1>(0/0)", 0}, TEvalCase{"(0/0)>=1", 0}));

// In min and max a NaN decides the result only as the last argument: "max(1;0/0)" is NaN but
// "max(0/0;1)" is 1. The condition of if counts as true only above 0.000001, so -1, NaN and
// 0.000001 itself take the other branch, which is 0 when no third argument is given. The root's
// degree comes first in nroot. The last case is max(2.5;4)*2 = 8 plus sin(-7)/4.
INSTANTIATE_TEST_SUITE_P(
    Functions, Evaluates,
    testing::Values(
        TEvalCase{"min(3;1;2)", 1}, TEvalCase{"max(3;1;2)", 3}, TEvalCase{"min(5)", 5},
        TEvalCase{"max(#1;#2)", 4}, TEvalCase{"min(#1;#3)", -7}, TEvalCase{"max(1;0/0)", NaN},
        TEvalCase{"max(0/0;1)", 1}, TEvalCase{"min(2;0/0;1)", 1}, TEvalCase{"min(0/0;2;1)", 1},
        TEvalCase{"min(3;0/0)", NaN}, TEvalCase{"pi()", Pi}, TEvalCase{"eule()", 2.718281828459045},
        TEvalCase{"if(1;7)", 7}, TEvalCase{"if(0;7)", 0}, TEvalCase{"if(-1;1;2)", 2},
        TEvalCase{"if(0.000001;1;2)", 2}, TEvalCase{"if(0.0000011;1;2)", 1},
        TEvalCase{"if(0/0;1;2)", 2}, TEvalCase{"if(0/0;1)", 0}, TEvalCase{"if(#2>3;#1;9)", 2.5},
        TEvalCase{"sin(0)", 0}, TEvalCase{"sin(pi()/2)", 1}, TEvalCase{"cos(0)", 1},
        TEvalCase{"cos(pi())", -1}, TEvalCase{"tan(0)", 0}, TEvalCase{"tan(pi()/4)", 1},
        TEvalCase{"arcsin(1)", Pi / 2}, TEvalCase{"arcsin(-1)", -Pi / 2},
        TEvalCase{"arcsin(2)", NaN}, TEvalCase{"arcsin(-1.5)", NaN}, TEvalCase{"arcsin(0/0)", NaN},
        TEvalCase{"arccos(1)", 0}, TEvalCase{"arccos(-1)", Pi}, TEvalCase{"arccos(2)", NaN},
        TEvalCase{"arccos(0/0)", NaN}, TEvalCase{"arctan(1)", Pi / 4}, TEvalCase{"deg(pi())", 180},
        TEvalCase{"rad(180)", Pi}, TEvalCase{"deg(1)", 57.29577951308232}, TEvalCase{"sqrt(16)", 4},
        TEvalCase{"sqrt(0)", 0}, TEvalCase{"sqrt(-4)", NaN}, TEvalCase{"sqrt(0/0)", NaN},
        TEvalCase{"nroot(3;27)", 3}, TEvalCase{"nroot(2;16)", 4}, TEvalCase{"nroot(2;-4)", NaN},
        TEvalCase{"log(1000)", 3}, TEvalCase{"log(0)", NaN}, TEvalCase{"log(-1)", NaN},
        TEvalCase{"ln(eule())", 1}, TEvalCase{"ln(0)", NaN}, TEvalCase{"ln(-2)", NaN},
        TEvalCase{"abs(-3)", 3}, TEvalCase{"abs(3)", 3}, TEvalCase{"abs(0/0)", NaN},
        TEvalCase{"max(#1;#2)*2+sin(#3)/4", 8 + -0.6569865987187891 / 4}));

// The program stores channel numbers, not values, so one compiled program must follow the store
// from run to run. At exactly 5 the condition "#1>5" is false, which gives 0 in the first program
// and -100 in the second.
TEST_F(InterpreterTest, ChannelsAreReadAtEveryRun)
{
    TCompiled c;
    CompileInto(QStringLiteral("#1>5"), c);
    ASSERT_TRUE(c.ParseOk);
    SetChannels({{1, 6}});
    EXPECT_EQ(Interpret(c.Upn), 1.0);
    SetChannels({{1, 5}});
    EXPECT_EQ(Interpret(c.Upn), 0.0);

    TCompiled sw;
    CompileInto(QStringLiteral("if(#1>5;100;-100)"), sw);
    ASSERT_TRUE(sw.ParseOk);
    EXPECT_EQ(Interpret(sw.Upn), -100.0);
    SetChannels({{1, 5.5}});
    EXPECT_EQ(Interpret(sw.Upn), 100.0);
}

// Channel 1 holds 3 in the fixture's terminal, so a result of 1 instead of 4 shows that the store
// is no longer consulted.
TEST_F(InterpreterTest, WithoutTerminalChannelsReadZero)
{
    SetChannels({{1, 3}});
    TCompiled c;
    CompileInto(QStringLiteral("#1+1"), c);
    SetTerminal(nullptr);
    EXPECT_EQ(Interpret(c.Upn), 1.0);
}

// The order of the rules matters where two could apply. A zero exponent gives 1 even for a base of
// 0 or NaN, and only then does a zero base give 0 or, for a negative exponent, infinity. The
// exponent 2147483647 is still handled as a whole number, and being odd it keeps the sign of -1.
TEST(Power, FollowsTheRulesInOrder)
{
    const struct
    {
        double B, E, Expected;
    } cases[] = {{2, 0, 1},
                 {0, 0, 1},
                 {NaN, 0, 1},
                 {-5, 0, 1},
                 {0, 3, 0},
                 {0, 0.5, 0},
                 {0, -1, Inf},
                 {2, -2, 0.25},
                 {-2, 3, -8},
                 {-2, -3, -0.125},
                 {3, 5, 243},
                 {1.5, 2, 2.25},
                 {-1, 0.5, NaN},
                 {-1, 2147483647, -1},
                 // One past the whole-number range takes the exp/ln road, NaN for a negative base.
                 {-1, 2147483648.0, NaN},
                 {1, 2147483648.0, 1},
                 {2, 0.5, 1.4142135623730951},
                 {27, 1.0 / 3.0, 3}};
    for (const auto &c : cases)
        ExpectFormulaResult(c.Expected, Power(c.B, c.E),
                            "Power(" + std::to_string(c.B) + ", " + std::to_string(c.E) + ")");
}

// The pattern sets the sign bit, all eleven exponent bits and the top mantissa bit. std::isnan
// alone would accept a NaN without the sign, so the bits are compared too.
TEST(FormulaNaNValue, IsTheQuietNaNWithSignBit)
{
    EXPECT_EQ(Bits(FormulaNaN), 0xFFF8000000000000ULL);
    EXPECT_TRUE(std::isnan(FormulaNaN));
}

// Hand-made programs for what the parser never produces.
class ProgramTest : public InterpreterTest
{
protected:
    template <class T, class... A> void Add(A &&...args)
    {
        // The token lives on the heap, so the raw pointer put into the program stays valid when
        // the token list grows.
        m_tokens.push_back(std::make_unique<T>(std::forward<A>(args)...));
        m_program.push_back(m_tokens.back().get());
    }
    double Run() { return Interpret(m_program); }

    TTokenList m_tokens;
    std::vector<TToken *> m_program;
};

TEST_F(ProgramTest, EmptyProgramGivesZero)
{
    EXPECT_EQ(Run(), 0.0);
    EXPECT_EQ(UPNStack().Count, 0);
}

// The 5 is popped as the right operand and the missing left one reads as 0. The difference is
// pushed and then taken off as the result, which leaves the count at 0 and not below it.
TEST_F(ProgramTest, PopFromEmptyStackGivesZero)
{
    Add<TIntToken>(5);
    Add<TOperatorToken>(OpSub, &RoutineSub); // left operand missing: 0 - 5
    EXPECT_EQ(Run(), -5.0);
    EXPECT_EQ(UPNStack().Count, 0);
}

// None of the three skipped tokens may pop or push, so the 3 is still on top at the end.
TEST_F(ProgramTest, OperatorOrFunctionWithoutRoutineIsSkipped)
{
    Add<TIntToken>(3);
    Add<TOperatorToken>(OpBracketL, nullptr);
    Add<TFunctionToken>(99, nullptr);
    Add<TStringToken>(QStringLiteral("text"));
    EXPECT_EQ(Run(), 3.0);
}

// Channel 999 is the last one in the store. The numbers on both sides of the valid range read 0,
// so the two additions give 5 + (0 + 0).
TEST_F(ProgramTest, ChannelOutsideTheStoreReadsZero)
{
    m_terminal.Kanal[999].Value = 5;
    Add<TChannelToken>(999);
    Add<TChannelToken>(1000);
    Add<TChannelToken>(-1);
    Add<TOperatorToken>(OpAdd, &RoutineAdd);
    Add<TOperatorToken>(OpAdd, &RoutineAdd);
    EXPECT_EQ(Run(), 5.0);
}

TEST_F(ProgramTest, IfWithOtherArgumentCountTouchesNothing)
{
    for (int i = 1; i <= 4; ++i)
        Add<TIntToken>(i);
    Add<TFunctionToken>(5, &RoutineIf);
    // The parser refuses an if with four arguments, so the count is set by hand. The routine then
    // neither pops nor pushes: the 4 on top becomes the result and three values remain.
    static_cast<TFunctionToken *>(m_program.back())->ArgCount = 4;
    EXPECT_EQ(Run(), 4.0);
    EXPECT_EQ(UPNStack().Count, 3);
}

// The first run fills the stack exactly, and taking the result leaves 999 values. With one more
// push the top is still 1000, and the addition gives 1000 + 999 = 1999, where an accepted 1001
// would give 2001.
TEST_F(ProgramTest, StackHoldsAThousandValuesAndDropsFurtherPushes)
{
    for (int i = 1; i <= 1000; ++i)
        Add<TIntToken>(i);
    EXPECT_EQ(Run(), 1000.0);
    EXPECT_EQ(UPNStack().Count, 999);

    Add<TIntToken>(1001);
    EXPECT_EQ(Run(), 1000.0); // the 1001st push was dropped
    Add<TOperatorToken>(OpAdd, &RoutineAdd);
    EXPECT_EQ(Run(), 1999.0);
}

TEST_F(ProgramTest, RunsStartWithAnEmptyStack)
{
    Add<TIntToken>(1);
    Add<TIntToken>(2);
    EXPECT_EQ(Run(), 2.0);
    EXPECT_EQ(UPNStack().Count, 1);
    // Only the program is emptied; the old tokens stay owned by m_tokens. The next run adds 7 to a
    // missing operand, so it gives 7, where a leftover 1 would make it 8.
    m_program.clear();
    Add<TIntToken>(7);
    Add<TOperatorToken>(OpAdd, &RoutineAdd); // the 1 left over from before must not be seen
    EXPECT_EQ(Run(), 7.0);
}

// A stand-in for the sheet tab strip with two sheets.
int g_shownSheet = 1;
// Records the whole number that sheet() hands over, which the returned sheet number alone would
// not reveal.
std::vector<int> g_requested;
// A number outside 1 to 2 leaves the shown sheet as it is, and the return value is the sheet shown
// afterwards, not the one asked for.
int TwoSheets(int n)
{
    g_requested.push_back(n);
    if (n >= 1 && n <= 2)
        g_shownSheet = n;
    return g_shownSheet;
}

// The two globals outlive a test, so they are reset each time. The hook is removed again so that
// later tests do not call into this one.
class SheetTest : public InterpreterTest
{
protected:
    void SetUp() override
    {
        InterpreterTest::SetUp();
        g_shownSheet = 1;
        g_requested.clear();
        SetSheetSelectHook(&TwoSheets);
    }
    void TearDown() override
    {
        SetSheetSelectHook(nullptr);
        InterpreterTest::TearDown();
    }
};

TEST_F(SheetTest, SelectsExistingSheetAndReportsTheShownOne)
{
    EXPECT_EQ(Eval("sheet(2)"), 2.0);
    EXPECT_EQ(g_shownSheet, 2);
    EXPECT_EQ(Eval("sheet(7)"), 2.0);
    EXPECT_EQ(g_shownSheet, 2);
    EXPECT_EQ(Eval("sheet(1.9)"), 1.0); // truncated toward zero
    EXPECT_EQ(Eval("sheet(-1.5)"), 1.0);
    EXPECT_EQ(Eval("sheet(0/0)"), 1.0);
    EXPECT_EQ(Eval("sheet(10000000000.5)"), 1.0);
    // The number 1.9 arrives as 1, while -1.5, NaN and a value too large for an int all arrive as
    // 0, which selects nothing.
    EXPECT_EQ(g_requested, (std::vector<int>{2, 7, 1, 0, 0, 0}));
}

// Asks for sheet 3 so that the answer 1 cannot be mistaken for the argument handed back.
TEST(SheetWithoutHook, ReportsTheFirstSheet)
{
    SetSheetSelectHook(nullptr);
    TCompiled c;
    CompileInto(QStringLiteral("sheet(3)"), c);
    ASSERT_TRUE(c.ParseOk);
    EXPECT_EQ(Interpret(c.Upn), 1.0);
}

} // namespace
