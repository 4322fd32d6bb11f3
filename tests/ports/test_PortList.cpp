#include "FakePort.h"
#include "uTerminal.h"

#include <gtest/gtest.h>

namespace {

class PortListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTerminal(&terminal);
        TQVPort::SetPortBoxFactory([this](TQVPort *) {
            auto box = std::make_unique<SpyPortBox>();
            boxes.push_back(box.get());
            return box;
        });
    }
    void TearDown() override
    {
        TQVPort::DeleteAll();
        TQVPort::SetPortBoxFactory({});
        SetTerminal(nullptr);
    }
    FakePort *AddPort()
    {
        auto *p = new FakePort;
        // FakePort has no constructor of its own; give it a box the way the kinds do.
        p->PortBox = std::make_unique<SpyPortBox>();
        boxes.push_back(static_cast<SpyPortBox *>(p->PortBox.get()));
        return p;
    }

    TTerminal terminal;
    std::vector<SpyPortBox *> boxes;
};

TEST_F(PortListTest, EmptyListConnectsButSendsNothing)
{
    TQVPort::ConnectAll();
    EXPECT_TRUE(TQVPort::AllConnected);
    EXPECT_FALSE(TQVPort::SendToPorts(10, QStringLiteral("#10F1;")));
}

TEST_F(PortListTest, ListKeepsCreationOrderAndDeleteAllEmptiesIt)
{
    FakePort *a = AddPort();
    FakePort *b = AddPort();
    ASSERT_EQ(TQVPort::PortList().size(), 2u);
    EXPECT_EQ(TQVPort::PortList()[0], a);
    EXPECT_EQ(TQVPort::PortList()[1], b);
    EXPECT_EQ(a->FilterLow, 50);
    EXPECT_EQ(a->FilterHigh, 999);
    EXPECT_FALSE(a->FilterActive);
    TQVPort::DeleteAll();
    EXPECT_TRUE(TQVPort::PortList().empty());
}

TEST_F(PortListTest, SendRespectsEachPortsFilter)
{
    FakePort *first = AddPort();
    FakePort *second = AddPort();
    second->FilterActive = true;
    second->FilterLow = 100;
    second->FilterHigh = 200;
    TQVPort::ConnectAll();
    ASSERT_TRUE(TQVPort::AllConnected);

    struct Case { int channel; bool toFirst; bool toSecond; };
    const Case cases[] = {{150, true, true}, {250, true, false}, {20, true, true},
                          {99, true, false}, {100, true, true},  {200, true, true}, {201, true, false}};
    for (const auto &c : cases) {
        first->sent.clear();
        second->sent.clear();
        const QString frame = QStringLiteral("#%1F1;").arg(c.channel);
        EXPECT_TRUE(TQVPort::SendToPorts(c.channel, frame));
        EXPECT_EQ(first->sent.size(), c.toFirst ? 1 : 0) << c.channel;
        EXPECT_EQ(second->sent.size(), c.toSecond ? 1 : 0) << c.channel;
    }
    second->FilterActive = false;
    first->FilterActive = true;
    first->FilterLow = first->FilterHigh = 500;
    first->sent.clear();
    EXPECT_TRUE(TQVPort::SendToPorts(400, QStringLiteral("#400F1;")));
    EXPECT_TRUE(first->sent.isEmpty());
}

TEST_F(PortListTest, ConnectAllTriesEveryPortAndShowsEachResult)
{
    FakePort *a = AddPort();
    FakePort *b = AddPort();
    FakePort *c = AddPort();
    b->canOpen = false;
    TQVPort::ConnectAll();
    EXPECT_FALSE(TQVPort::AllConnected);
    EXPECT_EQ(c->connects, 1);
    EXPECT_FALSE(a->Connected || b->Connected || c->Connected);
    EXPECT_EQ(boxes[0]->colour, 0x008000u);
    EXPECT_EQ(boxes[1]->colour, 0x0000FFu);
    EXPECT_EQ(boxes[2]->colour, 0x008000u);
    TQVPort::HideIndicators();
    EXPECT_FALSE(boxes[0]->visible || boxes[1]->visible || boxes[2]->visible);
}

TEST_F(PortListTest, ConnectionTestLeavesPortsClosedWithTheirColours)
{
    FakePort *working = AddPort();
    FakePort *missing = AddPort();
    missing->canOpen = false;
    TQVPort::ConnectionTest();
    EXPECT_FALSE(TQVPort::Testing);
    EXPECT_FALSE(working->Connected);
    EXPECT_FALSE(missing->Connected);
    EXPECT_TRUE(boxes[0]->visible);
    EXPECT_EQ(boxes[0]->colour, 0x008000u);
    EXPECT_EQ(boxes[1]->colour, 0x0000FFu);

    terminal.Connected = true; // no test while connected
    TQVPort::ConnectionTest();
    EXPECT_EQ(working->connects, 1);
    terminal.Connected = false;
}

TEST_F(PortListTest, TerminalEchoGoesToOnePort)
{
    FakePort *a = AddPort();
    FakePort *b = AddPort();
    TQVPort::SetTerminalEcho(1);
    EXPECT_TRUE(a->TerminalEcho);
    EXPECT_FALSE(b->TerminalEcho);
    TQVPort::SetTerminalEcho(2);
    EXPECT_FALSE(a->TerminalEcho);
    EXPECT_TRUE(b->TerminalEcho);
    TQVPort::SetTerminalEcho(0);
    EXPECT_FALSE(a->TerminalEcho || b->TerminalEcho);
}

TEST_F(PortListTest, AnyLostAsksEveryPort)
{
    FakePort *a = AddPort();
    FakePort *b = AddPort();
    EXPECT_FALSE(TQVPort::AnyLost());
    b->lost = true;
    EXPECT_TRUE(TQVPort::AnyLost());
    (void)a;
}

} // namespace
