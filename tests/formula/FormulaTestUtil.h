/*
 * Runs a formula text through lexer and parser and keeps the outcome of both stages in one struct,
 * so that a test can check tokens, channels, program and error texts separately. The other helpers
 * bring tokens, channel lists and doubles into a form that gtest can compare and print.
 */
#pragma once
// Helpers shared by the formula suites: compiling a formula text outside the dependency step,
// describing tokens compactly, and comparing results with the formulas' NaN.
#include "UInterpreter.h"
#include "ULexer.h"
#include "UParser.h"

#include <QString>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

struct TCompiled
{
    TTokenList Tokens;
    TIntList Channels;
    // The program points to tokens that Tokens owns, so it is valid only as long as they are.
    std::vector<TToken *> Upn;
    bool LexOk = false;
    bool LexEmpty = false;
    bool ParseOk = false;
    QString LexError;
    QString ParseError;
};

inline void CompileInto(const QString &source, TCompiled &c)
{
    TLexer lexer;
    c.LexOk = lexer.Tokenise(source, c.Tokens, c.Channels);
    c.LexEmpty = lexer.Empty();
    c.LexError = lexer.LastError();
    // After a lexer error the parser is not run, so ParseOk and ParseError keep the values they
    // had before the call.
    if (c.LexOk) {
        TParser parser;
        c.ParseOk = parser.Parse(c.Tokens, c.Upn);
        c.ParseError = parser.LastError();
    }
}

// One word per token: I<int>, R<real>, S<string>, O<operator id>, F<function id>, C<channel>.
inline std::string DescribeTokens(const TTokenList &tokens)
{
    std::string s;
    for (const auto &t : tokens) {
        if (!s.empty())
            s += ' ';
        switch (t->Kind) {
        case TIntToken::KindId:
            s += 'I' + std::to_string(static_cast<const TIntToken &>(*t).Value);
            break;
        case TRealToken::KindId:
            // 17 significant digits tell any two doubles apart, so a wrongly read number cannot
            // hide behind rounding.
            s += 'R' +
                 QString::number(static_cast<const TRealToken &>(*t).Value, 'g', 17).toStdString();
            break;
        case TStringToken::KindId:
            s += 'S' + static_cast<const TStringToken &>(*t).Value.toStdString();
            break;
        case TOperatorToken::KindId:
            s += 'O' + std::to_string(static_cast<const TOperatorToken &>(*t).Id);
            break;
        case TFunctionToken::KindId:
            s += 'F' + std::to_string(static_cast<const TFunctionToken &>(*t).Id);
            break;
        case TChannelToken::KindId:
            s += 'C' + std::to_string(static_cast<const TChannelToken &>(*t).Channel);
            break;
        default:
            s += '?';
        }
    }
    return s;
}

inline std::vector<int> ChannelVector(const TIntList &list)
{
    return std::vector<int>(list.begin(), list.end());
}

inline uint64_t Bits(double v)
{
    return std::bit_cast<uint64_t>(v);
}

// An expected NaN means the formulas' NaN exactly (sign bit set, quiet).
inline void ExpectFormulaResult(double expected, double actual, const std::string &what)
{
    // NaN compares unequal even to itself, so its bits are compared, including the sign.
    // Infinities must match exactly; other values may differ by the 4 units in the last place that
    // EXPECT_DOUBLE_EQ allows.
    if (std::isnan(expected))
        EXPECT_EQ(Bits(actual), Bits(FormulaNaN)) << what << " gave " << actual;
    else if (std::isinf(expected))
        EXPECT_EQ(actual, expected) << what;
    else
        EXPECT_DOUBLE_EQ(actual, expected) << what;
}
