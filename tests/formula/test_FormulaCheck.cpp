// The standalone formula check: the lexer's and parser's messages as they are, our message for
// formulas that must be one channel, and the same verdict as the compile step.
#include "DependencyFixture.h"
#include "uFormulaCheck.h"

#include <gtest/gtest.h>

namespace {

const QString Single = QString::fromUtf8(SingleChannelMessage);

// The message is empty both for an accepted formula and for a blank one, so a blank case is told
// apart by ok being false with no message.
struct TCheckCase
{
    const char *source;
    int kind;
    bool ok;
    QString message;
};

// Both tests read this one table. The second test relies on its fixed order to match an element
// with its case by index.
const std::vector<TCheckCase> &Cases()
{
    // For the one-channel kinds a lexer error still wins: "#1000" reports the channel limit, while
    // "#5 #6", which a display rejects with the parser's own text, gives the one-channel message.
    static const std::vector<TCheckCase> cases = {
        {"#5*2", InputDisplay, true, {}},
        {"", InputDisplay, false, {}},
        {"   ", InputOutChannel, false, {}},
        {"#1000", InputDisplay, false, "Lexer: Highest allowed Channel number #999"},
        {"#x", InputDisplay, false,
         "Lexer: Unclassifiable statement, Incomplete Source identifier, "},
        {"'abc", InputDisplay, false, "Lexer: Character string started but not ended, "},
        {"sinus(#1)", InputDisplay, false, "Lexer: Unclassifiable statement, "},
        {"#5+", InputDisplay, false, "Parser: Statement incomplete"},
        {"(#1", InputDisplay, false, "Closing bracket expected"},
        {"#1 #2", InputDisplay, false, "Unclassifiable statement, expected operator"},
        {"max()", InputDisplay, false, "Parser: Wrong number of arguments!"},
        {"max(#1,#2)", InputDisplay, false, "Unclassifiable statement, missing or wrong operator"},
        {"pi+1", InputDisplay, false, "Parser: Expected '(' "},
        {"2*-3", InputInOut, false, "Unclassifiable statement, expected operand"},
        {"#8", InputInOut, true, {}},
        {"#8*2", InputInOut, true, {}},
        {"#7", InputTextChannel, true, {}},
        {"#7+1", InputTextChannel, false, Single},
        {"7", InputTextChannel, false, Single},
        {"#12", InputOutChannel, true, {}},
        {"#5+1", InputOutChannel, false, Single},
        {"#5 #6", InputOutChannel, false, Single},
        {"#1000", InputOutChannel, false, "Lexer: Highest allowed Channel number #999"},
    };
    return cases;
}

TEST(FormulaCheck, GivesTheCompileMessageAsItIs)
{
    for (const TCheckCase &c : Cases()) {
        const TFormulaResult r = CheckFormula(QString::fromUtf8(c.source), c.kind);
        EXPECT_EQ(r.Ok, c.ok) << c.source << " kind " << c.kind;
        EXPECT_EQ(r.Message, c.message) << c.source << " kind " << c.kind;
        EXPECT_EQ(r.Empty, QString::fromUtf8(c.source).trimmed().isEmpty()) << c.source;
    }
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the fixture needs a suite name other
// than FormulaCheck.
class FormulaCheckAgainstCompile : public DependencyFixture
{
};

// Runs the check on the very Source and InputKind that CompileAll has just processed. Only the
// verdict and the blank flag are compared here; the texts are covered by the table test.
TEST_F(FormulaCheckAgainstCompile, AgreesWithTheCompileStep)
{
    std::vector<TRecordingElement *> elements;
    for (const TCheckCase &c : Cases())
        elements.push_back(Place(0, c.source, c.kind, c.source));
    CompileAll();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const TFormulaResult r = CheckFormula(elements[i]->Source, elements[i]->InputKind);
        EXPECT_EQ(r.Ok, elements[i]->CompiledOk) << Cases()[i].source;
        EXPECT_EQ(r.Empty, elements[i]->SourceEmpty) << Cases()[i].source;
    }
    // The check registered nothing: only the compile step's registrations are there.
    CheckFormula(QStringLiteral("#900"), InputDisplay);
    // No case in the table uses channel 900, so a dependent found here could only have come from
    // the CheckFormula call above.
    EXPECT_TRUE(Dependents(900).empty());
}

} // namespace
