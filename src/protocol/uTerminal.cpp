/*
 * Stores received frames in channels, notifies the listener and passes outgoing frames to the port
 * driver. DecodeAndRelay and DecodeTimed take DecodeLock and run Decode for each frame; Relay
 * queues frames under that lock, and SendRelays hands them to the driver after it is released. The
 * connection methods keep the refresh timer, the listener's stream and the observer's status in
 * step, from ShowConnecting through EnterConnected or ShowConnectFailed to LeaveConnected.
 */
#include "uTerminal.h"

#include "uDebugTrace.h"
#include "uFrameParts.h"
#include "uQVConvert.h"
#include "uReceiveClock.h"
#include "uWireText.h"

#include <algorithm>

namespace {
TTerminal *g_terminal = nullptr;

constexpr uint32_t StatusYellow = 0x00FFFF;
constexpr uint32_t StatusLime = 0x00FF00;
constexpr uint32_t StatusSilver = 0xC0C0C0;
constexpr uint32_t AliveWhite = 0xFFFFFF;
constexpr uint32_t AliveBlack = 0x000000;
} // namespace

TTerminal *Terminal() { return g_terminal; }
void SetTerminal(TTerminal *terminal) { g_terminal = terminal; }

TTerminal::TTerminal(QObject *parent) : QObject(parent)
{
    Timer.setInterval(400);
    connect(&Timer, &QTimer::timeout, this, &TTerminal::OnTimer);
}

TTerminal::~TTerminal()
{
    // Another terminal may be registered by now, and its pointer must survive this destructor.
    if (g_terminal == this)
        g_terminal = nullptr;
}

bool TTerminal::Decode(const QString &frame, const TFrameOrigin *origin, int64_t receivedNs)
{
    // Owns the storage that the view points into until the nested call returns.
    const QByteArray bytes = TextToWire(frame);
    return Decode(QByteArrayView(bytes), origin, receivedNs);
}

// True means that an active console took the text or that the channel has dependents. A valid
// value for a channel without dependents is still stored, yet gives false.
bool TTerminal::Decode(QByteArrayView f, const TFrameOrigin *origin, int64_t receivedNs)
{
    // Set before the listener is called, so that FrameTime already belongs to this frame.
    m_frameTime = receivedNs != 0 ? receivedNs : ReceiveClockNs();
    const bool trace = lcTrace().isDebugEnabled();
    QV_TRACE_IF(trace, QStringLiteral("Decoder:Instruction="), WireToText(f));
    TFrameParts parts;
    if (!SplitFrame(f, parts))
        return false;
    const int channel = parts.Channel;
    QV_TRACE_IF(trace, QStringLiteral("Kanal="), QString::number(channel));

    // A typed frame has no origin and skips the filter, as do channels below BroadcastChannels.
    if (origin && channel >= BroadcastChannels && !origin->Filter().Admits(channel))
        return false;

    const QByteArrayView payload = parts.Payload;
    if (channel == 0) {
        if (!m_console || !m_console->ConsoleActive())
            return false;
        m_console->ConsoleWrite(WireToText(payload));
        return true;
    }

    // Marked before the payload is parsed, so a frame whose number turns out invalid still counts
    // as delivered. Channel 0 has returned earlier and is not marked.
    if (origin)
        origin->Delivered.Mark(channel);
    TKanal &k = Kanal[size_t(channel)];
    const bool listened = m_listener && k.Dependents.Count() > 0;
    // Only a frame that reaches an instrument can start a relay.
    m_frameReturned = listened && origin && origin->RelayMarks.Matches(channel, f);
    if (parts.Type == 'F') {
        // Parsing into a local keeps the channel's old value when the payload is no number.
        double v = 0;
        if (!ParseNumberPayload(payload, v))
            return false;
        k.Value = v;
        QV_TRACE_IF(trace, QStringLiteral("Kanal=") + QString::number(channel),
                    QStringLiteral(" Wert="), QString::number(v));
        if (listened)
            m_listener->NumberChanged(k, trace);
    } else {
        k.Text = WireToText(payload);
        QV_TRACE_IF(trace, QStringLiteral("Stringeingang:"), k.Text);
        if (listened)
            m_listener->TextChanged(k);
    }
    m_frameReturned = false;
    return k.Dependents.Count() > 0;
}

template <typename Start, typename DecodeOne>
void TTerminal::DecodeRelaying(size_t count, Start &&start, DecodeOne &&decodeOne)
{
    bool relayed = false;
    {
        std::unique_lock<std::mutex> lock(DecodeLock);
        start();
        for (size_t i = 0; i < count; ++i) {
            decodeOne(i);
            // A long batch hands its relays on midway rather than fill the backlog.
            if (m_relays.size() >= RelayBacklog / 4) {
                // SendRelays takes the same mutex, which is not recursive, so it must be released
                // first. Other threads may decode in this gap, so a long batch is not one unbroken
                // hold. With a backlog of 4096 this happens from 1024 queued relays on.
                lock.unlock();
                SendRelays();
                lock.lock();
            }
        }
        // The queue is shared, so it has to be looked at before the lock goes.
        relayed = !m_relays.empty();
    }
    // Another thread may have taken the queue by now; SendRelays copes with an empty batch.
    if (relayed)
        SendRelays();
}

// forwarded needs at least as many entries as frames, since they are written without a bounds
// check.
void TTerminal::DecodeAndRelay(std::span<const QByteArrayView> frames, const TFrameOrigin *origin,
                               std::span<bool> forwarded, int64_t receivedNs)
{
    DecodeRelaying(
        frames.size(),
        [&] {
            // The tap hears the whole batch before its first frame is decoded.
            if (TFrameTap *tap = FrameTap())
                tap->Received(origin, frames, receivedNs != 0 ? receivedNs : ReceiveClockNs());
        },
        [&](size_t i) { forwarded[i] = Decode(frames[i], origin, receivedNs); });
}

bool TTerminal::DecodeAndRelay(QByteArrayView frame, const TFrameOrigin *origin,
                               int64_t receivedNs)
{
    bool forwarded = false;
    DecodeAndRelay(std::span<const QByteArrayView>(&frame, 1), origin,
                   std::span<bool>(&forwarded, 1), receivedNs);
    return forwarded;
}

void TTerminal::DecodeTimed(std::span<const TTimedFrame> frames)
{
    DecodeRelaying(frames.size(), [] {}, [&](size_t i) {
        Decode(frames[i].Frame, frames[i].Origin, frames[i].ReceivedNs);
    });
}

// Resets only values and texts. InUse and the lists of dependents and writers stay, and the
// listener is not told.
void TTerminal::ClearChannelValues()
{
    std::lock_guard<std::mutex> lock(DecodeLock);
    for (TKanal &k : Kanal) {
        k.Value = 0.0;
        k.Text.clear();
    }
}

void TTerminal::SendRelays()
{
    // Each decoding thread keeps its own batch, so the lock is held only for the swap.
    thread_local std::vector<TOutFrame> batch;
    {
        std::lock_guard<std::mutex> lock(DecodeLock);
        // The swap also gives the queue this thread's emptied vector, so its capacity is reused.
        batch.swap(m_relays);
    }
    // Without a driver the batch is dropped.
    if (m_driver && !batch.empty())
        m_driver->SendRelayed(batch);
    // Must happen before the next swap, which would otherwise put frames already sent back into
    // the queue.
    batch.clear();
}

// The order of the tests matters: a frame refused as unconnected or too long does not use up the
// guard's budget, while one refused for backlog has already been counted.
TRelayRefusal TTerminal::Relay(TRelayGuard &guard, int channel, const QString &frame)
{
    // Connected is written on the user-interface thread while no receive thread runs.
    if (!Connected)
        return TRelayRefusal::NotConnected;
    if (WireLength(frame) > MaxFrameLength)
        return TRelayRefusal::TooLong;
    // Admit ignores the time unless the frame came back, so the clock is read only then.
    if (!guard.Admit(m_frameReturned, m_frameReturned ? TRelayGuard::Clock::now()
                                                      : TRelayGuard::Clock::time_point{}))
        return TRelayRefusal::Loop;
    if (m_relays.size() >= RelayBacklog)
        return TRelayRefusal::Backlog;
    m_relays.push_back({channel, frame});
    return TRelayRefusal::None;
}

bool TTerminal::Send(int channel, const QString &text)
{
    if (!Connected || !m_driver)
        return false;
    // Goes straight to the driver, bypassing the relay queue. The driver expects no lock held, so
    // callers must not hold DecodeLock.
    const bool sent = m_driver->SendFrame(channel, text);
    QV_TRACE(QStringLiteral("Send"), u'"' + text + u'"');
    return sent;
}

void TTerminal::ShowDisconnected()
{
    if (m_observer) {
        m_observer->ShowConnectStatus(StatusSilver, QStringLiteral("Getrennt"));
        m_observer->ShowAlive(false, AliveBlack);
    }
}

void TTerminal::Connect()
{
    QV_TRACE(QStringLiteral("Terminal.Connect"));
    if (!Connected && m_driver)
        m_driver->Connect();
}

void TTerminal::Disconnect()
{
    QV_TRACE(QStringLiteral("TTerminal.Disconnect"));
    if (m_driver)
        m_driver->Disconnect();
}

void TTerminal::ShowConnecting()
{
    if (!m_observer)
        return;
    m_observer->ShowStatusHint(QString());
    m_observer->HideCompileStates();
    m_observer->ShowConnectStatus(StatusYellow, QStringLiteral("Verbinden..."));
}

void TTerminal::EnterConnected()
{
    Timer.start();
    if (m_listener)
        m_listener->StreamStart();
    if (m_observer) {
        m_observer->ShowConnectStatus(StatusLime, QStringLiteral("Verbunden"));
        m_observer->ShowAlive(true, AliveToggle ? AliveWhite : AliveBlack);
    }
}

void TTerminal::ShowConnectFailed(const QString &why)
{
    // Cleared before the observer is called, so a view that reads it during UpdateViewStatus finds
    // the new state.
    Connected = false;
    if (m_observer)
        m_observer->UpdateViewStatus();
    Timer.stop();
    if (m_listener)
        m_listener->StreamStop();
    ShowDisconnected();
    if (m_observer) {
        m_observer->ShowStatusHint(QStringLiteral("Verbindung fehlgeschlagen:\n") + why);
        m_observer->ShowInterfacePage();
    }
}

void TTerminal::ReleaseHeld()
{
    if (m_listener)
        m_listener->ReleaseHeld();
}

void TTerminal::LeaveConnected()
{
    Connected = false;
    Timer.stop();
    if (m_listener)
        m_listener->StreamStop();
    // One last refresh by hand, since the timer has stopped. Connected is already false, so the
    // alive light is not switched on again.
    OnTimer();
    ShowDisconnected();
    if (m_observer)
        m_observer->UpdateViewStatus();
    // Relays still queued have no port left to go to.
    std::lock_guard<std::mutex> lock(DecodeLock);
    m_relays.clear();
}

void TTerminal::FlushView()
{
    if (m_observer)
        m_observer->FlushTerminalView();
}

void TTerminal::InterruptChannels(std::span<const int> channels)
{
    if (!m_listener || channels.empty())
        return;
    std::vector<TFormulaBase *> elements;
    {
        std::lock_guard<std::mutex> lock(DecodeLock);
        for (int c : channels) {
            // Channel 0 carries console text and is skipped together with numbers outside the
            // store.
            if (c <= 0 || c >= KanalCount)
                continue;
            for (TFormulaBase *e : Kanal[size_t(c)].Dependents)
                if (std::find(elements.begin(), elements.end(), e) == elements.end())
                    elements.push_back(e);
        }
    }
    // Told outside the lock: a recorder writes its file then.
    m_listener->ValuesInterrupted(elements);
}

void TTerminal::OnTimer()
{
    if (m_listener)
        m_listener->Refresh();
    if (m_driver)
        m_driver->Refresh();
    // Flips while disconnected too. At 400 ms a step, a full blink takes 800 ms.
    AliveToggle = !AliveToggle;
    if (m_observer && Connected)
        m_observer->ShowAlive(true, AliveToggle ? AliveWhite : AliveBlack);
}

// Takes no lock itself, and neither do the three methods below. The caller must hold DecodeLock
// while frames may be decoded, because Decode reads the lists. InUse is left as it is.
void TTerminal::ClearDependents()
{
    for (TKanal &k : Kanal)
        k.Dependents.Clear();
}

void TTerminal::ClearWriters()
{
    for (TKanal &k : Kanal)
        k.Writers.Clear();
}

void TTerminal::AddDependent(int channel, TFormulaBase *element)
{
    if (channel < 0 || channel >= KanalCount)
        return;
    TKanal &k = Kanal[size_t(channel)];
    // Keeps an element that names the channel repeatedly from being listed twice.
    if (!k.Dependents.Contains(element))
        k.Dependents.Add(element);
    k.InUse = true;
}

void TTerminal::AddWriter(int channel, TFormulaBase *element)
{
    if (channel < 0 || channel >= KanalCount)
        return;
    TKanal &k = Kanal[size_t(channel)];
    if (!k.Dependents.Contains(element))
        k.Writers.Add(element);
}
