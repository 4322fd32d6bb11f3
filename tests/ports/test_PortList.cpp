/*
 * Checks how the static port list connects, sends, echoes and closes, using ports that open
 * nothing real. A TTestPort enters the list in its constructor; the static TQVPort calls or the
 * terminal then act on it, and the tests read its counters and its box's colour. Order of creation
 * decides a port's place in the list, its echo number and its index in Boxes.
 */
#include "PortTestSupport.h"
#include "uPorts.h"
#include "uTerminal.h"

#include <gtest/gtest.h>

using namespace porttest;

namespace {

// A port kind that only records what the list asks of it.
class TTestPort : public TQVPort
{
public:
    explicit TTestPort(bool opens = true) : Opens(opens)
    {
        // The box comes from the factory that is installed at this moment, so the fixture must
        // have set its own before a port is created.
        CreatePortBox();
        EnterList();
    }
    ~TTestPort() override
    {
        // Done here because the base class destructor can no longer reach this class's Disconnect.
        if (Connected)
            Disconnect();
    }
    void Connect() override
    {
        ++Connects;
        // Set before the base class's Connect runs, so that it finds the result already in place.
        Connected = Opens;
        TQVPort::Connect();
    }
    void Disconnect() override
    {
        ++Disconnects;
        Connected = false;
    }
    void StartReceive() override { ++Starts; }
    bool IsLost() const override { return Lost; }
    bool Send(const QString &text) override
    {
        Sent << text;
        return Takes;
    }

    bool Opens;
    bool Lost = false;
    bool Takes = true; // whether Send reports the frame taken
    int Connects = 0, Disconnects = 0, Starts = 0;
    QStringList Sent;
};

class PortList : public ::testing::Test
{
protected:
    PortList()
    {
        // The port owns the box and Boxes keeps only a plain pointer, which must not be used once
        // its port is deleted.
        TQVPort::SetPortBoxFactory([this](TQVPort *) {
            auto box = std::make_unique<TBoxSpy>(Log);
            Boxes.push_back(box.get());
            return box;
        });
    }
    TTerminalRig Rig;
    std::shared_ptr<std::vector<uint32_t>> Log = std::make_shared<std::vector<uint32_t>>();
    std::vector<TBoxSpy *> Boxes;
};

TEST_F(PortList, PortsJoinInCreationOrderAndLeaveOnDestruction)
{
    auto *a = new TTestPort;
    auto *b = new TTestPort;
    auto *c = new TTestPort;
    EXPECT_EQ(TQVPort::PortList(), (std::vector<TQVPort *>{a, b, c}));
    EXPECT_EQ(a->FilterLow.load(), 50);
    EXPECT_EQ(a->FilterHigh.load(), 999);
    EXPECT_FALSE(a->FilterActive.load());
    delete b;
    EXPECT_EQ(TQVPort::PortList(), (std::vector<TQVPort *>{a, c}));
    TQVPort::DeleteAll();
    EXPECT_TRUE(TQVPort::PortList().empty());
}

TEST_F(PortList, FailedPortClosesAllButEveryBoxShowsItsOwnResult)
{
    auto *good = new TTestPort(true);
    auto *bad = new TTestPort(false);
    auto *late = new TTestPort(true);
    TQVPort::ConnectAll();
    EXPECT_FALSE(TQVPort::AllConnected);
    // The failure in the middle does not stop the round: the port after it is still tried once,
    // and then all three are closed, the failed one included.
    for (TTestPort *p : {good, bad, late}) {
        EXPECT_EQ(p->Connects, 1);
        EXPECT_EQ(p->Disconnects, 1);
        EXPECT_FALSE(p->Connected);
    }
    ASSERT_EQ(Boxes.size(), 3u);
    // The colours survive the closing, so the user still sees which port failed.
    EXPECT_EQ(Boxes[0]->Colour, 0x008000u);
    EXPECT_EQ(Boxes[1]->Colour, 0x0000FFu);
    EXPECT_EQ(Boxes[2]->Colour, 0x008000u);
    TQVPort::HideIndicators();
    for (TBoxSpy *box : Boxes)
        EXPECT_FALSE(box->Visible);
}

TEST_F(PortList, NoPortConnectsButSendsNothing)
{
    TQVPort::ConnectAll();
    // An empty list has no port that failed, so it counts as connected, but a send reports false
    // because nobody took the frame.
    EXPECT_TRUE(TQVPort::AllConnected);
    EXPECT_FALSE(TQVPort::SendToPorts(10, QStringLiteral("#10F1;")));
}

TEST_F(PortList, SendFollowsEachPortsFilter)
{
    auto *open = new TTestPort;
    auto *filtered = new TTestPort;
    filtered->FilterActive = true;
    filtered->FilterLow = 100;
    filtered->FilterHigh = 200;
    // Both limits, 100 and 200, belong to the range. Channel 20 passes although it is outside,
    // while 60 is held back, so the filter does not cover the low channels.
    struct
    {
        int Channel;
        int ToOpen, ToFiltered;
    } cases[] = {{150, 1, 1}, {250, 1, 0}, {20, 1, 1}, {60, 1, 0}, {100, 1, 1}, {200, 1, 1}};
    for (const auto &c : cases) {
        open->Sent.clear();
        filtered->Sent.clear();
        EXPECT_TRUE(TQVPort::SendToPorts(c.Channel, QStringLiteral("frame")));
        EXPECT_EQ(open->Sent.size(), c.ToOpen) << c.Channel;
        EXPECT_EQ(filtered->Sent.size(), c.ToFiltered) << c.Channel;
    }
    open->FilterActive = true;
    // The lower limit is still the default 50, so this port now admits 50 to 120 and the other 100
    // to 200.
    open->FilterHigh = 120; // now nobody admits 250
    EXPECT_FALSE(TQVPort::SendToPorts(250, QStringLiteral("frame")));
}

TEST_F(PortList, SendReportsWhetherAPortTookTheFrame)
{
    auto *a = new TTestPort;
    auto *b = new TTestPort;
    a->Takes = false;
    EXPECT_TRUE(TQVPort::SendToPorts(10, QStringLiteral("frame"))) << "b took it";
    b->Takes = false;
    EXPECT_FALSE(TQVPort::SendToPorts(10, QStringLiteral("frame"))) << "asked, but refused";
    // Two sends reached each port: a refusal by one does not keep the other from being asked.
    EXPECT_EQ(a->Sent.size(), 2);
    EXPECT_EQ(b->Sent.size(), 2);
}

TEST_F(PortList, TerminalEchoOnExactlyTheNthPort)
{
    auto *a = new TTestPort;
    auto *b = new TTestPort;
    // The number counts from 1 in list order, and 0 turns the echo off.
    TQVPort::SetTerminalEcho(1);
    EXPECT_TRUE(a->TerminalEcho.load());
    EXPECT_FALSE(b->TerminalEcho.load());
    TQVPort::SetTerminalEcho(2);
    EXPECT_FALSE(a->TerminalEcho.load());
    EXPECT_TRUE(b->TerminalEcho.load());
    TQVPort::SetTerminalEcho(0);
    EXPECT_FALSE(b->TerminalEcho.load());
}

TEST_F(PortList, TerminalEchoStaysWithTheFirstPortAsPortsComeAndGo)
{
    // The number is remembered and applied again whenever the list changes, so the call may come
    // before there are ports.
    TQVPort::SetTerminalEcho(1); // the terminal view is active, the list still empty
    auto *a = new TTestPort;
    EXPECT_TRUE(a->TerminalEcho.load()) << "a port added to an empty list echoes";
    auto *b = new TTestPort;
    EXPECT_FALSE(b->TerminalEcho.load());
    delete a;
    EXPECT_TRUE(b->TerminalEcho.load()) << "removing the first port hands the echo on";
    TQVPort::DeleteAll(); // "Neu" and "Öffnen"
    auto *c = new TTestPort;
    EXPECT_TRUE(c->TerminalEcho.load()) << "the first port read from a file echoes";
    TQVPort::SetTerminalEcho(0);
    EXPECT_FALSE(c->TerminalEcho.load());
    auto *d = new TTestPort;
    EXPECT_FALSE(d->TerminalEcho.load()) << "no echo while the view is inactive";
}

TEST_F(PortList, AnyLostAndStartAllAskEveryPort)
{
    auto *a = new TTestPort;
    auto *b = new TTestPort;
    TQVPort::StartAll();
    EXPECT_EQ(a->Starts, 1);
    EXPECT_EQ(b->Starts, 1);
    EXPECT_FALSE(TQVPort::AnyLost());
    b->Lost = true;
    // One lost port is enough.
    EXPECT_TRUE(TQVPort::AnyLost());
}

TEST_F(PortList, ConnectionTestLeavesPortsClosedWithResults)
{
    auto *good = new TTestPort(true);
    auto *bad = new TTestPort(false);
    Rig.Term.TestNow();
    EXPECT_EQ(good->Connects, 1);
    // The test really opens the port and closes it again; only the box colours remain as the
    // result.
    EXPECT_FALSE(good->Connected);
    EXPECT_FALSE(bad->Connected);
    EXPECT_EQ(Boxes[0]->Colour, 0x008000u);
    EXPECT_EQ(Boxes[1]->Colour, 0x0000FFu);
}

TEST_F(PortList, TerminalWithFailingPortShowsGetrenntAndInterfacePage)
{
    TObserverSpy spy;
    Rig.Term.SetObserver(&spy);
    // The constructor puts the port into the list, so no pointer is needed here.
    new TTestPort(true);
    new TTestPort(false);
    EXPECT_FALSE(Rig.Term.ConnectNow());
    ASSERT_FALSE(spy.Captions.isEmpty());
    // Only the last caption counts, as others may be shown while connecting.
    EXPECT_EQ(spy.Captions.last(), QStringLiteral("Getrennt"));
    EXPECT_EQ(spy.Colours.back(), 0xC0C0C0u);
    EXPECT_EQ(spy.InterfacePageShown, 1);
    EXPECT_EQ(Boxes[1]->Colour, 0x0000FFu);
    // The spy is destroyed before the rig, so the terminal must let go of it first.
    Rig.Term.SetObserver(nullptr);
}

} // namespace
