#pragma once
// A terminal wired as the program wires it: the formulas listen to its channels and the
// connection object carries frames to the ports.
#include "uConnection.h"
#include "uFormulaListener.h"
#include "uTerminal.h"

class TBenchTerminal : public TTerminal
{
public:
    TBenchTerminal() : Connection(*this) { SetListener(&Formulas); }
    TFormulaListener Formulas;
    TConnection Connection;
};
