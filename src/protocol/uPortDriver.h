#pragma once
// How the terminal reaches the ports without knowing them: the connection object below the user
// interface implements it and installs itself on the terminal.
#include <QString>

class TPortDriver
{
public:
    virtual ~TPortDriver() = default;
    // User-interface thread. Connect starts connecting and returns; the terminal's observer
    // learns of every step.
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    // "Verbindungstest": opens every port and closes them again; nothing while connected.
    virtual void ConnectionTest() = 0;
    // Any thread, no lock held: hands a whole frame to every port whose filter admits channel.
    // True when at least one port took it. relayed: an in/out channel sends it on.
    virtual bool SendFrame(int channel, const QString &frame, bool relayed) = 0;
    // User-interface thread, with the terminal's 400 ms timer.
    virtual void Refresh() {}
};
