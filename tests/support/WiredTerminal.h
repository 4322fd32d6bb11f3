#pragma once
// A terminal wired as the program wires it: the formulas listen to its channels and the
// connection object drives the ports.
#include "uConnection.h"
#include "uFormulaListener.h"
#include "uTerminal.h"
#include "TestSupport.h"

class TWiredTerminal : public TTerminal
{
public:
    TWiredTerminal() : Connection(*this) { SetListener(&Formulas); }

    // Connects and lets the connection's steps run until it is connected or has given up.
    bool ConnectNow()
    {
        Connect();
        testsupport::WaitFor([this] {
            return Connection.State() != TConnectionState::Connecting;
        });
        return Connected;
    }
    // Runs the connection test to its end.
    void TestNow()
    {
        Connection.ConnectionTest();
        testsupport::WaitFor(
            [this] { return Connection.State() != TConnectionState::Testing; });
    }

    TFormulaListener Formulas;
    TConnection Connection; // destroyed first: it disconnects while the terminal still lives
};
