#pragma once
// The terminal: the channel store of 1000 channels, the decoder of received frames, the send
// path to the ports, and the connected state's status and 400 ms display refresh. It knows
// neither formulas nor ports: a channel listener hears what Decode stored, and a port driver
// connects the ports and carries frames out.
#include "uChannelFilter.h"
#include "uChannelListener.h"
#include "uFrameOrigin.h"
#include "uFrameTap.h"
#include "uLists.h"
#include "uPortDriver.h"
#include "uRelayGuard.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

class TFormulaBase;

struct TKanal
{
    double Value = 0.0;
    QString Text;
    bool InUse = false;
    TPtrList<TFormulaBase> Dependents;
    TPtrList<TFormulaBase> Writers;
};

// A frame replayed from a capture: its bytes, the port it stands for, and its receive time.
struct TTimedFrame
{
    QByteArrayView Frame;
    const TFrameOrigin *Origin = nullptr;
    int64_t ReceivedNs = 0;
};

// What the terminal drives in the user interface. Installed by the main window; every call
// arrives on the user-interface thread. Colours are $00BBGGRR.
class TTerminalObserver
{
public:
    virtual ~TTerminalObserver() = default;
    virtual void ShowConnectStatus(uint32_t colour, const QString &caption) {}
    virtual void ShowAlive(bool visible, uint32_t colour) {}
    virtual void HideCompileStates() {}
    virtual void UpdateViewStatus() {}  // terminal and console views refresh their status frames
    virtual void FlushTerminalView() {} // every 10 ms while connected
    virtual void ShowInterfacePage() {} // after a failed connect
    // Why the status reads "Getrennt" (a failed connect, a lost device), shown on hover until
    // the next connect; empty for a plain disconnect.
    virtual void ShowStatusHint(const QString &text) {}
};

// Receives channel-0 payloads. ConsoleActive and ConsoleWrite are called on the decoding
// thread with DecodeLock held: the implementation must not touch widgets directly.
class TConsoleSink
{
public:
    virtual ~TConsoleSink() = default;
    virtual bool ConsoleActive() const = 0;
    virtual void ConsoleWrite(const QString &text) = 0;
};

class TTerminal : public QObject
{
    Q_OBJECT
public:
    explicit TTerminal(QObject *parent = nullptr);
    ~TTerminal() override;

    std::array<TKanal, KanalCount> Kanal;
    // Written by the port driver on the user-interface thread while no receive thread runs;
    // read by them when an in/out channel relays.
    bool Connected = false;
    QTimer Timer;
    // Serialises Decode across receive threads and the manual receive, and guards the
    // dependency lists while CompileAll rebuilds them. Never held while a device is written.
    std::mutex DecodeLock;
    bool AliveToggle = false;

    void SetObserver(TTerminalObserver *observer) { m_observer = observer; }
    TTerminalObserver *Observer() const { return m_observer; }
    void SetConsole(TConsoleSink *console) { m_console = console; }
    TConsoleSink *Console() const { return m_console; }
    void SetListener(TChannelListener *listener) { m_listener = listener; }
    void SetDriver(TPortDriver *driver) { m_driver = driver; }
    TPortDriver *Driver() const { return m_driver; }
    // Hears every frame decoded and sent. Installed once, before any port connects, and kept
    // for the program's life; the tap itself decides whether it records.
    void SetFrameTap(TFrameTap *tap) { m_tap.store(tap, std::memory_order_release); }
    TFrameTap *FrameTap() const { return m_tap.load(std::memory_order_acquire); }

    // Start connecting every port and return; the status follows the connection's steps.
    void Connect();
    void Disconnect();
    // The caller holds DecodeLock. origin is null for a frame typed by the user (no filter).
    // receivedNs is when the frame was received (ReceiveClockNs); 0 stands for now.
    bool Decode(QByteArrayView frame, const TFrameOrigin *origin, int64_t receivedNs = 0);
    bool Decode(const QString &frame, const TFrameOrigin *origin, int64_t receivedNs = 0);
    // When the frame that Decode works on was received; read by what Decode hands values to.
    // DecodeLock held.
    int64_t FrameTime() const { return m_frameTime; }
    // Takes DecodeLock for the frames, then sends what in/out channels relayed meanwhile once
    // the lock is free again. forwarded[i] receives frame i's Forwarded.
    void DecodeAndRelay(std::span<const QByteArrayView> frames, const TFrameOrigin *origin,
                        std::span<bool> forwarded, int64_t receivedNs = 0);
    bool DecodeAndRelay(QByteArrayView frame, const TFrameOrigin *origin, int64_t receivedNs = 0);
    // A replay's frames, each with its own origin and time, decoded in order under one hold of
    // DecodeLock; relays leave as DecodeAndRelay's do. The frame tap does not hear them.
    void DecodeTimed(std::span<const TTimedFrame> frames);
    // Every channel's value and text as at start-up, for a replay that starts over.
    void ClearChannelValues();
    // Hands a complete frame to the ports; false when not connected or no port took it.
    bool Send(int channel, const QString &text);
    // Why a send goes nowhere although the terminal runs (a replay), in German; empty when
    // sends reach the ports.
    QString NotSentReason() const { return m_driver ? m_driver->NoSendReason() : QString(); }
    // Decoding thread, DecodeLock held: an in/out channel relays frame to channel. It is queued
    // and leaves once the lock is free; the guard decides whether the relay runs away.
    TRelayRefusal Relay(TRelayGuard &guard, int channel, const QString &frame);
    // Relays queued beyond this are refused: only a burst the ports cannot take gets there.
    static constexpr size_t RelayBacklog = 4096;
    void OnTimer();

    void ClearDependents();
    void ClearWriters();
    void AddDependent(int channel, TFormulaBase *element);
    void AddWriter(int channel, TFormulaBase *element);

    // The connection's steps, called by the port driver on the user-interface thread.
    void ShowConnecting();
    // The ports are open and Connected is set (before their threads start, which read it):
    // the refresh and the instruments start.
    void EnterConnected();
    void ShowConnectFailed(const QString &why);
    void ReleaseHeld();        // before the ports close
    void LeaveConnected();     // the ports are closed
    void FlushView();
    // A port was lost while the others run on: the elements that depend on the channels it
    // delivered hear that their values stop (charts leave a gap, recorders mark it).
    void InterruptChannels(std::span<const int> channels);

private:
    void ShowDisconnected();
    void SendRelays();
    // Under DecodeLock: start(), then decodeOne(i) for each of count frames, handing relays on
    // midway through a long batch; the rest leave once the lock is free.
    template <typename Start, typename DecodeOne>
    void DecodeRelaying(size_t count, Start &&start, DecodeOne &&decodeOne);

    TTerminalObserver *m_observer = nullptr;
    TConsoleSink *m_console = nullptr;
    TChannelListener *m_listener = nullptr;
    TPortDriver *m_driver = nullptr;
    std::atomic<TFrameTap *> m_tap{nullptr};

    // Guarded by DecodeLock: relays waiting for the lock to be released, and whether the frame
    // being decoded came back from a port that it had been relayed out through, and when that
    // frame was received.
    std::vector<TOutFrame> m_relays;
    bool m_frameReturned = false;
    int64_t m_frameTime = 0;
};

// The single terminal of the program.
TTerminal *Terminal();
void SetTerminal(TTerminal *terminal);
