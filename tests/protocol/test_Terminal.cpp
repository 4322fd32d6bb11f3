#include "FakePort.h"
#include "uFormulaBase.h"
#include "uTerminal.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

class SpyObserver : public TTerminalObserver
{
public:
    QStringList captions;
    QList<uint32_t> colours;
    bool aliveVisible = false;
    uint32_t aliveColour = 1;
    int interfacePage = 0;
    int hideCompile = 0;
    int viewStatus = 0;
    int flushes = 0;
    void ShowConnectStatus(uint32_t c, const QString &caption) override
    {
        colours << c;
        captions << caption;
    }
    void ShowAlive(bool v, uint32_t c) override
    {
        aliveVisible = v;
        aliveColour = c;
    }
    void HideCompileStates() override { ++hideCompile; }
    void UpdateViewStatus() override { ++viewStatus; }
    void FlushTerminalView() override { ++flushes; }
    void ShowInterfacePage() override { ++interfacePage; }
};

class StreamElement : public TFormulaBase
{
public:
    int starts = 0;
    int stops = 0;
    void StreamStart() override { ++starts; }
    void StreamStop() override { ++stops; }
};

class TerminalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTerminal(&terminal);
        terminal.SetObserver(&observer);
        notify.RunNotify = true;
        elements.Sheets = {{&notify, &quiet}};
        SetElementSource(&elements);
    }
    void TearDown() override
    {
        TQVPort::DeleteAll();
        SetElementSource(nullptr);
        SetTerminal(nullptr);
    }
    // Runs Connect; action is called once from inside the connected loop. A loop that is
    // still running after ten seconds is ended and reported.
    void ConnectAndRun(const std::function<void()> &action)
    {
        QTimer poll;
        bool done = false;
        int ticks = 0;
        QObject::connect(&poll, &QTimer::timeout, &terminal, [&] {
            if (terminal.Connected && !done) {
                done = true;
                action();
            } else if (++ticks > 10000) {
                ADD_FAILURE() << "connected loop did not end";
                terminal.Disconnect();
            }
        });
        poll.start(1);
        terminal.Connect();
    }

    TTerminal terminal;
    SpyObserver observer;
    StreamElement notify, quiet;
    TElementLists elements;
};

TEST_F(TerminalTest, ConnectWithoutPortsRunsUntilDisconnect)
{
    bool wasConnected = false;
    ConnectAndRun([&] {
        wasConnected = terminal.Connected;
        EXPECT_TRUE(terminal.Timer.isActive());
        EXPECT_TRUE(observer.aliveVisible);
        terminal.Connect(); // nested call while connected does nothing
        terminal.Disconnect();
    });
    EXPECT_TRUE(wasConnected);
    EXPECT_FALSE(terminal.Connected);
    EXPECT_FALSE(terminal.Timer.isActive());
    EXPECT_EQ(observer.captions, (QStringList{"Verbinden...", "Verbunden", "Getrennt"}));
    EXPECT_EQ(observer.colours, (QList<uint32_t>{0x00FFFF, 0x00FF00, 0xC0C0C0}));
    EXPECT_FALSE(observer.aliveVisible);
    EXPECT_EQ(observer.hideCompile, 1);
    EXPECT_EQ(notify.starts, 1);
    EXPECT_EQ(notify.stops, 1);
    EXPECT_EQ(quiet.starts + quiet.stops, 0);
}

TEST_F(TerminalTest, ConnectArrivingWhileConnectingIsIgnored)
{
    auto *port = new FakePort;
    // A second click on "Verbinden": it runs inside the first connect's event processing.
    QTimer::singleShot(0, &terminal, [&] { terminal.Connect(); });
    ConnectAndRun([&] { terminal.Disconnect(); });
    EXPECT_FALSE(terminal.Connected) << "after Trennen nothing connects again";
    EXPECT_FALSE(terminal.Connecting);
    EXPECT_EQ(port->connects, 1);
    EXPECT_EQ(observer.captions, (QStringList{"Verbinden...", "Verbunden", "Getrennt"}));
}

TEST_F(TerminalTest, ConnectWaitsForTheConnectionTest)
{
    auto *port = new FakePort;
    TQVPort::Testing = true;
    terminal.Connect();
    TQVPort::Testing = false;
    EXPECT_FALSE(terminal.Connected);
    EXPECT_EQ(port->connects, 0);
    EXPECT_TRUE(observer.captions.isEmpty());
}

TEST_F(TerminalTest, DisconnectWhileDisconnectedDoesNothing)
{
    terminal.Disconnect();
    EXPECT_TRUE(observer.captions.isEmpty());
    EXPECT_EQ(notify.stops, 0);
}

TEST_F(TerminalTest, FailingPortLeavesEveryPortClosed)
{
    auto *good = new FakePort;
    auto *bad = new FakePort;
    bad->canOpen = false;
    terminal.Connect(); // returns at once: nothing to loop for
    EXPECT_FALSE(terminal.Connected);
    EXPECT_EQ(good->connects, 1);
    EXPECT_EQ(bad->connects, 1);
    EXPECT_FALSE(good->Connected);
    EXPECT_FALSE(bad->Connected);
    EXPECT_EQ(good->starts, 0);
    EXPECT_EQ(observer.captions.last(), QStringLiteral("Getrennt"));
    EXPECT_EQ(observer.colours.last(), 0xC0C0C0u);
    EXPECT_EQ(observer.interfacePage, 1);
    EXPECT_FALSE(terminal.Timer.isActive());
    EXPECT_EQ(notify.stops, 1);
}

TEST_F(TerminalTest, LostDeviceDisconnectsFromTheLoop)
{
    auto *port = new FakePort;
    ConnectAndRun([&] {
        EXPECT_EQ(port->starts, 1);
        port->lost = true;
    });
    EXPECT_FALSE(terminal.Connected);
    EXPECT_FALSE(port->Connected);
    EXPECT_EQ(port->disconnects, 1);
    EXPECT_EQ(observer.captions.last(), QStringLiteral("Getrennt"));
    EXPECT_GT(observer.flushes, 0);
}

TEST_F(TerminalTest, SendGoesThroughThePortsOnlyWhileConnected)
{
    auto *port = new FakePort;
    EXPECT_FALSE(terminal.Send(5, QStringLiteral("#5F1;")));
    bool sent = false;
    ConnectAndRun([&] {
        sent = terminal.Send(5, QStringLiteral("#5F1;"));
        terminal.Disconnect();
    });
    EXPECT_TRUE(sent);
    EXPECT_EQ(port->sent, QStringList{"#5F1;"});
}

TEST_F(TerminalTest, AliveDotBlinksWithTheTimer)
{
    ConnectAndRun([&] {
        const uint32_t first = observer.aliveColour;
        terminal.OnTimer();
        const uint32_t second = observer.aliveColour;
        terminal.OnTimer();
        EXPECT_NE(first, second);
        EXPECT_EQ(observer.aliveColour, first);
        EXPECT_TRUE(first == 0xFFFFFFu || first == 0u);
        terminal.Disconnect();
    });
    EXPECT_FALSE(observer.aliveVisible);
}

TEST_F(TerminalTest, DependentAndWriterBookkeeping)
{
    TFormulaBase a, b;
    terminal.AddDependent(3, &a);
    terminal.AddDependent(3, &a);
    terminal.AddDependent(3, &b);
    terminal.AddWriter(3, &a); // already a dependent
    terminal.AddWriter(4, &a);
    EXPECT_EQ(terminal.Kanal[3].Dependents.Count(), 2);
    EXPECT_EQ(terminal.Kanal[3].Dependents[0], &a);
    EXPECT_EQ(terminal.Kanal[3].Dependents[1], &b);
    EXPECT_EQ(terminal.Kanal[3].Writers.Count(), 0);
    EXPECT_EQ(terminal.Kanal[4].Writers.Count(), 1);
    EXPECT_FALSE(terminal.Kanal[4].InUse);
    terminal.ClearDependents();
    terminal.ClearWriters();
    EXPECT_EQ(terminal.Kanal[3].Dependents.Count(), 0);
    EXPECT_EQ(terminal.Kanal[4].Writers.Count(), 0);
    EXPECT_TRUE(terminal.Kanal[3].InUse); // cleared only at start-up
}

} // namespace
