#include "uViewPacer.h"

#include <algorithm>

TViewPacer::TViewPacer(std::function<bool()> show, QObject *parent)
    : QObject(parent), m_show(std::move(show))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TViewPacer::Flush);
    // Connected here, on the user-interface thread, so a receive thread only emits.
    connect(this, &TViewPacer::Requested, this, [this] {
        if (!m_timer.isActive())
            m_timer.start(std::max(MergeDelayMs, MsToNextShow()));
    }, Qt::QueuedConnection);
}

void TViewPacer::Request()
{
    // Mostly a flush is already on its way and takes this too; the plain load keeps a flood's
    // many calls from writing the flag. The staging lock orders it after a flush's reset.
    if (m_pending.load(std::memory_order_relaxed) || m_pending.exchange(true))
        return;
    ++m_posts;
    emit Requested();
}

int TViewPacer::MsToNextShow() const
{
    if (!m_lastShow.isValid())
        return 0;
    return int(std::max<qint64>(0, m_showInterval - m_lastShow.elapsed()));
}

void TViewPacer::Flush()
{
    if (const int wait = MsToNextShow(); wait > 0) {
        if (m_pending.load() && !m_timer.isActive())
            m_timer.start(wait);
        return;
    }
    m_pending.store(false);
    m_timer.stop();
    if (!m_show())
        return;
    m_lastShow.start();
    ++m_shows;
}
