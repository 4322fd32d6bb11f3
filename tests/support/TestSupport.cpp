/*
 * Lets a test wait without blocking its event loop, and counts threads by name through /proc.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace testsupport {
bool WaitFor(const std::function<bool()> &pred, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!pred()) {
        // Checks once more, as the condition may have come true during the last pause.
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

int ThreadsNamed(const QByteArray &name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    int n = 0;
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The kernel cuts thread names to 15 characters, so a longer name finds nothing.
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        // A thread that ended since the listing has no file left to read.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ++n;
    }
    return n;
}
} // namespace testsupport
