/*
 * Cuts a formula into tokens from left to right and holds the constant tables that tie each
 * operator and function name to its id, routine and syntax data. At each position Tokenise tries a
 * number, a channel, a string, an operator and a function name, in that order, and the first that
 * fits moves the position on. The first error ends the work through Fail, which records message
 * and position; tokens and channels found before it stay in the caller's lists. The tables are
 * searched by name here and indexed by id in OperatorRow and FunctionRow.
 */
#include "ULexer.h"

#include "UInterpreter.h"
#include "uDebugTrace.h"

#include <charconv>
#include <cstring>

namespace {

// clang-format off
// Order matters: the two-character operators come before their one-character prefixes.
constexpr TOperatorRow OperatorRows[] = {
    {1,  RoutineEqual,         "==",  6, true },
    {2,  nullptr,              "=",   4, false},
    {3,  nullptr,              "(",   3, false},
    {4,  nullptr,              ")",   3, false},
    {5,  nullptr,              ",",   3, false},
    {6,  nullptr,              ";",   3, false},
    {7,  RoutineNotEqual,      "/=",  6, true },
    {8,  RoutineLessEqual,     "<=",  6, true },
    {9,  RoutineLess,          "<",   6, true },
    {10, RoutineGreaterEqual,  ">=",  6, true },
    {11, RoutineGreater,       ">",   6, true },
    {12, RoutineAdd,           "+",   8, true },
    {13, RoutineSub,           "-",   8, true },
    {14, RoutineMul,           "*",   9, true },
    {15, RoutineDiv,           "/",   9, true },
    {16, RoutinePower,         "^",  10, true },
    {0,  nullptr,              "",    0, false},
};

// Ids must run from 1 without gaps in row order, as in the operator table, because the row lookup
// uses id - 1 as the index. No name here is a prefix of another, so the order does not affect
// matching; a new name must keep that or come before its prefix.
constexpr TFunctionRow FunctionRows[] = {
    {1,  RoutineMin,     "min",    true,  1, 0},
    {2,  RoutineMax,     "max",    true,  1, 0},
    {3,  RoutinePi,      "pi",     false, 0, 0},
    {4,  RoutineSheet,   "sheet",  false, 1, 0},
    {5,  RoutineIf,      "if",     true,  2, 3},
    {6,  RoutineSin,     "sin",    false, 1, 0},
    {7,  RoutineCos,     "cos",    false, 1, 0},
    {8,  RoutineTan,     "tan",    false, 1, 0},
    {9,  RoutineArcSin,  "arcsin", false, 1, 0},
    {10, RoutineArcCos,  "arccos", false, 1, 0},
    {11, RoutineArcTan,  "arctan", false, 1, 0},
    {12, RoutineDeg,     "deg",    false, 1, 0},
    {13, RoutineRad,     "rad",    false, 1, 0},
    {14, RoutineSqrt,    "sqrt",   false, 1, 0},
    {15, RoutineNRoot,   "nroot",  false, 2, 0},
    {16, RoutineEule,    "eule",   false, 0, 0},
    {17, RoutineLog,     "log",    false, 1, 0},
    {18, RoutineLn,      "ln",     false, 1, 0},
    {19, RoutineAbs,     "abs",    false, 1, 0},
    {0,  nullptr,        "",       false, 0, 0},
};
// clang-format on

// Channels are numbered 0 to 999.
constexpr int ChannelLimit = 1000;

// The closing row of Id 0 is not counted; it only ends the loops that search by name.
constexpr int OperatorRowCount = int(std::size(OperatorRows)) - 1;
constexpr int FunctionRowCount = int(std::size(FunctionRows)) - 1;
static_assert(OperatorRowCount < MaxTableRows && FunctionRowCount < MaxTableRows);

const QString MsgIncompleteChannel =
    QStringLiteral("Lexer: Unclassifiable statement, Incomplete Source identifier, ");
const QString MsgHighestChannel = QStringLiteral("Lexer: Highest allowed Channel number #999");
const QString MsgStringNotEnded = QStringLiteral("Lexer: Character string started but not ended, ");
const QString MsgUnclassifiable = QStringLiteral("Lexer: Unclassifiable statement, ");

inline bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Folds only "A" to "Z", independent of the locale; other characters stay as they are and match no
// table name. Only the source is folded, so the table names must be lower case.
inline char16_t LowerAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c;
}

// Exact comparison for operators.
bool OperatorAt(const QString &text, int pos, const char *name)
{
    const int n = int(std::strlen(name));
    // Keeps the comparison inside the text when a name is longer than what is left.
    if (pos + n > text.size())
        return false;
    for (int i = 0; i < n; ++i)
        if (text[pos + i].unicode() != char16_t(name[i]))
            return false;
    return true;
}

// Prefix comparison for function names: "A" to "Z" in the source count as lower case.
bool FunctionAt(const QString &text, int pos, const char *name)
{
    const int n = int(std::strlen(name));
    if (pos + n > text.size())
        return false;
    for (int i = 0; i < n; ++i)
        if (LowerAscii(text[pos + i].unicode()) != char16_t(name[i]))
            return false;
    return true;
}

} // namespace

const TOperatorRow *OperatorTable()
{
    return OperatorRows;
}
const TFunctionRow *FunctionTable()
{
    return FunctionRows;
}

const TOperatorRow *OperatorRow(int id)
{
    // The range check shuts out Id 0, so the closing row is not returned.
    return (id >= 1 && id <= OperatorRowCount) ? &OperatorRows[id - 1] : nullptr;
}

const TFunctionRow *FunctionRow(int id)
{
    return (id >= 1 && id <= FunctionRowCount) ? &FunctionRows[id - 1] : nullptr;
}

// Returns false in every case so that Tokenise can leave with one statement. The trace shows the
// text in two parts, split where the error was found.
bool TLexer::Fail(const QString &text, int pos, const QString &message)
{
    m_ok = false;
    m_lastError = message;
    m_errorPos = pos;
    QV_TRACE(message);
    QV_TRACE(text.left(pos));
    QV_TRACE(text.mid(pos));
    return false;
}

bool TLexer::Tokenise(const QString &source, TTokenList &tokens, TIntList &channels)
{
    QV_TRACE(QStringLiteral("## Tokenise ") + source);
    // Every result is reset first, so a lexer used again shows nothing of its previous call.
    m_ok = false;
    m_empty = false;
    m_lastError.clear();
    m_errorPos = -1;

    int len = int(source.size());
    // Cuts spaces and all control characters, line breaks included, from the end only. Leading
    // characters stay, so error positions also fit the untrimmed source.
    while (len > 0 && source[len - 1].unicode() < 33)
        --len;
    // An empty formula also returns false, but without a message and with ErrorPos at -1; Empty()
    // tells it from an error.
    if (len == 0) {
        m_empty = true;
        return false;
    }
    const QString text = source.left(len);

    int pos = 0;
    for (;;) {
        // Only spaces and tabs separate tokens; a line break inside the formula ends up as
        // unclassifiable.
        while (pos < len && (text[pos] == u' ' || text[pos] == u'\t'))
            ++pos;
        if (pos >= len)
            break;
        const QChar c = text[pos];

        if (IsDigit(c)) {
            int end = pos;
            int dots = 0;
            // Takes the whole run of digits and dots, so "1.2.3" is refused as one piece instead
            // of being split into 1.2 and a rest. A number must start with a digit: ".5" does not
            // get here and fails at the end of the loop.
            while (end < len && (IsDigit(text[end]) || text[end] == u'.')) {
                if (text[end] == u'.')
                    ++dots;
                ++end;
            }
            // The run holds only ASCII digits and dots, so Latin-1 is exact.
            const QByteArray run = text.mid(pos, end - pos).toLatin1();
            const char *first = run.constData();
            const char *last = first + run.size();
            if (dots > 1)
                return Fail(text, pos, MsgUnclassifiable);
            if (dots == 0) {
                int32_t v = 0;
                const auto r = std::from_chars(first, last, v);
                // Refuses values beyond 32 bits: 2147483647 is accepted, 2147483648 fails. A sign
                // is not part of the run; "-" becomes an operator token of its own.
                if (r.ec != std::errc() || r.ptr != last)
                    return Fail(text, pos, MsgUnclassifiable);
                tokens.push_back(std::make_unique<TIntToken>(v));
            } else {
                // from_chars ignores the user's locale: "." is always the decimal point here.
                double v = 0;
                // The fixed format takes no exponent. "2." is valid and gives 2.
                const auto r = std::from_chars(first, last, v, std::chars_format::fixed);
                if (r.ec != std::errc() || r.ptr != last)
                    return Fail(text, pos, MsgUnclassifiable);
                tokens.push_back(std::make_unique<TRealToken>(v));
            }
            pos = end;
            continue;
        }

        if (c == u'#') {
            // At least one digit must follow directly, so "#" alone and "# 5" both fail.
            if (pos + 1 >= len || !IsDigit(text[pos + 1]))
                return Fail(text, pos, MsgIncompleteChannel);
            int end = pos + 1;
            int channel = 0;
            while (end < len && IsDigit(text[end])) {
                // Stops adding digits once the limit is reached, so a long number cannot overflow
                // the int. For "#12345" channel goes 1, 12, 123, 1234 and stays there, which the
                // test below refuses. Leading zeros do no harm: "#007" is channel 7.
                if (channel < ChannelLimit)
                    channel = channel * 10 + (text[end].unicode() - u'0');
                ++end;
            }
            if (channel >= ChannelLimit)
                return Fail(text, pos, MsgHighestChannel);
            tokens.push_back(std::make_unique<TChannelToken>(channel));
            channels.Add(channel);
            pos = end;
            continue;
        }

        if (c == u'\'') {
            QString value;
            int start = pos;
            // Each round copies the text up to the next quote. A string opens with an apostrophe,
            // but either kind of quote ends it.
            for (;;) {
                int q = start + 1;
                while (q < len && text[q] != u'\'' && text[q] != u'"')
                    ++q;
                // The error position is the opening quote, not the end of the text.
                if (q >= len)
                    return Fail(text, pos, MsgStringNotEnded);
                // A slash before a quote keeps that quote as text and is itself dropped. In 'a/'b'
                // the first round adds a and the quote, the second starts behind that quote and
                // adds b, giving a'b.
                if (text[q - 1] == u'/' && q - 1 > start) {
                    value += QStringView(text).mid(start + 1, q - 1 - (start + 1));
                    value += text[q];
                    // The kept quote takes the place of the opening one, so the next round begins
                    // right after it.
                    start = q;
                    continue;
                }
                value += QStringView(text).mid(start + 1, q - (start + 1));
                pos = q + 1;
                break;
            }
            tokens.push_back(std::make_unique<TStringToken>(std::move(value)));
            continue;
        }

        bool matched = false;
        // The first row that fits wins, so "<=" becomes one token and not "<" followed by "=".
        for (const TOperatorRow *row = OperatorRows; row->Id != 0; ++row)
            if (OperatorAt(text, pos, row->Name)) {
                // The token takes the routine along, so the interpreter needs no table lookup to
                // run it. Brackets, separators and "=" have none.
                tokens.push_back(std::make_unique<TOperatorToken>(row->Id, row->Routine));
                pos += int(std::strlen(row->Name));
                matched = true;
                break;
            }
        if (matched)
            continue;

        // The character after the name is not looked at: "pi2" gives the function pi and then the
        // number 2, while "sinx" gives sin and then fails at "x".
        for (const TFunctionRow *row = FunctionRows; row->Id != 0; ++row)
            if (FunctionAt(text, pos, row->Name)) {
                tokens.push_back(std::make_unique<TFunctionToken>(row->Id, row->Routine));
                pos += int(std::strlen(row->Name));
                matched = true;
                break;
            }
        if (matched)
            continue;

        return Fail(text, pos, MsgUnclassifiable);
    }

    // Reached only when the whole text was consumed; on every other way out m_ok stays false.
    m_ok = true;
    QV_TRACE(QStringLiteral("## End Tokenise"));
    return true;
}
