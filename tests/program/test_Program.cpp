// The built program started as a user starts it: what its command line prints, and how it ends.
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const TRunCase &c : cases) {
        const QString what = c.args.join(u' ') + (c.noDisplay ? " (no display)" : "");
        QProcess quelvi;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (c.noDisplay) {
            for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QLatin1String(name));
        }
        quelvi.setProcessEnvironment(env);
        quelvi.start(QStringLiteral(QUELVI_BIN), c.args);
        ASSERT_TRUE(quelvi.waitForFinished(60000)) << "still running: " << qPrintable(what);
        const QString out = QString::fromUtf8(quelvi.readAllStandardOutput());
        const QString err = QString::fromUtf8(quelvi.readAllStandardError());
        EXPECT_EQ(quelvi.exitStatus(), QProcess::NormalExit) << qPrintable(what);
        EXPECT_EQ(quelvi.exitCode(), c.exitCode) << qPrintable(what) << "\n" << qPrintable(err);
        EXPECT_TRUE(c.wholeOut || c.out.isEmpty() ? out == c.out : out.contains(c.out))
            << qPrintable(what) << ":\n"
            << qPrintable(out);
        EXPECT_TRUE(c.err.isEmpty() ? err.isEmpty() : err.contains(c.err))
            << qPrintable(what) << ":\n"
            << qPrintable(err);
    }
}

} // namespace
