#include "PortTestSupport.h"
#include "TestSupport.h"
#include "uUDPPort.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <thread>

using namespace porttest;
using testsupport::WaitFor;

namespace {

class UDPPortTest : public ::testing::Test
{
protected:
    // A connected, receiving UDP port on 127.0.0.1 talking to the peer.
    TUDPPort *OpenPort(TUdpSocket &peer)
    {
        auto *port = NewUdpPortFor(peer);
        port->Connect();
        if (port->Connected) {
            port->StartReceive();
            peer.SetRemote(QStringLiteral("127.0.0.1"), QString::number(port->BoundPort()));
        }
        return port;
    }
    // Receives one datagram at the peer, or an empty array.
    static QByteArray ReceiveAt(TUdpSocket &peer, int timeoutMs = 5000)
    {
        char buf[65536];
        qsizetype n = 0;
        QHostAddress from;
        if (peer.Receive(buf, sizeof buf, n, from, timeoutMs) != TUdpSocket::TResult::Datagram)
            return {};
        return QByteArray(buf, n);
    }

    TTerminalRig Rig;
    std::unique_ptr<TUdpSocket> Peer = MakePeer();
};

TEST(UDPPortDefaults, NewPortHasItsDefaults)
{
    TUDPPort port;
    EXPECT_EQ(port.Ip, QStringLiteral("192.168.2.8"));
    EXPECT_EQ(port.Port, QStringLiteral("15005"));
    EXPECT_EQ(port.ClientIp, QStringLiteral("192.168.2.7"));
    EXPECT_EQ(port.ClientPort, QStringLiteral("15005"));
    EXPECT_FALSE(port.FilterActive.load());
    EXPECT_FALSE(port.IsLost());
}

TEST_F(UDPPortTest, BadAddressesFailToConnect)
{
    struct
    {
        const char *Ip, *Port, *ClientIp, *ClientPort;
    } cases[] = {
        {"192.0.2.1", "0", "127.0.0.1", "15005"},  // not an address of this machine
        {"127.0.0.1", "70000", "127.0.0.1", "15005"},
        {"kein.host", "0", "127.0.0.1", "15005"},
        {"127.0.0.1", "0", "127.0.0.x", "15005"},
        {"127.0.0.1", "0", "127.0.0.1", "abc"},
    };
    for (const auto &c : cases) {
        TUDPPort port;
        port.Ip = QString::fromLatin1(c.Ip);
        port.Port = QString::fromLatin1(c.Port);
        port.ClientIp = QString::fromLatin1(c.ClientIp);
        port.ClientPort = QString::fromLatin1(c.ClientPort);
        port.Connect();
        EXPECT_FALSE(port.Connected) << c.Ip << " " << c.ClientIp;
        port.Disconnect();
        EXPECT_EQ(port.Thread, nullptr);
    }
}

TEST_F(UDPPortTest, PortInUseFailsToBind)
{
    auto taken = MakePeer();
    TUDPPort port;
    port.Ip = QStringLiteral("127.0.0.1");
    port.Port = QString::number(taken->LocalPort());
    port.ClientIp = QStringLiteral("127.0.0.1");
    port.Connect();
    EXPECT_FALSE(port.Connected);
}

TEST_F(UDPPortTest, DatagramsAreFramedOneByOne)
{
    ASSERT_TRUE(Peer);
    TUDPPort *port = OpenPort(*Peer);
    ASSERT_TRUE(port->Connected);
    ASSERT_TRUE(Peer->Send("#1F5;#2F6;"));     // two frames in one datagram
    ASSERT_TRUE(Peer->Send("#3F7;#4F8"));      // partial frame at the end
    ASSERT_TRUE(Peer->Send("0;#0Send;"));      // its rest does not complete it
    ASSERT_TRUE(WaitFor([&] { return Rig.Console.Count() == 1; }));
    EXPECT_EQ(Rig.Value(1), 5.0);
    EXPECT_EQ(Rig.Value(2), 6.0);
    EXPECT_EQ(Rig.Value(3), 7.0);
    EXPECT_EQ(Rig.Value(4), 0.0);
}

TEST_F(UDPPortTest, ForeignSenderIsIgnored)
{
    ASSERT_TRUE(Peer);
    TUDPPort *port = OpenPort(*Peer);
    ASSERT_TRUE(port->Connected);
    auto foreign = MakePeer(QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(foreign);
    foreign->SetRemote(QStringLiteral("127.0.0.1"), QString::number(port->BoundPort()));
    ASSERT_TRUE(foreign->Send("#1F99;#0Sforeign;"));
    // Another port number on the remote's address is the remote all the same.
    auto samehost = MakePeer();
    samehost->SetRemote(QStringLiteral("127.0.0.1"), QString::number(port->BoundPort()));
    ASSERT_TRUE(samehost->Send("#2F3;"));
    ASSERT_TRUE(Peer->Send("#0Send;"));
    ASSERT_TRUE(WaitFor([&] { return Rig.Console.Count() >= 1; }));
    EXPECT_EQ(Rig.Console.Texts(), QStringList{QStringLiteral("end")});
    EXPECT_EQ(Rig.Value(1), 0.0);
    EXPECT_EQ(Rig.Value(2), 3.0);
}

TEST_F(UDPPortTest, EchoShowsDatagramAndBackslash)
{
    TEchoSpy echo;
    SetEchoSink(&echo);
    ASSERT_TRUE(Peer);
    TUDPPort *port = OpenPort(*Peer);
    ASSERT_TRUE(port->Connected);
    TQVPort::SetTerminalEcho(1);
    ASSERT_TRUE(Peer->Send("a#0Sb;\r#9"));
    ASSERT_TRUE(WaitFor([&] { return echo.Chars().endsWith('\\'); }));
    EXPECT_EQ(echo.All(), QByteArray("a#0Sb;['#0Sb;' x] #9\\"));
}

TEST_F(UDPPortTest, EachSendIsOneDatagramToTheCurrentClientAddress)
{
    ASSERT_TRUE(Peer);
    TUDPPort *port = OpenPort(*Peer);
    ASSERT_TRUE(port->Connected);
    port->Send(QStringLiteral("#1F5;"));
    port->Send(QStringLiteral("#20F12,5;"));
    EXPECT_EQ(ReceiveAt(*Peer), QByteArray("#1F5;"));
    EXPECT_EQ(ReceiveAt(*Peer), QByteArray("#20F12,5;"));

    // The client address is read anew for every send.
    auto second = MakePeer();
    port->ClientPort = QString::number(second->LocalPort());
    port->Send(QStringLiteral("#2F1;"));
    EXPECT_EQ(ReceiveAt(*second), QByteArray("#2F1;"));
    EXPECT_TRUE(ReceiveAt(*Peer, 50).isEmpty());
}

TEST_F(UDPPortTest, SendsDuringPollsAllArriveWhileDeviceStreams)
{
    ASSERT_TRUE(Peer);
    TUDPPort *port = OpenPort(*Peer);
    ASSERT_TRUE(port->Connected);
    constexpr int Frames = 300;
    auto device = MakePeer();
    // The device side streams to the port from the remote address while the port sends.
    device->SetRemote(QStringLiteral("127.0.0.1"), QString::number(port->BoundPort()));
    std::thread stream([&] {
        for (int i = 0; i < Frames; ++i)
            device->Send("#0S" + QByteArray::number(i) + ";");
    });
    for (int i = 0; i < Frames; ++i)
        port->Send(QStringLiteral("#1F%1;").arg(i));
    for (int i = 0; i < Frames; ++i)
        ASSERT_EQ(ReceiveAt(*Peer), "#1F" + QByteArray::number(i) + ";");
    stream.join();
    EXPECT_TRUE(WaitFor([&] { return Rig.Console.Count() == Frames; }));
}

TEST_F(UDPPortTest, TwoPortsWithFiltersReceiveAndSend)
{
    auto peerB = MakePeer(QStringLiteral("127.0.0.3"));
    ASSERT_TRUE(Peer && peerB);
    TUDPPort *a = OpenPort(*Peer);
    auto *b = new TUDPPort;
    b->Ip = QStringLiteral("127.0.0.1");
    b->Port = QStringLiteral("0");
    b->ClientIp = QStringLiteral("127.0.0.3");
    b->ClientPort = QString::number(peerB->LocalPort());
    b->FilterActive = true;
    b->FilterLow = 100;
    b->FilterHigh = 200;
    b->Connect();
    ASSERT_TRUE(a->Connected && b->Connected);
    b->StartReceive();
    peerB->SetRemote(QStringLiteral("127.0.0.1"), QString::number(b->BoundPort()));

    // Receiving: channel 250 only through the first port; 150 and 40 through either.
    ASSERT_TRUE(peerB->Send("#250F1;#150F2;#40F3;#0Sb;"));
    ASSERT_TRUE(WaitFor([&] { return Rig.Console.Count() == 1; }));
    EXPECT_EQ(Rig.Value(250), 0.0);
    EXPECT_EQ(Rig.Value(150), 2.0);
    EXPECT_EQ(Rig.Value(40), 3.0);
    ASSERT_TRUE(Peer->Send("#250F4;#0Sa;"));
    ASSERT_TRUE(WaitFor([&] { return Rig.Console.Count() == 2; }));
    EXPECT_EQ(Rig.Value(250), 4.0);

    // Sending: the filter picks the ports.
    EXPECT_TRUE(TQVPort::SendToPorts(250, QStringLiteral("#250F1;")));
    EXPECT_TRUE(TQVPort::SendToPorts(150, QStringLiteral("#150F1;")));
    EXPECT_TRUE(TQVPort::SendToPorts(20, QStringLiteral("#20F1;")));
    EXPECT_EQ(ReceiveAt(*Peer), QByteArray("#250F1;"));
    EXPECT_EQ(ReceiveAt(*Peer), QByteArray("#150F1;"));
    EXPECT_EQ(ReceiveAt(*Peer), QByteArray("#20F1;"));
    EXPECT_EQ(ReceiveAt(*peerB), QByteArray("#150F1;"));
    EXPECT_EQ(ReceiveAt(*peerB), QByteArray("#20F1;"));
}

TEST_F(UDPPortTest, HugeAndNoisyDatagramsAreHarmless)
{
    ASSERT_TRUE(Peer);
    TUDPPort *port = OpenPort(*Peer);
    ASSERT_TRUE(port->Connected);
    QByteArray noise(65507, '\0'); // the largest datagram IPv4 carries
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 37 + 11) & 0xff);
    const QByteArray noHash(65000, 'x');
    const QByteArray noSemicolon = "#1F" + QByteArray(64000, '5');
    const QByteArray kinds[] = {noise, noHash, noSemicolon};
    constexpr int Datagrams = 60;
    // Sent in rounds that the granted receive buffer holds whole (the system counts a little
    // more than the payload), each followed by a marker the port must see: so every datagram
    // is read by the port rather than dropped by the system, whatever its buffer limit.
    const int perRound = std::max(1, port->ReceiveBufferGranted() / int(noise.size() + 2048));
    int sent = 0;
    for (int round = 0; sent < Datagrams; ++round) {
        for (int i = 0; i < perRound && sent < Datagrams; ++i, ++sent)
            ASSERT_TRUE(Peer->Send(kinds[sent % 3]));
        const QString marker = QStringLiteral("still alive %1").arg(round);
        ASSERT_TRUE(Peer->Send("#0S" + marker.toLatin1() + ";"));
        ASSERT_TRUE(WaitFor([&] { return Rig.Console.Texts().contains(marker); }))
            << marker.toStdString() << ", " << perRound << " a round";
    }
    EXPECT_EQ(port->LostCount(), 0u) << "the noise must have reached the port to be tested";
    EXPECT_EQ(Rig.Value(1), 0.0);
}

TEST_F(UDPPortTest, ReceiveBufferGrantedIsReadBack)
{
    ASSERT_TRUE(Peer);
    TUDPPort *port = OpenPort(*Peer);
    ASSERT_TRUE(port->Connected);
    // The system caps the request at its limit; what the port reports is what it got.
    QFile limit(QStringLiteral("/proc/sys/net/core/rmem_max"));
    ASSERT_TRUE(limit.open(QIODevice::ReadOnly));
    const int rmemMax = limit.readAll().trimmed().toInt();
    EXPECT_EQ(port->ReceiveBufferGranted(), std::min(rmemMax, TUdpSocket::ReceiveBufferWanted));
    port->Disconnect();
    port->Port = QStringLiteral("70000");
    port->Connect();
    EXPECT_FALSE(port->Connected);
    EXPECT_EQ(port->ReceiveBufferGranted(), 0);
}

// While the decoder is held up (as a page switch does), a device that does not wait overflows
// the socket's buffer: the system drops datagrams, and the port counts every one of them.
TEST_F(UDPPortTest, DatagramsDroppedByTheSystemAreCounted)
{
    ASSERT_TRUE(Peer);
    TUDPPort *port = OpenPort(*Peer);
    ASSERT_TRUE(port->Connected);
    const QByteArray padding(60000, 'x');
    // More than twice what the buffer holds (twice the granted size), after one batch the port
    // may have taken before it waits for the decoder.
    const int sent = TUdpBatch::Capacity +
                     2 * (2 * port->ReceiveBufferGranted() / int(padding.size())) + 16;
    {
        std::lock_guard<std::mutex> hold(Rig.Term.DecodeLock);
        for (int i = 0; i < sent; ++i)
            ASSERT_TRUE(Peer->Send("#0S" + QByteArray::number(i) + ";" + padding));
    }
    // Once the port has read all the system kept, a marker finds room, and the drop count
    // travels with it.
    ASSERT_TRUE(WaitFor([&] { return UdpReceiveQueue(port->BoundPort()) == 0; }))
        << UdpReceiveQueue(port->BoundPort()) << " bytes still queued";
    ASSERT_TRUE(Peer->Send("#0Send;"));
    ASSERT_TRUE(WaitFor([&] { return Rig.Console.Texts().contains(QStringLiteral("end")); }));
    EXPECT_GT(port->LostCount(), 0u);
    EXPECT_EQ(port->FramesReceived() + port->LostCount(), uint64_t(sent + 1));
    EXPECT_EQ(uint64_t(Rig.Console.Count()), port->FramesReceived());

    // A new connection counts from zero.
    port->Disconnect();
    port->Connect();
    EXPECT_EQ(port->LostCount(), 0u);
    EXPECT_EQ(port->FramesReceived(), 0u);
}

TEST_F(UDPPortTest, FramesFromOtherSendersAreNotCountedAsReceivedOrLost)
{
    ASSERT_TRUE(Peer);
    TUDPPort *port = OpenPort(*Peer);
    ASSERT_TRUE(port->Connected);
    auto foreign = MakePeer(QStringLiteral("127.0.0.2"));
    foreign->SetRemote(QStringLiteral("127.0.0.1"), QString::number(port->BoundPort()));
    ASSERT_TRUE(foreign->Send("#1F1;#2F2;"));
    ASSERT_TRUE(Peer->Send("#3F3;#0Send;"));
    ASSERT_TRUE(WaitFor([&] { return Rig.Console.Count() == 1; }));
    EXPECT_EQ(port->FramesReceived(), 2u);
    EXPECT_EQ(port->LostCount(), 0u);
}

} // namespace
