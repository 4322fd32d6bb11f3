/*
 * Drives the capture code from single lines up to live traffic: lines are built and parsed in
 * memory, whole texts go through ParseCapture, and TCaptureWriter writes real files that
 * LoadCapture reads back. A full run of the writer goes Start with path, port names and start
 * time, then Received and Sent, then Stop, after which counters and file must agree. The writer
 * tells ports apart by TFrameOrigin pointer, which Start pairs with a name. The last two tests set
 * the writer as the terminal's frame tap and let a UDP port and a serial port feed it.
 */
#include "PortTestSupport.h"
#include "TestSupport.h"
#include "uCaptureFile.h"
#include "uCaptureFormat.h"
#include "uCaptureWriter.h"
#include "uComPort.h"
#include "uReceiveClock.h"
#include "uUDPPort.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace porttest;
using testsupport::WaitFor;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so callers have to
// check for content they expect.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only the address of such an object matters here: it is the key under which Start and Received
// find the same port name.
class TOrigin : public TFrameOrigin
{
public:
    TChannelFilter Filter() const override { return {}; }
};

} // namespace

TEST(CaptureFormat, EveryByteSurvivesOnOneLine)
{
    QByteArray everyByte;
    // The counter is an int because a char could not reach 256 and the loop would never end.
    for (int c = 0; c < 256; ++c)
        everyByte.append(char(c));
    // The frame with a zero byte needs its length of 6, or the literal would end at that byte. The
    // text \x41 looks like an escape itself and has to come back as these four characters, not as
    // "A".
    const QByteArray cases[] = {
        "#1F10;", "#25STest;", "#3S\\;", "#4Sa\tb\nc\rd;", QByteArray("#5S\0x;", 6),
        "#6S\xC3\xA4\xFF;", "\\x41", "", everyByte,
    };
    for (const QByteArray &frame : cases) {
        std::string line;
        // The port name is passed already escaped and the frame raw: the two backslashes in the
        // name come back from ParseLine as one, while the frame comes back unchanged.
        Capture::AppendLine(line, 1234567, Capture::Received, "p\\\\ort", frame);
        ASSERT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << frame.toHex().constData();
        EXPECT_EQ(line.back(), '\n');
        // Three tabs part the four fields time, direction, port and frame. A tab inside a frame
        // must therefore be escaped, or the count would be higher.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3);
        for (char c : line)
            EXPECT_TRUE(c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7F));
        Capture::TLine back;
        // ParseLine gets the line without its line feed, hence the size less one.
        ASSERT_TRUE(Capture::ParseLine(
            QByteArrayView(line.data(), qsizetype(line.size() - 1)), back))
            << line;
        EXPECT_EQ(back.Us, 1234567);
        EXPECT_EQ(back.Direction, Capture::Received);
        EXPECT_EQ(back.Port, "p\\ort");
        EXPECT_EQ(back.Frame, frame) << line;
    }
}

TEST(CaptureFormat, BrokenLinesAreNoFrames)
{
    // Each entry breaks one rule: missing fields, a time that is no number, negative or too large
    // for 64 bits, an unknown or overlong direction, and escapes that are cut short, unknown or
    // not hexadecimal.
    const char *lines[] = {
        "",           "12",           "x\tE\tp\t#1F1;", "12\tX\tp\t#1F1;", "12\tE\tp",
        "-5\tE\tp\t#1F1;", "12\tEE\tp\t#1F1;", "12\tE\tp\t\\x4", "12\tE\tp\t\\q",
        "12\tE\tp\t\\xG0", "99999999999999999999999\tE\tp\t#1F1;",
    };
    for (const char *text : lines) {
        Capture::TLine line;
        EXPECT_FALSE(Capture::ParseLine(QByteArrayView(text), line)) << text;
    }
}

TEST(CaptureFile, CutAnywhereReadsUpToTheLastWholeFrame)
{
    std::string text = std::string(Capture::Header) + "\n# Beginn x\n";
    std::vector<size_t> lineEnds; // offsets just past each frame line
    for (int i = 0; i < 6; ++i) {
        Capture::AppendLine(text, i * 1000, i == 3 ? Capture::Sent : Capture::Received,
                            i % 2 ? "/dev/ttyUSB0" : "127.0.0.1:15005",
                            "#" + QByteArray::number(i + 1) + "F" + QByteArray::number(i) + ";");
        lineEnds.push_back(text.size());
    }
    // Cuts start just past the header's line feed, because a header without it is refused as no
    // capture at all.
    const size_t headerEnd = std::strlen(Capture::Header) + 1;
    for (size_t cut = headerEnd; cut <= text.size(); ++cut) {
        TCapture c;
        QString error;
        ASSERT_TRUE(ParseCapture(QByteArrayView(text.data(), qsizetype(cut)),
                                 QStringLiteral("cut"), c, error))
            << cut << " " << error.toStdString();
        // Counts the line ends at or before the cut. A cut exactly on a line end includes that
        // line, since the stored offset lies one past its line feed.
        const size_t whole = size_t(std::upper_bound(lineEnds.begin(), lineEnds.end(), cut) -
                                    lineEnds.begin());
        // Sent frames are counted but not kept in Frames. With five whole lines the fourth is the
        // sent one, so four frames remain; with three whole lines all three remain.
        const size_t received = whole - (whole > 3 ? 1 : 0);
        ASSERT_EQ(c.Frames.size(), received) << cut;
        EXPECT_EQ(c.SentFrames, whole > 3 ? 1u : 0u);
        // A cut inside the comment line counts as a cut line too, although no frame is lost by it.
        const bool atLineEnd = cut == text.size() || text[cut - 1] == '\n';
        EXPECT_EQ(c.CutLine, !atLineEnd) << cut;
        for (const TCapturedFrame &f : c.Frames) {
            const int i = int(f.Us / 1000);
            EXPECT_EQ(c.Frame(f), "#" + QByteArray::number(i + 1) + "F" + QByteArray::number(i) +
                                      ";");
            EXPECT_EQ(c.Ports[size_t(f.Port)],
                      i % 2 ? QByteArray("/dev/ttyUSB0") : QByteArray("127.0.0.1:15005"));
        }
    }
}

TEST(CaptureFile, WhatIsNoCaptureIsRefusedAndChangesNothing)
{
    const QByteArray project = ReadAll(QStringLiteral(QUELVI_SOURCE_DIR "/examples/demo.zorp"));
    ASSERT_FALSE(project.isEmpty());
    const QByteArray header(Capture::Header);
    // A broken line between whole ones refuses the entire file, unlike a broken last line, which
    // only sets CutLine.
    const QByteArray cases[] = {
        project,
        "",
        header, // no line feed after the header
        "#Quelvi-Mitschnitt 1\n0\tE\tp\t#1F1;\n",
        header + "\n0\tE\tp\t#1F1;\nkein Rahmen\n1\tE\tp\t#1F2;\n",
        QByteArray("\x89PNG\r\n\x1a\n", 8),
    };
    TCapture kept;
    QString error;
    ASSERT_TRUE(ParseCapture(header + "\n5\tE\tp\t#1F1;\n", QStringLiteral("gut"), kept, error));
    for (const QByteArray &data : cases) {
        // Starts from a filled capture, so that a failed parse which had already cleared or
        // overwritten its target would show.
        TCapture c = kept;
        error.clear();
        EXPECT_FALSE(ParseCapture(data, QStringLiteral("datei.txt"), c, error)) << data.left(40).constData();
        EXPECT_TRUE(error.contains(QStringLiteral("datei.txt"))) << error.toStdString();
        ASSERT_EQ(c.Frames.size(), 1u);
        EXPECT_EQ(c.Frame(c.Frames[0]), "#1F1;");
    }
    TCapture c;
    EXPECT_FALSE(LoadCapture(QStringLiteral("/nonexistent/x.txt"), c, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CaptureFile, ReceivedFramesKeepTheirDecodingOrder)
{
    // Two ports' threads may decode in the other order than they read, microseconds apart.
    const QByteArray data = QByteArray(Capture::Header) +
                            "\n100\tE\ta\t#1F1;\n90\tE\tb\t#2F2;\n300\tE\ta\t#1F3;\n";
    TCapture c;
    QString error;
    ASSERT_TRUE(ParseCapture(data, QStringLiteral("x"), c, error));
    ASSERT_EQ(c.Frames.size(), 3u);
    EXPECT_EQ(c.Frame(c.Frames[1]), "#2F2;");
    // The line says 90, but times may not run backwards within a capture, so the frame takes the
    // 100 of the one before it and keeps its place.
    EXPECT_EQ(c.Frames[1].Us, 100);
    EXPECT_EQ(c.Frames[2].Us, 300);
    EXPECT_EQ(c.EndUs, 300);
}

TEST(CaptureWriter, EveryFrameOfManyThreadsInItsOrderWithItsTime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.qvm"));
    TOrigin origins[4];
    // The tab at the end of each name makes the writer escape it; unescaped it would read as a
    // field separator.
    std::vector<TCaptureWriter::TPortName> names;
    for (int i = 0; i < 4; ++i)
        names.emplace_back(&origins[i], QStringLiteral("port %1\t").arg(i));
    TCaptureWriter writer;
    const int64_t start = 1'000'000'000;
    ASSERT_TRUE(writer.Start(path, names, start)) << writer.Error().toStdString();
    constexpr int PerThread = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                const QByteArray f = "#" + QByteArray::number(100 + t) + "F" +
                                     QByteArray::number(i) + ";";
                // The bytes behind the view live only until the end of this pass, so the writer
                // must not rely on them after the call returns.
                const QByteArrayView v(f);
                writer.Received(&origins[t], std::span<const QByteArrayView>(&v, 1),
                                start + int64_t(i) * 1'000'000 + t);
            }
        });
    const QByteArray sent[] = {"#7F1;", "#7F2;"};
    // These calls run while the four threads are still busy, so sent and typed frames land at no
    // fixed place among the others.
    writer.Sent(&origins[1], sent);
    const QByteArrayView typed("#8STipp;");
    // A null origin is written as port "-". Its time lies 5 microseconds before the start and is
    // stored as 0 rather than as a negative number, which ParseLine would reject.
    writer.Received(nullptr, std::span<const QByteArrayView>(&typed, 1), start - 5000);
    // The threads must be finished before Stop, because frames handed over later are not taken and
    // the counts below would fall short.
    for (auto &t : threads)
        t.join();
    ASSERT_TRUE(writer.Stop()) << writer.Error().toStdString();
    // 4 times 20000 from the threads, two sent and one typed make 80003. The loaded capture holds
    // 80001 frames, as the two sent ones are only counted.
    EXPECT_EQ(writer.Frames(), 4u * PerThread + 3);
    EXPECT_EQ(writer.Dropped(), 0u);

    // After Stop nothing more is taken.
    writer.Received(&origins[0], std::span<const QByteArrayView>(&typed, 1), start);

    TCapture c;
    QString error;
    ASSERT_TRUE(LoadCapture(path, c, error)) << error.toStdString();
    EXPECT_FALSE(c.CutLine);
    EXPECT_EQ(c.SentFrames, 2u);
    ASSERT_EQ(c.Frames.size(), 4u * PerThread + 1);
    // The threads may interleave in any way; only the order within one port is fixed, so each port
    // has its own expected number.
    std::vector<int> next(c.Ports.size(), 0);
    for (const TCapturedFrame &f : c.Frames) {
        const QByteArray &port = c.Ports[size_t(f.Port)];
        if (port == "-") {
            EXPECT_EQ(c.Frame(f), "#8STipp;");
            continue;
        }
        ASSERT_TRUE(port.startsWith("port ")) << port.constData();
        const int t = port.at(5) - '0';
        EXPECT_EQ(port, "port " + QByteArray::number(t) + "\t");
        const int i = next[size_t(f.Port)]++;
        ASSERT_EQ(c.Frame(f), "#" + QByteArray::number(100 + t) + "F" + QByteArray::number(i) +
                                  ";");
    }
    for (size_t p = 0; p < c.Ports.size(); ++p) {
        if (c.Ports[p] != "-") {
            EXPECT_EQ(next[p], PerThread);
        }
    }
    // The raw lines: times in microseconds since the start, one before it counts as 0.
    const QByteArray text = ReadAll(path);
    // Frame 1 of thread 2 came 1000002 nanoseconds after the start, which is 1000 whole
    // microseconds; the thread number vanishes in the rounding.
    EXPECT_TRUE(text.contains("\n1000\tE\tport 2\\x09\t#102F1;\n"));
    EXPECT_TRUE(text.contains("\n0\tE\t-\t#8STipp;\n"));
    EXPECT_TRUE(text.contains("\tS\tport 1\\x09\t#7F2;\n"));
}

TEST(CaptureWriter, LinesReachTheFileWhileTheCaptureRuns)
{
    // What a crash leaves: the file as the writer had it, without Stop.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.qvm"));
    TCaptureWriter writer;
    ASSERT_TRUE(writer.Start(path, {}, ReceiveClockNs()));
    const QByteArrayView f("#1F42;");
    writer.Received(nullptr, std::span<const QByteArrayView>(&f, 1), ReceiveClockNs());
    // Waits for the end of the line, line feed included, so that the load below does not meet a
    // half-written frame.
    ASSERT_TRUE(WaitFor([&] { return ReadAll(path).endsWith("\t#1F42;\n"); }));
    TCapture c;
    QString error;
    ASSERT_TRUE(LoadCapture(path, c, error));
    EXPECT_EQ(c.Frames.size(), 1u);
}

TEST(CaptureWriter, ADiskFarBehindDropsFramesAndMarksWhereTheyAreMissing)
{
    // A pipe nobody drains stands for a disk that stopped: the writer blocks in its first write.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stau"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer that comes only later. With a reader
    // present, the writer's own open need not wait either.
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    TCaptureWriter writer;
    ASSERT_TRUE(writer.Start(path, {}, 0)) << writer.Error().toStdString();

    const QByteArray frame = "#1F" + QByteArray(40, '7') + ";";
    const QByteArrayView v(frame);
    const auto add = [&](int n) {
        for (int i = 0; i < n; ++i)
            writer.Received(nullptr, std::span<const QByteArrayView>(&v, 1), 1000);
    };
    // How much fits before frames are dropped is left open: the loop simply offers more until the
    // first one is refused.
    while (writer.Dropped() == 0)
        add(10000);
    add(10); // more dropped while still behind
    const uint64_t taken = writer.Frames();

    // The disk catches up: what follows is written again, after a note of the gap.
    QByteArray data;
    // The read has to block from here on, or an empty pipe would end the loop early. It ends when
    // the writer closes its side, so the join must come after Stop, and data may be read only
    // after the join.
    std::thread drain([&] {
        ::fcntl(reader, F_SETFL, 0);
        char buf[1 << 16];
        ssize_t r;
        while ((r = ::read(reader, buf, sizeof buf)) > 0)
            data.append(buf, r);
    });
    // One frame is offered per try. Those still refused add to the gap, and the first one taken
    // ends the wait, so the dropped count is final afterwards.
    ASSERT_TRUE(WaitFor([&] {
        add(1);
        return writer.Frames() > taken;
    }, std::chrono::seconds(30)));
    const uint64_t dropped = writer.Dropped();
    const uint64_t framesBeforeStop = writer.Frames();
    ASSERT_TRUE(writer.Stop()) << writer.Error().toStdString();
    drain.join();
    ::close(reader);

    TCapture c;
    QString error;
    ASSERT_TRUE(ParseCapture(data, path, c, error)) << error.toStdString();
    // The note begins with "#" and is skipped as a comment, so it does not add to the frames.
    EXPECT_EQ(c.Frames.size(), framesBeforeStop);
    EXPECT_EQ(writer.Frames(), framesBeforeStop);
    const QByteArray note = "\n# " + QByteArray::number(dropped) +
                            " Rahmen fehlen hier: Das Laufwerk kam nicht nach.\n";
    // Many refused calls in a row make one note with their sum, not one note each.
    EXPECT_EQ(data.count(note), 1);
    EXPECT_TRUE(data.indexOf(note) < data.lastIndexOf("#1F")) << "the note stands where the gap is";
}

TEST(CaptureWriter, AFileThatCannotBeCreatedSaysSo)
{
    TCaptureWriter writer;
    EXPECT_FALSE(writer.Start(QStringLiteral("/nonexistent/dir/c.qvm"), {}, 0));
    EXPECT_TRUE(writer.Error().contains(QStringLiteral("/nonexistent/dir/c.qvm")));
    EXPECT_FALSE(writer.Running());
    // Stopping a writer that never started counts as success.
    EXPECT_TRUE(writer.Stop());
}

namespace {
// A capture of the terminal's traffic through real ports.
class CaptureThroughPorts : public ::testing::Test
{
protected:
    void SetUp() override { Rig.Term.SetFrameTap(&Writer); }
    // Writer is declared after Rig and so destroyed before it. Without taking the tap back, the
    // terminal would be left with a pointer to a dead writer.
    void TearDown() override
    {
        Writer.Stop();
        Rig.Term.SetFrameTap(nullptr);
    }
    TCapture Load()
    {
        TCapture c;
        QString error;
        // An ASSERT is not possible in a function that returns a value, so after a failed load the
        // caller's own checks run on the capture as it stands.
        EXPECT_TRUE(LoadCapture(Path, c, error)) << error.toStdString();
        return c;
    }

    TTerminalRig Rig;
    TCaptureWriter Writer;
    QTemporaryDir Dir;
    // Uses Dir in its initializer and must therefore stay declared after it.
    QString Path = Dir.filePath(QStringLiteral("run.qvm"));
};
} // namespace

TEST_F(CaptureThroughPorts, UdpOneFramePerDatagramEveryFrameTheProgramTook)
{
    auto peer = MakePeer();
    ASSERT_TRUE(peer);
    auto *port = NewUdpPortFor(*peer);
    port->Connect();
    ASSERT_TRUE(port->Connected);
    // Recording begins before StartReceive, so that the capture and FramesReceived count from the
    // same first frame.
    ASSERT_TRUE(Writer.Start(Path, TCaptureWriter::ProjectPorts(), ReceiveClockNs()));
    port->StartReceive();
    peer->SetRemote(QStringLiteral("127.0.0.1"), QString::number(port->BoundPort()));
    constexpr int Frames = 5000;
    for (int i = 0; i < Frames; ++i)
        peer->Send(i % 3 ? "#0S" + QByteArray::number(i) + ";"
                         : "#60F" + QByteArray::number(i) + ".5;");
    // The system may drop datagrams the program fell behind on; what it took is captured.
    ASSERT_TRUE(WaitFor([&] {
        return port->FramesReceived() + port->LostCount() >= uint64_t(Frames) ||
               port->FramesReceived() == uint64_t(Frames);
    }));
    EXPECT_TRUE(TQVPort::SendToPorts(61, QStringLiteral("#61F1;")));
    // The port is disconnected before Stop, so that no frame is counted by the port after the
    // capture has closed.
    port->Disconnect();
    ASSERT_TRUE(Writer.Stop());
    const TCapture c = Load();
    EXPECT_EQ(c.Frames.size(), port->FramesReceived());
    // Guards against a run in which nearly everything was lost and the other checks would have
    // little to look at.
    EXPECT_GT(c.Frames.size(), size_t(Frames) / 2);
    EXPECT_EQ(c.SentFrames, 1u);
    ASSERT_EQ(c.Ports.size(), 1u);
    EXPECT_EQ(QString::fromUtf8(c.Ports[0]), port->Title());
    int64_t last = 0;
    int previous = -1;
    for (const TCapturedFrame &f : c.Frames) {
        EXPECT_GE(f.Us, last);
        last = f.Us;
        const QByteArray frame = c.Frame(f).toByteArray();
        // Cuts the number out of either form: "#60F12.5;" gives "12.5" and then 12, "#0S13;" gives
        // 13. Gaps are allowed, but a repeated or swapped frame fails.
        const int i = frame.mid(frame.startsWith("#0S") ? 3 : 4).chopped(1).split('.')[0].toInt();
        EXPECT_GT(i, previous) << frame.constData();
        previous = i;
    }
}

TEST_F(CaptureThroughPorts, SerialFramesAcrossReadsAndWhatIsSent)
{
    TPty pty;
    auto *port = new TComPort;
    port->Port = pty.SlavePath();
    port->Connect();
    ASSERT_TRUE(port->Connected);
    ASSERT_TRUE(Writer.Start(Path, TCaptureWriter::ProjectPorts(), ReceiveClockNs()));
    port->StartReceive();
    QByteArray stream;
    constexpr int Frames = 3000;
    for (int i = 0; i < Frames; ++i)
        stream += i % 2 ? "#0STxt" + QByteArray::number(i) + ";" : "#70F" + QByteArray::number(i) + ";";
    // Written in pieces that cut frames in two.
    for (qsizetype at = 0; at < stream.size(); at += 777)
        ASSERT_TRUE(pty.Write(stream.mid(at, 777)));
    ASSERT_TRUE(WaitFor([&] { return port->FramesReceived() == uint64_t(Frames); }));
    EXPECT_TRUE(TQVPort::SendToPorts(71, QStringLiteral("#71SAus;")));
    // Eight bytes are the whole sent frame; reading them here shows it reached the device before
    // the port closes.
    EXPECT_EQ(pty.Read(8), "#71SAus;");
    port->Disconnect();
    ASSERT_TRUE(Writer.Stop());
    const TCapture c = Load();
    ASSERT_EQ(c.Frames.size(), size_t(Frames));
    // Joined together, the frames must give the stream again, which rules out lost, doubled,
    // swapped and split ones at once.
    QByteArray again;
    for (const TCapturedFrame &f : c.Frames)
        again += c.Frame(f).toByteArray();
    EXPECT_EQ(again, stream);
    EXPECT_EQ(c.SentFrames, 1u);
    EXPECT_TRUE(ReadAll(Path).contains("\tS\t" + pty.SlavePath().toUtf8() + "\t#71SAus;\n"));
}
