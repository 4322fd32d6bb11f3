/*
 * Turns a flat token list into a postfix program by recursive descent with operator priorities.
 * Parse resets the state, then Expression reads one operand and hands the operators after it to
 * Operator, which calls itself for a right-hand operator that binds tighter; Bracket and Function
 * go back into Expression for nested parts. The steps share the read position m_pos and the output
 * list, and an operator or function is emitted only after its operands. The first failure clears
 * m_ok, which ends the loops, so after a failed Parse the program may hold a fragment.
 */
#include "UParser.h"

#include "UInterpreter.h"
#include "uDebugTrace.h"

namespace {

const QString MsgIncomplete = QStringLiteral("Parser: Statement incomplete");
const QString MsgExpectedOperator = QStringLiteral("Unclassifiable statement, expected operator");
const QString MsgWrongOperator =
    QStringLiteral("Unclassifiable statement, missing or wrong operator");
const QString MsgExpectedOperand = QStringLiteral("Unclassifiable statement, expected operand");
const QString MsgClosingBracket = QStringLiteral("Closing bracket expected");
const QString MsgExpectedBracketL = QStringLiteral("Parser: Expected '(' ");
const QString MsgWrongArgCount = QStringLiteral("Parser: Wrong number of arguments!");

// The Kind tag decides before the cast; a token of another kind gives null, which callers use as
// the test for "not an operator".
inline const TOperatorToken *AsOperator(const TToken *t)
{
    return t->Kind == TOperatorToken::KindId ? static_cast<const TOperatorToken *>(t) : nullptr;
}

inline bool IsOperator(const TToken *t, int id)
{
    const TOperatorToken *op = AsOperator(t);
    return op && op->Id == id;
}

// A null operator or an id without a table row gives an empty name, so error messages and traces
// can be built without a check first.
QString OperatorName(const TOperatorToken *op)
{
    const TOperatorRow *row = op ? OperatorRow(op->Id) : nullptr;
    return row ? QString::fromLatin1(row->Name) : QString();
}

} // namespace

QString ProgramText(const std::vector<TToken *> &program)
{
    QString s;
    for (const TToken *t : program) {
        switch (t->Kind) {
        case TIntToken::KindId:
            s += QString::number(static_cast<const TIntToken *>(t)->Value);
            break;
        case TRealToken::KindId:
            s += QString::number(static_cast<const TRealToken *>(t)->Value, 'g', 15);
            break;
        case TStringToken::KindId:
            s += static_cast<const TStringToken *>(t)->Value;
            break;
        case TOperatorToken::KindId:
            s += OperatorName(static_cast<const TOperatorToken *>(t));
            break;
        case TFunctionToken::KindId: {
            const TFunctionRow *row = FunctionRow(static_cast<const TFunctionToken *>(t)->Id);
            s += row ? QString::fromLatin1(row->Name) : QString();
            break;
        }
        case TChannelToken::KindId:
            s += u'#' + QString::number(static_cast<const TChannelToken *>(t)->Channel);
            break;
        default:
            break;
        }
        s += u' ';
    }
    return s;
}

bool TParser::Parse(TTokenList &tokens, std::vector<TToken *> &program)
{
    QV_TRACE(QStringLiteral("## Parsing"));
    m_tokens = &tokens;
    m_out = &program;
    m_out->clear();
    m_pos = 0;
    m_ok = true;
    m_lastError.clear();
    m_currentOperator = nullptr;

    Expression();

    QV_TRACE(ProgramText(program));
    QV_TRACE(QStringLiteral("## End Parsing"));
    // The lists belong to the caller and may be gone before the next Parse, so the pointers to
    // them are not kept.
    m_tokens = nullptr;
    m_out = nullptr;
    return m_ok;
}

void TParser::Fail(const QString &message)
{
    // Only the first failure is kept and traced; a later one neither replaces the message nor
    // writes to the trace.
    if (!m_ok)
        return;
    m_ok = false;
    m_lastError = message;
    // The parser has no source text at hand; it reports like the lexer with "-" at position 1.
    QV_TRACE(message);
    QV_TRACE(QString());
    QV_TRACE(QStringLiteral("-"));
}

// Looks without advancing: the caller moves m_pos once it has accepted the token. Null means that
// the error is already recorded and the caller only has to return.
TToken *TParser::Peek()
{
    if (m_pos >= m_tokens->size()) {
        Fail(MsgIncomplete);
        return nullptr;
    }
    TToken *t = (*m_tokens)[m_pos].get();
    if (const TOperatorToken *op = AsOperator(t))
        m_currentOperator = op;
    return t;
}

void TParser::Expression()
{
    QV_TRACE(QStringLiteral("Expression "));
    TToken *t = Peek();
    if (!t)
        return;
    // A minus counts as a sign only at the start of an expression, hence also after "(" or ";" in
    // a call. In 2*-3 it is Operand that meets the minus, and the parse fails.
    if (IsOperator(t, OpSub))
        UnaryMinus();
    else
        Operand();
    while (m_ok && m_pos < m_tokens->size()) {
        t = Peek();
        const TOperatorToken *op = AsOperator(t);
        if (!op) {
            Fail(MsgExpectedOperator);
            return;
        }
        // The closing bracket or semicolon is left unread, since Bracket and Function check for it
        // themselves.
        if (op->Id == OpBracketR || op->Id == OpSemicolon)
            return;
        Operator();
    }
}

// Reads an operator and its right operand, and emits the operator last. If * has a higher priority
// than +, 1+2*3 runs so: + reads 2, sees * and calls itself, that call emits 3 and *, and then +
// follows, giving 1 2 3 * +.
void TParser::Operator()
{
    QV_TRACE(QStringLiteral("Operator "));
    TOperatorToken *own = static_cast<TOperatorToken *>((*m_tokens)[m_pos].get());
    const TOperatorRow *row = OperatorRow(own->Id);
    if (!row || !row->Infix) {
        Fail(MsgWrongOperator);
        return;
    }
    const int ownPriority = row->Priority;
    ++m_pos;
    Operand();
    while (m_ok && m_pos < m_tokens->size()) {
        const TOperatorToken *next = AsOperator(Peek());
        if (!next) {
            Fail(MsgExpectedOperator);
            return;
        }
        const TOperatorRow *nextRow = OperatorRow(next->Id);
        // Only a strictly higher priority is pulled into the right operand. Equal priority stops
        // here, so operators group from the left: 1-2-3 becomes 1 2 - 3 -. With >= in place of
        // this rule it would be computed as 1-(2-3).
        if (!nextRow || nextRow->Priority <= ownPriority)
            break;
        Operator();
    }
    if (m_ok)
        m_out->push_back(own);
}

// Emits exactly one operand and leaves m_pos behind it. String tokens have no case here and fail
// like a misplaced operator.
void TParser::Operand()
{
    QV_TRACE(QStringLiteral("Operand "));
    TToken *t = Peek();
    if (!t)
        return;
    switch (t->Kind) {
    case TIntToken::KindId:
    case TRealToken::KindId:
    case TChannelToken::KindId:
        m_out->push_back(t);
        ++m_pos;
        return;
    case TFunctionToken::KindId:
        Function();
        return;
    case TOperatorToken::KindId:
        if (static_cast<TOperatorToken *>(t)->Id == OpBracketL) {
            Bracket();
            return;
        }
        break;
    default:
        break;
    }
    Fail(MsgExpectedOperand);
}

// Brackets emit nothing themselves; the order of the output carries the grouping, so (1+2)*3
// becomes 1 2 + 3 *.
void TParser::Bracket()
{
    QV_TRACE(QStringLiteral("BracketL "));
    ++m_pos;
    Expression();
    if (!m_ok)
        return;
    // The end of the list is tested here and not through Peek, so that a missing bracket is
    // reported as such and not as an incomplete statement.
    if (m_pos >= m_tokens->size() || !IsOperator((*m_tokens)[m_pos].get(), OpBracketR)) {
        Fail(MsgClosingBracket);
        return;
    }
    QV_TRACE(QStringLiteral("BraR "));
    ++m_pos;
}

// Emits the arguments from left to right and then the function token, which carries the number of
// arguments found.
void TParser::Function()
{
    QV_TRACE(QStringLiteral("Function "));
    TFunctionToken *fn = static_cast<TFunctionToken *>((*m_tokens)[m_pos].get());
    const TFunctionRow *row = FunctionRow(fn->Id);
    ++m_pos;
    TToken *t = Peek();
    if (!t)
        return;
    if (!IsOperator(t, OpBracketL)) {
        Fail(MsgExpectedBracketL);
        return;
    }
    ++m_pos;

    t = Peek();
    if (!t)
        return;
    int count = 0;
    // An empty pair of brackets leaves the count at 0. Otherwise it starts at 1 and grows with
    // each semicolon, so three arguments with two semicolons give 3.
    if (!IsOperator(t, OpBracketR)) {
        count = 1;
        for (;;) {
            Expression();
            if (!m_ok)
                return;
            t = Peek();
            if (!t)
                return;
            const TOperatorToken *op = AsOperator(t);
            if (op && op->Id == OpSemicolon) {
                // Another argument must follow the semicolon: the next Expression fails if it
                // meets the closing bracket straight away.
                ++m_pos;
                ++count;
                continue;
            }
            if (op && op->Id == OpBracketR)
                break;
            if (op)
                Fail(QStringLiteral("Parser: expected ')' or ';' found ") + OperatorName(op));
            else
                Fail(QStringLiteral("Parser: Expected ')' or ';' found ") +
                     OperatorName(m_currentOperator));
            return;
        }
    }
    ++m_pos;

    // With VarArgs, ArgCount is the minimum and MaxArgs the maximum, where 0 means no upper limit:
    // ArgCount 2 and MaxArgs 0 accept 2 or 5 arguments but not 1. A function without a table row
    // fails here too.
    const bool countOk = row && (row->VarArgs ? count >= row->ArgCount &&
                                                    (row->MaxArgs == 0 || count <= row->MaxArgs)
                                              : count == row->ArgCount);
    if (!countOk) {
        Fail(MsgWrongArgCount);
        return;
    }
    fn->ArgCount = count;
    m_out->push_back(fn);
}

// Turns the sign into a multiplication by -1. Only one operand is read, so the sign binds tighter
// than any operator after it: -2+3 becomes -1 2 * 3 +.
void TParser::UnaryMinus()
{
    TOperatorToken *minus = static_cast<TOperatorToken *>((*m_tokens)[m_pos].get());
    minus->Id = OpMul;
    minus->Routine = RoutineMul;
    // The insert may move the unique_ptrs but not the tokens they own, so minus and the pointers
    // already in the program stay valid.
    auto it = m_tokens->insert(m_tokens->begin() + std::ptrdiff_t(m_pos),
                               std::make_unique<TIntToken>(-1));
    m_out->push_back(it->get());
    // Skips the new -1 and the rewritten operator behind it, to stand on the operand.
    m_pos += 2;
    Operand();
    if (m_ok)
        m_out->push_back(minus);
}
