#pragma once

#include <QObject>

#include <functional>
#include <mutex>
#include <vector>

// Hands work from receive and decoding threads to the thread the mailbox lives on (the
// user-interface thread). The work crosses under `m_lock`, and the wake-up is a parameterless
// queued signal connected on the owning thread, so nothing a worker builds is read by the owner
// without that lock in between. A burst of posts costs one wake-up.
class TUiMailbox : public QObject
{
    Q_OBJECT

public:
    explicit TUiMailbox(QObject *parent = nullptr);

    // Any thread. Runs `work` on the mailbox's thread, in posting order.
    void Post(std::function<void()> work);

    // The mailbox's thread: runs what is waiting now (also called by the wake-up).
    void Drain();

signals:
    void Posted();

private:
    std::mutex m_lock;
    std::vector<std::function<void()>> m_waiting; // guarded by m_lock
};
