/*
 * Checks that replaying a capture gives the terminal's listener what the live run gave it, and
 * that speed, pause, seek and loop keep to the recorded times. The fixture ties one terminal, a
 * listening spy and one TReplay together; Start takes a parsed or loaded capture, and Advance
 * delivers the frames due by then. The replay's time is NowUs, which the tests move by hand; only
 * the two tests that first record a live port wait for real. What the spy heard is guarded by the
 * terminal's DecodeLock.
 */
#include "PortTestSupport.h"
#include "TestSupport.h"
#include "uCaptureFile.h"
#include "uCaptureFormat.h"
#include "uCaptureWriter.h"
#include "uFormulaBase.h"
#include "uReceiveClock.h"
#include "uReplay.h"
#include "uComPort.h"
#include "uUDPPort.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

using namespace porttest;
using testsupport::WaitFor;

namespace {

// What reached the instruments, in order: channel, number or text, and the receive time.
struct THeard
{
    int Channel;
    double Value;
    QString Text;
    int64_t TimeNs;
    // TimeNs is left out, since a replay runs at another moment than the live run; tests compare
    // times separately, relative to a start.
    bool operator==(const THeard &o) const
    {
        return Channel == o.Channel && Value == o.Value && Text == o.Text;
    }
};

class THearing : public TChannelListener
{
public:
    explicit THearing(TTerminal &t) : m_t(t) {}
    void NumberChanged(const TKanal &k, bool) override
    {
        Heard.push_back({Index(k), k.Value, QString(), m_t.FrameTime()});
    }
    void TextChanged(const TKanal &k) override
    {
        Heard.push_back({Index(k), 0, k.Text, m_t.FrameTime()});
    }
    void StreamStart() override { ++Starts; }
    void ReleaseHeld() override {}
    void StreamStop() override { ++Stops; }
    void Refresh() override {}
    std::vector<THeard> Heard; // DecodeLock
    int Starts = 0;
    int Stops = 0;

private:
    // Works on addresses: k must be the terminal's own element of Kanal, as a copy would give a
    // meaningless number.
    int Index(const TKanal &k) const { return int(&k - m_t.Kanal.data()); }
    TTerminal &m_t;
};

// Puts the header before the lines, so a test writes only the records: microseconds, E or S, port
// name and frame, separated by tabs. A parse error is reported but does not end the test.
TCapture Parse(const QByteArray &lines)
{
    TCapture c;
    QString error;
    EXPECT_TRUE(ParseCapture(QByteArray(Capture::Header) + "\n" + lines, QStringLiteral("t"), c,
                             error))
        << error.toStdString();
    return c;
}

class ReplayTest : public ::testing::Test
{
public:
    ReplayTest()
    {
        Rig.Term.SetListener(&Hearing);
        // The listener hears only of channels with a dependent. A frame for another channel still
        // changes Kanal but does not show up in Heard().
        for (int c : {1, 2, 3, 60, 61, 62})
            Rig.Term.AddDependent(c, &Dependent);
        Replay.SetClock([this] { return NowUs; });
    }
    ~ReplayTest() override
    {
        // Stop runs while the spy is still the listener. The terminal then gets its own listener
        // back, because Hearing is destroyed before Rig and would leave a dangling pointer.
        Replay.Stop();
        Rig.Term.SetListener(&Rig.Term.Formulas);
    }
    std::vector<THeard> Heard()
    {
        // DecodeLock is a plain std::mutex, so a caller must not hold it already.
        std::lock_guard<std::mutex> lock(Rig.Term.DecodeLock);
        return Hearing.Heard;
    }
    // Runs a full-speed replay to its end.
    void RunToEnd()
    {
        // The bound turns a replay that never finishes into a failed test instead of a hang.
        for (int i = 0; i < 100000 && !Replay.Finished(); ++i)
            Replay.Advance();
        ASSERT_TRUE(Replay.Finished());
    }

    // Rig stands first because Hearing and Replay refer to Rig.Term and must be destroyed before
    // it.
    TTerminalRig Rig;
    THearing Hearing{Rig.Term};
    TFormulaBase Dependent; // makes the channels heard; the spy stands in for the formulas
    // In microseconds. It does not start at 0, so a replay that took the clock itself for its
    // position would be noticed.
    int64_t NowUs = 1'000'000;
    TReplay Replay{Rig.Term};
};

} // namespace

// Runs feed while port is connected and captured, then replays the capture as fast as possible
// into the same project: the instruments hear the same values in the same order, each at the
// time it had live, and the channels end as they did.
void ReplayMatchesLive(ReplayTest &t, TQVPort *port, uint64_t frames,
                       const std::function<void()> &feed)
{
    // The port comes in connected but not yet receiving. Tap and writer are ready before
    // StartReceive, so no frame can be heard live and be missing from the capture.
    TCaptureWriter writer;
    t.Rig.Term.SetFrameTap(&writer);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("live.qvm"));
    const int64_t startNs = ReceiveClockNs();
    ASSERT_TRUE(writer.Start(path, TCaptureWriter::ProjectPorts(), startNs));
    port->StartReceive();
    feed();
    // Lost frames count too, or one drop would let the wait run out. A run with losses still
    // serves, since the replay is measured against what was heard, not what was sent.
    ASSERT_TRUE(WaitFor([&] { return port->FramesReceived() + port->LostCount() >= frames; }));
    port->Disconnect();
    ASSERT_TRUE(writer.Stop());
    t.Rig.Term.SetFrameTap(nullptr);
    const std::vector<THeard> live = t.Heard();
    // Of 3000 frames more than 750 must be heard; otherwise an empty run would match an empty
    // replay.
    ASSERT_GT(live.size(), frames / 4);
    const QStringList liveConsole = t.Rig.Console.Texts();
    const auto channels = [&] {
        std::lock_guard<std::mutex> lock(t.Rig.Term.DecodeLock);
        std::vector<std::pair<double, QString>> out;
        for (int c : {1, 60, 61, 62})
            out.emplace_back(t.Rig.Term.Kanal[size_t(c)].Value, t.Rig.Term.Kanal[size_t(c)].Text);
        return out;
    };
    const auto liveChannels = channels();
    {
        // Only the spy's list is emptied. The console keeps its texts, which is why it must hold
        // them twice at the end.
        std::lock_guard<std::mutex> lock(t.Rig.Term.DecodeLock);
        t.Hearing.Heard.clear();
    }

    TCapture capture;
    QString error;
    ASSERT_TRUE(LoadCapture(path, capture, error)) << error.toStdString();
    // Speed 0 plays without waiting for the clock. The port is closed but still listed, so its
    // name is known and its filter applies again.
    ASSERT_TRUE(t.Replay.Start(std::move(capture), 0, error)) << error.toStdString();
    EXPECT_TRUE(t.Replay.UnknownPorts().isEmpty());
    t.RunToEnd();
    const std::vector<THeard> replayed = t.Heard();
    ASSERT_EQ(replayed.size(), live.size());
    // The capture keeps whole microseconds, so the first live offset is cut the same way:
    // 1,234,567 ns after the start becomes 1,234,000 ns. Taking that from the first replayed time
    // gives the moment that matches startNs, and the loop can compare offsets in microseconds.
    const int64_t replayBase =
        replayed.front().TimeNs - (live.front().TimeNs - startNs) / 1000 * 1000;
    for (size_t i = 0; i < live.size(); ++i) {
        ASSERT_EQ(replayed[i], live[i]) << i;
        EXPECT_EQ((replayed[i].TimeNs - replayBase) / 1000, (live[i].TimeNs - startNs) / 1000)
            << i;
    }
    EXPECT_EQ(channels(), liveChannels);
    EXPECT_EQ(t.Rig.Console.Texts(), liveConsole + liveConsole);
}

TEST_F(ReplayTest, FullSpeedGivesWhatTheLiveUdpRunGave)
{
    auto peer = MakePeer();
    ASSERT_TRUE(peer);
    auto *port = NewUdpPortFor(*peer);
    port->SetFilterActive(true);
    port->SetFilterLow(60);
    port->SetFilterHigh(61);
    port->Connect();
    ASSERT_TRUE(port->Connected);
    constexpr int Frames = 3000;
    ReplayMatchesLive(*this, port, Frames, [&] {
        peer->SetRemote(QStringLiteral("127.0.0.1"), QString::number(port->BoundPort()));
        for (int i = 0; i < Frames; ++i) {
            switch (i % 5) {
            case 0: peer->Send("#60F" + QByteArray::number(i * 0.25) + ";"); break;
            case 1: peer->Send("#61SWert " + QByteArray::number(i) + ";"); break;
            case 2: peer->Send("#62F" + QByteArray::number(i) + ";"); break; // filtered out
            case 3: peer->Send("#0SKonsole " + QByteArray::number(i) + ";"); break;
            default: peer->Send("#1F-" + QByteArray::number(i) + "e-3;"); break;
            }
        }
    });
}

TEST_F(ReplayTest, FullSpeedGivesWhatTheLiveSerialRunGave)
{
    TPty pty;
    auto *port = new TComPort;
    port->Port = pty.SlavePath();
    port->Connect();
    ASSERT_TRUE(port->Connected);
    constexpr int Frames = 3000;
    ReplayMatchesLive(*this, port, Frames, [&] {
        QByteArray stream;
        // For i = 3, 4 and 5 this gives "#61STxt3;", "#60F4,5;" and "#0S5;", so numbers with a
        // decimal comma are part of the run.
        for (int i = 0; i < Frames; ++i)
            stream += i % 3 == 0   ? "#61STxt" + QByteArray::number(i) + ";"
                      : i % 3 == 1 ? "#60F" + QByteArray::number(i) + ",5;"
                                   : "#0S" + QByteArray::number(i) + ";";
        // Written in pieces that cut frames in two.
        for (qsizetype at = 0; at < stream.size(); at += 1000)
            ASSERT_TRUE(pty.Write(stream.mid(at, 1000)));
    });
}

TEST_F(ReplayTest, EachFrameArrivesAtItsRecordedTimeAtEverySpeed)
{
    // Times lie just before, on and just after a step of the clock, and two frames share 20000.
    // The S record is not among the frames to arrive, which leaves seven of the eight lines.
    const QByteArray lines = "0\tE\tp\t#1F0;\n"
                             "999\tE\tp\t#1F1;\n"
                             "1000\tE\tp\t#1F2;\n"
                             "1001\tE\tp\t#2F3;\n"
                             "1500\tS\tp\t#9F9;\n"
                             "20000\tE\tp\t#1F4;\n"
                             "20000\tE\tp\t#2F5;\n"
                             "333333\tE\tp\t#3SEnde;\n";
    const TCapture capture = Parse(lines);
    for (int speed : {1, 2, 5, 10}) {
        SCOPED_TRACE(speed);
        {
            std::lock_guard<std::mutex> lock(Rig.Term.DecodeLock);
            Hearing.Heard.clear();
        }
        QString error;
        ASSERT_TRUE(Replay.Start(capture, speed, error)) << error.toStdString();
        const int64_t begin = NowUs;
        // The clock moves a millisecond at a time; the frames due by then arrive.
        std::vector<int64_t> arrivedAt;
        for (;;) {
            Replay.Advance();
            while (arrivedAt.size() < Heard().size())
                arrivedAt.push_back(NowUs - begin);
            // Speed 1 is the slowest and ends after 334 steps, so two seconds on this clock mean
            // that the replay is stuck.
            if (Replay.Finished() || NowUs - begin > 2'000'000)
                break;
            NowUs += 1000;
        }
        ASSERT_TRUE(Replay.Finished());
        const auto heard = Heard();
        ASSERT_EQ(heard.size(), capture.Frames.size());
        for (size_t i = 0; i < capture.Frames.size(); ++i) {
            // A frame may come less than one step late, but not early. At speed 2 the last one is
            // due at 166666.5 and arrives at 167000.
            const double due = double(capture.Frames[i].Us) / speed;
            EXPECT_GE(double(arrivedAt[i]), due) << i;
            EXPECT_LT(double(arrivedAt[i]), due + 1000) << i;
            EXPECT_EQ(heard[i].TimeNs - heard[0].TimeNs, capture.Frames[i].Us * 1000) << i;
        }
        EXPECT_EQ(Replay.Position(), 333333);
        // A replay counts as connected, and Start refuses a connected terminal, so the next speed
        // needs this.
        Replay.Stop();
    }
}

TEST_F(ReplayTest, PauseHoldsTheFramesAndResumeGoesOnFromThere)
{
    QString error;
    ASSERT_TRUE(Replay.Start(Parse("0\tE\tp\t#1F1;\n5000\tE\tp\t#1F2;\n9000\tE\tp\t#1F3;\n"), 1,
                             error));
    NowUs += 1000;
    Replay.Advance();
    ASSERT_EQ(Heard().size(), 1u);
    // The position stays at 1000 while 100,000 pass on the clock. After resuming, 3999 more lead
    // to 4999 and one more to 5000, where the second frame is due. At speed 2 the next 2000 count
    // as 4000 and reach the last frame at 9000.
    Replay.SetPaused(true);
    EXPECT_TRUE(Replay.StatusText().contains(QStringLiteral("angehalten")));
    NowUs += 100'000;
    Replay.Advance();
    EXPECT_EQ(Heard().size(), 1u);
    EXPECT_EQ(Replay.Position(), 1000);
    Replay.SetPaused(false);
    NowUs += 3999;
    Replay.Advance();
    EXPECT_EQ(Heard().size(), 1u);
    NowUs += 1;
    Replay.Advance();
    EXPECT_EQ(Heard().size(), 2u);
    Replay.SetSpeed(2);
    NowUs += 2000;
    Replay.Advance();
    EXPECT_EQ(Heard().size(), 3u);
    EXPECT_TRUE(Replay.Finished());
}

TEST_F(ReplayTest, SendsGoNowhereAndSayWhyUntilTheReplayStops)
{
    // Remembered because the replay must hand back this same driver when it ends.
    TPortDriver *driver = Rig.Term.Driver();
    QString error;
    ASSERT_TRUE(Replay.Start(Parse("0\tE\tp\t#1F1;\n"), 1, error));
    EXPECT_TRUE(Rig.Term.Connected);
    EXPECT_FALSE(Rig.Term.Send(1, QStringLiteral("#1F5;")));
    EXPECT_TRUE(Rig.Term.NotSentReason().contains(QStringLiteral("Wiedergabe")));
    EXPECT_EQ(Hearing.Starts, 1);
    // "Verbinden" does nothing, "Trennen" ends the replay.
    Rig.Term.Connect();
    EXPECT_TRUE(Replay.Active());
    Rig.Term.Disconnect();
    EXPECT_FALSE(Replay.Active());
    EXPECT_FALSE(Rig.Term.Connected);
    EXPECT_EQ(Hearing.Stops, 1);
    EXPECT_EQ(Rig.Term.Driver(), driver);
    EXPECT_TRUE(Rig.Term.NotSentReason().isEmpty());
}

TEST_F(ReplayTest, NoReplayWhileConnectedOrAtAnUnknownSpeed)
{
    QString error;
    EXPECT_FALSE(Replay.Start(Parse("0\tE\tp\t#1F1;\n"), 3, error));
    EXPECT_FALSE(error.isEmpty());
    Rig.Term.Connected = true;
    error.clear();
    EXPECT_FALSE(Replay.Start(Parse("0\tE\tp\t#1F1;\n"), 1, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Replay.Active());
    Rig.Term.Connected = false;
}

TEST_F(ReplayTest, SeekingBackStartsOverAndEndsAsAtThatMoment)
{
    QByteArray lines;
    // Frame i comes at i ms, carries the value i and goes to channel 1 + i % 3.
    for (int i = 0; i < 100; ++i)
        lines += QByteArray::number(i * 1000) + "\tE\tp\t#" + QByteArray::number(1 + i % 3) +
                 "F" + QByteArray::number(i) + ";\n";
    int startOvers = 0;
    Replay.SetStartOverHook([&] { ++startOvers; });
    QString error;
    ASSERT_TRUE(Replay.Start(Parse(lines), 1, error));
    NowUs += 80'000;
    Replay.Advance();
    ASSERT_EQ(Heard().size(), 81u);
    const std::vector<THeard> first = Heard();
    const std::vector<THeard> upTo40(first.begin(), first.begin() + 41);

    EXPECT_EQ(startOvers, 1); // the start
    // Going back plays frames 0 to 40 again, which adds 41 entries behind the first 81. The
    // channels then hold what they held at 40 ms: 39 % 3 = 0 puts 39 on channel 1, while 40 lands
    // on 2 and 38 on 3.
    Replay.Seek(40'000);
    EXPECT_EQ(startOvers, 2);
    EXPECT_EQ(Replay.Position(), 40'000);
    const auto heard = Heard();
    ASSERT_EQ(heard.size(), 81u + 41u);
    EXPECT_TRUE(std::equal(upTo40.begin(), upTo40.end(), heard.begin() + 81));
    {
        std::lock_guard<std::mutex> lock(Rig.Term.DecodeLock);
        EXPECT_EQ(Rig.Term.Kanal[1].Value, 39); // the last frame on 1 up to 40 ms
        EXPECT_EQ(Rig.Term.Kanal[2].Value, 40);
        EXPECT_EQ(Rig.Term.Kanal[3].Value, 38);
    }
    // From there the clock applies again.
    NowUs += 10'000;
    Replay.Advance();
    EXPECT_EQ(Heard().size(), 81u + 51u);
    // Forward: no start over.
    Replay.Seek(90'000);
    EXPECT_EQ(startOvers, 2);
    // The frames in between are delivered, not skipped: the second pass grows from 51 to 91.
    EXPECT_EQ(Heard().size(), 81u + 91u);
}

TEST_F(ReplayTest, LoopStartsAgainAtTheEnd)
{
    int startOvers = 0;
    Replay.SetStartOverHook([&] { ++startOvers; });
    Replay.SetLoop(true);
    QString error;
    ASSERT_TRUE(Replay.Start(Parse("0\tE\tp\t#1F1;\n2000\tE\tp\t#1F2;\n"), 1, error));
    // One pass lasts 2000, so five steps of 1000 make two full passes and the first frame of a
    // third: 2 + 2 + 1 frames heard.
    for (int i = 0; i < 5; ++i) {
        NowUs += 1000;
        Replay.Advance();
    }
    EXPECT_FALSE(Replay.Finished());
    EXPECT_EQ(startOvers, 3); // the start and two loops
    EXPECT_EQ(Heard().size(), 5u);
}

TEST_F(ReplayTest, AnotherProjectsCaptureChangesOnlyTheChannelsItCarries)
{
    auto *port = new TUDPPort;
    port->Ip = QStringLiteral("127.0.0.1");
    port->Port = QStringLiteral("15999");
    port->SetFilterActive(true);
    port->SetFilterLow(900);
    port->SetFilterHigh(999);
    // The capture's port is not in this project: its frames pass no filter. The project's port
    // keeps its filter for its own frames.
    QString error;
    // The project's port is matched by "ip:port", and its filter of 900 to 999 stops 61 but passes
    // 950. Channels 60 and 777 come from the unlisted port and pass. The name "-" is not reported
    // as unknown.
    ASSERT_TRUE(Replay.Start(Parse("0\tE\t/dev/ttyACM7\t#60F7;\n"
                                   "0\tE\t/dev/ttyACM7\t#777F1;\n"
                                   "0\tE\t127.0.0.1:15999\t#61F8;\n"
                                   "0\tE\t127.0.0.1:15999\t#950F9;\n"
                                   "0\tE\t-\t#0SKonsole;\n"),
                             0, error));
    EXPECT_EQ(Replay.UnknownPorts(), QStringList{QStringLiteral("/dev/ttyACM7")});
    RunToEnd();
    std::lock_guard<std::mutex> lock(Rig.Term.DecodeLock);
    EXPECT_EQ(Rig.Term.Kanal[60].Value, 7);
    EXPECT_EQ(Rig.Term.Kanal[777].Value, 1);
    EXPECT_EQ(Rig.Term.Kanal[61].Value, 0);
    EXPECT_EQ(Rig.Term.Kanal[950].Value, 9);
    EXPECT_EQ(Rig.Console.Texts(), QStringList{QStringLiteral("Konsole")});
    // Read directly, since Heard() would lock the same mutex a second time.
    EXPECT_EQ(Hearing.Heard.size(), 1u); // only channel 60 has instruments
}

TEST_F(ReplayTest, StatusTellsPositionAndSpeed)
{
    TObserverSpy observer;
    Rig.Term.SetObserver(&observer);
    QString error;
    ASSERT_TRUE(Replay.Start(Parse("0\tE\tp\t#1F1;\n65000000\tE\tp\t#1F2;\n"), 2, error));
    // 6,050,000 at speed 2 make a position of 12,100,000, shown as 0:12,1. The total is the time
    // of the last frame.
    NowUs += 6'050'000;
    Replay.Advance();
    EXPECT_EQ(observer.Captions.last(), QStringLiteral("Wiedergabe 0:12,1 / 1:05,0 (2x)"));
    Replay.SetSpeed(0);
    Replay.Advance();
    EXPECT_EQ(observer.Captions.last(), QStringLiteral("Wiedergabe 1:05,0 / 1:05,0 (Ende)"));
    Replay.Stop();
    EXPECT_EQ(observer.Captions.last(), QStringLiteral("Getrennt"));
    // observer is a local, and the fixture's destructor calls Stop again after it is gone.
    Rig.Term.SetObserver(nullptr);
}

TEST_F(ReplayTest, APortRemovedWhileReplayingLeavesItsFramesUnfiltered)
{
    auto *port = new TUDPPort;
    port->Ip = QStringLiteral("127.0.0.1");
    port->Port = QStringLiteral("15998");
    port->SetFilterActive(true);
    port->SetFilterLow(900);
    port->SetFilterHigh(999);
    QString error;
    ASSERT_TRUE(Replay.Start(Parse("0\tE\t127.0.0.1:15998\t#61F1;\n"
                                   "1000\tE\t127.0.0.1:15998\t#61F2;\n"),
                             1, error));
    EXPECT_TRUE(Replay.UnknownPorts().isEmpty());
    Replay.Advance();
    {
        std::lock_guard<std::mutex> lock(Rig.Term.DecodeLock);
        EXPECT_EQ(Rig.Term.Kanal[61].Value, 0); // the port's filter holds it back
    }
    // The replay knew this port at its start and must not go on using it. The second frame then
    // meets no filter, so channel 61 takes 2, although the 1 before it was held back.
    delete port;
    NowUs += 1000;
    Replay.Advance();
    std::lock_guard<std::mutex> lock(Rig.Term.DecodeLock);
    EXPECT_EQ(Rig.Term.Kanal[61].Value, 2);
}
