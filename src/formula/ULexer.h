#pragma once
// The formula lexer: the token classes, the operator and function tables shared by lexer,
// parser and interpreter, and Tokenise, which cuts a formula into tokens and collects the
// channels it mentions.
#include "uFormulaBase.h"
#include "uLists.h"

#include <QString>
#include <cstdint>

class TUPNStack;

// Evaluation routines of the two tables; they work on the interpreter's value stack.
using TOperatorRoutine = void (*)(TUPNStack &stack);
using TFunctionRoutine = void (*)(TUPNStack &stack, int argCount);

class TToken
{
public:
    explicit TToken(int kind) : Kind(kind) {}
    virtual ~TToken() = default;
    TToken(const TToken &) = delete;
    TToken &operator=(const TToken &) = delete;

    // Fixed at creation, except that the parser rewrites a unary "-" into "*".
    int Kind;
};

class TIntToken : public TToken
{
public:
    static constexpr int KindId = 1;
    explicit TIntToken(int32_t v) : TToken(KindId), Value(v) {}
    int32_t Value;
};

class TRealToken : public TToken
{
public:
    static constexpr int KindId = 2;
    explicit TRealToken(double v) : TToken(KindId), Value(v) {}
    double Value;
};

class TStringToken : public TToken
{
public:
    static constexpr int KindId = 3;
    explicit TStringToken(QString v) : TToken(KindId), Value(std::move(v)) {}
    QString Value;
};

class TOperatorToken : public TToken
{
public:
    static constexpr int KindId = 4;
    TOperatorToken(int id, TOperatorRoutine routine) : TToken(KindId), Id(id), Routine(routine) {}
    int Id;
    TOperatorRoutine Routine;
};

class TFunctionToken : public TToken
{
public:
    static constexpr int KindId = 5;
    TFunctionToken(int id, TFunctionRoutine routine) : TToken(KindId), Id(id), Routine(routine) {}
    int Id;
    TFunctionRoutine Routine;
    int ArgCount = 0; // set by the parser
};

class TChannelToken : public TToken
{
public:
    static constexpr int KindId = 7;
    explicit TChannelToken(int channel) : TToken(KindId), Channel(channel) {}
    int Channel;
};

// Operator ids that the parser and the interpreter refer to by number.
enum TOperatorId : int {
    OpEqual = 1,
    OpAssign = 2,
    OpBracketL = 3,
    OpBracketR = 4,
    OpComma = 5,
    OpSemicolon = 6,
    OpNotEqual = 7,
    OpLessEqual = 8,
    OpLess = 9,
    OpGreaterEqual = 10,
    OpGreater = 11,
    OpAdd = 12,
    OpSub = 13,
    OpMul = 14,
    OpDiv = 15,
    OpPower = 16,
};

struct TOperatorRow
{
    int Id;
    TOperatorRoutine Routine;
    const char *Name;
    int Priority;
    bool Infix;
};

struct TFunctionRow
{
    int Id;
    TFunctionRoutine Routine;
    const char *Name; // lower case
    bool VarArgs;
    int ArgCount; // exact count, or the minimum with VarArgs
    int MaxArgs;  // with VarArgs: the maximum, 0 for none
};

constexpr int MaxTableRows = 100;

// Both tables are built once on first use and never change; each ends with a row of Id 0.
const TOperatorRow *OperatorTable();
const TFunctionRow *FunctionTable();
// Row by Id (1-based); nullptr for an Id outside the table.
const TOperatorRow *OperatorRow(int id);
const TFunctionRow *FunctionRow(int id);

// Tokenise is called from the compile step on the user-interface thread; a lexer holds no
// shared state, so each compile uses its own.
class TLexer
{
public:
    // Empties neither list: the caller does that before (the compile step owns them).
    // Appends the tokens to tokens and every channel reference, with repetitions, to channels.
    bool Tokenise(const QString &source, TTokenList &tokens, TIntList &channels);

    bool Ok() const { return m_ok; }
    bool Empty() const { return m_empty; }
    // Message of the last failed Tokenise, empty after a successful one.
    const QString &LastError() const { return m_lastError; }
    // Zero-based position in the trimmed source at which the last error was found.
    int ErrorPos() const { return m_errorPos; }

private:
    bool Fail(const QString &text, int pos, const QString &message);

    bool m_ok = false;
    bool m_empty = false;
    QString m_lastError;
    int m_errorPos = -1;
};
