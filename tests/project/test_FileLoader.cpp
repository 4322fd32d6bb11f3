// Whole-file reading and writing: section headers, the order of sections, broken files.
#include "FLTestModel.h"
#include "uFLLineReader.h"
#include "uPortSections.h"
#include "uPorts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each test gets a fresh loader with three sections. A section's callback runs when its header is
// read, so the size of made or bigMade and the count in sheets tell which section took a header.
class FileLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registration order matters: "QVGAUGE" is tried before "QVGAUGEBIG".
        gauges = DeclareGauge(loader, made);
        // This header begins with the whole of "QVGAUGE". Its objects go to a vector of their own,
        // so a test can see which of the two sections matched.
        big = DeclareGauge(loader, bigMade, QStringLiteral("QVGAUGEBIG"));
        // No entries are bound to this section, so it serves to count headers. The target is an
        // int in the fixture, which lives as long as the loader.
        loader.AddSet(QStringLiteral("QVSHEET"), [this] {
            ++sheets;
            return TFLItem::Of(&sheetTarget);
        });
    }

    TFileLoad loader;
    // Owns the gauges, so they can still be examined after a load. The vector keeps growing over
    // several loads within one test unless the test clears it.
    std::vector<std::unique_ptr<TGauge>> made;
    std::vector<std::unique_ptr<TGauge>> bigMade;
    TFLSet *gauges = nullptr;
    TFLSet *big = nullptr;
    int sheets = 0;
    int sheetTarget = 0;
};

TEST_F(FileLoaderTest, EachHeaderGetsItsOwnTarget)
{
    // The two gauges at the end follow each other directly: the second header has to close the
    // first section, or decimal 3 would overwrite the 2.
    ASSERT_TRUE(LoadText(loader, "QVSHEET\r\nQVGAUGE\r\ndecimal 1\r\nQVSHEET\r\n"
                                 "QVGAUGE\r\ndecimal 2\r\nQVGAUGE\r\ndecimal 3\r\n"));
    EXPECT_EQ(sheets, 2);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->Decimal, 1);
    EXPECT_EQ(made[1]->Decimal, 2);
    EXPECT_EQ(made[2]->Decimal, 3);
}

TEST_F(FileLoaderTest, HeadersMatchByPrefixInRegistrationOrder)
{
    // "QVGAUGEBIG", "QVSHEETX" and "QVGAUGE trailing" are no exact names, yet each begins with a
    // registered one. That makes two gauges, with 8 and 9, and one sheet.
    ASSERT_TRUE(LoadText(loader, "QVGAUGEBIG\ndecimal 8\nQVSHEETX\nQVGAUGE trailing\ndecimal 9\n"));
    EXPECT_TRUE(bigMade.empty()) << "QVGAUGE is registered first and matches first";
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->Decimal, 8);
    EXPECT_EQ(made[1]->Decimal, 9);
    EXPECT_EQ(sheets, 1);
}

TEST_F(FileLoaderTest, UnknownSectionsAndStrayLinesAreSkipped)
{
    // Decimals 1 to 4 follow no known header; "qvgauge" shows that case counts. Blank lines do not
    // end a section, so 5 arrives. The lone "Q" names no section but still ends the current one,
    // so 6 is dropped.
    ASSERT_TRUE(LoadText(loader, "decimal 1\r\n\r\nstray\r\nQVUNKNOWN\r\ndecimal 2\r\n"
                                 "QXGAUGE\r\ndecimal 3\r\nqvgauge\r\ndecimal 4\r\n"
                                 "QVGAUGE\r\n\r\n\r\ndecimal 5\r\nQ\r\ndecimal 6\r\n"));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->Decimal, 5);
    // The call log shows that the setter ran once, which the final value alone would not prove.
    EXPECT_EQ(made[0]->Calls, QStringList{"decimal"});
    EXPECT_EQ(sheets, 0);
}

TEST_F(FileLoaderTest, LineEndsAndAnUnfinishedLastLine)
{
    // Three kinds of line end in one text: a bare LF, CR LF, and none after "minScale 2", whose
    // value must still be applied.
    ASSERT_TRUE(LoadText(loader, "QVGAUGE\ndecimal 1\nQVGAUGE\r\ndenom \"a\"\r\n"
                                 "QVGAUGE\r\ndecimal 3\r\nminScale 2"));
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->Decimal, 1);
    EXPECT_EQ(made[1]->Denom, QStringLiteral("a")) << "the CR is not part of the value";
    EXPECT_EQ(made[2]->Decimal, 3);
    EXPECT_EQ(made[2]->MinScale, 2.0);
}

TEST_F(FileLoaderTest, AByteOrderMarkBeforeTheFirstHeaderIsPassedOver)
{
    // The hex escape for the last byte of the mark ends at "Q" because that is no hex digit. A
    // header starting with A to F would be swallowed by the escape.
    ASSERT_TRUE(LoadText(loader, "\xEF\xBB\xBFQVGAUGE\r\ndecimal 1\r\n"));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->Decimal, 1);
    // A mark cut short and a mark with nothing after it both count as a successful load that
    // creates nothing.
    ASSERT_TRUE(LoadText(loader, "\xEF\xBB"));
    ASSERT_TRUE(LoadText(loader, "\xEF\xBB\xBF"));
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(FileLoaderTest, FileEndingOnAHeaderOrInsideALine)
{
    // The last header has no line end and no keys. Its target is created all the same and keeps
    // its default values.
    ASSERT_TRUE(LoadText(loader, "QVGAUGE\r\ndecimal 1\r\nQVGAUGE"));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->Decimal, TGauge().Decimal);
    // "deci" is no complete key, so the new gauge stays as it was made. The vector now holds 2 + 1
    // = 3, and the empty text below adds none.
    ASSERT_TRUE(LoadText(loader, "QVGAUGE\r\ndeci"));
    EXPECT_EQ(made.size(), 3u);
    ASSERT_TRUE(LoadText(loader, ""));
    EXPECT_EQ(made.size(), 3u);
}

TEST_F(FileLoaderTest, LoadingIsSetOnlyWhileReading)
{
    bool seen = false;
    // The callback runs in the middle of the read, which lets the test observe Loading() at that
    // moment. Before and after LoadText it has to be false.
    TFLSet *probe = loader.AddSet(QStringLiteral("QVPROBE"), [&] {
        seen = loader.Loading();
        return TFLItem::Of(&sheetTarget);
    });
    ASSERT_NE(probe, nullptr);
    EXPECT_FALSE(loader.Loading());
    ASSERT_TRUE(LoadText(loader, "QVPROBE\r\n"));
    EXPECT_TRUE(seen);
    EXPECT_FALSE(loader.Loading());
    // After the read the loader no longer refers to the last target, which its owner may delete at
    // any time.
    EXPECT_TRUE(loader.CurrentItem().IsNull());
}

TEST_F(FileLoaderTest, ATargetOfAnotherTypeOrNoneIsLeftAlone)
{
    int other = 0;
    // The callback hands out an int while the entry below is bound for TGauge. Loading has to
    // notice the mismatch, since calling a TGauge setter on an int would write into foreign
    // memory.
    loader.AddSet(QStringLiteral("QVWRONG"), [&] { return TFLItem::Of(&other); });
    // A new section goes to the end of the list, so the last index finds it. CurrentSet() further
    // down reaches the newest section in the same way.
    TFLSet *wrong = loader.Set(loader.SetCount() - 1);
    TFLBinder<TGauge>{wrong}.Integer("decimal", &TGauge::GetDecimal, &TGauge::SetDecimal);
    loader.AddSet(QStringLiteral("QVNONE"), [] { return TFLItem(); });
    TFLBinder<TGauge>{loader.CurrentSet()}.Integer("decimal", &TGauge::GetDecimal, &TGauge::SetDecimal);

    // The good section comes last to show that the two unusable targets before it do not stop the
    // read.
    ASSERT_TRUE(LoadText(loader, "QVWRONG\r\ndecimal 5\r\nQVNONE\r\ndecimal 6\r\n"
                                 "QVGAUGE\r\ndecimal 7\r\n"));
    EXPECT_EQ(other, 0);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->Decimal, 7);

    // Writing an item of the wrong type gives defaults, not a crash.
    loader.SetProjectWriter([&](TFileLoad &fl) { fl.SaveSet(wrong, TFLItem::Of(&other)); });
    EXPECT_EQ(SaveText(loader), QByteArray("QVWRONG\r\ndecimal 0\r\n"));
}

TEST_F(FileLoaderTest, OverlongLinesAreSkippedWithoutEndingTheRead)
{
    // Three times the limit, so the line is too long wherever it stands, even without the key or
    // header put before it.
    const QByteArray longLine(TFLLineReader::MaxLineBytes * 3, 'a');
    QByteArray text = "QVGAUGE\r\ndecimal 1\r\n" + longLine + "\r\ndecimal 2\r\n";
    text += "QVGAUGE" + longLine + "\r\ndecimal 3\r\n"; // too long to be a header
    text += "QVGAUGE\r\ndenom \"" + longLine + "\"\r\nminScale 4"; // nor a value
    ASSERT_TRUE(LoadText(loader, text));
    ASSERT_EQ(made.size(), 2u);
    // The overlong "QVGAUGE" line opens no section and closes none. Decimal 2 and then decimal 3
    // therefore both reach the first gauge, and 3 remains.
    EXPECT_EQ(made[0]->Decimal, 3) << "the section goes on after the long line";
    EXPECT_EQ(made[1]->Denom, TGauge().Denom);
    EXPECT_EQ(made[1]->MinScale, 4.0);
}

TEST_F(FileLoaderTest, RandomBytesLoadWithoutHarm)
{
    // The fixed seed gives the same engine output on each run, so a failing round can be repeated.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 8; ++round) {
        QByteArray data(256 * 1024, '\0');
        for (char &c : data)
            c = char(byte(random));
        // Sprinkle headers and key lines so the section code runs on garbage too.
        for (int i = 0; i < 200; ++i) {
            // The margin of 40 bytes is larger than the longest piece, so replace() overwrites
            // bytes in place and the data keeps its size.
            const int at = std::uniform_int_distribution<int>(0, data.size() - 40)(random);
            const char *piece[] = {"\nQVGAUGE\n", "\ndecimal ", "\nfont name=\"", "\nposition x=",
                                   "\r\nQVSHEET", "\nminScale 1e", "\ncaption9 \"", "\ndenom \""};
            // With 200 pieces and 8 kinds, each kind is written 25 times a round, though a later
            // piece may land on an earlier one.
            const QByteArray p(piece[i % 8]);
            data.replace(at, p.size(), p);
        }
        // Emptied for each round, because the bounds below apply to the gauges of one load.
        made.clear();
        EXPECT_TRUE(LoadText(loader, data));
        EXPECT_GE(made.size(), 1u);
        // A header takes up a line, so there cannot be more gauges than lines, which is the number
        // of LFs plus one for an unfinished last line.
        EXPECT_LE(made.size(), size_t(data.count('\n') + 1));
    }
}

TEST_F(FileLoaderTest, WholeProjectRoundTripThroughAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TGauge a, b;
    a.Decimal = 1;
    b.Decimal = 2;
    b.Denom = QStringLiteral("zweite");
    // The writer runs on each save, and the order of its SaveSet calls is the order of the
    // sections in the file.
    loader.SetProjectWriter([&](TFileLoad &fl) {
        fl.SaveSet(loader.FindSet(QStringLiteral("QVSHEET")), TFLItem::Of(&sheetTarget));
        fl.SaveSet(gauges, TFLItem::Of(&a));
        fl.SaveSet(gauges, TFLItem::Of(&b));
    });
    loader.SetProjectFile(dir.filePath(QStringLiteral("anlage.zorp")));
    // The directory keeps its closing slash, so a bare file name can be appended directly. This
    // expects a temporary path without a dot, because a dot in a directory name leaves the project
    // directory empty.
    EXPECT_EQ(loader.ProjectDir(), dir.path() + u'/');
    ASSERT_TRUE(loader.Save());
    ASSERT_TRUE(loader.Load());
    EXPECT_EQ(sheets, 1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->Decimal, 1);
    EXPECT_EQ(made[1]->Decimal, 2);
    EXPECT_EQ(made[1]->Denom, QStringLiteral("zweite"));

    // Saving again replaces the file instead of appending to it.
    ASSERT_TRUE(loader.Save());
    QFile file(loader.FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("QVSHEET"), 1);
}

TEST_F(FileLoaderTest, UnopenableFilesReportFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A missing file, a missing name and a missing folder are all reported through the return
    // value, and a failed load must not leave Loading() set.
    EXPECT_FALSE(loader.LoadFromFile(dir.filePath(QStringLiteral("fehlt.zorp"))));
    EXPECT_FALSE(loader.Load()) << "no file name";
    EXPECT_FALSE(loader.Save()) << "no file name";
    EXPECT_FALSE(loader.SaveToFile(dir.filePath(QStringLiteral("no/such/dir/x.zorp"))));
    EXPECT_FALSE(loader.Loading());

    QByteArray data;
    // The buffer is open, but for reading, so SaveTo has to report failure rather than lose the
    // text silently.
    QBuffer readOnly(&data);
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(loader.SaveTo(readOnly));
}

// An unreadable file gives a marker text instead of an empty one, so a comparison can tell it from
// a file with no content.
QByteArray FileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Opening for writing truncates, so earlier content is gone. The file is closed when f goes out of
// scope, before the caller goes on.
bool WriteText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

TEST_F(FileLoaderTest, SavingNeverLeavesTheOldFileHalfWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("anlage.zorp"));
    ASSERT_TRUE(WriteText(path, "QVSHEET\r\n"));
    TGauge a;
    QByteArray seenWhileWriting;
    // The writer looks at the target path after it has written its section. It must still find the
    // old content there, as the new text may not take its place before it is complete.
    loader.SetProjectWriter([&](TFileLoad &fl) {
        fl.SaveSet(gauges, TFLItem::Of(&a));
        seenWhileWriting = FileText(path);
    });
    ASSERT_TRUE(loader.SaveToFile(path));
    EXPECT_EQ(seenWhileWriting, "QVSHEET\r\n") << "the old file stays whole until the new one is";
    EXPECT_TRUE(FileText(path).startsWith("QVGAUGE\r\n"));

    // A write that breaks off leaves the old file as it was, and no stray file behind.
    const QByteArray before = FileText(path);
    // The callback writes four bytes and then reports failure, which must discard them. The folder
    // listing below would also reveal a leftover temporary file.
    EXPECT_FALSE(WriteFileSafely(path, [](QIODevice &d) {
        d.write("QVGA");
        return false;
    }));
    EXPECT_EQ(FileText(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"anlage.zorp"});
}

// Runs body in a child process as an unprivileged user when the tests run as root (root
// ignores folder permissions); returns body's result.
bool AsUnprivilegedUser(const std::function<bool()> &body)
{
    // Without root rights the folder permissions already apply, so body runs in this process.
    // Otherwise it runs in a copy of it, and what it changes in memory is lost; its result and its
    // file changes come back.
    if (::geteuid() != 0)
        return body();
    // A process that gives up root through setuid cannot take it back, so a child does it and the
    // test process keeps its rights.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group has to change first: after setuid the process no longer has the right to
        // change its group. If either call fails, body does not run and the result is false.
        const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && body();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    // The check for child > 0 comes first because fork gives -1 on failure, and waitpid with -1
    // would wait for any child. A child killed by a signal counts as false too.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

TEST_F(FileLoaderTest, AWritableFileInAReadOnlyFolderIsWrittenInPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("nurlesen"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/anlage.zorp");
    ASSERT_TRUE(WriteText(path, "QVSHEET\r\nalt\r\n"));
    // Anyone may write the file; nobody but its owner may add files to the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    // QTemporaryDir creates its folder for the owner alone. Other users need to pass through it to
    // reach the file.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    TGauge a;
    a.Decimal = 4;
    loader.SetProjectWriter([&](TFileLoad &fl) { fl.SaveSet(gauges, TFLItem::Of(&a)); });
    const bool saved = AsUnprivilegedUser([&] {
        // No temporary file can be made here...
        QFile probe(folder + QStringLiteral("/probe"));
        // If this file can be created, the folder is not read-only for this user and the test
        // would prove nothing, so that counts as a failure.
        if (probe.open(QIODevice::WriteOnly))
            return false;
        // ...and yet the project is saved, by the loader and by the main save path alike.
        return loader.SaveToFile(path) && WriteFileSafely(path, [](QIODevice &d) {
                   return d.write("QVGAUGE\r\ndecimal 4\r\n") > 0;
               });
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // Checked after the folder is writable again, because a failing ASSERT leaves the test at once
    // and the temporary directory could not then be emptied.
    ASSERT_TRUE(saved);
    EXPECT_TRUE(FileText(path).startsWith("QVGAUGE\r\n"));
    EXPECT_FALSE(FileText(path).contains("alt"));
    EXPECT_TRUE(FileText(path).contains("decimal 4"));
}

TEST_F(FileLoaderTest, AProjectFileHoldsARegisteredSection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The header may stand on a later line, as after "Notizen", and a byte order mark may precede
    // it. A leading blank, however, keeps a line from being a header.
    struct Case { const char *content; bool project; };
    const Case cases[] = {
        {"QVGAUGE\r\ndecimal 1\r\n", true},
        {"\xEF\xBB\xBFQVSHEET\r\n", true},
        {"Notizen\nQVGAUGEBIG\n", true},
        {"Einkaufsliste\nQuark\n", false}, // "Q" lines that name no section
        {"", false},
        {"QVNOTHING\r\nkey 1\r\n", false},
        {" QVGAUGE\r\n", false},
    };
    for (const Case &c : cases) {
        // The cases share one path; WriteText truncates it, so nothing remains from the case
        // before.
        const QString path = dir.filePath(QStringLiteral("datei"));
        ASSERT_TRUE(WriteText(path, c.content));
        EXPECT_EQ(loader.IsProjectFile(path), c.project) << c.content;
    }
    EXPECT_FALSE(loader.IsProjectFile(dir.filePath(QStringLiteral("fehlt.zorp"))));
    EXPECT_FALSE(loader.IsProjectFile(QString()));
    EXPECT_TRUE(made.empty()) << "looking creates nothing";
}

TEST_F(FileLoaderTest, MissingDefinitionShowsTheMessageAndWritesNothing)
{
    QStringList shown;
    loader.SetMessageHook([&](const QString &text) { shown << text; });
    TGauge a;
    // The null section produces the message and no text, and saving goes on with the next one, so
    // the output begins with the gauge.
    loader.SetProjectWriter([&](TFileLoad &fl) {
        fl.SaveSet(nullptr, TFLItem::Of(&a));
        fl.SaveSet(gauges, TFLItem::Of(&a));
    });
    const QByteArray text = SaveText(loader);
    EXPECT_EQ(shown, QStringList{QStringLiteral("QVFileLoadSet not assigned in Unit uInit!")});
    EXPECT_TRUE(text.startsWith("QVGAUGE\r\n"));
}

// The smallest port that can be saved: it carries a section definition and joins the port list
// when constructed. The device functions do nothing, and Send reports success.
class TFakePort : public TQVPort
{
public:
    explicit TFakePort(TFLSet *set, QString name) : Name(std::move(name))
    {
        FileSet = set;
        EnterList();
    }
    ~TFakePort() override = default;
    void Disconnect() override {}
    void StartReceive() override {}
    bool Send(const QString &) override { return true; }
    QString Name;
};

TEST_F(FileLoaderTest, PortsAreWrittenInListOrderWithTheirOwnDefinition)
{
    TFLSet *portSet = loader.AddSet(QStringLiteral("QVFAKEPORT"), [] { return TFLItem(); });
    TFLBinder<TQVPort> b(portSet);
    // Name belongs to TFakePort while the binder works on TQVPort, so the value is read through
    // the base. The setter is empty because this section is only saved here.
    b.String("name", &TFakePort::Name, [](TQVPort *, const QString &) {});
    b.Bool("filterActive", &TQVPort::FilterActive, [](TQVPort *p, bool v) { p->FilterActive = v; });
    b.IntXY("filterBounds", &TQVPort::FilterLow, [](TQVPort *p, int32_t v) { p->FilterLow = v; },
            &TQVPort::FilterHigh, [](TQVPort *p, int32_t v) { p->FilterHigh = v; });
    {
        // The ports enter the list in order of construction. The first keeps the defaults, so its
        // bounds of 50 and 999 appear in the text, while the second shows 100 as its lower one.
        TFakePort first(portSet, QStringLiteral("COM3"));
        TFakePort second(portSet, QStringLiteral("COM4"));
        second.FilterActive = true;
        second.FilterLow = 100;
        loader.SetProjectWriter([](TFileLoad &fl) { SavePortSections(fl); });
        EXPECT_EQ(SaveText(loader),
                  QByteArray("QVFAKEPORT\r\nname \"COM3\"\r\nfilterActive false\r\n"
                             "filterBounds x=50 y=999\r\n"
                             "QVFAKEPORT\r\nname \"COM4\"\r\nfilterActive true\r\n"
                             "filterBounds x=100 y=999\r\n"));
    }
    // Both ports were destroyed at the end of the block, and with that they must have left the
    // list, or later saves would follow dangling pointers.
    EXPECT_TRUE(TQVPort::PortList().empty());
}

TEST_F(FileLoaderTest, ASnapshotSetsBackExactlyWhatChangedAndMakesACopy)
{
    TGauge g;
    // The sum is 0.30000000000000004 as a double. The exact comparison after Restore therefore
    // shows that the snapshot did not pass the value through shortened text.
    g.MinScale = 0.1 + 0.2; // a value the text form would round
    g.Font.Bold = true;
    g.Colors = {0x00FF0000, 0x0000FF00, 0x000000FF};
    g.Captions[1] = QStringLiteral("Mitte");
    const TFLSnapshot before = loader.Snapshot(*gauges, TFLItem::Of(&g));
    // A snapshot holds one value per entry of the section, including entries that cover two
    // values.
    ASSERT_EQ(before.Values.size(), size_t(gauges->Count()));

    g.Decimal = 5;
    g.Denom = QStringLiteral("neu");
    g.Top = 400;
    g.Colors[2] = 0;
    g.Font.Size = 30;
    // Empties the log so that it will show what Restore calls. The assignments above write the
    // fields directly and bypass the setters.
    g.Calls.clear();
    EXPECT_NE(loader.Snapshot(*gauges, TFLItem::Of(&g)), before);
    EXPECT_TRUE(loader.Restore(*gauges, TFLItem::Of(&g), before));
    EXPECT_FALSE(loader.Loading());
    EXPECT_EQ(loader.Snapshot(*gauges, TFLItem::Of(&g)), before);
    EXPECT_EQ(g.MinScale, 0.1 + 0.2);
    EXPECT_EQ(g.Colors[2], 0x000000FFu);
    // Only the setters of what differed ran, in entry order.
    EXPECT_EQ(g.Calls, QStringList({"decimal", "left", "top", "denom", "font"}));

    // A new object from the section's target with the same values.
    const TFLItem copy = loader.Recreate(*gauges, before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(copy.As<TGauge>(), made[0].get());
    EXPECT_EQ(loader.Snapshot(*gauges, copy), before);
    // A snapshot of another section does not fit.
    EXPECT_FALSE(loader.Restore(*gauges, TFLItem::Of(&g), TFLSnapshot{}));
}

TEST(LineReader, PushBackAndLineEndsAcrossReads)
{
    // A CR LF split between two reads of the device is still one line end.
    QByteArray data(16 * 1024 - 1, 'k');
    data += "\r\nnext\n\nlast";
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TFLLineReader reader(&buffer);
    QString line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line.size(), 16 * 1024 - 1);
    EXPECT_FALSE(line.endsWith(u'\r'));
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, QStringLiteral("next"));
    // A line pushed back is returned by the next ReadLine, ahead of the rest of the device.
    reader.PushBack(line);
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, QStringLiteral("next"));
    // The empty line between "next" and "last" is a successful read with empty text. The end is
    // told by the return value, not by an empty line.
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_TRUE(line.isEmpty());
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, QStringLiteral("last"));
    EXPECT_FALSE(reader.ReadLine(line));
    // Pushing back still works after the end was reached; the line comes out once and then the end
    // is reported again.
    reader.PushBack(QStringLiteral("again"));
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, QStringLiteral("again"));
    EXPECT_FALSE(reader.ReadLine(line));
}

// Instruments are stored as their base type; a kind's own accessors reach the kind through
// the base, and never an instrument of another kind.
struct TBaseKind
{
    // Makes the type polymorphic. Without a virtual function no run-time check could tell a TKindA
    // from a TKindB behind a base pointer.
    virtual ~TBaseKind() = default;
    int32_t Width = 0;
};
struct TKindA : TBaseKind
{
    int32_t Needle = 0;
    void SetNeedle(int32_t v) { Needle = v; }
    int32_t GetNeedle() const { return Needle; }
};
struct TKindB : TBaseKind
{
};

TEST(Binder, DerivedMembersThroughThePolymorphicBase)
{
    TFileLoad loader;
    // No callback is needed, because the test calls the entries directly and reads no file.
    TFLSet *set = loader.AddSet(QStringLiteral("QVKIND"), nullptr);
    TFLBinder<TBaseKind> b(set);
    b.Integer("needle", &TKindA::GetNeedle, &TKindA::SetNeedle);
    b.Integer("width", &TBaseKind::Width, [](TBaseKind *k, int32_t v) { k->Width = v; });

    TKindA a;
    TKindB other;
    // The template argument stores the pointer as TBaseKind, the type the binder was made for.
    // Plain Of(&a), used further down, would take TKindA from the argument.
    EXPECT_TRUE(set->Find(QStringLiteral("needle"))->Load(TFLItem::Of<TBaseKind>(&a), u"needle 5"));
    set->Find(QStringLiteral("needle"))->Load(TFLItem::Of<TBaseKind>(&other), u"needle 6");
    set->Find(QStringLiteral("width"))->Load(TFLItem::Of<TBaseKind>(&other), u"width 6");
    EXPECT_EQ(a.Needle, 5);
    EXPECT_EQ(other.Width, 6);
    EXPECT_EQ(set->Find(QStringLiteral("needle"))->Save(TFLItem::Of<TBaseKind>(&a)), QStringLiteral("5"));
    // A TKindB has no needle, so saving gives 0 instead of reading past the object, while the
    // width entry of the base works for it as for any kind.
    EXPECT_EQ(set->Find(QStringLiteral("needle"))->Save(TFLItem::Of<TBaseKind>(&other)), QStringLiteral("0"));
    // stored as the kind itself instead of the base: not the type the set was bound for
    set->Find(QStringLiteral("needle"))->Load(TFLItem::Of(&a), u"needle 9");
    EXPECT_EQ(a.Needle, 5);
}
} // namespace
