/*
 * Plays a capture into the terminal by taking the place of its port driver from Start to Stop. On
 * each timer tick Advance works out the capture time that is due, and DeliverUpTo decodes the
 * frames up to it in batches. Playing time is counted from an anchor of clock and position, which
 * has to be set anew whenever speed, pause or position is changed by hand. A seek sets a target
 * that Advance works towards, over several ticks if need be, before the normal pace goes on.
 */
#include "uReplay.h"

#include "uCaptureFormat.h"
#include "uPorts.h"
#include "uReceiveClock.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {
constexpr uint32_t StatusLime = 0x00FF00;
constexpr size_t BatchFrames = 1024;

QString MinutesText(int64_t us)
{
    // 83450000 us are 834 tenths, shown as 1:23,4; the rest is cut off, not rounded.
    const int64_t tenths = us / 100000;
    return QStringLiteral("%1:%2,%3")
        .arg(tenths / 600)
        .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}
} // namespace

TReplay::TReplay(TTerminal &terminal, QObject *parent)
    : QObject(parent), m_terminal(terminal), m_clock([] { return ReceiveClockNs() / 1000; })
{
    m_timer.setInterval(TickMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TReplay::Advance);
}

TReplay::~TReplay() { Stop(); }

bool TReplay::Start(TCapture capture, int speed, QString &why)
{
    if (m_active) {
        why = QStringLiteral("Es läuft schon eine Wiedergabe.");
        return false;
    }
    if (m_terminal.Connected) {
        why = QStringLiteral("Für eine Wiedergabe erst die Verbindung trennen.");
        return false;
    }
    if (std::find(std::begin(Speeds), std::end(Speeds), speed) == std::end(Speeds)) {
        why = QStringLiteral("Unbekannte Geschwindigkeit %1 (1, 2, 5, 10 oder 0 für so schnell "
                             "wie möglich).")
                  .arg(speed);
        return false;
    }
    m_capture = std::move(capture);
    ResolveOrigins();
    m_unknownPorts.clear();
    for (size_t i = 0; i < m_capture.Ports.size(); ++i)
        if (m_origins[i] == &m_unfiltered)
            m_unknownPorts << QString::fromUtf8(m_capture.Ports[i]);
    m_speed = speed;
    m_paused = false;
    m_catchUp = -1;
    m_previous = m_terminal.Driver();
    m_terminal.SetDriver(this);
    m_active = true;
    // The instruments show the capture alone, from its beginning.
    StartOver();
    m_terminal.Connected = true;
    m_terminal.EnterConnected();
    Anchor();
    m_timer.start();
    ShowStatus();
    emit Progress();
    return true;
}

void TReplay::ResolveOrigins()
{
    m_origins.clear();
    const auto &ports = TQVPort::PortList();
    // m_origins runs parallel to m_capture.Ports, as frames index it by their Port; of equal
    // titles the first listed port wins.
    for (const QByteArray &name : m_capture.Ports) {
        const TFrameOrigin *origin = &m_unfiltered;
        if (name == Capture::TypedPort) {
            origin = nullptr;
        } else {
            const QString title = QString::fromUtf8(name);
            const auto it = std::find_if(ports.begin(), ports.end(),
                                         [&](const TQVPort *p) { return p->Title() == title; });
            if (it != ports.end())
                origin = *it;
        }
        m_origins.push_back(origin);
    }
}

void TReplay::Stop()
{
    if (!m_active)
        return;
    m_timer.stop();
    m_terminal.ReleaseHeld();
    m_terminal.LeaveConnected();
    m_terminal.SetDriver(m_previous);
    m_previous = nullptr;
    m_active = false;
    // Forgotten so that the next replay's first status is shown even if its text is the same.
    m_shown.clear();
    emit Progress();
}

void TReplay::Anchor()
{
    m_anchorClock = m_clock();
    m_anchorPos = m_position;
}

void TReplay::SetSpeed(int speed)
{
    if (std::find(std::begin(Speeds), std::end(Speeds), speed) == std::end(Speeds))
        return;
    m_speed = speed;
    // Without a new anchor the whole time played would be scaled again: 10 s at 1x would become 50
    // s at 5x.
    Anchor();
    ShowStatus();
    emit Progress();
}

void TReplay::SetPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    // On resuming, this drops the clock time that passed during the pause.
    Anchor();
    ShowStatus();
    emit Progress();
}

void TReplay::Seek(int64_t us)
{
    if (!m_active)
        return;
    us = std::clamp<int64_t>(us, 0, m_capture.EndUs);
    // Decoded frames cannot be taken back, so an earlier moment is reached by playing again from
    // 0.
    if (us < m_position)
        StartOver();
    m_finished = false;
    m_catchUp = us;
    if (!m_timer.isActive())
        m_timer.start();
    Advance();
}

void TReplay::StartOver()
{
    m_next = 0;
    m_position = 0;
    m_finished = false;
    m_terminal.ClearChannelValues();
    if (m_startOver)
        m_startOver();
    // The instruments' clocks began again with the reset: the capture's time 0 is now.
    m_baseNs = ReceiveClockNs();
    Anchor();
}

bool TReplay::DeliverUpTo(int64_t limitUs)
{
    QElapsedTimer slice;
    slice.start();
    const auto &frames = m_capture.Frames;
    while (m_next < frames.size() && frames[m_next].Us <= limitUs) {
        m_batch.clear();
        while (m_next < frames.size() && frames[m_next].Us <= limitUs &&
               m_batch.size() < BatchFrames) {
            const TCapturedFrame &f = frames[m_next++];
            // The receive time follows the capture, not the speed: a frame at 2500 us gets
            // m_baseNs + 2500000.
            m_batch.push_back({m_capture.Frame(f), m_origins[size_t(f.Port)],
                               m_baseNs + f.Us * 1000});
        }
        m_terminal.DecodeTimed(m_batch);
        m_position = std::max(m_position, frames[m_next - 1].Us);
        // Checked after a batch, never inside one: a call with due frames makes progress even when
        // decoding is slow, and may overrun SliceMs by part of a batch.
        if (slice.elapsed() >= SliceMs)
            return m_next == frames.size() || frames[m_next].Us > limitUs;
    }
    return true;
}

void TReplay::Advance()
{
    if (!m_active || m_finished)
        return;
    // Ports may be added, removed or renamed on the interface page while the replay runs.
    ResolveOrigins();
    if (m_catchUp >= 0) {
        // A seek goes on even while paused; m_catchUp stays set until a later tick gets there.
        if (!DeliverUpTo(m_catchUp)) {
            ShowStatus();
            emit Progress();
            return;
        }
        m_position = m_catchUp;
        m_catchUp = -1;
        Anchor();
    } else if (!m_paused) {
        if (m_speed == 0) {
            DeliverUpTo(m_capture.EndUs);
        } else {
            // 30000 us after an anchor at 4000000, a speed of 5 gives 4150000.
            const int64_t target = m_anchorPos + (m_clock() - m_anchorClock) * m_speed;
            // If the slice runs out, the position stays at the last frame decoded and the
            // following ticks make up the rest, since the target keeps growing from the anchor.
            if (DeliverUpTo(target))
                m_position = std::clamp(target, m_position, m_capture.EndUs);
        }
    }
    m_terminal.FlushView();
    // The last frame can lie before EndUs, so both have to be reached.
    if (m_next == m_capture.Frames.size() && m_position >= m_capture.EndUs) {
        // A capture of length 0 ends even with looping on, or each tick would start it over.
        if (m_loop && m_capture.EndUs > 0) {
            StartOver();
        } else {
            m_finished = true;
            m_timer.stop();
        }
    }
    ShowStatus();
    emit Progress();
}

QString TReplay::StatusText() const
{
    if (!m_active)
        return QString();
    QString state;
    if (m_finished)
        state = QStringLiteral("Ende");
    else if (m_paused)
        state = QStringLiteral("angehalten");
    else if (m_speed == 0)
        state = QStringLiteral("max.");
    else
        state = QStringLiteral("%1x").arg(m_speed);
    return QStringLiteral("Wiedergabe %1 / %2 (%3)")
        .arg(MinutesText(m_position), MinutesText(m_capture.EndUs), state);
}

void TReplay::ShowStatus()
{
    const QString text = StatusText();
    // At 1x a tenth lasts ten ticks; the observer hears only of a changed text.
    if (text == m_shown)
        return;
    m_shown = text;
    if (TTerminalObserver *o = m_terminal.Observer())
        o->ShowConnectStatus(StatusLime, text);
}

QString TReplay::NoSendReason() const
{
    return QStringLiteral("Nicht gesendet: Es läuft eine Wiedergabe, Gesendetes erreicht kein "
                          "Gerät.");
}
