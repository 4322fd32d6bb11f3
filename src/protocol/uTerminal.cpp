#include "uTerminal.h"

#include "uDebugTrace.h"
#include "uDependencies.h"
#include "uFormulaBase.h"
#include "uPorts.h"
#include "uQVConvert.h"
#include "uReceiveClock.h"
#include "uWireText.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {
TTerminal *g_terminal = nullptr;

constexpr uint32_t StatusYellow = 0x00FFFF;
constexpr uint32_t StatusLime = 0x00FF00;
constexpr uint32_t StatusSilver = 0xC0C0C0;
constexpr uint32_t AliveWhite = 0xFFFFFF;
constexpr uint32_t AliveBlack = 0x000000;
constexpr int LoopIntervalMs = 10;

inline bool IsTypeLetter(char c) { return c == 'F' || c == 'S'; }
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
    if (g_terminal == this)
        g_terminal = nullptr;
}

bool TTerminal::Decode(const QString &frame, const TQVPort *port, int64_t receivedNs)
{
    const QByteArray bytes = TextToWire(frame);
    return Decode(QByteArrayView(bytes), port, receivedNs);
}

bool TTerminal::Decode(QByteArrayView f, const TQVPort *port, int64_t receivedNs)
{
    m_frameTime = receivedNs != 0 ? receivedNs : ReceiveClockNs();
    const bool trace = lcTrace().isDebugEnabled();
    QV_TRACE_IF(trace, QStringLiteral("Decoder:Instruction="), WireToText(f));
    const qsizetype n = f.size();
    if (n < 2 || n > MaxFrameLength || f[0] != '#' || f[n - 1] != ';')
        return false;

    // The first of positions 3, 4, 5 that holds a type letter fixes the channel's digit count.
    qsizetype typePos = 0;
    for (qsizetype i = 2; i <= 4 && i < n; ++i)
        if (IsTypeLetter(f[i])) {
            typePos = i;
            break;
        }
    if (typePos == 0)
        return false;
    int channel = 0;
    for (qsizetype i = 1; i < typePos; ++i) {
        const char c = f[i];
        if (c < '0' || c > '9')
            return false;
        channel = channel * 10 + (c - '0');
    }
    QV_TRACE_IF(trace, QStringLiteral("Kanal="), QString::number(channel));

    if (port && channel >= BroadcastChannels && !port->Admits(channel))
        return false;

    const QByteArrayView payload = f.sliced(typePos + 1, n - typePos - 2);
    if (channel == 0) {
        if (!m_console || !m_console->ConsoleActive())
            return false;
        m_console->ConsoleWrite(WireToText(payload));
        return true;
    }

    TKanal &k = Kanal[size_t(channel)];
    if (f[typePos] == 'F') {
        double v = 0;
        if (!ParseNumberPayload(payload, v))
            return false;
        k.Value = v;
        QV_TRACE_IF(trace, QStringLiteral("Kanal=") + QString::number(channel),
                    QStringLiteral(" Wert="), QString::number(v));
        for (TFormulaBase *e : k.Dependents)
            Calculate(e, trace);
    } else {
        k.Text = WireToText(payload);
        QV_TRACE_IF(trace, QStringLiteral("Stringeingang:"), k.Text);
        for (TFormulaBase *e : k.Dependents)
            DeliverText(e);
    }
    return k.Dependents.Count() > 0;
}

bool TTerminal::Send(int channel, const QString &text)
{
    if (!Connected)
        return false;
    const bool sent = TQVPort::SendToPorts(channel, text);
    QV_TRACE(QStringLiteral("Send"), u'"' + text + u'"');
    return sent;
}

void TTerminal::StreamStartAll()
{
    if (TElementSource *src = ElementSource())
        src->ForEachElement([](TFormulaBase *e) {
            if (e->RunNotify)
                e->StreamStart();
        });
}

void TTerminal::StreamStopAll()
{
    if (TElementSource *src = ElementSource())
        src->ForEachElement([](TFormulaBase *e) {
            if (e->RunNotify)
                e->StreamStop();
        });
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
    // A click that arrives while connecting (or while the connection test walks the ports)
    // would run a second connect inside this one.
    if (Connected || Connecting || TQVPort::Testing)
        return;
    Connecting = true;
    if (m_observer) {
        m_observer->ShowStatusHint(QString());
        m_observer->HideCompileStates();
        m_observer->ShowConnectStatus(StatusYellow, QStringLiteral("Verbinden..."));
    }
    QCoreApplication::processEvents();

    TQVPort::ConnectAll();
    Connected = TQVPort::AllConnected;
    Connecting = false;
    if (!Connected) {
        if (m_observer)
            m_observer->UpdateViewStatus();
        Timer.stop();
        StreamStopAll();
        ShowDisconnected();
        if (m_observer) {
            m_observer->ShowStatusHint(QStringLiteral("Verbindung fehlgeschlagen:\n") +
                                       TQVPort::FailureText());
            m_observer->ShowInterfacePage();
        }
        return;
    }

    TQVPort::HideIndicators();
    if (m_observer)
        m_observer->UpdateViewStatus();
    TQVPort::StartAll();
    Timer.start();
    StreamStartAll();
    if (m_observer) {
        m_observer->ShowConnectStatus(StatusLime, QStringLiteral("Verbunden"));
        m_observer->ShowAlive(true, AliveToggle ? AliveWhite : AliveBlack);
    }

    // The connected loop: a nested event loop, so every user action while connected (also
    // "Trennen") runs from inside it. Disconnect quits it.
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(LoopIntervalMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [this] {
        if (!Connected)
            return;
        if (m_observer)
            m_observer->FlushTerminalView();
        if (!TQVPort::AnyLost())
            return;
        const QString lost = TQVPort::MarkLost();
        Disconnect();
        if (m_observer)
            m_observer->ShowStatusHint(QStringLiteral("Verbindung verloren\n") + lost);
    });
    m_loop = &loop;
    if (Connected) {
        tick.start();
        loop.exec();
    }
    m_loop = nullptr;
}

void TTerminal::Disconnect()
{
    QV_TRACE(QStringLiteral("TTerminal.Disconnect"));
    if (!Connected)
        return;
    if (TElementSource *src = ElementSource())
        src->ForEachElement([](TFormulaBase *e) { e->ReleaseHeld(); });
    TQVPort::DisconnectAll();
    Connected = false;
    Timer.stop();
    StreamStopAll();
    OnTimer();
    ShowDisconnected();
    if (m_observer)
        m_observer->UpdateViewStatus();
    if (m_loop)
        m_loop->quit();
}

void TTerminal::OnTimer()
{
    for (TFormulaBase *e : RefreshList())
        if (e->ValuePending.load(std::memory_order_acquire))
            e->UpdateDisplay();
    TQVPort::ShowLossCounts();
    AliveToggle = !AliveToggle;
    if (m_observer && Connected)
        m_observer->ShowAlive(true, AliveToggle ? AliveWhite : AliveBlack);
}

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
