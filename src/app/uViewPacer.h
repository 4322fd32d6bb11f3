#pragma once
// When a diagnostic view shows what receive threads staged for it. A thread that staged
// something calls Request; requests merge into one flush on the user-interface thread, and the
// view shows at most once per show interval. A person reads no faster, and every update repaints
// the view whatever changed, so updates are what a flood would multiply: pacing them keeps the
// view's cost bounded at any rate.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>

class TViewPacer : public QObject
{
    Q_OBJECT
public:
    static constexpr int MergeDelayMs = 10;
    // Short enough to feel immediate.
    static constexpr int ShowIntervalMs = 100;

    // show takes what was staged and shows it; it returns false when there was nothing.
    explicit TViewPacer(std::function<bool()> show, QObject *parent = nullptr);

    // Any thread, after the staging lock is released: something was staged.
    void Request();
    // User-interface thread: shows what was staged, unless the last show was less than the show
    // interval ago; then the timer shows it once the interval is over.
    void Flush();
    void SetShowInterval(int ms) { m_showInterval = ms; }

    int Shows() const { return m_shows; }
    int PostedRequests() const { return m_posts.load(); }

signals:
    void Requested(); // emitted by any thread, handled on the user-interface thread

private:
    int MsToNextShow() const;

    std::function<bool()> m_show;
    QTimer m_timer; // merges requests into one flush and waits out the show interval
    QElapsedTimer m_lastShow;
    int m_showInterval = ShowIntervalMs;
    std::atomic<bool> m_pending{false}; // a request is on its way or the timer is armed
    std::atomic<int> m_posts{0};
    int m_shows = 0;
};
