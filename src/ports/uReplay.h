#pragma once
// "Wiedergabe": feeds a capture's received frames into the terminal instead of connecting to
// devices, each at its recorded time scaled by the speed, or as fast as possible. While it
// runs it is the terminal's port driver: what instruments send goes nowhere, and the driver
// says why. It runs on the user-interface thread from its own timer; a slice of the event loop
// at a time, so the window stays responsive at any speed.
#include "uCaptureFile.h"
#include "uFrameOrigin.h"
#include "uPortDriver.h"
#include "uTerminal.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>


// The frames of a port the project does not have: they pass no filter, as typed ones.
class TUnfilteredOrigin : public TFrameOrigin
{
public:
    TChannelFilter Filter() const override { return {}; }
};

class TReplay : public QObject, public TPortDriver
{
    Q_OBJECT
public:
    // Microseconds of a steady clock. Tests inject their own and call Advance themselves.
    using Clock = std::function<int64_t()>;

    explicit TReplay(TTerminal &terminal, QObject *parent = nullptr);
    ~TReplay() override;

    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // Called when a replay starts over (a seek back, a loop), after the channels are cleared:
    // the user interface clears every instrument's value, as "Werte löschen" does.
    void SetStartOverHook(std::function<void()> hook) { m_startOver = std::move(hook); }

    // Speeds offered; 0 stands for as fast as possible.
    static constexpr int Speeds[] = {1, 2, 5, 10, 0};

    // User-interface thread, while the terminal is not connected: the terminal runs on the
    // capture's frames from its beginning. False with why when it cannot start.
    bool Start(TCapture capture, int speed, QString &why);
    // Leaves the terminal disconnected and its driver as it was.
    void Stop();
    bool Active() const { return m_active; }
    // The capture's ports that the project has no port of (by name).
    const QStringList &UnknownPorts() const { return m_unknownPorts; }

    void SetSpeed(int speed);
    int Speed() const { return m_speed; }
    void SetPaused(bool paused);
    bool Paused() const { return m_paused; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool Loop() const { return m_loop; }
    // Goes to us: forward, the frames up to there arrive at once; back, the replay starts over
    // and runs up to there at full speed, so that everything is as it was at that moment.
    void Seek(int64_t us);

    int64_t Position() const { return m_position; }
    int64_t Length() const { return m_capture.EndUs; }
    bool Finished() const { return m_finished; }
    // The status area's text: "Wiedergabe", the position and the speed.
    QString StatusText() const;

    // Delivers every frame due by the clock (at most a slice's worth at full speed). The timer
    // calls it every TickMs.
    void Advance();
    static constexpr int TickMs = 10;
    // How long one Advance may decode before it gives the event loop a turn.
    static constexpr int SliceMs = 20;

    // TPortDriver: a replay has no devices.
    void Connect() override {}
    void Disconnect() override { Stop(); }
    void ConnectionTest() override {}
    bool SendFrame(int, const QString &) override { return false; }
    void SendRelayed(std::span<const TOutFrame>) override {}
    QString NoSendReason() const override;

signals:
    // Position, speed, pause or the end changed; the replay started or stopped.
    void Progress();

private:
    // Decodes the frames up to limitUs; false when the slice ran out first.
    bool DeliverUpTo(int64_t limitUs);
    void StartOver();
    void Anchor();
    // The project's port of each of the capture's ports, by name, as the port list is now.
    void ResolveOrigins();
    void ShowStatus();

    TTerminal &m_terminal;
    TPortDriver *m_previous = nullptr;
    TCapture m_capture;
    std::vector<const TFrameOrigin *> m_origins; // for each of the capture's ports; one slice
    TUnfilteredOrigin m_unfiltered;
    QStringList m_unknownPorts;
    Clock m_clock;
    std::function<void()> m_startOver;
    QTimer m_timer;

    bool m_active = false;
    bool m_paused = false;
    bool m_finished = false;
    bool m_loop = false;
    int m_speed = 1;
    size_t m_next = 0;        // the next frame to decode
    int64_t m_position = 0;   // capture time reached
    int64_t m_catchUp = -1;   // a seek's target still being run up to at full speed
    int64_t m_anchorClock = 0; // clock and position when the speed last applied from
    int64_t m_anchorPos = 0;
    int64_t m_baseNs = 0;     // the receive time that stands for capture time 0
    std::vector<TTimedFrame> m_batch;
    QString m_shown;
};
