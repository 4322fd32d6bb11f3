// The built program started as a user starts it: what its command line prints, and how it ends.
#include "ChildProcess.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Starts the built binary as a child process and checks its exit code, its output and, where a
// window comes up, a report file it writes. Runs that end on their own go through RunProgram,
// which collects both output streams until they close or a deadline passes. Runs that stay open go
// through StartAndReport, which reads the report while the program is still running. The fixture's
// temporary directory holds the project files, the runtime directory and the report, so these
// tests share no files with each other.
struct TRunResult
{
    // Stays false on each early return, whether a pipe, the spawn or the deadline failed, so
    // callers check it before they look at the exit code.
    bool finished = false;
    bool exitedNormally = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Started with posix_spawn rather than QProcess: QProcess forks through clone(), which
// ThreadSanitizer's runtime cannot follow, and this test runs under every sanitizer.
TRunResult RunProgram(const QStringList &args, const QProcessEnvironment &env, int timeoutMs)
{
    TRunResult result;
    int outPipe[2];
    int errPipe[2];
    // Close-on-exec keeps the original pipe descriptors out of the program. The copies that dup2
    // places at standard output and standard error lose the flag and survive the exec.
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return result;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);

    // argv and envp hold only pointers into argStore and envStore, so both lists are filled
    // completely first and must live until posix_spawn has returned. The program's own path comes
    // first, as argv[0].
    QList<QByteArray> argStore{QByteArrayLiteral(QUELVI_BIN)};
    for (const QString &a : args)
        argStore.append(a.toLocal8Bit());
    QList<QByteArray> envStore;
    for (const QString &kv : env.toStringList())
        envStore.append(kv.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : argStore)
        argv.push_back(a.data());
    // posix_spawn finds the end of both arrays by a null pointer, not by a count.
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (QByteArray &e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn returns the error number itself. It takes argv[0] as a path and does not search
    // PATH.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write ends before reading. While it held one open, read would
    // never report the end of that stream and the loop would run into the deadline.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }

    // One deadline covers the whole run. The remaining time is worked out anew in each pass, so a
    // program that keeps printing cannot extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    QByteArray *sinks[2] = {&result.out, &result.err};
    int open = 2;
    // Both pipes are drained together. If one were read to its end first, a program that filled
    // the other would block and never finish.
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        const int ready = poll(fds, 2, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // Zero means the time is up, a negative value a real error. Both leave the loop with open
        // above zero, which leads to the kill below.
        if (ready <= 0)
            break;
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, not just POLLIN: a closed write end may be reported as
            // POLLHUP alone, and only the read returning 0 ends that stream.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, n);
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll skips negative descriptors and clears their revents, so the closed stream
                // stays quiet while the other one is still read.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd &p : fds) {
        if (p.fd >= 0)
            close(p.fd);
    }
    int status = 0;
    if (open > 0) { // timed out: the program still runs
        kill(pid, SIGKILL);
        // Collects the killed child so that no zombie stays behind. Output read so far is kept in
        // the result, but finished stays false.
        waitpid(pid, &status, 0);
        return result;
    }
    if (waitpid(pid, &status, 0) != pid)
        return result;
    result.finished = true;
    result.exitedNormally = WIFEXITED(status);
    // WEXITSTATUS has a meaning only after a normal exit. A program ended by a signal therefore
    // gives finished true, exitedNormally false and exitCode -1.
    result.exitCode = result.exitedNormally ? WEXITSTATUS(status) : -1;
    return result;
}

struct TRunCase
{
    QStringList args;
    int exitCode;
    QString out;            // standard output must contain it (empty: must be empty)
    QString err;            // standard error must contain it (empty: must be empty)
    bool wholeOut = false;  // standard output must be exactly out
    bool noDisplay = false; // started with no window system at all, as in a text console
};

TEST(Program, CommandLineAnswersAndEnds)
{
    const QString version = QStringLiteral("Quelvi " QUELVI_PROJECT_VERSION "\n");
    // Exit code 0 goes with an answer on standard output, 2 with a command line that is refused on
    // standard error. Two project files at once are refused too.
    const TRunCase cases[] = {
        {{"--version"}, 0, version, {}, true},
        {{"--version"}, 0, version, {}, true, true},
        {{"--help"}, 0, "[projekt.zorp]", {}, false, true},
        {{"-platform", "offscreen", "--version"}, 0, version, {}, true}, // Qt's options are Qt's
        {{"--bogus"}, 2, {}, "bogus"},
        {{"eins.zorp", "zwei.zorp"}, 2, {}, "--help"},
    };
    // Qt warns on standard error where the runtime directory is not set.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Qt also warns about a runtime directory that others may access, and a warning would fail the
    // cases that expect an empty standard error.
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const TRunCase &c : cases) {
        const QString what = c.args.join(u' ') + (c.noDisplay ? " (no display)" : "");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Taking offscreen out as well leaves Qt no platform to fall back on, so these cases pass
        // only if the answer needs no window system.
        if (c.noDisplay) {
            for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QLatin1String(name));
        }
        const TRunResult run = RunProgram(c.args, env, 60000);
        ASSERT_TRUE(run.finished) << "did not end: " << qPrintable(what);
        const QString out = QString::fromUtf8(run.out);
        const QString err = QString::fromUtf8(run.err);
        EXPECT_TRUE(run.exitedNormally) << qPrintable(what);
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(what) << "\n" << qPrintable(err);
        // The condition groups as (wholeOut or empty expectation) ? equal : contains. An empty
        // expectation needs the exact comparison because every string contains the empty one.
        EXPECT_TRUE(c.wholeOut || c.out.isEmpty() ? out == c.out : out.contains(c.out))
            << qPrintable(what) << ":\n"
            << qPrintable(out);
        EXPECT_TRUE(c.err.isEmpty() ? err.isEmpty() : err.contains(c.err))
            << qPrintable(what) << ":\n"
            << qPrintable(err);
    }
}

// A project with two sheets and no port, so that connecting succeeds at once, and a file that is
// no project.
class StartOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        QFile::setPermissions(Dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        // Messwerte comes first, so a test that finds Uebersicht showing knows that the option
        // chose it.
        Write(QStringLiteral("anlage.zorp"), "QVGENERAL\r\nshowCompileState true\r\n"
                                             "QVSHEET\r\nname \"Messwerte\"\r\n"
                                             "QVSHEET\r\nname \"Uebersicht\"\r\n");
        Write(QStringLiteral("notiz.zorp"), "Einkaufsliste\r\n");
    }
    void Write(const QString &name, const QByteArray &bytes)
    {
        QFile f(Path(name));
        // A failed assertion leaves only Write, and the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString Path(const QString &name) const { return Dir.filePath(name); }
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The path is also passed to runs that must fail, so that a missing report proves
        // something there.
        env.insert(QStringLiteral("QUELVI_START_REPORT"), Path(QStringLiteral("report")));
        return env;
    }
    // Starts the program and returns what it reports once started ("key=value" lines); the
    // program is still running then and is ended afterwards.
    QMap<QString, QString> StartAndReport(const QStringList &args)
    {
        QMap<QString, QString> report;
        // The child inherits this environment.
        const QProcessEnvironment env = Environment();
        for (const char *name : {"XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "QUELVI_START_REPORT"})
            qputenv(name, env.value(QLatin1String(name)).toLocal8Bit());
        testsupport::TChildProcess quelvi;
        const bool started = quelvi.Start(QStringLiteral(QUELVI_BIN), args);
        // The child has its copy of the environment by now. Removing the variable before the check
        // covers a failed start as well.
        qunsetenv("QUELVI_START_REPORT");
        if (!started)
            return report;
        const QString path = Path(QStringLiteral("report"));
        // An empty map stands for a failed start, no report within 60 seconds or one that cannot
        // be opened.
        if (!testsupport::WaitFor([&] { return QFile::exists(path); }, std::chrono::seconds(60)))
            return report;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return report;
        // Only the first equals sign separates, so "a=b=c" gives key a with value b=c.
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
            report[line.section(u'=', 0, 0)] = line.section(u'=', 1);
        report[QStringLiteral("running")] = quelvi.Running() ? "yes" : "no";
        return report;
    }

    QTemporaryDir Dir;
};

TEST_F(StartOptionsTest, StartsFullScreenConnectedOnTheNamedSheet)
{
    // The path after --connect is the project, not a value of that option.
    const auto report =
        StartAndReport({"--fullscreen", "--sheet", "Uebersicht", "--connect", Path("anlage.zorp")});
    ASSERT_FALSE(report.isEmpty()) << "no report";
    EXPECT_EQ(report.value("window"), "fullscreen");
    EXPECT_EQ(report.value("sheet"), "Uebersicht");
    EXPECT_EQ(report.value("mode"), "0") << "connected means the page Ausführen";
    EXPECT_EQ(report.value("status"), "Verbunden");
    EXPECT_EQ(report.value("running"), "yes");
}

TEST_F(StartOptionsTest, ReplaysACaptureInsteadOfConnecting)
{
    // Times are in microseconds: 90000000 is 90 seconds, shown as 1:30,0. The speed of 10 does not
    // shorten that total. The position is compared only up to its minute, since it moves on during
    // the replay.
    Write(QStringLiteral("lauf.txt"), "# Quelvi-Mitschnitt 1\n0\tE\t-\t#1F1;\n"
                                      "90000000\tE\t-\t#1F2;\n");
    const auto report =
        StartAndReport({Path("anlage.zorp"), "--replay", Path("lauf.txt"), "--speed", "10"});
    ASSERT_FALSE(report.isEmpty()) << "no report";
    EXPECT_EQ(report.value("mode"), "0");
    EXPECT_TRUE(report.value("status").startsWith("Wiedergabe 0:")) << qPrintable(report.value("status"));
    EXPECT_TRUE(report.value("status").endsWith("/ 1:30,0 (10x)")) << qPrintable(report.value("status"));
    EXPECT_EQ(report.value("running"), "yes");
}

TEST_F(StartOptionsTest, WithoutOptionsTheProjectOpensOnItsFirstSheetInEditMode)
{
    const auto report = StartAndReport({Path("anlage.zorp")});
    ASSERT_FALSE(report.isEmpty()) << "no report";
    EXPECT_EQ(report.value("window"), "normal");
    EXPECT_EQ(report.value("sheet"), "Messwerte");
    EXPECT_EQ(report.value("mode"), "1");
    EXPECT_EQ(report.value("status"), "Getrennt");
}

TEST_F(StartOptionsTest, AProjectThatCannotBeOpenedEndsWithAMessage)
{
    const struct
    {
        // These failures end with 1, unlike the 2 of a refused command line. An unknown sheet name
        // counts as a failure even though its project can be read.
        QStringList args;
        QString says;
    } cases[] = {
        {{Path("gibtsnicht.zorp")}, "gibtsnicht.zorp"},
        {{Path("notiz.zorp")}, "keine Quelvi-Projektdatei"},
        {{"--connect", "--sheet", "Nirgends", Path("anlage.zorp")}, "Nirgends"},
        {{Path("anlage.zorp"), "--replay", Path("notiz.zorp")}, "kein Mitschnitt"},
        {{Path("anlage.zorp"), "--replay", Path("fehlt.txt")}, "fehlt.txt"},
    };
    for (const auto &c : cases) {
        const TRunResult run = RunProgram(c.args, Environment(), 60000);
        const QString err = QString::fromUtf8(run.err);
        ASSERT_TRUE(run.finished) << qPrintable(c.says);
        EXPECT_TRUE(run.exitedNormally);
        EXPECT_EQ(run.exitCode, 1) << qPrintable(err);
        EXPECT_TRUE(err.startsWith("quelvi: ")) << qPrintable(err);
        EXPECT_TRUE(err.contains(c.says)) << qPrintable(err);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("report")))) << "the window never came up";
    }
}

} // namespace
