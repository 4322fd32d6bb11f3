/*
 * Queues closures under a mutex and runs them on the owning thread; only a post that finds the
 * queue empty emits the wake-up.
 */
#include "uUiMailbox.h"

TUiMailbox::TUiMailbox(QObject *parent)
    : QObject(parent)
{
    connect(this, &TUiMailbox::Posted, this, &TUiMailbox::Drain, Qt::QueuedConnection);
}

void TUiMailbox::Post(std::function<void()> work)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        wake = m_waiting.empty();
        m_waiting.push_back(std::move(work));
    }
    if (wake)
        emit Posted();
}

void TUiMailbox::Drain()
{
    std::vector<std::function<void()>> now;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Swapping the queue out lets the closures run unlocked, so one may call Post() itself
        // without deadlock.
        now.swap(m_waiting);
    }
    for (std::function<void()> &work : now)
        work();
}
