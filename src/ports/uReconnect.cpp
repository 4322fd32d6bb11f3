/*
 * Keeps a running connection going when single ports drop out. TakeLost closes the ports newly
 * found lost and puts them into m_waiting with the time of their next try; Poll walks that list,
 * tries the due ones through Reopen and takes out those that open. Remember has to run while the
 * devices are still present, because ReopenSerial compares the identities it stored once a device
 * turns up at another path. All times come from Now, so an injected clock drives both the tries
 * and the address watch.
 */
#include "uReconnect.h"

#include "uComPort.h"
#include "uDebugTrace.h"
#include "uPorts.h"
#include "uTerminal.h"
#include "uUDPPort.h"

#include <QStringList>
#include <algorithm>
#include <chrono>

namespace {
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Compares the pointer only and never follows it, so a port that has been deleted can still be
// asked about.
bool Listed(const TQVPort *port)
{
    const auto &list = TQVPort::PortList();
    return std::find(list.begin(), list.end(), port) != list.end();
}
} // namespace

TReconnector::TReconnector(TTerminal &terminal)
    : m_terminal(terminal), m_clock(&SteadyMs), m_scan(&TDeviceScan::System())
{
}

void TReconnector::Remember()
{
    m_identities.clear();
    m_nextWatch = Now() + RetryMs;
    if (!TQVPort::AutoReconnect())
        return;
    bool anySerial = false;
    for (TQVPort *port : TQVPort::PortList())
        anySerial = anySerial || port->Kind() == TPortKind::Serial;
    if (!anySerial)
        return;
    const std::vector<TSerialDevice> devices = m_scan->SerialDevices();
    for (TQVPort *port : TQVPort::PortList()) {
        if (port->Kind() != TPortKind::Serial)
            continue;
        // A path missing from the scan gets no entry, and ReopenSerial then tries only that path.
        if (const TSerialDevice *d = FindDevice(devices, static_cast<TComPort *>(port)->Port))
            m_identities[port] = TSerialIdentity::Of(*d);
    }
}

QString TReconnector::TakeLost()
{
    // The reasons are read while the lost ports are still open.
    const QString lines = TQVPort::MarkLost();
    std::vector<int> channels;
    const int64_t now = Now();
    for (TQVPort *port : TQVPort::PortList()) {
        // IsWaiting keeps a port out of m_waiting a second time, where Poll would try it twice.
        if (!port->IsLost() || IsWaiting(port))
            continue;
        QV_TRACE(QStringLiteral("Verbindung verloren, warte auf Gerät:"), port->Title());
        port->SetOffline(true); // from here on no thread sends through it
        port->StopReceive();
        port->Disconnect();
        port->ShowWaiting(true);
        const std::vector<int> delivered = port->Delivered.Take();
        channels.insert(channels.end(), delivered.begin(), delivered.end());
        m_waiting.push_back({port, now + RetryMs, false, QString()});
    }
    // unique drops only neighbouring duplicates, hence the sort: 3, 1, 3 becomes 1, 3 and channel
    // 3 hears of the gap once.
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    m_terminal.InterruptChannels(channels);
    return lines;
}

void TReconnector::Poll()
{
    const int64_t now = Now();
    // The index moves on only past an entry that stays, since erasing puts the following one at i.
    for (size_t i = 0; i < m_waiting.size();) {
        TWaiting &w = m_waiting[i];
        if (!Listed(w.Port)) { // removed on the interface page meanwhile
            m_waiting.erase(m_waiting.begin() + std::ptrdiff_t(i));
            continue;
        }
        // A copy, because w is no longer valid once the entry is erased.
        TQVPort *port = w.Port;
        bool open = false;
        if (w.Opening) {
            // A broker answers a connect on the port's own thread, some ticks later.
            if (port->Opening()) {
                ++i;
                continue;
            }
            w.Opening = false;
            port->FinishOpening();
            open = port->Connected;
            if (!open) {
                port->Disconnect();
                port->SetErrorText(w.Reason);
            }
        } else {
            // Due stays on the grid kept below: a try due at 1500 that fails at 2700 moves it on
            // to 3000.
            if (now < w.Due) {
                ++i;
                continue;
            }
            // Kept in the entry, as a try still Opening ends in a later Poll, where Reopen's own
            // copy of the reason is gone.
            w.Reason = port->ErrorText();
            open = Reopen(port);
            if (!open && port->Opening()) {
                w.Opening = true;
                ++i;
                continue;
            }
        }
        if (open) {
            QV_TRACE(QStringLiteral("Gerät wieder verbunden:"), port->Title());
            m_waiting.erase(m_waiting.begin() + std::ptrdiff_t(i));
            // The reverse of TakeLost: receiving runs before other threads may send through the
            // port again.
            port->StartReceive();
            port->SetOffline(false);
            port->ShowBack();
            continue;
        }
        // Tries keep their half-second grid: a late poll does not push the next one back.
        while (w.Due <= now)
            w.Due += RetryMs;
        port->ShowWaiting(true);
        ++i;
    }
    if (now >= m_nextWatch) {
        m_nextWatch = now + RetryMs;
        WatchAddresses();
    }
}

bool TReconnector::Reopen(TQVPort *port)
{
    const QString reason = port->ErrorText();
    bool open = false;
    if (port->Kind() == TPortKind::Serial) {
        open = ReopenSerial(port);
    } else if (port->Kind() == TPortKind::Udp &&
               !m_scan->HasLocalAddress(static_cast<TUDPPort *>(port)->Ip)) {
        open = false; // its address is still away: binding would fail or take another's
    } else {
        port->Connect();
        // The error text stays as the try left it; Poll puts w.Reason back if the answer is a
        // failure.
        if (port->Opening())
            return false; // Poll looks again at the next tick
        port->FinishOpening();
        open = port->Connected;
        if (!open)
            port->Disconnect();
    }
    // While it waits, the box keeps saying why the device went, not why a try failed.
    if (!open)
        port->SetErrorText(reason);
    return open;
}

bool TReconnector::ReopenSerial(TQVPort *port)
{
    auto *serial = static_cast<TComPort *>(port);
    serial->Connect();
    if (serial->Connected)
        return true;
    serial->Disconnect();
    const auto known = m_identities.find(port);
    // Without a known identity nothing tells whether another path leads to the same device, so
    // only the old path is tried.
    if (known == m_identities.end() || !known->second.Known())
        return false;
    // The device may be back under another name (a board that reset came back as ttyACM1).
    for (const TSerialDevice &d : m_scan->SerialDevices()) {
        if (!known->second.Matches(d) || d.Location == serial->Port)
            continue;
        // A path set on another serial port is left to it, connected or not.
        const bool taken = std::any_of(
            TQVPort::PortList().begin(), TQVPort::PortList().end(), [&](TQVPort *other) {
                return other != port && other->Kind() == TPortKind::Serial &&
                       static_cast<TComPort *>(other)->Port == d.Location;
            });
        if (taken)
            continue;
        // A failed try puts the old path back, so the next round begins there again; after a
        // success the port keeps the new path.
        const QString before = serial->Port;
        serial->SetPort(d.Location);
        serial->Connect();
        if (serial->Connected)
            return true;
        serial->Disconnect();
        serial->SetPort(before);
    }
    return false;
}

void TReconnector::WatchAddresses()
{
    if (!TQVPort::AutoReconnect())
        return;
    for (TQVPort *port : TQVPort::PortList()) {
        // Waiting ports are left out because Reopen asks for their address itself before
        // connecting.
        if (port->Kind() != TPortKind::Udp || !port->Connected || IsWaiting(port))
            continue;
        auto *udp = static_cast<TUDPPort *>(port);
        if (!m_scan->HasLocalAddress(udp->Ip))
            udp->AddressGone();
    }
}

void TReconnector::StopAll()
{
    for (const TWaiting &w : m_waiting) {
        if (!Listed(w.Port))
            continue;
        w.Port->SetOffline(false);
        w.Port->ShowWaiting(false);
    }
    m_waiting.clear();
    m_identities.clear();
}

bool TReconnector::IsWaiting(const TQVPort *port) const
{
    return std::any_of(m_waiting.begin(), m_waiting.end(),
                       [port](const TWaiting &w) { return w.Port == port; });
}
