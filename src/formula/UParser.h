#pragma once
// The formula parser: turns a token list into a reverse-Polish program by recursive descent
// with operator precedence, checking the argument count of every function call.
#include "ULexer.h"

#include <vector>

class TParser
{
public:
    // program receives references into tokens (emptied first). A unary minus inserts a -1
    // token into tokens and rewrites the "-" into "*", so tokens keeps owning everything the
    // program points to.
    bool Parse(TTokenList &tokens, std::vector<TToken *> &program);

    bool Ok() const { return m_ok; }
    // Message of the first error of the last Parse, empty after a successful one.
    const QString &LastError() const { return m_lastError; }

private:
    // Returns the token at m_pos, or fails with "Statement incomplete" past the end.
    TToken *Peek();
    void Fail(const QString &message);
    void Expression();
    void Operator();
    void Operand();
    void Bracket();
    void Function();
    void UnaryMinus();

    TTokenList *m_tokens = nullptr;
    std::vector<TToken *> *m_out = nullptr;
    std::size_t m_pos = 0;
    bool m_ok = false;
    QString m_lastError;
    const TOperatorToken *m_currentOperator = nullptr;
};

// The reverse-Polish program as the trace writes it: each token as its value, "#" and channel
// number, or name, each followed by a blank.
QString ProgramText(const std::vector<TToken *> &program);
