#pragma once
// Compiling one formula by its input kind: the steps the compile step runs for every element,
// and a standalone check that registers nothing, for telling the user why a formula fails.
#include "ULexer.h"
#include "UParser.h"

#include <QString>
#include <vector>

// Input kinds of a formula (TFormulaBase::InputKind).
enum TInputKind : int {
    InputDisplay = 1,     // an expression over channels
    InputTextChannel = 2, // exactly one channel, whose texts are shown
    InputOutChannel = 3,  // exactly one channel, sent to
    InputInOut = 4,       // an expression; a single channel also passes its texts
};

// Our own message for a formula that must be one channel reference and is not.
inline const char SingleChannelMessage[] = "Nur ein einzelner Kanal erlaubt (z. B. #5)";

struct TFormulaResult
{
    bool Ok = false;
    bool Empty = false;
    // The lexer's or parser's message as they produce it, SingleChannelMessage, or empty when
    // the formula compiled or is empty.
    QString Message;
};

// The compile of one formula into the given lists (emptied by the caller): tokenise, then parse
// or check for a single channel as inputKind demands.
TFormulaResult CompileFormula(TLexer &lexer, TParser &parser, const QString &source, int inputKind,
                              TTokenList &tokens, TIntList &channels,
                              std::vector<TToken *> &program);

// The same compile on lists of its own; nothing is registered anywhere. Cheap enough for every
// keystroke or tooltip.
TFormulaResult CheckFormula(const QString &source, int inputKind);

// Whether the token and channel lists are exactly one channel reference.
bool IsSingleChannel(const TTokenList &tokens, const TIntList &channels);
