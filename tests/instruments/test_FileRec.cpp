// The file recorder: whole record files compared byte for byte in every layout with both
// decimal separators, creation and appending across connections, every value of a burst, a
// file that cannot be opened or written shown once per connection; files that are not record
// files left alone, one file per recorder, a file deleted or renamed while recording, a full
// disk, and the bound of the values waiting.
#include "KindsEnv.h"
#include "TestSupport.h"
#include "uDependencies.h"
#include "uQVNotice.h"
#include "uRecordLines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace {

std::atomic<int64_t> g_ms{0}; // the recorder's clock in these tests

class FileRecTest : public ::testing::Test
{
protected:
    TKindsEnv K;
    QTemporaryDir Dir;
    std::vector<QDateTime> Times{QDateTime(QDate(2026, 12, 14), QTime(12, 41, 7)),
                                 QDateTime(QDate(2026, 12, 14), QTime(12, 45, 30))};
    std::size_t NextTime = 0;
    int Notices = 0;

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        K.Loader.SetProjectFile(Dir.filePath(QStringLiteral("anlage.zorp")));
        TNoticeBoard::SetListener([this](const QStringList &) { ++Notices; });
    }
    void TearDown() override
    {
        TNoticeBoard::SetListener({});
        QLocale::setDefault(QLocale::system());
    }

    TQVFileRec *NewRecorder(const QString &source = QStringLiteral("#5"))
    {
        auto *rec = TQVFileRec::CreateNew();
        rec->SetSource(source);
        rec->Clock = [] { return g_ms.load(); };
        rec->WallClock = [this] { return Times[std::min(NextTime++, Times.size() - 1)]; };
        CompileAll();
        return rec;
    }
    void At(int64_t ms) { g_ms.store(ms); }
    // Waits until every recorder's writer has done what it was asked.
    void Sync()
    {
        for (TQVFileRec *r : K.All<TQVFileRec>())
            EXPECT_TRUE(r->WaitForWriter());
    }
    void Tick()
    {
        K.Env.Term.OnTimer();
        Sync();
    }
    void Value(int64_t ms, const char *frame)
    {
        At(ms);
        K.Receive(QString::fromLatin1(frame));
    }
    QByteArray File(const QString &name = QStringLiteral("record.dat"))
    {
        Sync();
        QFile f(QDir(Dir.path()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Two connections: 12,3 and 12,5, then 13 after reconnecting, with the stamps of the
    // example (0,25 0,65, then 1,02: the disconnected time is left out).
    void TwoConnections(TQVFileRec *rec)
    {
        At(1000);
        rec->StreamStart();
        Value(1250, "#5F12,3;");
        Value(1650, "#5F12,5;");
        K.Env.Term.OnTimer();
        At(2000);
        rec->StreamStop();
        At(10000);
        rec->StreamStart();
        Value(10020, "#5F13;");
        At(10400);
        rec->StreamStop();
    }
};

struct LayoutCase
{
    bool csv, numbering, timestamp;
    const char *file; // with "," as the decimal separator
};

TEST_F(FileRecTest, FilesInEveryLayoutAndSeparator)
{
    const char *h1 = "--- 14.12.2026 12:41:07 ---\r\n";
    const char *h2 = "--- 14.12.2026 12:45:30 ---\r\n";
    const LayoutCase cases[] = {
        {false, true, false,
         "<H1>"
         "1 12,3\r\n2 12,5\r\n"
         "<H2>"
         "3 13\r\n"},
        {false, true, true,
         "<H1>"
         "1 0,25 12,3\r\n2 0,65 12,5\r\n"
         "<H2>"
         "3 1,02 13\r\n"},
        {false, false, true,
         "<H1>"
         "0,25 12,3\r\n0,65 12,5\r\n"
         "<H2>"
         "1,02 13\r\n"},
        {false, false, false,
         "<H1>"
         "12,3\r\n12,5\r\n"
         "<H2>"
         "13\r\n"},
        {true, true, true,
         "sep=;\r\n"
         "<H1>"
         "1;0,25;12,3;\r\n2;0,65;12,5;\r\n"
         "<H2>"
         "3;1,02;13;\r\n"},
        {true, true, false,
         "sep=;\r\n"
         "<H1>"
         "1;12,3;\r\n2;12,5;\r\n"
         "<H2>"
         "3;13;\r\n"},
        {true, false, true,
         "sep=;\r\n"
         "<H1>"
         "0,25;12,3;\r\n0,65;12,5;\r\n"
         "<H2>"
         "1,02;13;\r\n"},
        {true, false, false,
         "sep=;\r\n"
         "<H1>"
         "12,3;\r\n12,5;\r\n"
         "<H2>"
         "13;\r\n"},
    };
    for (QChar sep : {QChar(u','), QChar(u'.')}) {
        SetDecimalSeparator(sep);
        for (const LayoutCase &c : cases) {
            SCOPED_TRACE(QStringLiteral("csv %1 numbering %2 timestamp %3 separator %4")
                             .arg(c.csv)
                             .arg(c.numbering)
                             .arg(c.timestamp)
                             .arg(sep)
                             .toStdString());
            NextTime = 0;
            auto *rec = NewRecorder();
            rec->SetCsvFormat(c.csv);
            rec->SetNumbering(c.numbering);
            rec->SetWithTimestamp(c.timestamp);
            TwoConnections(rec);
            QString expected = QString::fromLatin1(c.file)
                                   .replace(QStringLiteral("<H1>"), QLatin1String(h1))
                                   .replace(QStringLiteral("<H2>"), QLatin1String(h2));
            if (sep == u'.')
                expected.replace(u',', u'.'); // only decimals have commas
            EXPECT_EQ(File(), expected.toLatin1());
            EXPECT_EQ(rec->LineCount(), 3);
            delete rec;
        }
    }
}

TEST_F(FileRecTest, NewRecorderWritesRecordDatInTheProjectFolder)
{
    auto *rec = NewRecorder(QString());
    EXPECT_EQ(rec->size(), QSize(120, 40));
    EXPECT_EQ(rec->FrameWidth(), 4);
    EXPECT_EQ(rec->FrameColor(), 0x00C0C0C0u);
    EXPECT_EQ(rec->GetBckGndColor(), 0x00C0C0C0u);
    EXPECT_EQ(rec->CaptionLabel->text(), QStringLiteral("Rekorder"));
    EXPECT_EQ(rec->FileNameLabel->text(), QStringLiteral("record.dat"));
    EXPECT_EQ(rec->CaptionLabel->geometry(), QRect(28, 0, 117, 20));
    EXPECT_EQ(rec->FileNameLabel->geometry(), QRect(3, 20, 117, 20));
    EXPECT_EQ(rec->Icon->geometry(), QRect(0, 0, 20, 24));
    EXPECT_TRUE(rec->HideInRun && rec->RunNotify && rec->TimerRefresh);
    EXPECT_TRUE(rec->Numbering());
    EXPECT_FALSE(rec->WithTimestamp() || rec->CsvFormat());
    rec->SetSource(QStringLiteral("#5"));
    EXPECT_EQ(rec->CaptionLabel->text(), QStringLiteral("Rekorder=#5"));
    CompileAll();

    rec->StreamStart();
    Sync();
    EXPECT_TRUE(rec->Recording());
    EXPECT_EQ(rec->RecordPath(), Dir.filePath(QStringLiteral("record.dat")));
    Value(0, "#5F12,3;");
    K.Env.Term.OnTimer();
    rec->StreamStop();
    EXPECT_EQ(File(), QByteArray("--- 14.12.2026 12:41:07 ---\r\n1 12,3\r\n"));
}

// The header is dated on the writer's thread, the gap line when the device is lost: the wall
// clock is set by the test, not taken in turns.
TEST_F(FileRecTest, ALostDeviceLeavesAMarkerLineBetweenTheValuesAroundIt)
{
    std::atomic<std::size_t> wall{0};
    auto *rec = NewRecorder(QStringLiteral("#5"));
    auto *other = NewRecorder(QStringLiteral("#6"));
    other->SetRecordFileName(QStringLiteral("other.dat"));
    for (TQVFileRec *r : {rec, other})
        r->WallClock = [this, &wall] { return Times[wall.load()]; };
    At(0);
    rec->StreamStart();
    other->StreamStart();
    Sync();
    Value(100, "#5F12,3;");
    Value(200, "#5F12,5;");
    Value(250, "#6F1;");
    // Channel 5's device is lost before any refresh wrote the values that came.
    wall = 1;
    const std::vector<int> lost{5};
    K.Env.Term.InterruptChannels(lost);
    Value(3000, "#5F13;");
    Value(3100, "#6F2;");
    K.Env.Term.OnTimer();
    rec->StreamStop();
    other->StreamStop();
    EXPECT_EQ(File(), QByteArray("--- 14.12.2026 12:41:07 ---\r\n1 12,3\r\n2 12,5\r\n"
                                 "--- Verbindung verloren 14.12.2026 12:45:30 ---\r\n3 13\r\n"));
    EXPECT_EQ(File(QStringLiteral("other.dat")),
              QByteArray("--- 14.12.2026 12:41:07 ---\r\n1 1\r\n2 2\r\n"))
        << "a recorder fed by the other port goes on unmarked";
}

TEST_F(FileRecTest, AGapWhileNotRecordingWritesNothing)
{
    auto *rec = NewRecorder(QStringLiteral("#5"));
    rec->WallClock = [this] { return Times[0]; };
    const std::vector<int> lost{5};
    K.Env.Term.InterruptChannels(lost); // before any connection: no file is made
    EXPECT_EQ(File(), QByteArray("<missing>"));
    At(0);
    rec->StreamStart();
    Value(100, "#5F1;");
    rec->StreamStop();
    K.Env.Term.InterruptChannels(lost); // after the connection ended
    EXPECT_EQ(File(), QByteArray("--- 14.12.2026 12:41:07 ---\r\n1 1\r\n"));
}

TEST_F(FileRecTest, ClearingValuesReplacesTheFileAtTheNextConnection)
{
    auto *rec = NewRecorder();
    rec->SetWithTimestamp(true);
    TwoConnections(rec);
    // "Werte löschen" while connected: the open file goes on receiving values.
    At(20000);
    rec->StreamStart();
    rec->ResetValue();
    Value(20500, "#5F1;");
    rec->StreamStop();
    EXPECT_TRUE(File().endsWith("--- 14.12.2026 12:45:30 ---\r\n4 1,90 1\r\n")); // 1400 + 500
    At(30000);
    rec->StreamStart();
    Value(30120, "#5F2;");
    rec->StreamStop();
    EXPECT_EQ(File(), QByteArray("--- 14.12.2026 12:45:30 ---\r\n1 0,12 2\r\n"));
}

TEST_F(FileRecTest, CsvHeaderOnlyWhenTheFileIsCreated)
{
    auto *rec = NewRecorder();
    rec->StreamStart();
    Value(0, "#5F1;");
    rec->StreamStop();
    rec->SetCsvFormat(true); // takes effect with the next value; "sep=;" with the next file
    rec->StreamStart();
    Value(0, "#5F2;");
    rec->StreamStop();
    EXPECT_EQ(File(), QByteArray("--- 14.12.2026 12:41:07 ---\r\n1 1\r\n"
                                 "--- 14.12.2026 12:45:30 ---\r\n2;2;\r\n"));
}

TEST_F(FileRecTest, StampsAreSecondsRoundedToHundredths)
{
    auto *rec = NewRecorder();
    rec->SetNumbering(false);
    rec->SetWithTimestamp(true);
    At(5000);
    rec->StreamStart();
    for (int64_t e : {0, 4, 5, 1234, 1235, 1236, 59999, 3600000})
        Value(5000 + e, "#5F0;");
    rec->StreamStop();
    EXPECT_EQ(File(), QByteArray("--- 14.12.2026 12:41:07 ---\r\n0,00 0\r\n0,00 0\r\n0,01 0\r\n"
                                 "1,23 0\r\n1,24 0\r\n1,24 0\r\n60,00 0\r\n3600,00 0\r\n"));
}

TEST_F(FileRecTest, FileNamesAndTheProjectFolder)
{
    auto *rec = NewRecorder();
    rec->SetRecordFileName(QString());
    EXPECT_EQ(rec->RecordPath(), Dir.filePath(QStringLiteral("record.dat")));
    rec->SetRecordFileName(QStringLiteral("messung.csv"));
    EXPECT_EQ(rec->RecordPath(), Dir.filePath(QStringLiteral("messung.csv")));
    QTemporaryDir other;
    const QString absolute = other.filePath(QStringLiteral("x.dat"));
    rec->SetRecordFileName(absolute);
    EXPECT_EQ(rec->RecordPath(), absolute);
    rec->StreamStart();
    rec->StreamStop();
    Sync();
    EXPECT_TRUE(QFile::exists(absolute));
    // A long name shows its end.
    EXPECT_TRUE(rec->FileNameLabel->alignment() & Qt::AlignRight);
    rec->SetRecordFileName(QStringLiteral("a.dat"));
    EXPECT_TRUE(rec->FileNameLabel->alignment() & Qt::AlignLeft);
}

// Far more values than the old fixed buffers held between two refreshes: every one is in the
// file, in order.
TEST_F(FileRecTest, EveryValueOfABurstIsRecorded)
{
    constexpr int Values = 100000;
    auto *rec = NewRecorder();
    rec->StreamStart();
    {
        std::lock_guard lock(K.Env.Term.DecodeLock);
        for (int i = 0; i < Values; ++i)
            K.Env.Term.Decode(QByteArrayView("#5F" + QByteArray::number(i) + ';'), nullptr);
    }
    K.Env.Term.OnTimer();
    rec->StreamStop();
    QByteArray expected = "--- 14.12.2026 12:41:07 ---\r\n";
    for (int i = 0; i < Values; ++i)
        expected += QByteArray::number(i + 1) + ' ' + QByteArray::number(i) + "\r\n";
    EXPECT_EQ(File(), expected);
}

// Values decoded on another thread while the refresh writes: nothing lost, nothing torn.
TEST_F(FileRecTest, ValuesFromAReceiveThreadWhileTheRefreshWrites)
{
    constexpr int Values = 200000;
    auto *rec = NewRecorder();
    rec->StreamStart();
    std::atomic<bool> done{false};
    std::thread decoder([&] {
        for (int i = 0; i < Values; ++i) {
            std::lock_guard lock(K.Env.Term.DecodeLock);
            K.Env.Term.Decode(QByteArrayView("#5F" + QByteArray::number(i) + ';'), nullptr);
        }
        done.store(true);
    });
    while (!done.load())
        K.Env.Term.OnTimer();
    decoder.join();
    rec->StreamStop();
    const QList<QByteArray> lines = File().split('\n');
    ASSERT_EQ(lines.size(), Values + 2); // header, values, and the empty rest after the last
    for (int i = 0; i < Values; ++i)
        ASSERT_EQ(lines[i + 1], QByteArray::number(i + 1) + ' ' + QByteArray::number(i) + '\r');
}

TEST_F(FileRecTest, ValuesWhileDisconnectedGoNowhere)
{
    auto *rec = NewRecorder();
    Value(0, "#5F1;"); // the manual receive runs a refresh while disconnected
    K.Env.Term.OnTimer();
    EXPECT_FALSE(QFile::exists(rec->RecordPath()));
    EXPECT_TRUE(rec->Fault().isEmpty());
    rec->StreamStart();
    Value(0, "#5F2;");
    rec->StreamStop();
    EXPECT_EQ(File(), QByteArray("--- 14.12.2026 12:41:07 ---\r\n1 2\r\n"));
}

TEST_F(FileRecTest, AFailedConnectLeavesTheElapsedTimeAlone)
{
    auto *rec = NewRecorder();
    rec->SetNumbering(false);
    rec->SetWithTimestamp(true);
    At(1000);
    rec->StreamStart();
    At(1500);
    rec->StreamStop();
    At(90000);
    rec->StreamStop(); // a connect that failed: no StreamStart before
    At(100000);
    rec->StreamStart();
    Value(100250, "#5F1;");
    rec->StreamStop();
    EXPECT_TRUE(File().endsWith(" ---\r\n0,75 1\r\n"));
}

TEST_F(FileRecTest, AFileThatCannotBeOpenedIsShownOncePerConnection)
{
    auto *rec = NewRecorder();
    const QString path = Dir.filePath(QStringLiteral("fehlt/record.dat"));
    rec->SetRecordFileName(path);
    rec->hide(); // hidden in run mode
    rec->StreamStart();
    Sync();
    EXPECT_FALSE(rec->Recording());
    EXPECT_TRUE(rec->Fault().contains(path));
    EXPECT_TRUE(rec->Fault().contains(QStringLiteral("kann nicht geöffnet werden")));
    EXPECT_FALSE(rec->isHidden()); // visible, so that its state can be seen
    EXPECT_EQ(rec->FramePenColor(), TQVFileRec::FaultColor);
    EXPECT_EQ(rec->toolTip(), rec->Fault());
    ASSERT_EQ(TNoticeBoard::Texts().size(), 1);
    EXPECT_TRUE(TNoticeBoard::Texts()[0].contains(path));
    EXPECT_EQ(Notices, 1);
    EXPECT_FALSE(rec->Started()); // the next connection tries to create it again

    // The values of this connection: counted, not reported again.
    for (int tick = 0; tick < 5; ++tick) {
        Value(0, "#5F1;");
        Value(0, "#5F2;");
        Tick();
    }
    EXPECT_EQ(rec->Unrecorded(), 10);
    EXPECT_TRUE(rec->toolTip().contains(QStringLiteral("10 Werte nicht aufgezeichnet")));
    EXPECT_EQ(Notices, 1);
    rec->StreamStop();
    Sync();
    EXPECT_EQ(Notices, 1);
    EXPECT_FALSE(QDir(Dir.filePath(QStringLiteral("fehlt"))).exists());

    // Mended: the next connection records and the notice goes.
    rec->SetRecordFileName(QStringLiteral("record.dat"));
    rec->StreamStart();
    Sync();
    EXPECT_TRUE(rec->Recording());
    EXPECT_TRUE(rec->Fault().isEmpty());
    EXPECT_TRUE(TNoticeBoard::Texts().isEmpty());
    EXPECT_EQ(rec->FramePenColor(), rec->FrameColor());
    rec->StreamStop();
}

TEST_F(FileRecTest, SectionRoundTrip)
{
    EXPECT_EQ(SectionKeys(TQVFileRec::Section()),
              QString("denom source showDenom showSource position size file ordinal timestamp "
                      "csvfile")
                  .split(u' '));
    auto *rec = TQVFileRec::CreateNew();
    EXPECT_EQ(
        K.WriteLines(rec),
        QStringList({"QVFILEREC", "denom \"Rekorder\"", "source \"\"", "showDenom true",
                     "showSource true", "position x=0 y=0", "size x=120 y=40",
                     "file \"record.dat\"", "ordinal true", "timestamp false", "csvfile false"}));
    rec->SetSource(QStringLiteral("#3"));
    rec->SetRecordFileName(QStringLiteral("daten.csv"));
    rec->SetCsvFormat(true);
    rec->SetWithTimestamp(true);
    rec->SetNumbering(false);
    rec->SetShowName(false);
    const QString text = K.Write(rec);
    K.Read(text);
    auto *back = K.All<TQVFileRec>().back();
    ASSERT_NE(back, rec);
    EXPECT_EQ(back->RecordFileName(), QStringLiteral("daten.csv"));
    EXPECT_TRUE(back->CsvFormat() && back->WithTimestamp());
    EXPECT_FALSE(back->Numbering());
    EXPECT_EQ(back->CaptionLabel->text(), QStringLiteral("=#3"));
    EXPECT_EQ(K.Write(back), text);
    auto *copy = static_cast<TQVFileRec *>(rec->Duplicate());
    EXPECT_EQ(copy->RecordFileName(), QStringLiteral("daten.csv"));
    EXPECT_FALSE(copy->Started());
}

TEST(RecordLines, HeaderLineInTheLocalesFormats)
{
    const QDateTime t(QDate(2026, 12, 14), QTime(9, 5, 7));
    EXPECT_EQ(RecordHeaderLine(t, QLocale(QLocale::German, QLocale::Germany)),
              QByteArray("--- 14.12.2026 09:05:07 ---"));
    // The full year, the seconds, no time zone.
    const QString us = QString::fromUtf8(
        RecordHeaderLine(t, QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_TRUE(us.startsWith(QStringLiteral("--- 12/14/2026 9:05:07"))) << us.toStdString();
    EXPECT_TRUE(us.endsWith(QStringLiteral("AM ---"))) << us.toStdString();
}

} // namespace

namespace {

QByteArray Header(int n)
{
    return n == 1 ? QByteArray("--- 14.12.2026 12:41:07 ---\r\n")
                  : QByteArray("--- 14.12.2026 12:45:30 ---\r\n");
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file a project names is replaced only when it is empty or begins the way a recorder begins
// its files, wherever the name leads; anything else stays byte for byte and the recorder says
// why.
TEST_F(FileRecTest, OnlyRecordFilesAreReplaced)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("projekt")));
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("woanders")));
    K.Loader.SetProjectFile(Dir.filePath(QStringLiteral("projekt/anlage.zorp")));
    struct Case
    {
        const char *name; // as the project names it
        const char *file; // where that leads, below Dir
        QByteArray before;
        bool replaced;
    };
    const QString absolute = Dir.filePath(QStringLiteral("woanders/abs.dat"));
    const Case cases[] = {
        {"leer.dat", "projekt/leer.dat", "", true},
        {"sep.dat", "projekt/sep.dat", "sep=;\r\n--- 1.1.2026 10:00:00 ---\r\n1;2;\r\n", true},
        {"kopf.dat", "projekt/kopf.dat", "--- 1.1.2026 10:00:00 ---\r\n1 2\r\n", true},
        {"lf.dat", "projekt/lf.dat", "--- 1/1/2026 10:00:00 AM ---\n1 2\n", true},
        {"../arbeit.odt", "arbeit.odt", QByteArray("PK\x03\x04 Kapitel 1", 14), false},
        {"notiz.txt", "projekt/notiz.txt", "--- Notizen\r\nnicht löschen\r\n", false},
        {"werte.txt", "projekt/werte.txt", "1 2\r\n3 4\r\n", false},
        {"", "woanders/abs.dat", "Bericht", false}, // named by its absolute path
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = Dir.filePath(QLatin1String(c.file));
        ASSERT_TRUE(WriteBytes(path, c.before));
        NextTime = 0;
        Notices = 0;
        auto *rec = NewRecorder();
        rec->SetRecordFileName(*c.name ? QString::fromUtf8(c.name) : absolute);
        rec->StreamStart();
        Value(0, "#5F5;");
        Tick();
        rec->StreamStop();
        Sync();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (c.replaced) {
            EXPECT_EQ(f.readAll(), Header(1) + "1 5\r\n");
            EXPECT_TRUE(rec->Fault().isEmpty()) << rec->Fault().toStdString();
        } else {
            EXPECT_EQ(f.readAll(), c.before);
            EXPECT_TRUE(rec->Fault().contains(QStringLiteral("nicht von einem Dateirekorder")))
                << rec->Fault().toStdString();
            EXPECT_TRUE(rec->Fault().contains(QDir::cleanPath(rec->RecordPath())) ||
                        rec->Fault().contains(rec->RecordPath()));
            EXPECT_EQ(rec->FramePenColor(), TQVFileRec::FaultColor);
            EXPECT_EQ(rec->Unrecorded(), 1);
            EXPECT_EQ(Notices, 1);
        }
        delete rec;
    }
}

// A file that is not a regular file is refused at once: a FIFO would wait for a reader forever.
TEST_F(FileRecTest, OnlyRegularFilesAreOpened)
{
    const QString fifo = Dir.filePath(QStringLiteral("rohr"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {fifo, Dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        auto *rec = NewRecorder();
        rec->SetRecordFileName(path);
        rec->StreamStart();
        Sync();
        EXPECT_FALSE(rec->Recording());
        EXPECT_TRUE(rec->Fault().contains(QStringLiteral("kann nicht geöffnet werden")));
        rec->StreamStop();
        delete rec;
    }
}

// A record file replaced by something else between two connections is not appended to either.
TEST_F(FileRecTest, AppendingLeavesAForeignFileAlone)
{
    auto *rec = NewRecorder();
    rec->StreamStart();
    rec->StreamStop();
    Sync();
    ASSERT_TRUE(rec->Started());
    ASSERT_TRUE(WriteBytes(rec->RecordPath(), "Brief an Oma"));
    rec->StreamStart();
    Value(0, "#5F1;");
    rec->StreamStop();
    EXPECT_EQ(File(), QByteArray("Brief an Oma"));
    EXPECT_TRUE(rec->Fault().contains(QStringLiteral("nicht von einem Dateirekorder")));
}

// Every new recorder names "record.dat": the second one refuses instead of writing over the
// first one's lines, also when it reaches the file by another name.
TEST_F(FileRecTest, NoTwoRecordersWriteOneFile)
{
    for (const bool viaLink : {false, true}) {
        SCOPED_TRACE(viaLink ? "link" : "same name");
        NextTime = 0;
        auto *first = NewRecorder();
        auto *second = NewRecorder();
        second->SetDenom(QStringLiteral("Zweiter"));
        if (viaLink) {
            ASSERT_TRUE(QFile::link(first->RecordPath(), Dir.filePath(QStringLiteral("l.dat"))));
            second->SetRecordFileName(QStringLiteral("l.dat"));
        }
        first->StreamStart();
        Sync();
        second->StreamStart();
        Value(0, "#5F7;");
        Tick();
        EXPECT_TRUE(first->Recording());
        EXPECT_FALSE(second->Recording());
        EXPECT_TRUE(second->Fault().contains(
            QStringLiteral("der Dateirekorder „Rekorder“ schreibt schon in diese Datei")))
            << second->Fault().toStdString();
        first->StreamStop();
        second->StreamStop();
        EXPECT_EQ(File(), Header(1) + "1 7\r\n");
        EXPECT_EQ(second->Unrecorded(), 1);
        // Once the first has let go, the second may write (and replaces the record file).
        second->StreamStart();
        Sync();
        EXPECT_TRUE(second->Recording());
        second->StreamStop();
        delete first;
        delete second;
        QFile::remove(Dir.filePath(QStringLiteral("l.dat")));
        QFile::remove(Dir.filePath(QStringLiteral("record.dat")));
    }
}

// Deleted or renamed while recording: noticed before the next write and said; what follows
// goes to a new file of that name with its own header, nothing more is lost.
TEST_F(FileRecTest, AFileDeletedOrRenamedWhileRecordingIsMadeAnew)
{
    for (const bool rename : {false, true}) {
        SCOPED_TRACE(rename ? "renamed" : "deleted");
        NextTime = 0;
        Notices = 0;
        auto *rec = NewRecorder();
        rec->SetCsvFormat(true);
        rec->StreamStart();
        Value(0, "#5F1;");
        Tick();
        const QString old = Dir.filePath(QStringLiteral("alt.dat"));
        ASSERT_TRUE(rename ? QFile::rename(rec->RecordPath(), old)
                           : QFile::remove(rec->RecordPath()));
        Value(0, "#5F2;");
        Tick();
        EXPECT_TRUE(rec->Fault().contains(QStringLiteral("verschwunden"))) << rec->Fault().toStdString();
        EXPECT_EQ(Notices, 1);
        Value(0, "#5F3;");
        rec->StreamStop();
        EXPECT_EQ(File(), "sep=;\r\n" + Header(2) + "2;2;\r\n3;3;\r\n");
        if (rename) {
            EXPECT_EQ(File(QStringLiteral("alt.dat")), "sep=;\r\n" + Header(1) + "1;1;\r\n");
        }
        EXPECT_EQ(rec->Unrecorded(), 0);
        EXPECT_EQ(rec->LineCount(), 3);
        delete rec;
        QFile::remove(old);
    }
}

// The file system refuses more bytes (a full disk, here the process's file size limit): only
// whole lines reach the file, the values wait, and when there is room again every one of them
// is written in order. What is still waiting at the disconnect is counted, not hidden.
TEST_F(FileRecTest, AFullDiskKeepsTheValuesUntilThereIsRoomAgain)
{
    struct rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    auto *rec = NewRecorder();
    rec->StreamStart();
    Sync();
    struct rlimit small = old;
    small.rlim_cur = rlim_t(Header(1).size() + 42); // room for some lines and part of one
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QByteArray expected = Header(1);
    for (int i = 1; i <= 100; ++i) {
        Value(i, ("#5F" + QByteArray::number(i) + ';').constData());
        expected += QByteArray::number(i) + ' ' + QByteArray::number(i) + "\r\n";
        if (i % 10 == 0)
            Tick();
    }
    const QByteArray full = File();
    EXPECT_TRUE(expected.startsWith(full));
    EXPECT_TRUE(full.endsWith("\r\n"));
    EXPECT_LT(full.size(), expected.size());
    EXPECT_TRUE(rec->Fault().contains(QStringLiteral("kann nicht geschrieben werden")))
        << rec->Fault().toStdString();
    EXPECT_EQ(rec->FramePenColor(), TQVFileRec::FaultColor);
    EXPECT_EQ(rec->Unrecorded(), 0);
    EXPECT_EQ(Notices, 1);

    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    Tick();
    EXPECT_EQ(File(), expected);
    EXPECT_EQ(rec->LineCount(), 100);
    EXPECT_EQ(rec->Unrecorded(), 0);
    EXPECT_EQ(rec->FramePenColor(), rec->FrameColor());
    EXPECT_TRUE(rec->Fault().contains(QStringLiteral("läuft wieder")));

    // Still full at the disconnect: the values left over are counted.
    small.rlim_cur = rlim_t(expected.size());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Value(200, "#5F1;");
    Value(200, "#5F2;");
    rec->StreamStop();
    Sync();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(rec->Unrecorded(), 2);
    EXPECT_EQ(File(), expected);
}

// A burst far beyond what usually waits: its memory is given back once the flow is normal again.
TEST_F(FileRecTest, TheMemoryOfABurstIsGivenBack)
{
    auto *rec = NewRecorder();
    rec->StreamStart();
    {
        std::lock_guard lock(K.Env.Term.DecodeLock);
        for (int i = 0; i < 200000; ++i)
            K.Env.Term.Decode(QByteArrayView("#5F1;"), nullptr);
    }
    Tick();
    ASSERT_NE(rec->Writer(), nullptr);
    EXPECT_GT(rec->Writer()->ReservedBytes(), std::size_t(200000 * sizeof(TStampedValue)));
    for (int i = 0; i < 4; ++i) {
        Value(0, "#5F2;");
        Tick();
    }
    // Each vector may keep a small working size, the text one chunk: far below the burst.
    EXPECT_LT(rec->Writer()->ReservedBytes(), std::size_t(1024 * 1024));
    rec->StreamStop();
    EXPECT_EQ(rec->LineCount(), 200004);
}

// The writer held up (a hung file system): the user-interface side goes on asking without
// waiting, values beyond the bound are counted, and the rest reach the file once it moves.
TEST(RecordThread, ValuesBeyondTheBoundAreCountedWhileTheWriterIsHeld)
{
    QTemporaryDir dir;
    std::mutex hung;
    std::unique_lock hold(hung);
    std::atomic<bool> holding{false};
    std::atomic<bool> held{false};
    TRecordThread writer(
        [&] {
            if (holding.load()) {
                held.store(true);
                std::lock_guard stuck(hung);
            }
        },
        100);
    TRecordStart start;
    start.Path = dir.filePath(QStringLiteral("r.dat"));
    start.Connection = 1;
    start.Header = [] { return QByteArray("--- Kopf ---"); };
    holding.store(true);
    writer.Start(start);
    // The writer must be stuck before the values come, or it may take some of them first.
    ASSERT_TRUE(testsupport::WaitFor([&] { return held.load(); }));
    for (int i = 0; i < 150; ++i)
        writer.Add(0, i);
    writer.Kick();
    writer.SetLayout(TRecordLayout{false, false, false});
    writer.Stop(0);
    EXPECT_EQ(writer.State().Unrecorded, 0); // nothing told yet: the writer is held
    holding.store(false);
    hold.unlock();
    ASSERT_TRUE(writer.WaitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(writer.State().Unrecorded, 50);
    EXPECT_EQ(writer.State().LineCount, 100);
    QFile f(start.Path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 102);
    EXPECT_EQ(lines[1], "1 0\r");
    EXPECT_EQ(lines[100], "100 99\r");
}

} // namespace
