#pragma once
// How the terminal reaches the ports without knowing them: the connection object below the user
// interface implements it and installs itself on the terminal.
#include <QString>
#include <span>

// A complete frame on its way out, and the channel whose filter decides which ports take it.
struct TOutFrame
{
    int Channel;
    QString Frame;
};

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
    // True when at least one port took it.
    virtual bool SendFrame(int channel, const QString &frame) = 0;
    // Any thread, no lock held: what in/out channels relayed, in order; each port takes the
    // frames its filter admits at once.
    virtual void SendRelayed(std::span<const TOutFrame> frames) = 0;
    // User-interface thread, with the terminal's 400 ms timer.
    virtual void Refresh() {}
    // Why frames handed to the driver go nowhere (a replay feeds the terminal instead of
    // devices), in German; empty when they reach the ports. User-interface thread.
    virtual QString NoSendReason() const { return QString(); }
};
