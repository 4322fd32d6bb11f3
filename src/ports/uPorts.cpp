/*
 * Keeps the list of ports and does what concerns them together: connecting, sending, relaying and
 * updating their boxes. Ports enter and leave the list under s_listLock, and sends hold the same
 * lock, so a port cannot leave while a frame is being handed to it. DisconnectAll stops all
 * receivers before it closes a device. The counters are atomics raised by other threads;
 * ShowLossCounts compares them with what each box last showed.
 */
#include "uPorts.h"

#include "uDebugTrace.h"
#include "uTerminal.h"
#include "uWireText.h"

#include <QStringList>
#include <algorithm>

std::mutex TQVPort::s_listLock;
std::vector<TQVPort *> TQVPort::s_ports;
bool TQVPort::AllConnected = false;
std::atomic<bool> TQVPort::s_autoReconnect{false};
int TQVPort::s_echoPosition = 0;

namespace {
TQVPort::PortBoxFactory &BoxFactory()
{
    // Built on first use, so a factory can be installed or asked for at any point of start-up.
    static TQVPort::PortBoxFactory factory;
    return factory;
}
constexpr uint32_t IndicatorGreen = 0x008000;
constexpr uint32_t IndicatorRed = 0x0000FF;
constexpr uint32_t IndicatorYellow = 0x00FFFF;
} // namespace

TQVPort::TQVPort() = default;

void TQVPort::EnterList()
{
    {
        std::lock_guard<std::mutex> lock(s_listLock);
        s_ports.push_back(this);
    }
    // A new port may land on the echo position: with position 2 chosen, the second port to enter
    // starts to echo.
    ApplyTerminalEcho();
}

TQVPort::~TQVPort()
{
    LeaveList();
    PortBox.reset();
}

void TQVPort::LeaveList()
{
    std::size_t remaining = 0;
    {
        std::lock_guard<std::mutex> lock(s_listLock);
        const auto it = std::find(s_ports.begin(), s_ports.end(), this);
        // A repeated call, such as the base destructor's, ends here without touching the echo
        // flags.
        if (it == s_ports.end())
            return;
        s_ports.erase(it);
        remaining = s_ports.size();
    }
    // Later ports have moved up: with echo position 2, removing the first of three makes the
    // former third one echo.
    ApplyTerminalEcho();
    QV_TRACE(QStringLiteral("Remaining Ports:"), QString::number(remaining));
}

void TQVPort::SetPortBoxFactory(PortBoxFactory factory) { BoxFactory() = std::move(factory); }

void TQVPort::CreatePortBox()
{
    // Without a factory PortBox stays null, which is why each use of it is guarded.
    if (BoxFactory())
        PortBox = BoxFactory()(this);
}

void TQVPort::SettingsChanged()
{
    if (PortBox)
        PortBox->Refresh();
}

void TQVPort::ResetCounts()
{
    // The values the box shows are left alone here; ShowLossCounts sees that they differ from 0
    // and passes the 0 on, which hides the count.
    Lost.store(0);
    Frames.store(0);
    Refused.store(0);
    LastRefusalCode.store(0);
    RelayMarks.Clear();
    Delivered.Clear();
}

QString SendRefusalText(TSendRefusal reason)
{
    switch (reason) {
    case TSendRefusal::QueueFull:
        return QString::fromUtf8("Nicht gesendet: Der Sendepuffer ist voll, das Gerät nimmt die "
                                 "Daten nicht so schnell an, wie sie kommen.");
    case TSendRefusal::DeviceStalled:
        return QString::fromUtf8("Nicht gesendet: Das Gerät nimmt seit über einer Sekunde keine "
                                 "Daten mehr an.");
    case TSendRefusal::SocketFull:
        return QString::fromUtf8("Nicht gesendet: Der Sendepuffer des Systems ist voll.");
    case TSendRefusal::Closed:
        return QString::fromUtf8("Beim Trennen noch nicht gesendet und verworfen.");
    case TSendRefusal::Failed:
        return QString::fromUtf8("Nicht gesendet: Das System hat das Schreiben abgelehnt.");
    case TSendRefusal::NoChannel:
        return QString::fromUtf8("Nicht gesendet: Mit Kanal-Themen geht nur ein Befehl „#<Kanal>F…;“ "
                                 "oder „#<Kanal>S…;“ hinaus.");
    case TSendRefusal::None:
        break;
    }
    return QString();
}

void TQVPort::SetFilterActive(bool active)
{
    // exchange returns the old value, so writing and comparing are one atomic step and an equal
    // value causes no refresh.
    if (FilterActive.exchange(active) != active)
        SettingsChanged();
}

void TQVPort::SetFilterLow(int32_t low)
{
    if (FilterLow.exchange(low) != low)
        SettingsChanged();
}

void TQVPort::SetFilterHigh(int32_t high)
{
    if (FilterHigh.exchange(high) != high)
        SettingsChanged();
}

const std::vector<TQVPort *> &TQVPort::PortList() { return s_ports; }

void TQVPort::Connect()
{
    if (PortBox)
        PortBox->ShowIndicator(Connected ? IndicatorGreen : IndicatorRed);
}

void TQVPort::SetOffline(bool offline)
{
    // Taking the lock waits for a send round in progress. Once this returns with offline set,
    // SendToPorts and RelayToPorts pass the port over, so its device can be closed.
    std::lock_guard<std::mutex> lock(s_listLock);
    m_offline = offline;
}

void TQVPort::ShowWaiting(bool waiting)
{
    if (!PortBox)
        return;
    PortBox->ShowIndicator(waiting ? IndicatorYellow : IndicatorRed);
    PortBox->ShowWaiting(waiting);
}

void TQVPort::ShowBack()
{
    if (!PortBox)
        return;
    PortBox->ShowWaiting(false);
    PortBox->HideIndicator();
}

void TQVPort::ConnectAll()
{
    // Starts true and is cleared by the first port that is not connected; an empty list therefore
    // counts as connected.
    AllConnected = true;
    QV_TRACE(QStringLiteral("TQVPort.ConnectAll"));
    QV_TRACE(QStringLiteral("Ports:"), QString::number(s_ports.size()));
    // Every port is tried, also after a failure, so each box shows its own result.
    const auto ports = s_ports;
    // Runs over a copy, so a change to s_ports during a Connect cannot invalidate the iteration.
    for (TQVPort *port : ports) {
        port->Connect();
        if (!port->Connected)
            AllConnected = false;
    }
    // One failure closes all ports, including those that did connect.
    if (!AllConnected)
        DisconnectAll();
}

void TQVPort::DisconnectAll()
{
    QV_TRACE(QStringLiteral("TQVPort.DisconnectAll"));
    const auto ports = s_ports;
    for (TQVPort *port : ports)
        port->StopReceive();
    for (TQVPort *port : ports)
        port->Disconnect();
}

void TQVPort::StartAll()
{
    for (TQVPort *port : s_ports)
        port->StartReceive();
}

bool TQVPort::AnyLost()
{
    return std::any_of(s_ports.begin(), s_ports.end(), [](TQVPort *p) { return p->IsLost(); });
}

QString TQVPort::MarkLost()
{
    QStringList lines;
    for (TQVPort *port : s_ports) {
        if (!port->IsLost())
            continue;
        // Stored on the port as well as returned, so FailureText lists a lost port too.
        port->SetErrorText(QStringLiteral("Verbindung verloren: ") + port->LostReason());
        if (port->PortBox)
            port->PortBox->ShowIndicator(IndicatorRed);
        lines << port->Title() + QStringLiteral(": ") + port->ErrorText();
    }
    return lines.join(u'\n');
}

QString TQVPort::FailureText()
{
    QStringList lines;
    for (TQVPort *port : s_ports)
        if (!port->ErrorText().isEmpty())
            lines << port->Title() + QStringLiteral(": ") + port->ErrorText();
    return lines.join(u'\n');
}

bool TQVPort::SendToPorts(int channel, const QString &text)
{
    // Held for the whole round. The mutex is not recursive, so a port's Send must not enter or
    // leave the list, set a port offline or start another round.
    std::lock_guard<std::mutex> lock(s_listLock);
    QV_TRACE(QStringLiteral(" PortList.count:"), QString::number(s_ports.size()));
    QV_TRACE(QStringLiteral("Kanal:"), QString::number(channel));
    bool sent = false;
    TTerminal *terminal = Terminal();
    TFrameTap *tap = terminal ? terminal->FrameTap() : nullptr;
    for (TQVPort *port : s_ports) {
        if (port->m_offline || !port->Admits(channel))
            continue;
        if (port->Send(text)) {
            sent = true;
            // The tap hears of a port that took the text, not of one that refused it.
            if (tap) {
                const QByteArray wire = TextToWire(text);
                tap->Sent(port, std::span<const QByteArray>(&wire, 1));
            }
        }
    }
    return sent;
}

void TQVPort::SendWire(std::span<const QByteArray> frames)
{
    for (const QByteArray &f : frames)
        Send(WireToText(f));
}

void TQVPort::RelayToPorts(std::span<const TOutFrame> frames)
{
    // Each thread keeps its own buffers, and their capacity, from call to call; both are cleared
    // before use because they still hold the last call's frames.
    thread_local std::vector<QByteArray> wire;
    thread_local std::vector<QByteArray> admitted;
    wire.clear();
    // Converted once for all ports and before the lock is taken; wire[i] belongs to frames[i].
    for (const TOutFrame &f : frames)
        wire.push_back(TextToWire(f.Frame));
    TTerminal *terminal = Terminal();
    TFrameTap *tap = terminal ? terminal->FrameTap() : nullptr;
    std::lock_guard<std::mutex> lock(s_listLock);
    for (TQVPort *port : s_ports) {
        if (port->m_offline)
            continue;
        admitted.clear();
        // If the filter admits channels 60 and 70 but not 10, frames for 10, 60 and 70 become one
        // SendWire with two frames, still in order.
        for (size_t i = 0; i < frames.size(); ++i) {
            if (!port->Admits(frames[i].Channel))
                continue;
            // Marked before the send: the frame may come back before it returns.
            port->RelayMarks.Mark(frames[i].Channel, wire[i]);
            admitted.push_back(wire[i]);
        }
        if (admitted.empty())
            continue;
        port->SendWire(admitted);
        // SendWire returns no result, so the tap gets the frames as handed over, whether or not
        // the port took them.
        if (tap)
            tap->Sent(port, admitted);
    }
}

void TQVPort::SetTerminalEcho(int n)
{
    s_echoPosition = n;
    ApplyTerminalEcho();
}

void TQVPort::ApplyTerminalEcho()
{
    // Positions count from 1, so 0, or a number beyond the list, switches the echo off everywhere.
    for (size_t i = 0; i < s_ports.size(); ++i)
        s_ports[i]->TerminalEcho.store(int(i) + 1 == s_echoPosition);
}

void TQVPort::HideIndicators()
{
    for (TQVPort *port : s_ports)
        if (port->PortBox)
            port->PortBox->HideIndicator();
}

void TQVPort::ShowLossCounts()
{
    for (TQVPort *port : s_ports) {
        const uint64_t lost = port->LostCount();
        // Compared for difference, not growth: after a reconnect the count falls back to 0, and
        // that has to reach the box too.
        if (lost != port->m_lostShown) {
            port->m_lostShown = lost;
            if (port->PortBox)
                port->PortBox->ShowLost(lost);
        }
        const uint64_t refused = port->RefusedCount();
        if (refused != port->m_refusedShown) {
            port->m_refusedShown = refused;
            if (port->PortBox)
                port->PortBox->ShowRefused(refused, SendRefusalText(port->LastRefusal()));
        }
    }
}

void TQVPort::ConnectionTest()
{
    if (Terminal() && Terminal()->Driver())
        Terminal()->Driver()->ConnectionTest();
}

void TQVPort::DeleteAll()
{
    // Each delete shortens s_ports, which would break an iteration over it. Taking the last port
    // leaves the others at their positions.
    while (!s_ports.empty())
        delete s_ports.back(); // the destructor removes the port from the list
}
