#pragma once
// Port base and the port list. A port is one serial device or UDP socket; all ports connect and
// disconnect together, and each admits channels through its filter. Everything here runs on the
// user-interface thread except what the port kinds document as their receive thread's.
#include "uFrameOrigin.h"
#include "uPortDriver.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

class TFLSet;
class TQVPort;

// Why a port did not take a frame it was handed.
enum class TSendRefusal : int {
    None,
    QueueFull,     // the frames waiting for the device fill its send queue
    DeviceStalled, // the device has taken no byte for TSendQueue::StallBound
    SocketFull,    // the system's send buffer of the socket is full
    Closed,        // still queued when the port closed
    Failed,        // the system refused the write
    NoChannel,     // a port that sends one topic per channel got a text without a frame
};
// The reason in German, for the port box's tooltip.
QString SendRefusalText(TSendRefusal reason);

// The port's box on the interface page, implemented by the user interface.
class TPortBox
{
public:
    virtual ~TPortBox() = default;
    // colour $00BBGGRR: green $008000 when connected, red $0000FF when not
    virtual void ShowIndicator(uint32_t colour) = 0;
    virtual void HideIndicator() = 0;
    virtual void Refresh() {} // the port's settings changed
    // A red indicator explains itself with the port's ErrorText.
    // Received data lost since the port last connected (0 hides the count).
    virtual void ShowLost(uint64_t lost) {}
    // Frames the port refused to send since it last connected, and why the last one was
    // refused (0 hides the count).
    virtual void ShowRefused(uint64_t refused, const QString &reason) {}
    // The device was lost and the port waits for it to come back (the indicator is yellow;
    // the port's ErrorText says why); false once it is back or the waiting ends.
    virtual void ShowWaiting(bool waiting) {}
};

enum class TPortKind { Serial, Udp, Mqtt, Other };

class TQVPort : public TFrameOrigin
{
public:
    TQVPort();
    // A kind's destructor disconnects its own device first (a virtual call cannot reach the
    // kind from here); the base then releases the box and leaves the list.
    virtual ~TQVPort();
    TQVPort(const TQVPort &) = delete;
    TQVPort &operator=(const TQVPort &) = delete;

    virtual TPortKind Kind() const { return TPortKind::Other; }
    // The kind opens its device and sets Connected, then calls this base part.
    virtual void Connect();
    // A kind whose device answers later (a broker) is Opening after Connect until it has; the
    // connection object then calls FinishOpening, which sets Connected and runs the base part.
    // It is called after every Connect that is not Opening, since the answer may come at once;
    // for the other kinds it does nothing.
    virtual bool Opening() const { return false; }
    virtual void FinishOpening() {}
    virtual void Disconnect() = 0;
    virtual void StartReceive() = 0;
    // Stops the receive thread and waits for it; the device stays open, so that the other
    // ports' threads may still send to it until DisconnectAll closes them all.
    virtual void StopReceive() {}
    virtual bool IsLost() const { return false; }
    // Why the device was lost, in German (after IsLost).
    virtual QString LostReason() const { return QStringLiteral("Gerät nicht mehr erreichbar."); }
    // The port as the user names it ("/dev/ttyUSB0", "192.168.2.8:15005").
    virtual QString Title() const { return QString(); }
    // Any thread, never waits for the device. True when the port took the whole frame; a port
    // that is not connected, or a device that takes nothing, refuses it (and counts why).
    virtual bool Send(const QString &text) = 0;
    // Any thread: frames already in their wire form, in order, each taken or refused whole as
    // Send does. A kind that can hand several to its device at once overrides it.
    virtual void SendWire(std::span<const QByteArray> frames);

    TChannelFilter Filter() const override
    {
        return {FilterActive.load(std::memory_order_relaxed),
                FilterLow.load(std::memory_order_relaxed),
                FilterHigh.load(std::memory_order_relaxed)};
    }
    bool Admits(int channel) const { return Filter().Admits(channel); }

    // Settings shared by both kinds. The setters tell the box, so file, page and code all
    // leave it showing the current values.
    bool GetFilterActive() const { return FilterActive.load(); }
    void SetFilterActive(bool active);
    int32_t GetFilterLow() const { return FilterLow.load(); }
    void SetFilterLow(int32_t low);
    int32_t GetFilterHigh() const { return FilterHigh.load(); }
    void SetFilterHigh(int32_t high);

    // Why the last connect failed or the device was lost, in German; empty after a good
    // connect. User-interface thread.
    QString ErrorText() const { return m_errorText; }
    void SetErrorText(const QString &text) { m_errorText = text; }
    // Received data that never reached Decode since the last Connect: datagrams the system
    // dropped (a full receive buffer while the program fell behind). Written by the receive
    // thread, shown on the port box.
    uint64_t LostCount() const { return Lost.load(std::memory_order_relaxed); }
    void CountLost(uint64_t n) { Lost.fetch_add(n, std::memory_order_relaxed); }
    // Frames the port refused since the last Connect, and the last reason. Any thread.
    uint64_t RefusedCount() const { return Refused.load(std::memory_order_relaxed); }
    TSendRefusal LastRefusal() const { return TSendRefusal(LastRefusalCode.load()); }
    void CountRefused(TSendRefusal reason, uint64_t frames = 1)
    {
        LastRefusalCode.store(int(reason), std::memory_order_relaxed);
        Refused.fetch_add(frames, std::memory_order_relaxed);
    }
    // Frames handed to Decode since the last Connect.
    uint64_t FramesReceived() const { return Frames.load(std::memory_order_relaxed); }
    void CountFrames(uint64_t n) { Frames.fetch_add(n, std::memory_order_relaxed); }

    bool Connected = false;
    std::unique_ptr<TPortBox> PortBox;
    std::atomic<bool> TerminalEcho{false}; // read by the receive thread
    TFLSet *FileSet = nullptr;
    // The filter is read by the receive threads (Decode) while the interface page may edit it.
    std::atomic<bool> FilterActive{false};
    std::atomic<int32_t> FilterLow{50};
    std::atomic<int32_t> FilterHigh{999};

    // Class-level port list, in creation order.
    static const std::vector<TQVPort *> &PortList();
    static bool AllConnected;

    // "Automatisch neu verbinden": a lost port closes alone and is opened again once its device
    // is back, while the others run on. Off, a lost device disconnects every port. Read by the
    // receive threads.
    static bool AutoReconnect() { return s_autoReconnect.load(std::memory_order_relaxed); }
    static void SetAutoReconnect(bool on) { s_autoReconnect.store(on, std::memory_order_relaxed); }

    // User-interface thread. A port set offline takes no frame from any thread, so it may be
    // closed and opened again while the other ports' threads send; it stays in its place in
    // the list (the project keeps its order).
    void SetOffline(bool offline);
    // The lost port waits for its device (yellow, with ErrorText as the reason), or has stopped
    // waiting (red, still with the reason).
    void ShowWaiting(bool waiting);
    // Only the box's waiting line goes: the port is back.
    void ShowBack();

    static void ConnectAll();
    // Stops every receive thread first, then closes every device: no thread decoding on one
    // port can relay to another port that is being closed.
    static void DisconnectAll();
    static void StartAll();
    static bool AnyLost();
    // Every lost port's box turns red and tells why; returns the lines for the status.
    static QString MarkLost();
    // "title: error" of every port whose last connect failed, one per line.
    static QString FailureText();
    // True when at least one admitting port took the frame. Any thread: the list is held under
    // its lock while the ports take the frame, which none of them waits for.
    static bool SendToPorts(int channel, const QString &text);
    // What in/out channels relayed: every port takes the frames its filter admits in one go,
    // and remembers them so that a relay sees them come back.
    static void RelayToPorts(std::span<const TOutFrame> frames);
    // Echo goes to the n-th port (from 1), 0 for none. The choice stays with the position: when
    // ports come and go, whichever port is n-th now echoes.
    static void SetTerminalEcho(int n);
    static void HideIndicators();
    // User-interface thread: every port box shows its port's current loss and refusal counts.
    static void ShowLossCounts();
    // "Verbindungstest": the connection object walks the ports (nothing while connected).
    static void ConnectionTest();
    static void DeleteAll();

    // The user interface installs how a port's box is made; without it ports have no box.
    using PortBoxFactory = std::function<std::unique_ptr<TPortBox>(TQVPort *)>;
    static void SetPortBoxFactory(PortBoxFactory factory);

protected:
    // Joins the port list. The most-derived constructor calls it last: from then on a receive
    // thread may send through the port at once, so the object must be complete.
    void EnterList();
    // Leaves the port list, so that no send reaches the port any more. A kind's destructor
    // calls it first, before it tears down its device; the base destructor calls it again.
    void LeaveList();
    // Called by the kinds' constructors once their defaults are set.
    void CreatePortBox();
    // A setting changed: the box rewrites its labels.
    void SettingsChanged();
    // The kinds call this when they open the device: counts start again.
    void ResetCounts();

private:
    static void ApplyTerminalEcho();
    std::atomic<uint64_t> Lost{0};
    std::atomic<uint64_t> Frames{0};
    std::atomic<uint64_t> Refused{0};
    std::atomic<int> LastRefusalCode{0};
    uint64_t m_lostShown = 0; // what the box shows; user-interface thread
    uint64_t m_refusedShown = 0;

    QString m_errorText;
    bool m_offline = false; // guarded by s_listLock

    static std::atomic<bool> s_autoReconnect;

    // Guards the list's structure against the receive threads' SendToPorts; changed on the
    // user-interface thread only, so reads there need no lock.
    static std::mutex s_listLock;
    static std::vector<TQVPort *> s_ports;
    static int s_echoPosition;
};
