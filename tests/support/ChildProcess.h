#pragma once
// A program run beside a test, such as the device simulator, whose standard output the test
// reads line by line. Started with posix_spawn: QProcess forks through clone(), which
// ThreadSanitizer's runtime cannot follow, and the suites run under every sanitizer.
#include <QByteArray>
#include <QStringList>
#include <chrono>
#include <sys/types.h>

namespace testsupport {

class TChildProcess
{
public:
    TChildProcess() = default;
    TChildProcess(const TChildProcess &) = delete;
    TChildProcess &operator=(const TChildProcess &) = delete;
    ~TChildProcess() { Stop(); }

    // Starts program with args and this process's environment; false when it cannot start.
    bool Start(const QString &program, const QStringList &args);
    // The next line it printed, without the line break; empty when none came within timeout.
    QByteArray ReadLine(std::chrono::milliseconds timeout);
    // Ends it (SIGTERM) and waits for it. Idempotent.
    void Stop();
    // True once it has ended by itself (does not wait).
    bool Ended();
    // Waits until it ends by itself; its exit code, or -1 when a signal ended it.
    int WaitExit();
    bool Running() const { return m_pid > 0; }

private:
    void Reap(int status);

    pid_t m_pid = -1;
    int m_exitCode = -1;
    int m_out = -1;
    QByteArray m_pending;
};

} // namespace testsupport
