// The in/out channel: what it relays and when, its look and section; and relays between real
// ports, at full speed, in order, also back through the port whose receive thread decodes.
#include "../ports/PortTestSupport.h"
#include "KindsEnv.h"
#include "TestSupport.h"
#include "uComPort.h"
#include "uDependencies.h"
#include "uQVNotice.h"
#include "uUDPPort.h"

#include <QCoreApplication>
#include <QImage>
#include <atomic>
#include <thread>

using testsupport::WaitFor;

namespace {

class InOutTest : public ::testing::Test
{
protected:
    TKindsEnv K;
    TRecordingPort Port;

    TQVInOut *NewRelay(const QString &in, const QString &out)
    {
        auto *io = TQVInOut::CreateNew();
        io->SetSource(in);
        io->SetOutSource(out);
        CompileAll();
        return io;
    }
};

TEST_F(InOutTest, NewChannelShowsNameAndFormulas)
{
    auto *io = TQVInOut::CreateNew();
    EXPECT_EQ(io->size(), QSize(120, 60));
    EXPECT_EQ(io->Denom(), QStringLiteral("E/A-Kanal"));
    EXPECT_EQ(io->NameLabel->text(), QStringLiteral("E/A-Kanal"));
    EXPECT_EQ(io->FrameWidth(), 4);
    EXPECT_EQ(io->FrameColor(), 0x00C0C0C0u);
    EXPECT_EQ(io->GetBckGndColor(), 0x00C0C0C0u);
    EXPECT_TRUE(io->HideInRun);
    EXPECT_TRUE(io->RunNotify);
    EXPECT_FALSE(io->TimerRefresh);
    EXPECT_EQ(io->InputKind, 4);
    EXPECT_TRUE(io->OutLine->IsSubElement);
    EXPECT_EQ(io->OutLine->InputKind, 3);
    EXPECT_EQ(io->InLabel->geometry(), QRect(28, 20, 117, 20));
    EXPECT_EQ(io->OutLabel->geometry(), QRect(28, 40, 117, 20));
    EXPECT_EQ(io->ForwardImage->geometry(), QRect(6, 27, 20, 28));
    EXPECT_FALSE(io->ForwardImage->pixmap().isNull()); // the built-in picture "forward"

    io->SetSource(QStringLiteral("#5*2"));
    io->SetOutSource(QStringLiteral("#7"));
    EXPECT_EQ(io->InLabel->text(), QStringLiteral("#5*2"));
    EXPECT_EQ(io->OutLabel->text(), QStringLiteral("#7"));
    io->SetShowDenom(false);
    EXPECT_EQ(io->height(), 40);
    EXPECT_TRUE(io->NameLabel->isHidden());
    EXPECT_EQ(io->InLabel->y(), 0);
    EXPECT_EQ(io->OutLabel->y(), 20);
    EXPECT_EQ(io->ForwardImage->y(), 7);
    io->SetShowDenom(true);
    EXPECT_EQ(io->height(), 60);
    EXPECT_EQ(io->OutLabel->y(), 40);
}

TEST_F(InOutTest, RelaysNumbersAndSingleChannelTexts)
{
    struct Case
    {
        const char *in, *out, *frame;
        std::vector<QString> sent;
    };
    const Case cases[] = {
        {"#5*2", "#7", "#5F3;", {"#7F6;"}},
        {"#5*2", "#7", "#5F1,25;", {"#7F2,5;"}},
        {"#5", "#7", "#5STest;", {"#7STest;"}},
        {"#5", "#7", "#5F12;", {"#7F12;"}},
        {"#5+1", "#7", "#5STest;", {}}, // a text goes only through a single channel
        {"#5", "", "#5F3;", {}},        // no output: computed, nothing sent
        {"#5", "#7+1", "#5F3;", {}},    // an output that is not one channel
        {"#5+", "#7", "#5F3;", {}},     // an input that does not compile
        {"max(#5;#6)", "#60", "#6F8;", {"#60F8;"}},
    };
    K.Env.Term.Connected = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.in) + " -> " + c.out + " : " + c.frame);
        auto *io = NewRelay(QString::fromLatin1(c.in), QString::fromLatin1(c.out));
        Port.Sent.clear();
        K.Receive(QString::fromLatin1(c.frame));
        EXPECT_EQ(Port.Sent, c.sent);
        delete io;
        CompileAll();
    }
}

// What cannot go as one valid frame is not relayed, and the in/out channel says why: a red
// frame, its tooltip, and a line in the status area.
TEST_F(InOutTest, RefusesWhatNoFrameCanCarry)
{
    struct Case
    {
        const char *in, *out;
        QString frame;
        const char *why;
    };
    const Case cases[] = {
        {"#5/#6", "#7", "#5F1;", "keine endliche Zahl"},      // 1/0
        {"#5*10", "#7", "#5F1E308;", "keine endliche Zahl"},  // beyond the largest double
        {"#5", "#700", "#5S" + QString(251, u'x') + ";", "länger als 255 Byte"},
        {"#5", "#700", "#5S" + QString(125, u'\u00e4') + ";", "länger als 255 Byte"}, // bytes count
    };
    K.Env.Term.Connected = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.in) + " -> " + c.out);
        auto *io = NewRelay(QString::fromLatin1(c.in), QString::fromLatin1(c.out));
        io->StreamStart();
        Port.Sent.clear();
        K.Receive(c.frame);
        EXPECT_TRUE(Port.Sent.empty());
        QCoreApplication::processEvents(); // the decoding thread posts what it found
        EXPECT_TRUE(io->RelayProblem().contains(QString::fromUtf8(c.why)))
            << io->RelayProblem().toStdString();
        EXPECT_EQ(io->FramePenColor(), CompileErrorColor);
        ASSERT_FALSE(TNoticeBoard::Texts().isEmpty());
        EXPECT_TRUE(TNoticeBoard::Texts().last().startsWith(
            QString::fromUtf8("E/A-Kanal „E/A-Kanal“: Nicht weitergeleitet")));
        // A frame that fits goes out again; the problem stays shown until the next connect.
        K.Receive(QStringLiteral("#6F1;"));
        K.Receive(QStringLiteral("#5F2;"));
        EXPECT_FALSE(Port.Sent.empty());
        io->StreamStart();
        EXPECT_TRUE(io->RelayProblem().isEmpty());
        delete io;
        EXPECT_TRUE(TNoticeBoard::Texts().isEmpty()) << "a deleted relay leaves no notice";
        K.Receive(QStringLiteral("#6F0;"));
        CompileAll();
    }
    K.Env.Term.Connected = false;
}

TEST_F(InOutTest, ComputesButSendsNothingWhileDisconnected)
{
    auto *io = NewRelay(QStringLiteral("#5*2"), QStringLiteral("#7"));
    K.Receive(QStringLiteral("#5F3;"));
    EXPECT_TRUE(Port.Sent.empty());
    EXPECT_EQ(io->TakeValue().Value, 6.0);
    io->ResetValue(); // does nothing
    EXPECT_EQ(io->TakeValue().Value, 6.0);
}

TEST_F(InOutTest, CompileStateColoursBothFormulas)
{
    struct Case
    {
        const char *in, *out;
        uint32_t colour;
    };
    const Case cases[] = {
        {"", "", SourceEmptyColor},        {"#5", "", CompiledOkColor},
        {"#5", "#7", CompiledOkColor},     {"#5+1", "#7", CompiledOkColor},
        {"#5", "#7+1", CompileErrorColor}, {"#5+", "#7", CompileErrorColor},
        {"", "#7", CompileErrorColor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.in) + " -> " + c.out);
        auto *io = NewRelay(QString::fromLatin1(c.in), QString::fromLatin1(c.out));
        io->ShowCompileState();
        EXPECT_EQ(io->FramePenColor(), c.colour);
        io->HideCompileState();
        EXPECT_EQ(io->FramePenColor(), io->FrameColor());
        delete io;
    }
}

TEST_F(InOutTest, SectionRoundTrip)
{
    EXPECT_EQ(SectionKeys(TQVInOut::Section()),
              QString("denom inSource outSource showDenom position size hideInRun").split(u' '));
    auto *io = TQVInOut::CreateNew();
    EXPECT_EQ(K.WriteLines(io), QStringList({"QVINOUT", "denom \"E/A-Kanal\"", "inSource \"\"",
                                             "outSource \"\"", "showDenom true", "position x=0 y=0",
                                             "size x=120 y=60", "hideInRun true"}));
    io->SetSource(QStringLiteral("#5*2"));
    io->SetOutSource(QStringLiteral("#7"));
    io->SetShowDenom(false);
    io->SetHideInRun(false);
    io->SetTop(40);
    const QString text = K.Write(io);
    K.Read(text);
    auto *back = K.All<TQVInOut>().back();
    ASSERT_NE(back, io);
    EXPECT_EQ(back->OutSource(), QStringLiteral("#7"));
    EXPECT_EQ(back->height(), 40);
    EXPECT_FALSE(back->HideInRun);
    EXPECT_EQ(K.Write(back), text);
    auto *copy = static_cast<TQVInOut *>(io->Duplicate());
    EXPECT_EQ(copy->GetSource(), QStringLiteral("#5*2"));
    EXPECT_EQ(copy->OutSource(), QStringLiteral("#7"));
    EXPECT_EQ(copy->Top(), 0);
    // The sub-element is saved with its instrument, never on its own.
    EXPECT_FALSE(text.contains(QStringLiteral("QVINOUT\r\ndenom \"\"")));
}

// --- relays between real ports -------------------------------------------------------------

using porttest::MakePeer;
using porttest::TPty;

const auto Patience = std::chrono::minutes(3); // a bound for sanitiser builds, not a timing

// What the device expects back for frame i: numbers, and every tenth frame a text.
QByteArray InFrame(int i, int channel)
{
    return "#" + QByteArray::number(channel) + (i % 10 ? "F" : "ST") + QByteArray::number(i) + ";";
}

// Checks the relayed frames as they come, whatever way they are cut into reads.
class TRelayCheck
{
public:
    explicit TRelayCheck(int outChannel) : m_out(outChannel) {}
    void Feed(QByteArrayView bytes)
    {
        for (char c : bytes) {
            m_frame += c;
            if (c != ';')
                continue;
            if (m_frame != InFrame(m_count.load(), m_out))
                m_wrong.fetch_add(1);
            m_count.fetch_add(1);
            m_frame.clear();
        }
    }
    int Count() const { return m_count.load(); }
    int Wrong() const { return m_wrong.load(); }

private:
    int m_out;
    QByteArray m_frame;
    std::atomic<int> m_count{0};
    std::atomic<int> m_wrong{0};
};

class RelayPortsTest : public ::testing::Test
{
protected:
    static constexpr int Frames = 20000;
    static constexpr int Window = 64; // frames the device may be ahead: no buffer overflows

    TKindsEnv K;

    void SetUp() override { K.Env.Term.Connected = false; }
    void TearDown() override
    {
        TQVPort::DisconnectAll();
        K.Env.Term.Connected = false;
        TQVPort::DeleteAll();
    }
    TUDPPort *Udp(TUdpSocket &peer)
    {
        auto *port = new TUDPPort;
        port->Ip = QStringLiteral("127.0.0.1");
        port->Port = QStringLiteral("0");
        port->ClientIp = QStringLiteral("127.0.0.1");
        port->ClientPort = QString::number(peer.LocalPort());
        return port;
    }
    // Connects every port, as the terminal does, and points the peers at their ports.
    void ConnectAll()
    {
        TQVPort::ConnectAll();
        ASSERT_TRUE(TQVPort::AllConnected);
        K.Env.Term.Connected = true;
        TQVPort::StartAll();
    }
    void Relay(int in, int out)
    {
        auto *io = TQVInOut::CreateNew();
        io->SetSource(QStringLiteral("#%1").arg(in));
        io->SetOutSource(QStringLiteral("#%1").arg(out));
        CompileAll();
        ASSERT_TRUE(io->CompiledOk && io->OutLine->CompiledOk);
    }
    // Sends frames 0..Frames-1 through send, staying a window ahead of what came back.
    static void Device(const std::function<void(const QByteArray &)> &send, int in,
                       const TRelayCheck &check, const std::atomic<bool> &abort)
    {
        for (int i = 0; i < Frames && !abort.load(); ++i) {
            while (i - check.Count() >= Window && !abort.load())
                std::this_thread::yield();
            send(InFrame(i, in));
        }
    }
    // Runs the device and a reader until every relayed frame came back or patience ran out.
    // send is the device's side of the input port; readOnce waits briefly for what came back.
    static void RunRelay(TRelayCheck &check, const std::function<void(const QByteArray &)> &send,
                         const std::function<void()> &readOnce)
    {
        std::atomic<bool> abort{false};
        std::thread reader([&] {
            while (!abort.load() && check.Count() < Frames)
                readOnce();
        });
        std::thread device([&] { Device(send, 5, check, abort); });
        const bool all = WaitFor([&] { return check.Count() >= Frames; }, Patience);
        abort.store(true);
        device.join();
        reader.join();
        EXPECT_TRUE(all) << check.Count();
    }
    // One wait for a datagram at peer, fed to check.
    static std::function<void()> UdpReader(TUdpSocket &peer, TRelayCheck &check)
    {
        return [&peer, &check] {
            char buf[2048];
            qsizetype n = 0;
            QHostAddress from;
            if (peer.Receive(buf, sizeof buf, n, from, 10) == TUdpSocket::TResult::Datagram)
                check.Feed(QByteArrayView(buf, n));
        };
    }
};

TEST_F(RelayPortsTest, FromASerialDeviceToAUdpDevice)
{
    TPty pty;
    auto *serial = new TComPort;
    serial->Port = pty.SlavePath();
    // The serial port leaves channel 70 to the UDP port.
    serial->SetFilterActive(true);
    serial->SetFilterLow(100);
    serial->SetFilterHigh(200);
    auto peer = MakePeer();
    ASSERT_TRUE(peer);
    auto *udp = Udp(*peer);
    Relay(5, 70);
    ConnectAll();
    peer->SetRemote(QStringLiteral("127.0.0.1"), QString::number(udp->BoundPort()));

    TRelayCheck check(70);
    RunRelay(
        check, [&](const QByteArray &f) { pty.Write(f); }, UdpReader(*peer, check));
    EXPECT_EQ(check.Count(), Frames);
    EXPECT_EQ(check.Wrong(), 0);
}

// The relay sends through the very port whose receive thread is decoding: its send must not
// wait for a poll that cannot end.
TEST_F(RelayPortsTest, BackThroughTheSameUdpPort)
{
    auto peer = MakePeer();
    ASSERT_TRUE(peer);
    auto *udp = Udp(*peer);
    Relay(5, 7);
    ConnectAll();
    peer->SetRemote(QStringLiteral("127.0.0.1"), QString::number(udp->BoundPort()));

    TRelayCheck check(7);
    RunRelay(
        check, [&](const QByteArray &f) { peer->Send(f); }, UdpReader(*peer, check));
    EXPECT_EQ(check.Wrong(), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(K.All<TQVInOut>().back()->RelayProblem().isEmpty()) << "a fast relay is no loop";
}

TEST_F(RelayPortsTest, BackThroughTheSameSerialPort)
{
    TPty pty;
    auto *serial = new TComPort;
    serial->Port = pty.SlavePath();
    Relay(5, 7);
    ConnectAll();

    TRelayCheck check(7);
    RunRelay(
        check, [&](const QByteArray &f) { pty.Write(f); }, [&] { check.Feed(pty.Read(1, 20)); });
    EXPECT_EQ(check.Wrong(), 0);
}

// Ports come and go, an address changes, and all of them disconnect while a relay is busy
// sending from a receive thread: nothing sends to a port that is being torn down or reads an
// address while it is written.
TEST_F(RelayPortsTest, PortsChangeWhileRelaying)
{
    auto in = MakePeer();
    auto out = MakePeer();
    ASSERT_TRUE(in && out);
    auto *a = Udp(*in);
    a->SetFilterActive(true);
    a->SetFilterLow(100);
    a->SetFilterHigh(200);
    auto *b = Udp(*out);
    Relay(5, 70);
    ConnectAll();
    in->SetRemote(QStringLiteral("127.0.0.1"), QString::number(a->BoundPort()));

    std::atomic<bool> stop{false};
    std::atomic<int> relayed{0};
    std::thread device([&] {
        for (int i = 0; !stop.load(); ++i) {
            in->Send("#5F" + QByteArray::number(i) + ";");
            std::this_thread::yield();
        }
    });
    std::thread reader([&] {
        char buf[2048];
        qsizetype n = 0;
        QHostAddress from;
        while (!stop.load())
            if (out->Receive(buf, sizeof buf, n, from, 10) == TUdpSocket::TResult::Datagram)
                relayed.fetch_add(1);
    });
    ASSERT_TRUE(WaitFor([&] { return relayed.load() > 100; }, Patience));
    // Ports added and removed on the interface page while connected, and the relay target's
    // remote address edited while the relay sends through it.
    for (int i = 0; i < 50; ++i)
        delete new TUDPPort;
    for (int i = 0; i < 51; ++i) {
        b->SetClientPort(QString::number((i % 2 ? in : out)->LocalPort()));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    TQVPort::DisconnectAll();
    K.Env.Term.Connected = false;
    EXPECT_FALSE(a->Connected);
    EXPECT_FALSE(b->Connected);
    stop.store(true);
    device.join();
    reader.join();
}

// --- relays that feed themselves ----------------------------------------------------------

class RelayLoopTest : public RelayPortsTest
{
protected:
    TQVInOut *Relay(int in, int out)
    {
        auto *io = TQVInOut::CreateNew();
        io->SetSource(QStringLiteral("#%1").arg(in));
        io->SetOutSource(QStringLiteral("#%1").arg(out));
        CompileAll();
        return io;
    }
    // Connects, starts the loop with one frame, and expects some relay to stop within the
    // patience, the traffic to end, and the status area to say why.
    void ExpectStopped(const std::vector<TQVInOut *> &relays, TQVPort *port,
                       const std::function<void()> &kick)
    {
        for (TQVInOut *io : relays)
            io->StreamStart();
        kick();
        const auto stopped = [&] {
            return std::any_of(relays.begin(), relays.end(),
                               [](TQVInOut *io) { return !io->RelayProblem().isEmpty(); });
        };
        ASSERT_TRUE(WaitFor(stopped, Patience));
        // Bounded: once stopped, frames stop coming (the in-flight ones drain).
        uint64_t before = port->FramesReceived();
        ASSERT_TRUE(WaitFor(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const uint64_t now = port->FramesReceived();
                const bool quiet = now == before;
                before = now;
                return quiet;
            },
            Patience));
        // Far below what the loop would have made in that time.
        EXPECT_LT(port->FramesReceived(), 100000u);
        bool named = false;
        for (TQVInOut *io : relays)
            if (io->RelayProblem().contains(QStringLiteral("angehalten"))) {
                named = true;
                EXPECT_EQ(io->FramePenColor(), CompileErrorColor);
            }
        EXPECT_TRUE(named);
        ASSERT_FALSE(TNoticeBoard::Texts().isEmpty());
        EXPECT_TRUE(TNoticeBoard::Texts().join(u'\n').contains(QStringLiteral("angehalten")));
    }
};

// A UDP port whose remote address is its own: everything it relays comes straight back.
TEST_F(RelayLoopTest, PortAimedAtItself)
{
    auto *udp = new TUDPPort;
    udp->Ip = QStringLiteral("127.0.0.1");
    udp->Port = QStringLiteral("0");
    udp->ClientIp = QStringLiteral("127.0.0.1");
    udp->ClientPort = QStringLiteral("9"); // replaced once the port is bound
    TQVInOut *io = Relay(30, 30);
    ConnectAll();
    udp->SetClientPort(QString::number(udp->BoundPort()));
    auto kicker = MakePeer();
    ASSERT_TRUE(kicker);
    kicker->SetRemote(QStringLiteral("127.0.0.1"), QString::number(udp->BoundPort()));
    ExpectStopped({io}, udp, [&] { kicker->Send("#30F1;"); });
}

// Two relays passing a value between them through a port aimed at itself.
TEST_F(RelayLoopTest, TwoRelaysFeedingEachOther)
{
    auto *udp = new TUDPPort;
    udp->Ip = QStringLiteral("127.0.0.1");
    udp->Port = QStringLiteral("0");
    udp->ClientIp = QStringLiteral("127.0.0.1");
    udp->ClientPort = QStringLiteral("9");
    TQVInOut *a = Relay(30, 31);
    TQVInOut *b = Relay(31, 30);
    ConnectAll();
    udp->SetClientPort(QString::number(udp->BoundPort()));
    auto kicker = MakePeer();
    ASSERT_TRUE(kicker);
    kicker->SetRemote(QStringLiteral("127.0.0.1"), QString::number(udp->BoundPort()));
    ExpectStopped({a, b}, udp, [&] { kicker->Send("#30F1;"); });
}

// A serial device that echoes every byte it receives, and a relay whose formula changes the
// value each round: the echo still matches what was relayed.
TEST_F(RelayLoopTest, EchoingSerialDevice)
{
    TPty pty;
    auto *serial = new TComPort;
    serial->Port = pty.SlavePath();
    TQVInOut *io = Relay(30, 30);
    io->SetSource(QStringLiteral("#30+1"));
    CompileAll();
    ConnectAll();
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        while (!stop.load()) {
            const QByteArray got = pty.Read(1, 10);
            if (!got.isEmpty())
                pty.Write(got);
        }
    });
    ExpectStopped({io}, serial, [&] { pty.Write("#30F1;"); });
    stop = true;
    echo.join();
}

} // namespace
