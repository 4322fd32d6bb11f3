/*
 * Evaluates a formula that is already in reverse-Polish order: Interpret clears the one shared
 * value stack, Run walks the tokens once, and the value left on top becomes the result. Numbers
 * and channel readings are pushed, while operator and function tokens carry a pointer to the
 * routine that works on the stack. Invalid arithmetic does not stop a run; it is pushed as
 * FormulaNaN and evaluation goes on. The stack, its trace flag and the last result are global, so
 * two runs must not overlap.
 */
#include "UInterpreter.h"

#include "ULexer.h"
#include "uDebugTrace.h"
#include "uTerminal.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace {

TUPNStack g_stack;
double g_result = 0.0;
// Atomic because the hook is installed by the user interface but read on the decoding thread.
std::atomic<TSheetSelectHook> g_sheetHook{nullptr};

constexpr double Pi = 3.141592653589793;
constexpr double Euler = 2.718281828459045;
// A condition of "if" holds only above this limit, so 0, negative values, NaN and rounding noise
// such as 1e-9 count as false.
constexpr double TrueThreshold = 0.000001;

inline double Bool(bool b)
{
    return b ? 1.0 : 0.0;
}

// Pops the right operand first, then the left one.
struct TOperands
{
    double L;
    double R;
};
inline TOperands PopOperands(TUPNStack &s)
{
    // The right operand was pushed last: for 7 - 2 the stack holds 7, 2, so r is 2 and l is 7.
    const double r = s.Pop();
    const double l = s.Pop();
    return {l, r};
}

// An id outside the table gives an empty string, so a trace line can be built for any token.
QString OperatorName(int id)
{
    const TOperatorRow *row = OperatorRow(id);
    return row ? QString::fromLatin1(row->Name) : QString();
}

QString FunctionName(int id)
{
    const TFunctionRow *row = FunctionRow(id);
    return row ? QString::fromLatin1(row->Name) : QString();
}

// Trace is a template parameter, so the untraced variant carries no trace code in its loop.
// Example: the program 2 3 4 * + pushes three values, "*" turns 3 and 4 into 12, and "+" leaves
// 14.
template <bool Trace> double Run(const std::vector<TToken *> &program, TUPNStack &s)
{
    const TTerminal *terminal = Terminal();
    for (const TToken *t : program) {
        // The static_casts below are unchecked and rely on Kind matching the token's real class.
        switch (t->Kind) {
        case TIntToken::KindId: {
            const double v = static_cast<const TIntToken *>(t)->Value;
            if constexpr (Trace)
                QV_TRACE(QStringLiteral("PUSH_Int(") + QString::number(v) + u')');
            s.Push(v);
            break;
        }
        case TRealToken::KindId: {
            const double v = static_cast<const TRealToken *>(t)->Value;
            if constexpr (Trace)
                QV_TRACE(QStringLiteral("PUSH_Real(") + QString::number(v) + u')');
            s.Push(v);
            break;
        }
        case TChannelToken::KindId: {
            // The comparison as unsigned rejects negative numbers too, since -1 becomes
            // 4294967295.
            const int ch = static_cast<const TChannelToken *>(t)->Channel;
            // The lexer admits 0 to 999 only; anything else reads as a silent channel.
            const double v = (terminal && unsigned(ch) < unsigned(KanalCount))
                                 ? terminal->Kanal[std::size_t(ch)].Value
                                 : 0.0;
            if constexpr (Trace)
                QV_TRACE(QStringLiteral("Channel(CH") + QString::number(ch) + u':' +
                         QString::number(v) + u')');
            s.Push(v);
            break;
        }
        case TOperatorToken::KindId: {
            const auto *op = static_cast<const TOperatorToken *>(t);
            if constexpr (!Trace) {
                // The most common routines inline, saving the indirect call per operator.
                const TOperatorRoutine r = op->Routine;
                // The routine pointer itself identifies the operation. These expressions must give
                // the same results as the three routines, because a traced run calls the routines
                // instead.
                if (r == &RoutineAdd || r == &RoutineSub || r == &RoutineMul) {
                    const auto [lv, rv] = PopOperands(s);
                    s.Push(r == &RoutineAdd ? lv + rv : r == &RoutineSub ? lv - rv : lv * rv);
                    break;
                }
            }
            if constexpr (Trace)
                QV_TRACE(QStringLiteral("Oprt(") + OperatorName(op->Id) + u')');
            // A token without a routine leaves the stack as it is; only a traced run reports it.
            if (op->Routine)
                op->Routine(s);
            else if constexpr (Trace)
                QV_TRACE(QStringLiteral("Unknown Operator ") + OperatorName(op->Id));
            if constexpr (Trace)
                QV_TRACE(QStringLiteral("/"));
            break;
        }
        case TFunctionToken::KindId: {
            const auto *fn = static_cast<const TFunctionToken *>(t);
            if constexpr (Trace)
                QV_TRACE(QStringLiteral("Fct(") + FunctionName(fn->Id) + u')');
            // ArgCount tells routines with a variable number of arguments how many values belong
            // to them.
            if (fn->Routine)
                fn->Routine(s, fn->ArgCount);
            else if constexpr (Trace)
                QV_TRACE(QStringLiteral("Unknown Function ") + FunctionName(fn->Id));
            if constexpr (Trace)
                QV_TRACE(QStringLiteral("/"));
            break;
        }
        default: // strings are not values
            break;
        }
    }
    // An empty program yields 0.0 through PopEmpty. Values left below the top are dropped by the
    // Clear of the next run.
    return s.Pop();
}

} // namespace

void TUPNStack::PushAtLimit(double v)
{
    // Push comes here from Count 999 on. With 1000 values the stack is full and the new one is
    // dropped.
    if (Count >= Capacity) {
        QV_TRACE(QStringLiteral("Overflow of UPNStack, max 1000 Items"));
        return;
    }
    // With Count at 999 one slot is left: the value goes to Items[999] and Count becomes 1000, and
    // the message is already traced at this point.
    ++Count;
    QV_TRACE(QStringLiteral("Overflow of UPNStack, max 1000 Items"));
    Items[std::size_t(Count - 1)] = v;
}

// Count stays 0, so a missing operand acts as 0: "+" with only 5 on the stack pops 5 as the right
// operand, 0 as the left one, and pushes 5.
double TUPNStack::PopEmpty()
{
    QV_TRACE(QStringLiteral("Cant perform pop operation from empty UPNstack!"));
    return 0.0;
}

TUPNStack &UPNStack()
{
    return g_stack;
}
double InterpreterResult()
{
    return g_result;
}

void SetSheetSelectHook(TSheetSelectHook hook)
{
    g_sheetHook.store(hook);
}

double Interpret(const std::vector<TToken *> &program)
{
    // The logging category is tested once per run, not per token.
    return Interpret(program, lcTrace().isDebugEnabled());
}

double Interpret(const std::vector<TToken *> &program, bool trace)
{
    TUPNStack &s = g_stack;
    // The flag has to be set before Run, because the routines read it from the stack; the same
    // flag picks the matching Run variant below.
    s.Trace = trace;
    s.Clear();
    if (s.Trace) {
        QV_TRACE(QStringLiteral("## Interpreting"));
        g_result = Run<true>(program, s);
        QV_TRACE(QStringLiteral("Result = ") + QString::number(g_result, 'g', 15));
        QV_TRACE(QStringLiteral("End Interpreting"));
    } else {
        g_result = Run<false>(program, s);
    }
    return g_result;
}

double Power(double base, double exponent)
{
    // Tested first, so 0^0 and even NaN^0 give 1.
    if (exponent == 0)
        return 1.0;
    if (base == 0 && exponent > 0)
        return 0.0;
    // The limit keeps the conversion to an integer in range and the loop at 31 rounds at most.
    // Larger whole exponents take the logarithm path below.
    if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0) {
        uint64_t n = uint64_t(std::fabs(exponent));
        double result = 1.0;
        double factor = base;
        // Each round handles one bit of n, lowest first. For 3^5, n is binary 101: result becomes
        // 3, factor goes 9, then 81, and the last bit gives 3 * 81 = 243.
        while (n != 0) {
            if (n & 1u)
                result *= factor;
            factor *= factor;
            n >>= 1;
        }
        // A negative exponent uses the reciprocal: 2^-3 is 1 / 8 = 0.125. A zero base gives
        // infinity here.
        return exponent < 0 ? 1.0 / result : result;
    }
    // The logarithm of a negative base is undefined, so (-8)^0.5 is invalid, while (-8)^3 was
    // already handled above.
    if (base < 0)
        return FormulaNaN;
    return std::exp(exponent * std::log(base));
}

// Operators --------------------------------------------------------------------------------

void RoutineAdd(TUPNStack &s)
{
    if (s.Trace)
        QV_TRACE(QStringLiteral("Add ... "));
    const auto [l, r] = PopOperands(s);
    s.Push(l + r);
    if (s.Trace)
        QV_TRACE(QStringLiteral("Done"));
}

void RoutineSub(TUPNStack &s)
{
    if (s.Trace)
        QV_TRACE(QStringLiteral("Sub ... "));
    const auto [l, r] = PopOperands(s);
    s.Push(l - r);
    if (s.Trace)
        QV_TRACE(QStringLiteral("Done"));
}

void RoutineMul(TUPNStack &s)
{
    if (s.Trace)
        QV_TRACE(QStringLiteral("Mul ... "));
    const auto [l, r] = PopOperands(s);
    s.Push(l * r);
    if (s.Trace)
        QV_TRACE(QStringLiteral("Done"));
}

void RoutineDiv(TUPNStack &s)
{
    const auto [l, r] = PopOperands(s);
    // Also catches -0.0 and 0 / 0. Without this test 5 / 0 would give infinity instead of the
    // formulas' NaN.
    if (r == 0) {
        QV_TRACE(QStringLiteral("Runtime error: Divide by zero"));
        s.Push(FormulaNaN);
        return;
    }
    s.Push(l / r);
}

void RoutinePower(TUPNStack &s)
{
    const auto [l, r] = PopOperands(s);
    s.Push(Power(l, r));
}

// IEEE comparisons with a NaN are false, and "/=" is their negation: exactly the rules wanted.
void RoutineEqual(TUPNStack &s)
{
    // Compares exactly, without a tolerance: 0.1 + 0.2 == 0.3 gives 0.
    const auto [l, r] = PopOperands(s);
    s.Push(Bool(l == r));
}

void RoutineNotEqual(TUPNStack &s)
{
    const auto [l, r] = PopOperands(s);
    s.Push(Bool(!(l == r)));
}

void RoutineLess(TUPNStack &s)
{
    const auto [l, r] = PopOperands(s);
    s.Push(Bool(l < r));
}

void RoutineLessEqual(TUPNStack &s)
{
    const auto [l, r] = PopOperands(s);
    s.Push(Bool(l <= r));
}

void RoutineGreater(TUPNStack &s)
{
    const auto [l, r] = PopOperands(s);
    s.Push(Bool(l > r));
}

void RoutineGreaterEqual(TUPNStack &s)
{
    const auto [l, r] = PopOperands(s);
    s.Push(Bool(l >= r));
}

// Functions --------------------------------------------------------------------------------

// Starts with the last argument; an earlier one replaces it only when strictly better, so a
// NaN never replaces and a NaN start stays.
void RoutineMin(TUPNStack &s, int argCount)
{
    // For min(3, 1, 2) the start is 2, then 1 replaces it and 3 does not.
    double result = s.Pop();
    for (int i = 1; i < argCount; ++i) {
        const double v = s.Pop();
        if (v < result)
            result = v;
    }
    s.Push(result);
}

// Mirrors RoutineMin, NaN rule included: a NaN as the last argument stays the result, an earlier
// one is ignored.
void RoutineMax(TUPNStack &s, int argCount)
{
    double result = s.Pop();
    for (int i = 1; i < argCount; ++i) {
        const double v = s.Pop();
        if (v > result)
            result = v;
    }
    s.Push(result);
}

void RoutinePi(TUPNStack &s, int)
{
    s.Push(Pi);
}
void RoutineEule(TUPNStack &s, int)
{
    s.Push(Euler);
}

void RoutineSheet(TUPNStack &s, int)
{
    // Fractions are cut off, so sheet(2.9) asks for sheet 2.
    const double n = std::trunc(s.Pop());
    // A number that is no sheet index (NaN, huge) selects nothing.
    const int sheet = (n >= 1 && n <= 2147483647.0) ? int(n) : 0;
    // Loaded once, so the test and the call use the same pointer even if the hook is changed
    // meanwhile.
    const TSheetSelectHook hook = g_sheetHook.load();
    s.Push(hook ? double(hook(sheet)) : 1.0);
}

// All arguments are computed before this runs, so both branches are evaluated whatever the
// condition; a sheet call in the branch not chosen still takes effect. With two arguments a false
// condition gives 0.
void RoutineIf(TUPNStack &s, int argCount)
{
    if (argCount == 2) {
        const double t = s.Pop();
        const double c = s.Pop();
        s.Push(c > TrueThreshold ? t : 0.0);
    } else if (argCount == 3) {
        // Arguments come off in reverse: the else value first, the condition last.
        const double e = s.Pop();
        const double t = s.Pop();
        const double c = s.Pop();
        s.Push(c > TrueThreshold ? t : e);
    }
}

// Angles are in radians; a formula converts degrees with rad first.
void RoutineSin(TUPNStack &s, int)
{
    s.Push(std::sin(s.Pop()));
}
void RoutineCos(TUPNStack &s, int)
{
    s.Push(std::cos(s.Pop()));
}
void RoutineTan(TUPNStack &s, int)
{
    s.Push(std::tan(s.Pop()));
}

void RoutineArcSin(TUPNStack &s, int)
{
    const double x = s.Pop();
    // A NaN argument fails both comparisons, so it too yields FormulaNaN.
    s.Push((x >= -1 && x <= 1) ? std::asin(x) : FormulaNaN);
}

void RoutineArcCos(TUPNStack &s, int)
{
    const double x = s.Pop();
    s.Push((x >= -1 && x <= 1) ? std::acos(x) : FormulaNaN);
}

void RoutineArcTan(TUPNStack &s, int)
{
    s.Push(std::atan(s.Pop()));
}
void RoutineDeg(TUPNStack &s, int)
{
    s.Push(s.Pop() * 180.0 / Pi);
}
void RoutineRad(TUPNStack &s, int)
{
    s.Push(s.Pop() * Pi / 180.0);
}

void RoutineSqrt(TUPNStack &s, int)
{
    const double x = s.Pop();
    s.Push(x >= 0 ? std::sqrt(x) : FormulaNaN);
}

void RoutineNRoot(TUPNStack &s, int)
{
    // The radicand is the last argument: nroot(3, 8) pops x = 8, then n = 3, and computes 8^(1/3),
    // about 2. A negative x is invalid even for odd roots.
    const double x = s.Pop();
    const double n = s.Pop();
    s.Push(x >= 0 ? Power(x, 1.0 / n) : FormulaNaN);
}

void RoutineLog(TUPNStack &s, int)
{
    const double x = s.Pop();
    // Zero is excluded as well, so log(0) gives NaN rather than minus infinity.
    s.Push(x > 0 ? std::log10(x) : FormulaNaN);
}

void RoutineLn(TUPNStack &s, int)
{
    const double x = s.Pop();
    s.Push(x > 0 ? std::log(x) : FormulaNaN);
}

void RoutineAbs(TUPNStack &s, int)
{
    const double x = s.Pop();
    // A NaN fails the comparison and passes through unchanged.
    s.Push(x < 0 ? -x : x);
}
