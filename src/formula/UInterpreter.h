#pragma once
// The interpreter: runs a reverse-Polish program on the value stack and yields one number.
// Runs on the decoding thread under the terminal's DecodeLock; not re-entrant.
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

class TToken;

// The quiet NaN with the sign bit set that every invalid operation of the formulas yields.
inline constexpr double FormulaNaN = std::bit_cast<double>(uint64_t(0xFFF8000000000000ULL));

class TUPNStack
{
public:
    static constexpr int Capacity = 1000;

    // Position p (1 to Capacity) is held at Items[p - 1].
    std::array<double, Capacity> Items{};
    int Count = 0;
    // Whether the debug trace was on when the current run started, so that the routines test
    // one flag instead of the logging category.
    bool Trace = false;

    void Push(double v)
    {
        if (Count >= Capacity - 1) [[unlikely]] {
            PushAtLimit(v);
            return;
        }
        Items[std::size_t(Count++)] = v;
    }
    double Pop()
    {
        if (Count == 0) [[unlikely]]
            return PopEmpty();
        return Items[std::size_t(--Count)];
    }
    void Clear() { Count = 0; }

private:
    void PushAtLimit(double v);
    double PopEmpty();
};

// The single value stack of the program.
TUPNStack &UPNStack();
// Result of the last Interpret.
double InterpreterResult();

// Runs the program (an instrument's UpnList) and returns its result, also kept as
// InterpreterResult. Channel tokens read Terminal()->Kanal[n].Value (0.0 without a terminal).
double Interpret(const std::vector<TToken *> &program);
// The same, with the debug trace's state already tested by the caller.
double Interpret(const std::vector<TToken *> &program, bool trace);

// B raised to E by the formulas' rules: whole exponents by repeated squaring, others through
// exp(E * ln B).
double Power(double base, double exponent);

// "sheet(n)": shows sheet n (counted from 1) when it exists and returns the number of the sheet
// shown afterwards. The user interface installs it; it is called on the decoding thread with
// DecodeLock held, so it must not touch widgets directly. Without a hook nothing is shown and
// the result is 1 (the program always shows its first sheet then).
using TSheetSelectHook = int (*)(int sheetNumber);
void SetSheetSelectHook(TSheetSelectHook hook);

// Routines of the operator table.
void RoutineEqual(TUPNStack &s);
void RoutineNotEqual(TUPNStack &s);
void RoutineLessEqual(TUPNStack &s);
void RoutineLess(TUPNStack &s);
void RoutineGreaterEqual(TUPNStack &s);
void RoutineGreater(TUPNStack &s);
void RoutineAdd(TUPNStack &s);
void RoutineSub(TUPNStack &s);
void RoutineMul(TUPNStack &s);
void RoutineDiv(TUPNStack &s);
void RoutinePower(TUPNStack &s);

// Routines of the function table.
void RoutineMin(TUPNStack &s, int argCount);
void RoutineMax(TUPNStack &s, int argCount);
void RoutinePi(TUPNStack &s, int argCount);
void RoutineSheet(TUPNStack &s, int argCount);
void RoutineIf(TUPNStack &s, int argCount);
void RoutineSin(TUPNStack &s, int argCount);
void RoutineCos(TUPNStack &s, int argCount);
void RoutineTan(TUPNStack &s, int argCount);
void RoutineArcSin(TUPNStack &s, int argCount);
void RoutineArcCos(TUPNStack &s, int argCount);
void RoutineArcTan(TUPNStack &s, int argCount);
void RoutineDeg(TUPNStack &s, int argCount);
void RoutineRad(TUPNStack &s, int argCount);
void RoutineSqrt(TUPNStack &s, int argCount);
void RoutineNRoot(TUPNStack &s, int argCount);
void RoutineEule(TUPNStack &s, int argCount);
void RoutineLog(TUPNStack &s, int argCount);
void RoutineLn(TUPNStack &s, int argCount);
void RoutineAbs(TUPNStack &s, int argCount);
