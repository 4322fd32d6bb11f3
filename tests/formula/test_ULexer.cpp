/*
 * Feeds source text to the lexer and checks the tokens, the channel list, the error text and the
 * error position, then pins down the operator and function tables behind them. Tokenise fills two
 * lists that the caller owns and leaves its status in the lexer object, where a blank formula and
 * a faulty one are both not Ok but differ in Empty. Token lists are compared as short text, so the
 * numbers expected in that text are the Ids of the table rows checked at the end.
 */
#include "FormulaTestUtil.h"

#include "uQVConvert.h"

#include <cstring>

namespace {

struct TLexCase
{
    const char *Source;
    const char *Tokens;
    std::vector<int> Channels;
};

class LexerAccepts : public testing::TestWithParam<TLexCase>
{
};

TEST_P(LexerAccepts, GivesTokensAndChannelsInSourceOrder)
{
    const TLexCase &c = GetParam();
    // Real literals always use "." whatever the user's separator is.
    for (const QChar sep : {QChar(u','), QChar(u'.')}) {
        // The separator is a setting outside the lexer, so it outlasts this test; the loop ends
        // with "." and leaves that in force.
        SetDecimalSeparator(sep);
        TTokenList tokens;
        TIntList channels;
        TLexer lexer;
        EXPECT_TRUE(lexer.Tokenise(QString::fromUtf8(c.Source), tokens, channels)) << c.Source;
        EXPECT_TRUE(lexer.Ok());
        EXPECT_FALSE(lexer.Empty());
        EXPECT_TRUE(lexer.LastError().isEmpty());
        EXPECT_EQ(DescribeTokens(tokens), c.Tokens) << c.Source;
        EXPECT_EQ(ChannelVector(channels), c.Channels) << c.Source;
    }
}

// The longest operator wins: "===" reads as "==" and "=", while the blank in "< =" keeps two
// tokens apart. A comma is an operator, so "12,5" gives three tokens and not a real. Inside a
// string "/'" stands for a quote, so "'ab/'c'" holds ab'c, and a double quote can also end a
// string opened with a single one.
INSTANTIATE_TEST_SUITE_P(
    Table, LexerAccepts,
    testing::Values(
        TLexCase{"#1 + #2", "C1 O12 C2", {1, 2}}, TLexCase{"#1+#1", "C1 O12 C1", {1, 1}},
        TLexCase{"#0*#999", "C0 O14 C999", {0, 999}}, TLexCase{"#007", "C7", {7}},
        TLexCase{"12", "I12", {}}, TLexCase{"12.5", "R12.5", {}}, TLexCase{"12.", "R12", {}},
        TLexCase{"0.25", "R0.25", {}}, TLexCase{"2147483647", "I2147483647", {}},
        TLexCase{"12,5", "I12 O5 I5", {}},
        TLexCase{"== = ( ) , ; /= <= < >= > + - * / ^",
                 "O1 O2 O3 O4 O5 O6 O7 O8 O9 O10 O11 O12 O13 O14 O15 O16",
                 {}},
        TLexCase{"<=", "O8", {}}, TLexCase{"< =", "O9 O2", {}}, TLexCase{"===", "O1 O2", {}},
        TLexCase{"min max pi sheet if sin cos tan arcsin arccos arctan deg rad sqrt nroot "
                 "eule log ln abs",
                 "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 F13 F14 F15 F16 F17 F18 F19",
                 {}},
        TLexCase{"MAX(#1;#2)", "F2 O3 C1 O6 C2 O4", {1, 2}},
        TLexCase{"max(#1;#2)", "F2 O3 C1 O6 C2 O4", {1, 2}},
        TLexCase{"Sin SIN sIn", "F6 F6 F6", {}}, TLexCase{"pi()", "F3 O3 O4", {}},
        TLexCase{"'ab/'c'", "Sab'c", {}}, TLexCase{"'abc\"", "Sabc", {}}, TLexCase{"''", "S", {}},
        TLexCase{"'a/'/'b'", "Sa''b", {}}, TLexCase{"'a b'+1", "Sa b O12 I1", {}},
        TLexCase{"#1+2   ", "C1 O12 I2", {1}}, TLexCase{"#1+2\r\n", "C1 O12 I2", {1}},
        TLexCase{"\t#1\t+ \t2", "C1 O12 I2", {1}},
        TLexCase{"max(#1;#2)*2+sin(#3)/4",
                 "F2 O3 C1 O6 C2 O4 O14 I2 O12 F6 O3 C3 O4 O15 I4",
                 {1, 2, 3}}));

// ErrorPos counts from 0 and points at the start of the piece that could not be read. In "#1+1..2"
// that is 3, the first digit of the faulty number, not its second dot.
struct TLexError
{
    const char *Source;
    const char *Message;
    const char *TokensBefore; // tokens created before the error stay in the list
    int ErrorPos;
};

class LexerRejects : public testing::TestWithParam<TLexError>
{
};

// Ok and Empty must both be false here, since that pair tells a faulty formula from a blank one.
TEST_P(LexerRejects, StopsWithTheMessage)
{
    const TLexError &c = GetParam();
    TTokenList tokens;
    TIntList channels;
    TLexer lexer;
    EXPECT_FALSE(lexer.Tokenise(QString::fromUtf8(c.Source), tokens, channels));
    EXPECT_FALSE(lexer.Ok());
    EXPECT_FALSE(lexer.Empty());
    EXPECT_EQ(lexer.LastError().toStdString(), c.Message) << c.Source;
    EXPECT_EQ(DescribeTokens(tokens), c.TokensBefore) << c.Source;
    EXPECT_EQ(lexer.ErrorPos(), c.ErrorPos) << c.Source;
}

// The texts are compared in full, so the trailing comma and blank are part of the message.
constexpr const char *Unclassifiable = "Lexer: Unclassifiable statement, ";
constexpr const char *Incomplete =
    "Lexer: Unclassifiable statement, Incomplete Source identifier, ";
constexpr const char *Highest = "Lexer: Highest allowed Channel number #999";
constexpr const char *NotEnded = "Lexer: Character string started but not ended, ";

// 2147483648 is one more than an int holds and is refused, while a channel number of twenty digits
// still reports the channel limit. In "'ab/'" the last quote is escaped, so the string never ends.
// In "sinus" the function sin is taken first and the error falls on the rest at position 3. A line
// break is refused between tokens, though the table above accepts one at the end.
INSTANTIATE_TEST_SUITE_P(
    Table, LexerRejects,
    testing::Values(
        TLexError{".5", Unclassifiable, "", 0}, TLexError{"1.2.3", Unclassifiable, "", 0},
        TLexError{"#1+1..2", Unclassifiable, "C1 O12", 3},
        TLexError{"2147483648", Unclassifiable, "", 0}, TLexError{"#1000", Highest, "", 0},
        TLexError{"#2+#99999999999999999999", Highest, "C2 O12", 3},
        TLexError{"#", Incomplete, "", 0}, TLexError{"#x", Incomplete, "", 0},
        TLexError{"# 1", Incomplete, "", 0}, TLexError{"#1+#", Incomplete, "C1 O12", 3},
        TLexError{"'abc", NotEnded, "", 0}, TLexError{"'ab/'", NotEnded, "", 0},
        TLexError{"1+\"abc\"", Unclassifiable, "I1 O12", 2},
        TLexError{"sinus", Unclassifiable, "F6", 3}, TLexError{"#1\n+2", Unclassifiable, "C1", 2},
        TLexError{"x", Unclassifiable, "", 0}, TLexError{"#1&#2", Unclassifiable, "C1", 2}));

TEST(Lexer, EmptyOrBlankFormulaIsEmptyAndNotOk)
{
    for (const char *src : {"", "   ", " \t\r\n"}) {
        TTokenList tokens;
        TIntList channels;
        TLexer lexer;
        EXPECT_FALSE(lexer.Tokenise(QString::fromUtf8(src), tokens, channels));
        EXPECT_TRUE(lexer.Empty()) << '"' << src << '"';
        EXPECT_FALSE(lexer.Ok());
        EXPECT_TRUE(tokens.empty());
        EXPECT_EQ(channels.Count(), 0);
    }
}

// One lexer goes through an error, a blank and a valid formula. Each run must clear what the one
// before left: first the error text, then the Empty flag.
TEST(Lexer, ResetsItsStateBetweenRuns)
{
    TLexer lexer;
    TTokenList tokens;
    TIntList channels;
    EXPECT_FALSE(lexer.Tokenise(QStringLiteral("#1000"), tokens, channels));
    EXPECT_FALSE(lexer.LastError().isEmpty());
    tokens.clear();
    EXPECT_FALSE(lexer.Tokenise(QStringLiteral("  "), tokens, channels));
    EXPECT_TRUE(lexer.LastError().isEmpty());
    EXPECT_TRUE(lexer.Empty());
    EXPECT_TRUE(lexer.Tokenise(QStringLiteral("#4"), tokens, channels));
    EXPECT_FALSE(lexer.Empty());
    EXPECT_TRUE(lexer.LastError().isEmpty());
}

// The opening bracket has no routine because it only groups and is not computed. The size is
// asserted first, as the indexing and casts below depend on four operator tokens.
TEST(Lexer, OperatorTokensCarryTheirRoutine)
{
    TTokenList tokens;
    TIntList channels;
    TLexer lexer;
    ASSERT_TRUE(lexer.Tokenise(QStringLiteral("== ( + ^"), tokens, channels));
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(static_cast<TOperatorToken &>(*tokens[0]).Routine, &RoutineEqual);
    EXPECT_EQ(static_cast<TOperatorToken &>(*tokens[1]).Routine, nullptr);
    EXPECT_EQ(static_cast<TOperatorToken &>(*tokens[2]).Routine, &RoutineAdd);
    EXPECT_EQ(static_cast<TOperatorToken &>(*tokens[3]).Routine, &RoutinePower);
}

// Row i must carry Id i + 1, since looking up an Id is expected to give the row at that place. A
// row with Id 0 ends each table, and an Id past the last operator gives null. Infix and Routine
// must agree: an operator has a routine exactly when it can stand between two operands.
TEST(Tables, HoldExactlyTheLanguageRows)
{
    const char *ops[] = {
        "==", "=", "(", ")", ",", ";", "/=", "<=", "<", ">=", ">", "+", "-", "*", "/", "^"};
    // A higher number binds tighter, so "*" with 9 goes before "+" with 8, and both go before the
    // comparisons with 6.
    const int prio[] = {6, 4, 3, 3, 3, 3, 6, 6, 6, 6, 6, 8, 8, 9, 9, 10};
    const bool infix[] = {true, false, false, false, false, false, true, true,
                          true, true,  true,  true,  true,  true,  true, true};
    const TOperatorRow *o = OperatorTable();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(o[i].Id, i + 1);
        EXPECT_STREQ(o[i].Name, ops[i]);
        EXPECT_EQ(o[i].Priority, prio[i]) << ops[i];
        EXPECT_EQ(o[i].Infix, infix[i]) << ops[i];
        EXPECT_EQ(o[i].Routine != nullptr, infix[i]) << ops[i];
        EXPECT_EQ(OperatorRow(i + 1), &o[i]);
    }
    EXPECT_EQ(o[16].Id, 0);
    EXPECT_EQ(OperatorRow(17), nullptr);

    // For a function with VarArgs, ArgCount is the least number of arguments and MaxArgs the most,
    // with 0 for no upper limit: if takes 2 to 3, max 1 or more. Without VarArgs, ArgCount is the
    // exact number.
    struct TFn
    {
        const char *Name;
        bool VarArgs;
        int ArgCount;
        int MaxArgs;
    };
    const TFn fns[] = {{"min", true, 1, 0},     {"max", true, 1, 0},     {"pi", false, 0, 0},
                       {"sheet", false, 1, 0},  {"if", true, 2, 3},      {"sin", false, 1, 0},
                       {"cos", false, 1, 0},    {"tan", false, 1, 0},    {"arcsin", false, 1, 0},
                       {"arccos", false, 1, 0}, {"arctan", false, 1, 0}, {"deg", false, 1, 0},
                       {"rad", false, 1, 0},    {"sqrt", false, 1, 0},   {"nroot", false, 2, 0},
                       {"eule", false, 0, 0},   {"log", false, 1, 0},    {"ln", false, 1, 0},
                       {"abs", false, 1, 0}};
    const TFunctionRow *f = FunctionTable();
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(f[i].Id, i + 1);
        EXPECT_STREQ(f[i].Name, fns[i].Name);
        EXPECT_EQ(f[i].VarArgs, fns[i].VarArgs) << fns[i].Name;
        EXPECT_EQ(f[i].ArgCount, fns[i].ArgCount) << fns[i].Name;
        EXPECT_EQ(f[i].MaxArgs, fns[i].MaxArgs) << fns[i].Name;
        EXPECT_NE(f[i].Routine, nullptr) << fns[i].Name;
    }
    EXPECT_EQ(f[19].Id, 0);
}

} // namespace
