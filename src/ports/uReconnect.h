#pragma once
// Reconnecting by itself: while the connection runs, a lost port closes alone, waits for its
// device and is opened again, the other ports running on meanwhile. A waiting port is tried
// every RetryMs: at the path it had, and a serial device that tells who it is (serial number,
// else vendor and product id) also at whatever path it comes back under. User-interface thread;
// the connection object calls it from its 10 ms check.
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "uDeviceScan.h"

class TQVPort;
class TTerminal;

class TReconnector
{
public:
    // Milliseconds on a clock that never goes back.
    using TClock = std::function<int64_t()>;
    static constexpr int64_t RetryMs = 500;

    explicit TReconnector(TTerminal &terminal);

    void SetClock(TClock clock) { m_clock = std::move(clock); }
    void SetScan(const TDeviceScan *scan) { m_scan = scan ? scan : &TDeviceScan::System(); }

    // Every port has just connected: who each serial port's device is, for finding it again.
    void Remember();
    // Each lost port closes and waits; the elements fed by its channels hear of the gap.
    // Returns the status lines ("title: reason").
    QString TakeLost();
    // Opens again the waiting ports that are due, and watches the UDP ports' own addresses.
    void Poll();
    // "Trennen": no port waits any more; each waiting one shows red with its reason.
    void StopAll();

    bool IsWaiting(const TQVPort *port) const;
    bool AnyWaiting() const { return !m_waiting.empty(); }

private:
    struct TWaiting
    {
        TQVPort *Port;
        int64_t Due; // next try, on the clock
        bool Opening = false; // a try is waiting for the device's answer
        QString Reason;       // why it went, shown again when a try fails
    };
    // Opens the port at its path or, for a serial device that moved, at its new one. A port
    // whose device answers later is left Opening.
    bool Reopen(TQVPort *port);
    bool ReopenSerial(TQVPort *port);
    void WatchAddresses();
    int64_t Now() const { return m_clock(); }

    TTerminal &m_terminal;
    TClock m_clock;
    const TDeviceScan *m_scan;
    std::vector<TWaiting> m_waiting;
    std::map<const TQVPort *, TSerialIdentity> m_identities;
    int64_t m_nextWatch = 0;
};
