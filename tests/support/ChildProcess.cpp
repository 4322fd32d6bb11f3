/*
 * Runs one child process at a time with its standard output on a pipe, and buffers what arrives
 * until a whole line can be handed out. While m_pid is above zero, a child still has to be
 * collected. Whichever call collects it resets m_pid, so no later one signals or waits for a pid
 * the system may have reused.
 */
#include "ChildProcess.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace testsupport {

bool TChildProcess::Start(const QString &program, const QStringList &args)
{
    Stop();
    int out[2];
    // Close-on-exec keeps both pipe ends out of the new program; the copy that dup2 puts on its
    // standard output does not inherit the flag and survives.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    QList<QByteArray> store{QFile::encodeName(program)};
    for (const QString &a : args)
        store << a.toLocal8Bit();
    // These pointers reach into the arrays of store, so store must stay unchanged until the spawn
    // returns.
    std::vector<char *> argv;
    for (QByteArray &a : store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (failed != 0) {
        ::close(out[0]);
        return false;
    }
    m_pid = pid;
    m_out = out[0];
    return true;
}

QByteArray TChildProcess::ReadLine(std::chrono::milliseconds timeout)
{
    // Fixed once, so partial output or a signal does not extend the wait: of 1000 ms, a fragment
    // after 300 leaves 700.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_out >= 0 && !m_pending.contains('\n')) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{m_out, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buf[4096];
        const ssize_t n = ::read(m_out, buf, sizeof buf);
        if (n > 0)
            m_pending.append(buf, n);
        else if (n == 0 || errno != EINTR)
            break; // it closed its output
    }
    // With "ab", a line break and "cd" buffered, this returns "ab" and keeps "cd" for the next
    // call.
    const qsizetype end = m_pending.indexOf('\n');
    if (end < 0)
        return {};
    const QByteArray line = m_pending.left(end);
    m_pending.remove(0, end + 1);
    return line;
}

void TChildProcess::Reap(int status)
{
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_pid = -1;
}

bool TChildProcess::Ended()
{
    if (m_pid <= 0)
        return true;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) != m_pid)
        return false;
    Reap(status);
    return true;
}

int TChildProcess::WaitExit()
{
    if (m_pid > 0) {
        int status = 0;
        pid_t r;
        while ((r = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (r == m_pid)
            Reap(status);
        else
            m_pid = -1;
    }
    return m_exitCode;
}

void TChildProcess::Stop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    if (m_out >= 0) {
        ::close(m_out);
        m_out = -1;
    }
}

} // namespace testsupport
