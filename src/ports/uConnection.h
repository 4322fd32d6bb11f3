#pragma once
// The connection of all ports as one object with states, driven by the main event loop: each
// step (one port opened, the next port, the 10 ms check while connected) is an event of its
// own, so clicks that arrive meanwhile are handled in order, never inside another step.
#include "uPortDriver.h"
#include "uReconnect.h"

#include <QObject>
#include <QTimer>
#include <vector>

class TQVPort;
class TTerminal;

enum class TConnectionState { Disconnected, Connecting, Connected, Disconnecting, Testing };

class TConnection : public QObject, public TPortDriver
{
    Q_OBJECT
public:
    // Installs itself as the terminal's port driver; lives on the user-interface thread.
    explicit TConnection(TTerminal &terminal, QObject *parent = nullptr);
    ~TConnection() override;

    TConnectionState State() const { return m_state; }

    // "Verbinden": only from Disconnected.
    void Connect() override;
    // "Trennen": closes from Connected, cancels Connecting and the connection test.
    void Disconnect() override;
    // "Verbindungstest": only from Disconnected; each port box shows its own result.
    void ConnectionTest() override;
    bool SendFrame(int channel, const QString &frame) override;
    void SendRelayed(std::span<const TOutFrame> frames) override;
    void Refresh() override;

    // Lost ports that wait for their device while the others run on.
    TReconnector &Reconnect() { return m_reconnect; }

    // How often the connected state flushes the terminal view and looks for a lost device.
    static constexpr int TickMs = 10;

signals:
    void StateChanged(TConnectionState state);

private:
    void SetState(TConnectionState state);
    void Begin(TConnectionState state);
    void Step();      // opens the next port, or finishes when none is left
    void Finish();    // every port has been tried
    void Tick();      // connected: view flush and lost-device check
    void CloseAll();

    TTerminal &m_terminal;
    TConnectionState m_state = TConnectionState::Disconnected;
    std::vector<TQVPort *> m_pending; // ports still to open, in list order
    TQVPort *m_opening = nullptr;     // a port waiting for its device's answer
    // How often a port that is still opening is looked at; the device answers on its own thread.
    static constexpr int OpeningPollMs = 5;
    bool m_allOpen = true;
    QTimer m_step; // zero-interval, single shot: the next step after pending events
    QTimer m_tick;
    TReconnector m_reconnect;
};
