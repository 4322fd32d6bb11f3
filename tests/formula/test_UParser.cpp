/*
 * Compiles source text and checks the program the parser builds, written out in reverse Polish
 * order, or the message it stops with. CompileInto runs the lexer first, and the tests assert that
 * step separately so that a lexer error is not taken for a parser one. The parser also changes the
 * token list, where a leading minus becomes a multiplication by an inserted -1. The program holds
 * plain pointers into that list, so both are kept together in one TCompiled.
 */
#include "FormulaTestUtil.h"

namespace {

// ProgramText puts a blank after each token, the last one included; trimming it keeps the expected
// texts in the table short.
std::string Program(const TCompiled &c)
{
    return ProgramText(c.Upn).trimmed().toStdString();
}

struct TParseCase
{
    const char *Source;
    const char *Program;
};

class ParserAccepts : public testing::TestWithParam<TParseCase>
{
};

// Besides the order of the program, this checks by address that each entry belongs to the token
// list, because an entry from elsewhere could dangle or leak.
TEST_P(ParserAccepts, GivesTheReversePolishProgram)
{
    const TParseCase &c = GetParam();
    TCompiled r;
    CompileInto(QString::fromUtf8(c.Source), r);
    ASSERT_TRUE(r.LexOk) << c.Source;
    EXPECT_TRUE(r.ParseOk) << c.Source << ": " << r.ParseError.toStdString();
    EXPECT_TRUE(r.ParseError.isEmpty());
    EXPECT_EQ(Program(r), c.Program) << c.Source;
    // The program only points at tokens that the token list owns.
    for (TToken *t : r.Upn) {
        bool owned = false;
        for (const auto &own : r.Tokens)
            owned = owned || own.get() == t;
        EXPECT_TRUE(owned) << c.Source;
    }
}

// Equal ranks group from the left, so "1<2/=3>=4" is ((1<2)/=3)>=4. A leading minus takes only the
// next operand: "-2^2" multiplies 2 by -1 before the power. Outside a function call, a ";" or an
// unmatched ")" ends the formula without an error and the rest is dropped, as in "#7;#8".
INSTANTIATE_TEST_SUITE_P(
    Table, ParserAccepts,
    testing::Values(
        TParseCase{"#1+#2*3", "#1 #2 3 * +"}, TParseCase{"(#1+#2)*3", "#1 #2 + 3 *"},
        TParseCase{"#1<#2+1", "#1 #2 1 + <"}, TParseCase{"8-2-1", "8 2 - 1 -"},
        TParseCase{"2^3^2", "2 3 ^ 2 ^"}, TParseCase{"8/4/2", "8 4 / 2 /"},
        TParseCase{"1*2+3*4", "1 2 * 3 4 * +"}, TParseCase{"1+2*3-4", "1 2 3 * + 4 -"},
        TParseCase{"#1*2^3", "#1 2 3 ^ *"}, TParseCase{"#1^2*3", "#1 2 ^ 3 *"},
        TParseCase{"#1+1==#2*2", "#1 1 + #2 2 * =="}, TParseCase{"1<2/=3>=4", "1 2 < 3 /= 4 >="},
        TParseCase{"max(#1;#2;#3)", "#1 #2 #3 max"}, TParseCase{"min(5)", "5 min"},
        TParseCase{"if(#1>0;1)", "#1 0 > 1 if"}, TParseCase{"if(#1>0;1;2)", "#1 0 > 1 2 if"},
        TParseCase{"pi()", "pi"}, TParseCase{"PI()*2", "pi 2 *"},
        TParseCase{"-(#1+#2)", "-1 #1 #2 + *"}, TParseCase{"-#1+2", "-1 #1 * 2 +"},
        TParseCase{"-2^2", "-1 2 * 2 ^"}, TParseCase{"2*(-3)", "2 -1 3 * *"},
        TParseCase{"max(-1;-#2)", "-1 1 * -1 #2 * max"}, TParseCase{"#1+2);#5", "#1 2 +"},
        TParseCase{"#7;#8", "#7"}, TParseCase{"1.5*2", "1.5 2 *"},
        TParseCase{"nroot(3;27)", "3 27 nroot"}, TParseCase{"sin(cos(#1))", "#1 cos sin"},
        TParseCase{"max(#1;#2)*2+sin(#3)/4", "#1 #2 max 2 * #3 sin 4 / +"}));

struct TParseError
{
    const char *Source;
    const char *Message;
};

class ParserRejects : public testing::TestWithParam<TParseError>
{
};

TEST_P(ParserRejects, StopsWithTheMessage)
{
    const TParseError &c = GetParam();
    TCompiled r;
    CompileInto(QString::fromUtf8(c.Source), r);
    ASSERT_TRUE(r.LexOk) << c.Source;
    EXPECT_FALSE(r.ParseOk) << c.Source;
    EXPECT_EQ(r.ParseError.toStdString(), c.Message) << c.Source;
}

// The messages are compared exactly, including the blank at the end of the last one. Only some of
// them start with "Parser:".
constexpr const char *WrongArgs = "Parser: Wrong number of arguments!";
constexpr const char *Incomplete = "Parser: Statement incomplete";
constexpr const char *ExpectedOperator = "Unclassifiable statement, expected operator";
constexpr const char *ExpectedOperand = "Unclassifiable statement, expected operand";
constexpr const char *WrongOperator = "Unclassifiable statement, missing or wrong operator";
constexpr const char *ClosingBracket = "Closing bracket expected";
constexpr const char *ExpectedBracketL = "Parser: Expected '(' ";

// Similar faults give different messages. "pi" alone is incomplete, but "pi+1" misses its bracket;
// "(#1" asks for the closing bracket, while "sin(1" counts as incomplete. A comma does not
// separate arguments, so "max(#1,#2)" fails on the operator. A minus is a sign only at the start
// of an expression, so "2*-3" and "--1" lack an operand where "2*(-3)" is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, ParserRejects,
    testing::Values(TParseError{"max()", WrongArgs}, TParseError{"if(#1)", WrongArgs},
                    TParseError{"if(1;2;3;4)", WrongArgs}, TParseError{"sin(1;2)", WrongArgs},
                    TParseError{"sin()", WrongArgs}, TParseError{"nroot(8)", WrongArgs},
                    TParseError{"pi(1)", WrongArgs}, TParseError{"max(#1,#2)", WrongOperator},
                    TParseError{"#1=2", WrongOperator}, TParseError{"#1(2)", WrongOperator},
                    TParseError{"pi", Incomplete}, TParseError{"#1+", Incomplete},
                    TParseError{"(", Incomplete}, TParseError{"sin(", Incomplete},
                    TParseError{"sin(1", Incomplete}, TParseError{"max(1;", Incomplete},
                    TParseError{"-", Incomplete}, TParseError{"pi+1", ExpectedBracketL},
                    TParseError{"sin 1", ExpectedBracketL}, TParseError{"(#1", ClosingBracket},
                    TParseError{"((#1)", ClosingBracket}, TParseError{"#1 #2", ExpectedOperator},
                    TParseError{"#1+2 3", ExpectedOperator}, TParseError{"2*-3", ExpectedOperand},
                    TParseError{"'abc'", ExpectedOperand}, TParseError{"#1+'a'", ExpectedOperand},
                    TParseError{")", ExpectedOperand}, TParseError{"--1", ExpectedOperand},
                    TParseError{"*2", ExpectedOperand}));

// In reverse Polish order the outermost function comes last, so back() is the token to look at.
// Its Kind is asserted before the cast, which would not notice a wrong type itself.
TEST(Parser, FunctionTokensGetTheirArgumentCount)
{
    const std::pair<const char *, int> cases[] = {{"max(#1;#2;#3)", 3}, {"min(5)", 1},
                                                  {"if(1;2)", 2},       {"if(1;2;3)", 3},
                                                  {"pi()", 0},          {"max(1;2;3;4;5;6;7)", 7}};
    for (const auto &[src, count] : cases) {
        TCompiled r;
        CompileInto(QString::fromUtf8(src), r);
        ASSERT_TRUE(r.ParseOk) << src;
        ASSERT_FALSE(r.Upn.empty());
        ASSERT_EQ(r.Upn.back()->Kind, TFunctionToken::KindId) << src;
        EXPECT_EQ(static_cast<TFunctionToken *>(r.Upn.back())->ArgCount, count) << src;
    }
}

// The program is -1, #1 and then the operator. The "-" token must change both its Id and its
// Routine; with only the Id changed it would print as "*" but still subtract.
TEST(Parser, UnaryMinusBecomesMinusOneTimesTheOperand)
{
    TCompiled r;
    CompileInto(QStringLiteral("-#1"), r);
    ASSERT_TRUE(r.ParseOk);
    // The -1 is inserted into the token list before the rewritten "-".
    EXPECT_EQ(DescribeTokens(r.Tokens), "I-1 O14 C1");
    ASSERT_EQ(r.Upn.size(), 3u);
    const auto *mul = static_cast<TOperatorToken *>(r.Upn[2]);
    EXPECT_EQ(mul->Id, OpMul);
    EXPECT_EQ(mul->Routine, &RoutineMul);
}

// Channel, real, whole number, function and operator each appear once or more. Strings cannot,
// because the parser refuses them as operands. The blank at the end belongs to the text.
TEST(Parser, ProgramTextNamesEveryTokenKind)
{
    TCompiled r;
    CompileInto(QStringLiteral("#12+2.5*abs(3)"), r);
    ASSERT_TRUE(r.ParseOk);
    EXPECT_EQ(ProgramText(r.Upn).toStdString(), "#12 2.5 3 abs * + ");
}

} // namespace
