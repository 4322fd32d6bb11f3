// The command line: which project opens, and the options that answer and end the program.
#include "uCommandLine.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Sets the version that --version reports, and puts the suite's own back afterwards.
class CommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Name and version belong to the whole process, so they are saved here and put back in
        // TearDown; otherwise later tests in the same program would see the ones set below.
        name = QCoreApplication::applicationName();
        version = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationName(QStringLiteral("Quelvi"));
        QCoreApplication::setApplicationVersion(QStringLiteral("4.5.6"));
    }
    void TearDown() override
    {
        QCoreApplication::setApplicationName(name);
        QCoreApplication::setApplicationVersion(version);
    }
    QString name, version;
};

struct TStartCase
{
    QStringList args; // after the program name
    // Empty when no project is to be opened.
    QString projectFile;
};

TEST_F(CommandLineTest, StartsWithTheNamedProjectOrNone)
{
    // After "--" everything is a file name, so one that starts with a dash can still be opened.
    const TStartCase cases[] = {
        {{}, {}},
        {{"anlage.zorp"}, "anlage.zorp"},
        {{"/home/ich/Mess werte/anlage.zorp"}, "/home/ich/Mess werte/anlage.zorp"},
        {{"--", "-seltsam.zorp"}, "-seltsam.zorp"}, // a name that looks like an option
        {{""}, {}},                                 // an empty argument opens nothing
    };
    for (const TStartCase &c : cases) {
        // The first entry stands for the program name, as in argv, and is not read as a project.
        const TCommandLine cl = ParseCommandLine(QStringList{"quelvi"} + c.args);
        const QString what = c.args.join(u' ');
        EXPECT_FALSE(cl.Exit) << qPrintable(what);
        EXPECT_EQ(cl.ProjectFile, c.projectFile) << qPrintable(what);
        // A normal start must print nothing on either stream.
        EXPECT_TRUE(cl.Output.isEmpty() && cl.Error.isEmpty()) << qPrintable(what);
    }
}

TEST_F(CommandLineTest, VersionAndHelpAnswerOnStandardOutputAndSucceed)
{
    for (const QString option : {"--version", "-v"}) {
        // A project is named as well, to show that the option wins: the program answers and ends,
        // and ProjectFile stays empty.
        const TCommandLine cl = ParseCommandLine({"quelvi", option, "anlage.zorp"});
        EXPECT_TRUE(cl.Exit) << qPrintable(option);
        EXPECT_EQ(cl.ExitCode, 0);
        EXPECT_EQ(cl.Output, "Quelvi 4.5.6\n");
        EXPECT_TRUE(cl.Error.isEmpty());
        EXPECT_TRUE(cl.ProjectFile.isEmpty()) << "nothing opens";
    }
    for (const QString option : {"--help", "-h"}) {
        // Called by its full path here, while the usage line must show only the file name, quelvi.
        const TCommandLine cl = ParseCommandLine({"/usr/bin/quelvi", option, "anlage.zorp"});
        EXPECT_TRUE(cl.Exit) << qPrintable(option);
        EXPECT_EQ(cl.ExitCode, 0);
        EXPECT_TRUE(cl.Output.startsWith("Aufruf: quelvi [Optionen] [projekt.zorp]\n"))
            << qPrintable(cl.Output);
        // Each entry is searched for with a newline in front, so it must stand at the start of a
        // line; the same words inside a description would not count.
        for (const char *line : {"  -h, --help", "  -v, --version", "  --connect", "  --fullscreen",
                                 "  --sheet <NAME>", "  projekt.zorp"})
            EXPECT_TRUE(cl.Output.contains(QLatin1String("\n") + line)) << qPrintable(cl.Output);
        EXPECT_TRUE(cl.Error.isEmpty());
    }
}

struct TOptionCase
{
    QStringList args;
    bool connect;
    bool fullScreen;
    // Empty when no sheet is named, so the first case also covers the defaults of all fields.
    QString sheet;
    QString projectFile;
};

TEST_F(CommandLineTest, ReplayTakesACaptureAndASpeed)
{
    const struct
    {
        QStringList args;
        QString replay;
        // The factor of the replay: 1 when --speed is not given, and 0 for "max".
        int speed;
    } cases[] = {
        {{"a.zorp"}, {}, 1},
        {{"a.zorp", "--replay", "lauf 1.txt"}, "lauf 1.txt", 1},
        {{"--replay=m.txt", "--speed", "10", "a.zorp"}, "m.txt", 10},
        {{"a.zorp", "--speed", "max", "--replay", "m.txt"}, "m.txt", 0},
        {{"a.zorp", "--replay", "m.txt", "--speed=5", "--fullscreen"}, "m.txt", 5},
    };
    for (const auto &c : cases) {
        const TCommandLine cl = ParseCommandLine(QStringList{"quelvi"} + c.args);
        const QString what = c.args.join(u' ');
        EXPECT_FALSE(cl.Exit) << qPrintable(what) << qPrintable(cl.Error);
        EXPECT_EQ(cl.Replay, c.replay) << qPrintable(what);
        EXPECT_EQ(cl.Speed, c.speed) << qPrintable(what);
        // Every case names the same project in varying positions, so the value of an option must
        // never be mistaken for it: "10" after --speed stays a speed.
        EXPECT_EQ(cl.ProjectFile, "a.zorp") << qPrintable(what);
        // A replay does not imply a connection. Asking for both is an error, as the bad cases
        // below show.
        EXPECT_FALSE(cl.Connect);
    }
}

TEST_F(CommandLineTest, StartOptionsAreReadInAnyOrder)
{
    // --sheet takes its name either as the next argument or after an equals sign, and in both
    // forms the name may contain blanks or umlauts.
    const TOptionCase cases[] = {
        {{}, false, false, {}, {}},
        {{"--connect", "anlage.zorp"}, true, false, {}, "anlage.zorp"},
        {{"anlage.zorp", "--fullscreen"}, false, true, {}, "anlage.zorp"},
        {{"--sheet", "Übersicht", "--connect", "--fullscreen"}, true, true, "Übersicht", {}},
        {{"--sheet=Blatt 2", "a.zorp"}, false, false, "Blatt 2", "a.zorp"},
    };
    for (const TOptionCase &c : cases) {
        const TCommandLine cl = ParseCommandLine(QStringList{"quelvi"} + c.args);
        const QString what = c.args.join(u' ');
        // On failure the parser's own message is printed too, which tells why a valid line was
        // turned down.
        EXPECT_FALSE(cl.Exit) << qPrintable(what) << qPrintable(cl.Error);
        EXPECT_EQ(cl.Connect, c.connect) << qPrintable(what);
        EXPECT_EQ(cl.FullScreen, c.fullScreen) << qPrintable(what);
        EXPECT_EQ(cl.Sheet, c.sheet) << qPrintable(what);
        EXPECT_EQ(cl.ProjectFile, c.projectFile) << qPrintable(what);
    }
}

struct TBadCase
{
    QStringList args;
    // Compared as a part of the message, so the wording may change as long as the offending option
    // or value is still named.
    QString named; // what the message must name
};

TEST_F(CommandLineTest, BadCommandLinesFailWithAMessageOnStandardError)
{
    // Three kinds of fault: options that are unknown or malformed, options given twice or without
    // their value, and options that are valid alone but not together. --speed without --replay is
    // one of the last kind, and so is --replay without a project.
    const TBadCase cases[] = {
        {{"--bogus"}, "bogus"},
        {{"-x", "anlage.zorp"}, "x"},
        {{"--version=2"}, "version"},
        {{"a.zorp", "b.zorp"}, "2"},
        {{"--sheet"}, "sheet"},                      // the name is missing
        {{"--sheet", " "}, "sheet"},                 // a name of blanks names no sheet
        {{"--sheet", "A", "--sheet", "B"}, "sheet"}, // which one?
        {{"--connect=ja"}, "connect"},
        {{"a.zorp", "--replay"}, "replay"},                        // the capture is missing
        {{"--replay", "m.txt"}, "replay"},                         // into which project?
        {{"a.zorp", "--replay", "m.txt", "--connect"}, "connect"}, // one or the other
        {{"a.zorp", "--replay", "m.txt", "--replay", "n.txt"}, "replay"},
        {{"a.zorp", "--speed", "2"}, "speed"},                     // without a replay
        {{"a.zorp", "--replay", "m.txt", "--speed", "3"}, "3"},
        {{"a.zorp", "--replay", "m.txt", "--speed", "0"}, "0"},
        {{"a.zorp", "--replay", "m.txt", "--speed", "schnell"}, "schnell"},
    };
    for (const TBadCase &c : cases) {
        // The program is called by its full path, yet the message must begin with the bare name.
        const TCommandLine cl = ParseCommandLine(QStringList{"/usr/bin/quelvi"} + c.args);
        const QString what = c.args.join(u' ');
        EXPECT_TRUE(cl.Exit) << qPrintable(what);
        // Any code but 0 will do; the test does not tie the program to a certain one.
        EXPECT_NE(cl.ExitCode, 0) << qPrintable(what);
        EXPECT_TRUE(cl.Output.isEmpty()) << qPrintable(what);
        EXPECT_TRUE(cl.Error.startsWith("quelvi: ")) << qPrintable(cl.Error);
        EXPECT_TRUE(cl.Error.contains(c.named)) << qPrintable(cl.Error);
        EXPECT_TRUE(cl.Error.contains("quelvi --help")) << qPrintable(cl.Error);
        // Even where a valid project was named, as in "-x anlage.zorp", nothing is left to open
        // after an error.
        EXPECT_TRUE(cl.ProjectFile.isEmpty()) << qPrintable(what);
    }
}

} // namespace
