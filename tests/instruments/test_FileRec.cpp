// The file recorder: whole record files compared byte for byte in every layout with both
// decimal separators, creation and appending across connections, every value of a burst, and
// a file that cannot be opened or written shown once per connection.
#include "KindsEnv.h"
#include "uDependencies.h"
#include "uQVNotice.h"
#include "uRecordWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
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
    void Value(int64_t ms, const char *frame)
    {
        At(ms);
        K.Receive(QString::fromLatin1(frame));
    }
    QByteArray File(const QString &name = QStringLiteral("record.dat"))
    {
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
    EXPECT_TRUE(rec->Recording());
    EXPECT_EQ(rec->RecordPath(), Dir.filePath(QStringLiteral("record.dat")));
    Value(0, "#5F12,3;");
    K.Env.Term.OnTimer();
    rec->StreamStop();
    EXPECT_EQ(File(), QByteArray("--- 14.12.2026 12:41:07 ---\r\n1 12,3\r\n"));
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
        K.Env.Term.OnTimer();
    }
    EXPECT_EQ(rec->Unrecorded(), 10);
    EXPECT_TRUE(rec->toolTip().contains(QStringLiteral("10 Werte nicht aufgezeichnet")));
    EXPECT_EQ(Notices, 1);
    rec->StreamStop();
    EXPECT_EQ(Notices, 1);
    EXPECT_FALSE(QDir(Dir.filePath(QStringLiteral("fehlt"))).exists());

    // Mended: the next connection records and the notice goes.
    rec->SetRecordFileName(QStringLiteral("record.dat"));
    rec->StreamStart();
    EXPECT_TRUE(rec->Recording());
    EXPECT_TRUE(rec->Fault().isEmpty());
    EXPECT_TRUE(TNoticeBoard::Texts().isEmpty());
    EXPECT_EQ(rec->FramePenColor(), rec->FrameColor());
    rec->StreamStop();
}

TEST_F(FileRecTest, AFileThatCannotBeWrittenIsShownOnce)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    auto *rec = NewRecorder();
    rec->SetRecordFileName(QStringLiteral("/dev/full"));
    rec->StreamStart();
    EXPECT_FALSE(rec->Recording());
    EXPECT_TRUE(rec->Fault().contains(QStringLiteral("kann nicht geschrieben werden")));
    EXPECT_EQ(Notices, 1);
    Value(0, "#5F1;");
    K.Env.Term.OnTimer();
    rec->StreamStop();
    EXPECT_EQ(rec->Unrecorded(), 1);
    EXPECT_EQ(Notices, 1);
    delete rec;
    EXPECT_TRUE(TNoticeBoard::Texts().isEmpty());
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

TEST(RecordWriter, HeaderLineInTheLocalesFormats)
{
    const QDateTime t(QDate(2026, 12, 14), QTime(9, 5, 7));
    EXPECT_EQ(TRecordWriter::HeaderLine(t, QLocale(QLocale::German, QLocale::Germany)),
              QByteArray("--- 14.12.2026 09:05:07 ---"));
    // The full year, the seconds, no time zone.
    const QString us = QString::fromUtf8(
        TRecordWriter::HeaderLine(t, QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_TRUE(us.startsWith(QStringLiteral("--- 12/14/2026 9:05:07"))) << us.toStdString();
    EXPECT_TRUE(us.endsWith(QStringLiteral("AM ---"))) << us.toStdString();
}

} // namespace
