// Reconnecting by itself: a lost port closes alone and comes back when its device does, while
// the other ports run on. Real devices (pseudo-terminals, loopback UDP) where a port is under
// test; the clock and the machine's device list are the tests' own.
#include "FakePort.h"
#include "PortTestSupport.h"
#include "TestSupport.h"
#include "uComPort.h"
#include "uReconnect.h"
#include "uUDPPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace porttest;
using testsupport::WaitFor;

namespace {

// A machine of the test's own: the serial devices it lists and whether its address is there.
class TFakeScan : public TDeviceScan
{
public:
    std::vector<TSerialDevice> Devices;
    bool AddressPresent = true;
    std::vector<TSerialDevice> SerialDevices() const override { return Devices; }
    bool HasLocalAddress(const QString &) const override { return AddressPresent; }
};

// Remembers whether its port waits for the device.
class TWaitBox : public TPortBox
{
public:
    void ShowIndicator(uint32_t colour) override
    {
        Visible = true;
        Colour = colour;
    }
    void HideIndicator() override { Visible = false; }
    void ShowWaiting(bool waiting) override { Waiting = waiting; }
    bool Visible = false;
    uint32_t Colour = 0;
    bool Waiting = false;
};

constexpr uint32_t Yellow = 0x00FFFF;
constexpr uint32_t Red = 0x0000FF;

class ReconnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQVPort::SetAutoReconnect(true);
        TQVPort::SetPortBoxFactory([this](TQVPort *port) {
            auto box = std::make_unique<TWaitBox>();
            Boxes[port] = box.get();
            return box;
        });
        Reconnect().SetClock([this] { return Now; });
        Reconnect().SetScan(&Scan);
    }
    void TearDown() override
    {
        Rig.Term.Disconnect();
        TQVPort::SetAutoReconnect(false);
    }
    TReconnector &Reconnect() { return Rig.Term.Connection.Reconnect(); }
    TWaitBox &Box(TQVPort *port) { return *Boxes.at(port); }
    bool Waiting(TQVPort *port) { return Reconnect().IsWaiting(port) && Box(port).Waiting; }
    // A path of the test's own that leads to a device, as /dev/serial/by-id names do. The name
    // is unique: the device layer locks a device by its name, and suites run side by side.
    QString Link(const QString &name, const TPty &pty)
    {
        const QString path = Dir.filePath(QFileInfo(Dir.path()).fileName() + u'-' + name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::link(pty.SlavePath(), path));
        return path;
    }
    TUDPPort *UdpPortFor(TUdpSocket &peer)
    {
        auto *udp = new TUDPPort;
        udp->SetIp(QStringLiteral("127.0.0.1"));
        udp->SetPort(QStringLiteral("0"));
        udp->SetClientIp(QStringLiteral("127.0.0.1"));
        udp->SetClientPort(QString::number(peer.LocalPort()));
        return udp;
    }
    static void SendTo(TUdpSocket &peer, TUDPPort *udp, const QByteArray &frame)
    {
        peer.SetRemote(QStringLiteral("127.0.0.1"), QString::number(udp->BoundPort()));
        peer.Send(frame);
    }

    TTerminalRig Rig;
    TFakeScan Scan;
    int64_t Now = 0;
    QTemporaryDir Dir;
    std::map<TQVPort *, TWaitBox *> Boxes;
};

TEST_F(ReconnectTest, AVanishedDeviceComesBackAtItsPathWhileTheOtherPortRunsOn)
{
    auto device = std::make_unique<TPty>();
    auto *serial = new TComPort;
    serial->SetPort(Link(QStringLiteral("ttyACM0"), *device));
    auto peer = MakePeer();
    ASSERT_NE(peer, nullptr);
    TUDPPort *udp = UdpPortFor(*peer);
    ASSERT_TRUE(Rig.Term.ConnectNow());
    ASSERT_TRUE(device->Write("#101F1;"));
    ASSERT_TRUE(WaitFor([&] { return Rig.Value(101) == 1; }));

    device->CloseMaster();
    ASSERT_TRUE(WaitFor([&] { return Waiting(serial); }));
    EXPECT_TRUE(Rig.Term.Connected) << "a lost port alone does not disconnect";
    EXPECT_EQ(Rig.Term.Connection.State(), TConnectionState::Connected);
    EXPECT_FALSE(serial->Connected);
    EXPECT_TRUE(Box(serial).Visible);
    EXPECT_EQ(Box(serial).Colour, Yellow);
    EXPECT_TRUE(serial->ErrorText().startsWith(QStringLiteral("Verbindung verloren: ")))
        << qPrintable(serial->ErrorText());

    // Meanwhile the UDP port receives and sends as before.
    SendTo(*peer, udp, "#102F7;");
    ASSERT_TRUE(WaitFor([&] { return Rig.Value(102) == 7; }));
    EXPECT_TRUE(Rig.Term.Send(110, QStringLiteral("#110F3;")));
    char buf[64];
    qsizetype len = 0;
    QHostAddress from;
    ASSERT_EQ(peer->Receive(buf, sizeof buf, len, from, 5000), TUdpSocket::TResult::Datagram);
    EXPECT_EQ(QByteArray(buf, len), "#110F3;");

    // The board is back under the same name; the next try, half a second on, opens it.
    device = std::make_unique<TPty>();
    Link(QStringLiteral("ttyACM0"), *device);
    Now += TReconnector::RetryMs;
    ASSERT_TRUE(WaitFor([&] { return serial->Connected && !Reconnect().IsWaiting(serial); }));
    EXPECT_FALSE(Box(serial).Waiting);
    EXPECT_FALSE(Box(serial).Visible) << "a connected port shows no indicator";
    ASSERT_TRUE(device->Write("#101F2;"));
    ASSERT_TRUE(WaitFor([&] { return Rig.Value(101) == 2; }));
    EXPECT_TRUE(Rig.Term.Send(103, QStringLiteral("#103F5;")));
    EXPECT_EQ(device->Read(7), "#103F5;");
    EXPECT_TRUE(udp->Connected);
}

TEST_F(ReconnectTest, AUsbDeviceIsFoundAgainUnderANewNameByWhoItIs)
{
    auto device = std::make_unique<TPty>();
    auto *serial = new TComPort;
    const QString first = Link(QStringLiteral("ttyACM0"), *device);
    serial->SetPort(first);
    Scan.Devices = {{first, "Arduino Uno", "Arduino", true, true, "A1B2C3", 0x2341, 0x0043}};
    ASSERT_TRUE(Rig.Term.ConnectNow());

    device->CloseMaster();
    QFile::remove(first); // the old name is gone
    ASSERT_TRUE(WaitFor([&] { return Waiting(serial); }));

    // Another board of the same make is listed first; it has another serial number.
    TPty other;
    auto back = std::make_unique<TPty>();
    const QString otherPath = Link(QStringLiteral("ttyACM1"), other);
    const QString newPath = Link(QStringLiteral("ttyACM2"), *back);
    Scan.Devices = {{otherPath, "Arduino Uno", "Arduino", true, true, "Z9Z9Z9", 0x2341, 0x0043},
                    {newPath, "Arduino Uno", "Arduino", true, true, "A1B2C3", 0x2341, 0x0043}};
    Now += TReconnector::RetryMs;
    ASSERT_TRUE(WaitFor([&] { return serial->Connected; }));
    EXPECT_EQ(serial->GetPort(), newPath);
    ASSERT_TRUE(back->Write("#104F9;"));
    ASSERT_TRUE(WaitFor([&] { return Rig.Value(104) == 9; }));
}

TEST(SerialIdentity, ADeviceIsKnownBySerialNumberElseByItsIds)
{
    const TSerialDevice board{"/dev/ttyACM1", "", "", true, true, "A1", 0x2341, 0x0043};
    const TSerialDevice noSerial{"/dev/ttyUSB0", "", "", true, true, "", 0x10C4, 0xEA60};
    const TSerialDevice pty{"/dev/pts/3", "", "", false, true, "", 0, 0};
    const struct
    {
        TSerialIdentity who;
        TSerialDevice device;
        bool same;
    } cases[] = {
        {{"A1", 0x2341, 0x0043}, board, true},
        {{"A2", 0x2341, 0x0043}, board, false}, // same make, another board
        {{"A1", 0x1234, 0x0043}, board, false}, // a serial number of another maker's range
        {{"A1", 0, 0}, board, true},
        {{"", 0x10C4, 0xEA60}, noSerial, true},
        {{"", 0x10C4, 0xEA61}, noSerial, false},
        {{"", 0, 0}, pty, false}, // known by its path alone
        {{"", 0, 0}, board, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.who.Matches(c.device), c.same)
            << qPrintable(c.who.SerialNumber) << " " << c.who.VendorId << " "
            << qPrintable(c.device.Location);
    const std::vector<TSerialDevice> present{board, noSerial};
    EXPECT_EQ(FindDevice(present, QStringLiteral("/dev/ttyUSB0")), &present[1]);
    EXPECT_EQ(FindDevice(present, QStringLiteral("/dev/ttyUSB9")), nullptr);
}

TEST_F(ReconnectTest, AUdpDeviceThatRestartsNeedsNoReconnect)
{
    auto peer = MakePeer();
    ASSERT_NE(peer, nullptr);
    const QString peerPort = QString::number(peer->LocalPort());
    TUDPPort *udp = UdpPortFor(*peer);
    ASSERT_TRUE(Rig.Term.ConnectNow());
    SendTo(*peer, udp, "#105F1;");
    ASSERT_TRUE(WaitFor([&] { return Rig.Value(105) == 1; }));

    // The device restarts: its socket closes, frames sent meanwhile go nowhere, and it binds
    // its port again.
    peer.reset();
    Rig.Term.Send(106, QStringLiteral("#106F1;"));
    auto restarted = std::make_unique<TUdpSocket>();
    ASSERT_TRUE(restarted->Bind(QStringLiteral("127.0.0.1"), peerPort));
    Now += 3 * TReconnector::RetryMs;
    SendTo(*restarted, udp, "#105F2;");
    ASSERT_TRUE(WaitFor([&] { return Rig.Value(105) == 2; }));
    EXPECT_TRUE(Rig.Term.Send(106, QStringLiteral("#106F2;")));
    char buf[64];
    qsizetype len = 0;
    QHostAddress from;
    ASSERT_EQ(restarted->Receive(buf, sizeof buf, len, from, 5000), TUdpSocket::TResult::Datagram);
    EXPECT_EQ(QByteArray(buf, len), "#106F2;");
    EXPECT_FALSE(Reconnect().IsWaiting(udp));
    EXPECT_FALSE(Box(udp).Visible);
}

TEST_F(ReconnectTest, AUdpPortWhoseAddressLeftTheMachineWaitsForIt)
{
    auto peer = MakePeer();
    ASSERT_NE(peer, nullptr);
    TUDPPort *udp = UdpPortFor(*peer);
    ASSERT_TRUE(Rig.Term.ConnectNow());

    Scan.AddressPresent = false; // the network adapter was pulled
    Now += TReconnector::RetryMs;
    ASSERT_TRUE(WaitFor([&] { return Waiting(udp); }));
    EXPECT_FALSE(udp->Connected);
    EXPECT_TRUE(udp->ErrorText().contains(QStringLiteral("127.0.0.1")))
        << qPrintable(udp->ErrorText());

    Scan.AddressPresent = true;
    Now += TReconnector::RetryMs;
    ASSERT_TRUE(WaitFor([&] { return udp->Connected && !Reconnect().IsWaiting(udp); }));
    SendTo(*peer, udp, "#107F4;");
    ASSERT_TRUE(WaitFor([&] { return Rig.Value(107) == 4; }));
}

TEST_F(ReconnectTest, TrennenEndsTheWaitingAndTheBoxSaysWhy)
{
    auto *port = new FakePort;
    ASSERT_TRUE(Rig.Term.ConnectNow());
    port->canOpen = false;
    port->lost = true;
    ASSERT_TRUE(WaitFor([&] { return Waiting(port); }));
    port->lost = false; // closed, it reports nothing more
    const int tries = port->connects;

    Rig.Term.Disconnect();
    EXPECT_FALSE(Reconnect().AnyWaiting());
    EXPECT_FALSE(Box(port).Waiting);
    EXPECT_EQ(Box(port).Colour, Red);
    port->canOpen = true;
    Now += 10 * TReconnector::RetryMs;
    QCoreApplication::processEvents();
    EXPECT_EQ(port->connects, tries) << "no try after Trennen";

    // The next "Verbinden" opens it as every other port, and frames reach it again.
    ASSERT_TRUE(Rig.Term.ConnectNow());
    EXPECT_TRUE(Rig.Term.Send(120, QStringLiteral("#120F1;")));
    EXPECT_EQ(port->sent, QStringList({"#120F1;"}));
}

TEST_F(ReconnectTest, WithoutTheSettingALostDeviceDisconnectsEverything)
{
    TQVPort::SetAutoReconnect(false);
    auto *lost = new FakePort;
    auto *other = new FakePort;
    ASSERT_TRUE(Rig.Term.ConnectNow());
    lost->lost = true;
    ASSERT_TRUE(WaitFor([&] { return !Rig.Term.Connected; }));
    EXPECT_FALSE(other->Connected);
    EXPECT_FALSE(Reconnect().AnyWaiting());
    EXPECT_EQ(Box(lost).Colour, Red);
}

// The timing alone, on a clock of the test's own: one fake port, lost, that the reconnector
// tries at the times recorded in Tries.
struct TLostPort
{
    TTerminal Terminal;
    TReconnector Rec{Terminal};
    std::unique_ptr<FakePort> Port = std::make_unique<FakePort>();
    int64_t Now = 0;
    std::vector<int64_t> Tries;

    TLostPort()
    {
        TQVPort::SetAutoReconnect(true);
        Port->onConnect = [this] { Tries.push_back(Now); };
        Rec.SetClock([this] { return Now; });
        Port->Connect();
        Port->lost = true;
        Port->canOpen = false;
        Rec.TakeLost();
        Port->lost = false;
        Tries.clear();
    }
    ~TLostPort() { TQVPort::SetAutoReconnect(false); }
};

// The lost port is tried every 500 ms, so it is back at the first try after its device
// returns, well within a second.
TEST(ReconnectTiming, TriesEveryHalfSecondAndIsBackWithinOneSecond)
{
    const int64_t returns[] = {0, 10, 499, 500, 501, 1234, 2999, 4000};
    for (const int64_t back : returns) {
        TLostPort t;
        ASSERT_TRUE(t.Rec.IsWaiting(t.Port.get()));
        int64_t connectedAt = -1;
        for (t.Now = 0; t.Now <= 6000 && connectedAt < 0; t.Now += 10) {
            t.Port->canOpen = t.Now >= back;
            t.Rec.Poll();
            if (t.Port->Connected)
                connectedAt = t.Now;
        }
        ASSERT_GE(connectedAt, 0) << "device back at " << back;
        EXPECT_LT(connectedAt - back, 1000) << back;
        EXPECT_GE(connectedAt, back);
        for (size_t i = 0; i < t.Tries.size(); ++i)
            EXPECT_EQ(t.Tries[i], int64_t(i + 1) * TReconnector::RetryMs) << "back at " << back;
        EXPECT_FALSE(t.Rec.IsWaiting(t.Port.get()));
    }
}

TEST(ReconnectTiming, ALatePollTriesOnceAndKeepsTheGrid)
{
    TLostPort t;
    for (const int64_t at : {1700, 1990, 2000, 2400, 2500}) {
        t.Now = at;
        t.Rec.Poll();
    }
    EXPECT_EQ(t.Tries, (std::vector<int64_t>{1700, 2000, 2500}));
}

} // namespace
