/*
 * Compiles one formula in two steps: the lexer fills the token and channel lists, then the input
 * kind selects the parser or the check for a single channel.
 */
#include "uFormulaCheck.h"

// #5 alone passes; #5+1 has more than one token, and a plain number has no channel. The size test
// comes first because front() needs an element.
bool IsSingleChannel(const TTokenList &tokens, const TIntList &channels)
{
    return tokens.size() == 1 && channels.Count() == 1 &&
           tokens.front()->Kind == TChannelToken::KindId;
}

TFormulaResult CompileFormula(TLexer &lexer, TParser &parser, const QString &source, int inputKind,
                              TTokenList &tokens, TIntList &channels,
                              std::vector<TToken *> &program)
{
    TFormulaResult r;
    r.Ok = lexer.Tokenise(source, tokens, channels);
    r.Empty = lexer.Empty();
    if (!r.Ok) {
        r.Message = lexer.LastError(); // empty for an empty formula
        return r;
    }
    switch (inputKind) {
    case InputDisplay:
    case InputInOut:
        r.Ok = parser.Parse(tokens, program);
        if (!r.Ok)
            r.Message = parser.LastError();
        break;
    case InputTextChannel:
    case InputOutChannel:
        r.Ok = IsSingleChannel(tokens, channels);
        if (!r.Ok)
            r.Message = QString::fromUtf8(SingleChannelMessage);
        break;
    // An unlisted kind keeps the lexer's result, with no program built.
    default:
        break;
    }
    return r;
}

TFormulaResult CheckFormula(const QString &source, int inputKind)
{
    TLexer lexer;
    TParser parser;
    TTokenList tokens;
    TIntList channels;
    std::vector<TToken *> program;
    // The program and its tokens end with this call; only the result leaves it.
    return CompileFormula(lexer, parser, source, inputKind, tokens, channels, program);
}
