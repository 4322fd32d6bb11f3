// The send path: frames handed to a port's input/output thread, a device that stops taking
// bytes, and what is still queued when a port closes.
#include "PortTestSupport.h"
#include "TestSupport.h"
#include "uComPort.h"
#include "uUDPPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace porttest;
using testsupport::WaitFor;

namespace {

QString Frame(int i) { return QStringLiteral("#1S%1%2;").arg(i, 6, 10, QChar(u'0')).arg(QString(200, u'x')); }

// The frames of a byte stream, each checked whole: "#1S" six digits, 200 "x", ";".
std::vector<int> WholeFrames(const QByteArray &stream, bool &whole)
{
    std::vector<int> numbers;
    whole = stream.size() % Frame(0).size() == 0;
    for (qsizetype at = 0; at + Frame(0).size() <= stream.size(); at += Frame(0).size()) {
        const QByteArray f = stream.mid(at, Frame(0).size());
        const int n = f.mid(3, 6).toInt();
        whole = whole && f == Frame(n).toLatin1();
        numbers.push_back(n);
    }
    return numbers;
}

class SendPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQVPort::SetPortBoxFactory([this](TQVPort *) {
            auto box = std::make_unique<TBoxSpy>(std::make_shared<std::vector<uint32_t>>());
            Box = box.get();
            return box;
        });
    }
    void TearDown() override { TQVPort::SetPortBoxFactory({}); }
    TComPort *OpenSerial()
    {
        auto *port = new TComPort;
        port->Port = Pty.SlavePath();
        port->Connect();
        if (port->Connected)
            port->StartReceive();
        return port;
    }
    // The device stops reading: its input buffer is filled up to the last byte, so the port's
    // writes find no room. Returns the bytes written.
    qsizetype FillDevice()
    {
        const QByteArray path = Pty.SlavePath().toLocal8Bit();
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            return 0;
        const QByteArray filler(4096, 'z');
        qsizetype total = 0;
        for (ssize_t n; (n = ::write(fd, filler.constData(), size_t(filler.size()))) > 0;)
            total += n;
        ::close(fd);
        return total;
    }
    // Sends frames until the port refuses one; the numbers of the frames taken.
    static std::vector<int> FillUntilRefused(TQVPort *port)
    {
        std::vector<int> taken;
        for (int i = 0; i < 100000; ++i) {
            if (!port->Send(Frame(i)))
                break;
            taken.push_back(i);
        }
        return taken;
    }
    TTerminalRig Rig;
    TPty Pty;
    TBoxSpy *Box = nullptr;
};

// A device that stops reading: the queue fills and refuses, then after the stall bound the
// frames that had not started are dropped and further frames refused at once. Whatever reaches
// the device is whole frames in order; once it reads again the port sends again.
TEST_F(SendPathTest, DeviceThatStopsReading)
{
    TComPort *port = OpenSerial();
    ASSERT_TRUE(port->Connected);
    const qsizetype filler = FillDevice();
    ASSERT_GT(filler, 0);
    const std::vector<int> taken = FillUntilRefused(port);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(port->LastRefusal(), TSendRefusal::QueueFull);
    ASSERT_TRUE(WaitFor([&] { return port->LastRefusal() == TSendRefusal::DeviceStalled; }));
    const uint64_t refused = port->RefusedCount();
    EXPECT_GT(refused, 1u) << "the queued frames were dropped and counted";
    EXPECT_FALSE(port->Send(Frame(taken.back() + 1))) << "refused at once while stalled";
    EXPECT_EQ(port->RefusedCount(), refused + 1);

    // The port box shows the count next to "Verloren", the reason in its tooltip.
    TQVPort::ShowLossCounts();
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->Refused, refused + 1);
    EXPECT_EQ(Box->Reason, SendRefusalText(TSendRefusal::DeviceStalled));

    // The device reads again: only whole frames, in order, none of them twice.
    QByteArray stream;
    for (QByteArray got; !(got = Pty.Read(1 << 20, 200)).isEmpty();)
        stream += got;
    ASSERT_GE(stream.size(), filler);
    EXPECT_EQ(stream.count('z'), filler);
    bool whole = false;
    const std::vector<int> numbers = WholeFrames(stream.mid(filler), whole);
    EXPECT_TRUE(whole) << "a cut or foreign frame reached the device";
    EXPECT_LT(numbers.size(), taken.size()) << "the frames that never started stayed out";
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], taken[i]);
    ASSERT_TRUE(WaitFor([&] { return port->Send(QStringLiteral("#2F1;")); }));
    EXPECT_EQ(Pty.Read(5), QByteArray("#2F1;"));
    EXPECT_TRUE(WaitFor([&] { return port->Thread->PendingBytes() == 0; }));
}

// Frames still queued for a stalled device when the port closes are counted, and the close
// does not wait for the device.
TEST_F(SendPathTest, CloseCountsWhatAStalledDeviceNeverTook)
{
    TComPort *port = OpenSerial();
    ASSERT_TRUE(port->Connected);
    const qsizetype filler = FillDevice();
    ASSERT_GT(filler, 0);
    const std::vector<int> taken = FillUntilRefused(port);
    ASSERT_FALSE(taken.empty());
    const uint64_t refusedBefore = port->RefusedCount();
    port->Disconnect();
    EXPECT_EQ(port->LastRefusal(), TSendRefusal::Closed);
    // Every frame taken either reached the device whole or is counted; the device may still
    // have found room for a few after it was filled.
    QByteArray stream;
    for (QByteArray got; !(got = Pty.Read(1 << 20, 200)).isEmpty();)
        stream += got;
    const qsizetype frameBytes = Frame(0).size();
    const uint64_t arrived = uint64_t(std::max<qsizetype>(0, stream.size() - filler) / frameBytes);
    EXPECT_GT(port->RefusedCount(), refusedBefore);
    EXPECT_EQ(port->RefusedCount() - refusedBefore + arrived, taken.size());
    EXPECT_FALSE(port->Send(QStringLiteral("#2F1;")));
}

// Sends from several threads at once (the user-interface thread and relays from receive
// threads) into a port that receives at full speed: every frame arrives whole.
TEST_F(SendPathTest, SendsFromManyThreadsWhileReceiving)
{
    struct Case
    {
        const char *name;
        bool udp;
    };
    for (const Case c : {Case{"serial", false}, Case{"udp", true}}) {
        SCOPED_TRACE(c.name);
        TPty pty;
        auto peer = MakePeer();
        ASSERT_TRUE(peer);
        TQVPort *port = nullptr;
        if (c.udp) {
            auto *udp = NewUdpPortFor(*peer);
            udp->Connect();
            udp->StartReceive();
            peer->SetRemote(QStringLiteral("127.0.0.1"), QString::number(udp->BoundPort()));
            port = udp;
        } else {
            auto *serial = new TComPort;
            serial->Port = pty.SlavePath();
            serial->Connect();
            serial->StartReceive();
            port = serial;
        }
        ASSERT_TRUE(port->Connected);
        std::atomic<bool> stop{false};
        std::thread device([&] {
            for (int i = 0; !stop.load(); ++i) {
                const QByteArray f = "#0S" + QByteArray::number(i) + ";";
                c.udp ? void(peer->Send(f)) : void(pty.Write(f));
            }
        });
        constexpr int Senders = 3, PerSender = 200;
        std::vector<std::thread> senders;
        for (int s = 0; s < Senders; ++s)
            senders.emplace_back([port, s] {
                for (int i = 0; i < PerSender; ++i)
                    port->Send(QStringLiteral("#%1F%2;").arg(60 + s).arg(i));
            });
        for (std::thread &t : senders)
            t.join();
        // Each sender's frames arrive whole and in its own order.
        std::vector<int> next(Senders, 0);
        int wrong = 0, got = 0;
        QByteArray pending;
        const auto feed = [&](QByteArrayView bytes) {
            pending += bytes;
            for (qsizetype end; (end = pending.indexOf(';')) >= 0; pending.remove(0, end + 1)) {
                const QByteArray f = pending.left(end);
                const int s = f.mid(1, 2).toInt() - 60;
                if (s < 0 || s >= Senders || f.mid(3, 1) != "F" || f.mid(4).toInt() != next[s])
                    ++wrong;
                else
                    ++next[size_t(s)];
                ++got;
            }
        };
        WaitFor([&] {
            if (c.udp) {
                char buf[512];
                qsizetype n = 0;
                QHostAddress from;
                while (peer->Receive(buf, sizeof buf, n, from, 1) == TUdpSocket::TResult::Datagram)
                    feed(QByteArrayView(buf, n));
            } else {
                feed(pty.Read(4096, 5));
            }
            return got >= Senders * PerSender;
        });
        stop = true;
        device.join();
        EXPECT_EQ(got, Senders * PerSender);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(port->RefusedCount(), 0u);
        TQVPort::DeleteAll();
    }
}

// "Trennen" with datagrams still waiting in the socket: their frames count as lost.
TEST_F(SendPathTest, UdpCloseCountsUnreadFramesAsLost)
{
    auto peer = MakePeer();
    ASSERT_TRUE(peer);
    auto *udp = NewUdpPortFor(*peer);
    udp->Connect(); // connected, but its thread not started: nothing reads the socket
    ASSERT_TRUE(udp->Connected);
    peer->SetRemote(QStringLiteral("127.0.0.1"), QString::number(udp->BoundPort()));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(peer->Send("#1F1;#2F2;#3"));
    auto stranger = MakePeer(QStringLiteral("127.0.0.2"));
    if (stranger) { // from another address: not the device's, not counted
        stranger->SetRemote(QStringLiteral("127.0.0.1"), QString::number(udp->BoundPort()));
        stranger->Send("#1F1;");
    }
    // Loopback queues a datagram at the receiver before sendto returns.
    udp->Disconnect();
    EXPECT_EQ(udp->LostCount(), 10u);
    TQVPort::ShowLossCounts();
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->Lost, 10u);
}

} // namespace
