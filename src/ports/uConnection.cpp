/*
 * Opens, watches and closes all ports from the main event loop. Connect and ConnectionTest share
 * one walk: Begin copies the port list, and a single-shot timer runs Step, which opens or polls
 * one port at a time. When none is left, Finish closes the ports again after a test or a failure,
 * or else starts receiving. While connected, a second timer runs Tick, which flushes the view and
 * looks for lost devices. m_state decides which requests and timer events still act.
 */
#include "uConnection.h"

#include "uDebugTrace.h"
#include "uPorts.h"
#include "uTerminal.h"

#include <algorithm>

TConnection::TConnection(TTerminal &terminal, QObject *parent)
    : QObject(parent), m_terminal(terminal), m_reconnect(terminal)
{
    m_step.setSingleShot(true);
    m_step.setInterval(0);
    connect(&m_step, &QTimer::timeout, this, &TConnection::Step);
    m_tick.setInterval(TickMs);
    connect(&m_tick, &QTimer::timeout, this, &TConnection::Tick);
    m_terminal.SetDriver(this);
}

TConnection::~TConnection()
{
    // Closes the ports while the terminal reference and the timers are still usable. The driver is
    // cleared only if it is still this object, so one installed later stays in place.
    Disconnect();
    if (m_terminal.Driver() == this)
        m_terminal.SetDriver(nullptr);
}

void TConnection::SetState(TConnectionState state)
{
    if (state == m_state)
        return;
    // Stored before the signal goes out, so a slot that asks State() gets the new value.
    m_state = state;
    emit StateChanged(state);
}

void TConnection::Connect()
{
    if (m_state != TConnectionState::Disconnected)
        return;
    m_terminal.ShowConnecting();
    Begin(TConnectionState::Connecting);
}

void TConnection::ConnectionTest()
{
    if (m_state != TConnectionState::Disconnected)
        return;
    TQVPort::HideIndicators();
    Begin(TConnectionState::Testing);
}

void TConnection::Begin(TConnectionState state)
{
    QV_TRACE(QStringLiteral("TQVPort.ConnectAll"));
    QV_TRACE(QStringLiteral("Ports:"), QString::number(TQVPort::PortList().size()));
    // A copy, so ports added or removed between steps cannot upset the walk. Its pointers may
    // outlive their ports, which is why Step looks each one up in the live list before using it.
    m_pending = TQVPort::PortList();
    m_opening = nullptr;
    m_allOpen = true;
    SetState(state);
    // The first port opens after the events waiting now, the yellow status among them.
    m_step.start(0);
}

void TConnection::Step()
{
    if (m_state != TConnectionState::Connecting && m_state != TConnectionState::Testing)
        return;
    const auto &list = TQVPort::PortList();
    if (m_opening) {
        TQVPort *port = m_opening;
        if (std::find(list.begin(), list.end(), port) == list.end()) {
            m_opening = nullptr; // removed meanwhile; its destructor closed it
        } else if (port->Opening()) {
            // Looks at the same port again after 5 ms and leaves m_pending alone, so no two ports
            // are opening at once.
            m_step.start(OpeningPollMs);
            return;
        } else {
            m_opening = nullptr;
            port->FinishOpening();
            if (!port->Connected)
                m_allOpen = false;
            m_step.start(0);
            return;
        }
    }
    // A port removed since the walk began is gone from the list; one added stays closed.
    while (!m_pending.empty()) {
        TQVPort *port = m_pending.front();
        m_pending.erase(m_pending.begin());
        if (std::find(list.begin(), list.end(), port) == list.end())
            continue;
        port->Connect();
        if (port->Opening()) {
            m_opening = port;
            m_step.start(OpeningPollMs);
            return;
        }
        port->FinishOpening(); // a broker may have answered (or refused) already
        // A failure does not end the walk. With three ports and the second failing, the third is
        // still tried; Finish then finds m_allOpen false and closes them all.
        if (!port->Connected)
            m_allOpen = false;
        m_step.start(0); // the box shows its result before the next port opens
        return;
    }
    Finish();
}

void TConnection::Finish()
{
    TQVPort::AllConnected = m_allOpen;
    if (m_state == TConnectionState::Testing) {
        CloseAll();
        SetState(TConnectionState::Disconnected);
        return;
    }
    if (!m_allOpen) {
        CloseAll();
        SetState(TConnectionState::Disconnected);
        // Comes after the state is back to Disconnected, so a Connect made in response would be
        // accepted.
        m_terminal.ShowConnectFailed(TQVPort::FailureText());
        return;
    }
    // Set before the receive threads start: a relay on one of them reads it.
    m_terminal.Connected = true;
    TQVPort::HideIndicators();
    if (TTerminalObserver *o = m_terminal.Observer())
        o->UpdateViewStatus();
    TQVPort::StartAll();
    m_reconnect.Remember();
    m_terminal.EnterConnected();
    SetState(TConnectionState::Connected);
    m_tick.start();
}

void TConnection::Disconnect()
{
    switch (m_state) {
    case TConnectionState::Disconnected:
    case TConnectionState::Disconnecting:
        return;
    case TConnectionState::Testing:
    case TConnectionState::Connecting: {
        // Cancelled: what has opened closes again; a cancelled connect reads "Getrennt".
        const bool connecting = m_state == TConnectionState::Connecting;
        m_step.stop();
        m_pending.clear();
        m_opening = nullptr;
        CloseAll();
        SetState(TConnectionState::Disconnected);
        // m_state has changed by now, hence the flag taken beforehand. A cancelled test skips
        // this, as it never called ShowConnecting.
        if (connecting)
            m_terminal.LeaveConnected();
        return;
    }
    case TConnectionState::Connected:
        break;
    }
    SetState(TConnectionState::Disconnecting);
    // The periodic check and the reconnects end before the ports close, so neither works on a port
    // that is being shut.
    m_tick.stop();
    m_reconnect.StopAll();
    m_terminal.ReleaseHeld();
    CloseAll();
    m_terminal.LeaveConnected();
    SetState(TConnectionState::Disconnected);
}

void TConnection::CloseAll() { TQVPort::DisconnectAll(); }

void TConnection::Tick()
{
    if (m_state != TConnectionState::Connected)
        return;
    m_terminal.FlushView();
    m_reconnect.Poll();
    if (!TQVPort::AnyLost())
        return;
    // With automatic reconnect only the lost ports are taken out and the connection stays up;
    // without it, one lost port ends the connection for all.
    if (TQVPort::AutoReconnect()) {
        m_reconnect.TakeLost();
        return;
    }
    // Collected before Disconnect closes the ports; the hint is shown last, after LeaveConnected
    // has run.
    const QString lost = TQVPort::MarkLost();
    Disconnect();
    if (TTerminalObserver *o = m_terminal.Observer())
        o->ShowStatusHint(QStringLiteral("Verbindung verloren\n") + lost);
}

bool TConnection::SendFrame(int channel, const QString &frame)
{
    return TQVPort::SendToPorts(channel, frame);
}

void TConnection::SendRelayed(std::span<const TOutFrame> frames)
{
    TQVPort::RelayToPorts(frames);
}

void TConnection::Refresh() { TQVPort::ShowLossCounts(); }
