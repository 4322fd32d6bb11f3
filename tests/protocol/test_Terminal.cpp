/*
 * Drives a terminal through connecting, testing, sending, decoding and disconnecting, with fake
 * ports in place of devices. The fixture registers the terminal and two elements, and a spy
 * observer records what the terminal reports, so that tests can compare captions, colours and
 * counters afterwards. Connect only starts the work and the event loop carries it on, so tests
 * that use it wait with WaitFor; ConnectNow returns with the outcome. Ports join a shared list
 * when created and are deleted after each test.
 */
#include "FakePort.h"
#include "uFormulaBase.h"
#include "WiredTerminal.h"
#include "uTerminal.h"

#include <QTimer>
#include <gtest/gtest.h>

using testsupport::WaitFor;

namespace {

class SpyObserver : public TTerminalObserver
{
public:
    QStringList captions;
    QList<uint32_t> colours;
    bool aliveVisible = false;
    // Neither black nor white, so a colour that was never reported cannot pass for one of the two.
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
        // Only notify asks for stream notifications. Both elements sit on the same sheet, so quiet
        // must stay at zero while notify counts.
        notify.RunNotify = true;
        elements.Sheets = {{&notify, &quiet}};
        SetElementSource(&elements);
    }
    void TearDown() override
    {
        // Tests create ports with new and mostly leave them to this call, which is reached after a
        // failed ASSERT too. The ports go while the terminal and the element source are still
        // registered.
        TQVPort::DeleteAll();
        SetElementSource(nullptr);
        SetTerminal(nullptr);
    }
    // Connects, runs action once connected, and lets events run until the terminal is
    // disconnected again (by action or by the connection itself); after ten seconds it ends the
    // connection and reports it.
    void ConnectAndRun(const std::function<void()> &action)
    {
        // A failed ASSERT leaves only this helper: action does not run and the calling test goes
        // on. Flags such as ran and wasConnected in the tests reveal that case.
        ASSERT_TRUE(terminal.ConnectNow());
        action();
        if (!WaitFor([&] { return !terminal.Connected; })) {
            ADD_FAILURE() << "still connected";
            terminal.Disconnect();
        }
    }
    TConnectionState State() const { return terminal.Connection.State(); }

    TWiredTerminal terminal;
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
        // The caption list checked below has exactly three entries, so a second connection attempt
        // would show up there.
        terminal.Connect(); // a second click while connected does nothing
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

TEST_F(TerminalTest, ConnectReturnsAtOnceAndTheEventLoopOpensThePorts)
{
    auto *port = new FakePort;
    // Connect sets the state and shows the caption, nothing more. The port stays untouched until
    // WaitFor lets events through.
    terminal.Connect();
    EXPECT_EQ(State(), TConnectionState::Connecting);
    EXPECT_EQ(port->connects, 0) << "no port opens inside the click";
    EXPECT_EQ(observer.captions, QStringList{"Verbinden..."});
    ASSERT_TRUE(WaitFor([&] { return State() == TConnectionState::Connected; }));
    EXPECT_EQ(port->connects, 1);
    EXPECT_EQ(port->starts, 1);
    terminal.Disconnect();
    EXPECT_EQ(State(), TConnectionState::Disconnected);
}

// Every click in every state: where the connection settles, and how often the port opened.
TEST_F(TerminalTest, ClicksInEveryState)
{
    enum Click { Connect, Disconnect, Test };
    struct Case
    {
        TConnectionState from;
        Click click;
        TConnectionState settled;
        int connects;
    };
    using S = TConnectionState;
    // Each row gives the starting state, the click, the state after settling and the number of
    // port openings. The count separates rows that settle alike: from Disconnected, a test opens
    // the port once and a Disconnect never does.
    const Case cases[] = {
        {S::Disconnected, Connect, S::Connected, 1},
        {S::Disconnected, Disconnect, S::Disconnected, 0},
        {S::Disconnected, Test, S::Disconnected, 1},
        {S::Connecting, Connect, S::Connected, 1},        // the second click is ignored
        {S::Connecting, Disconnect, S::Disconnected, 0},  // cancelled before the port opened
        {S::Connecting, Test, S::Connected, 1},           // no test while connecting
        {S::Connected, Connect, S::Connected, 1},
        {S::Connected, Disconnect, S::Disconnected, 1},
        {S::Connected, Test, S::Connected, 1},
        {S::Testing, Connect, S::Disconnected, 1},        // the test runs to its end
        {S::Testing, Disconnect, S::Disconnected, 0},     // the test is cancelled
        {S::Testing, Test, S::Disconnected, 1},
    };
    for (const Case &k : cases) {
        auto *port = new FakePort;
        // No events are run between reaching the starting state and the click, so Connecting and
        // Testing are still pending when the click arrives.
        switch (k.from) {
        case S::Connecting: terminal.Connect(); break;
        case S::Connected: ASSERT_TRUE(terminal.ConnectNow()); break;
        case S::Testing: terminal.Connection.ConnectionTest(); break;
        default: break;
        }
        ASSERT_EQ(State(), k.from);
        switch (k.click) {
        case Connect: terminal.Connect(); break;
        case Disconnect: terminal.Disconnect(); break;
        case Test: TQVPort::ConnectionTest(); break;
        }
        EXPECT_TRUE(WaitFor([&] {
            return State() != S::Connecting && State() != S::Testing;
        }));
        const int row = int(&k - cases);
        EXPECT_EQ(State(), k.settled) << "case " << row;
        EXPECT_EQ(terminal.Connected, k.settled == S::Connected) << "case " << row;
        EXPECT_EQ(port->connects, k.connects) << "case " << row;
        EXPECT_EQ(port->Connected, k.settled == S::Connected) << "case " << row;
        // The next row expects to start disconnected and with its own port as the only one in the
        // list.
        terminal.Disconnect();
        TQVPort::DeleteAll();
    }
}

TEST_F(TerminalTest, CancelledConnectShowsDisconnectedWithoutTheInterfacePage)
{
    // Ports open in the order of creation here: the first one opens, its callback queues the
    // Disconnect, and the second is never reached.
    auto *first = new FakePort;
    auto *second = new FakePort;
    // "Trennen" arrives while the first port opens: it runs before the next step.
    first->onConnect = [&] { QTimer::singleShot(0, &terminal, [&] { terminal.Disconnect(); }); };
    terminal.Connect();
    ASSERT_TRUE(WaitFor([&] { return State() == TConnectionState::Disconnected; }));
    EXPECT_EQ(first->connects, 1);
    EXPECT_EQ(second->connects, 0);
    EXPECT_FALSE(first->Connected);
    EXPECT_EQ(observer.captions, (QStringList{"Verbinden...", "Getrennt"}));
    // A cancel does not count as a failure. A port that cannot open does bring up the interface
    // page, as FailingPortLeavesEveryPortClosed checks.
    EXPECT_EQ(observer.interfacePage, 0);
    EXPECT_EQ(first->starts, 0);
}

TEST_F(TerminalTest, PortRemovedWhileConnectingIsSkipped)
{
    // The second port is deleted between two steps of connecting, so a step holding on to its
    // pointer would touch freed memory. The connection must still complete with the port that is
    // left.
    auto *first = new FakePort;
    auto *second = new FakePort;
    // "Entfernen" on the second port while the first opens.
    first->onConnect = [&] { QTimer::singleShot(0, &terminal, [&] { delete second; }); };
    terminal.Connect();
    ASSERT_TRUE(WaitFor([&] { return State() == TConnectionState::Connected; }));
    EXPECT_TRUE(first->Connected);
    EXPECT_EQ(TQVPort::PortList().size(), 1u);
    terminal.Disconnect();
}

TEST_F(TerminalTest, DisconnectWhileDisconnectedDoesNothing)
{
    terminal.Disconnect();
    EXPECT_TRUE(observer.captions.isEmpty());
    EXPECT_EQ(notify.stops, 0);
}

TEST_F(TerminalTest, FailingPortLeavesEveryPortClosed)
{
    // The good port opens first and must be closed again once the bad one refuses. It is never
    // started, since opening did not succeed for both.
    auto *good = new FakePort;
    auto *bad = new FakePort;
    bad->canOpen = false;
    EXPECT_FALSE(terminal.ConnectNow());
    EXPECT_EQ(good->connects, 1);
    EXPECT_EQ(bad->connects, 1);
    EXPECT_FALSE(good->Connected);
    EXPECT_FALSE(bad->Connected);
    EXPECT_EQ(good->starts, 0);
    EXPECT_EQ(observer.captions.last(), QStringLiteral("Getrennt"));
    EXPECT_EQ(observer.colours.last(), 0xC0C0C0u);
    EXPECT_EQ(observer.interfacePage, 1);
    EXPECT_FALSE(terminal.Timer.isActive());
    // The elements hear a stop even though the connection never came about.
    EXPECT_EQ(notify.stops, 1);
}

TEST_F(TerminalTest, LostDeviceDisconnectsFromTheLoop)
{
    auto *port = new FakePort;
    ConnectAndRun([&] {
        EXPECT_EQ(port->starts, 1);
        // Only marks the device as gone; the test does not call Disconnect. ConnectAndRun passes
        // only if the terminal notices the loss while events run.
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
    // Refused and not queued: the port's list ends up with just the frame sent while connected.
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
    bool ran = false;
    ConnectAndRun([&] {
        ran = true;
        EXPECT_TRUE(observer.aliveVisible);
        // Each tick flips the dot between white and black; it stays shown.
        uint32_t seen[3];
        // The ticks are called by hand. Which colour comes first is left open; XOR with 0xFFFFFF
        // turns white into 0 and back, so the third tick must repeat the first.
        for (uint32_t &colour : seen) {
            terminal.OnTimer();
            EXPECT_TRUE(observer.aliveVisible);
            colour = observer.aliveColour;
        }
        EXPECT_TRUE(seen[0] == 0xFFFFFFu || seen[0] == 0u) << seen[0];
        EXPECT_EQ(seen[1], seen[0] ^ 0xFFFFFFu);
        EXPECT_EQ(seen[2], seen[0]);
        terminal.Disconnect();
    });
    EXPECT_TRUE(ran) << "the connected callback never ran";
    EXPECT_FALSE(observer.aliveVisible);
    // Ticks after the disconnect leave the dot hidden.
    terminal.OnTimer();
    EXPECT_FALSE(observer.aliveVisible);
}

// Adding an element twice to a channel keeps one entry, in order of arrival, and a writer that
// already depends on the channel is not listed again. Channel 3 thus ends with a and b as
// dependents and no writer.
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
    // A writer alone does not mark the channel as in use. A dependent does, and that mark outlasts
    // ClearDependents.
    EXPECT_FALSE(terminal.Kanal[4].InUse);
    terminal.ClearDependents();
    terminal.ClearWriters();
    EXPECT_EQ(terminal.Kanal[3].Dependents.Count(), 0);
    EXPECT_EQ(terminal.Kanal[4].Writers.Count(), 0);
    EXPECT_TRUE(terminal.Kanal[3].InUse); // cleared only at start-up
}

// Counts the interruptions, which tells one call per element from one call per channel.
class GapElement : public TFormulaBase
{
public:
    int gaps = 0;
    void ValueGap() override { ++gaps; }
};

TEST_F(TerminalTest, ALostPortInterruptsTheElementsOfTheChannelsItDelivered)
{
    auto *lost = new FakePort;
    auto *other = new FakePort;
    GapElement a, b, c;
    terminal.AddDependent(101, &a);
    terminal.AddDependent(102, &a); // a hears once, however many of its channels stop
    terminal.AddDependent(102, &b);
    terminal.AddDependent(103, &c); // fed by the other port only
    {
        // The lock is held around the Decode calls and released with this block, before
        // InterruptChannels runs.
        std::lock_guard<std::mutex> lock(terminal.DecodeLock);
        terminal.Decode(QStringLiteral("#101F1;"), lost);
        terminal.Decode(QStringLiteral("#102STAG;"), lost);
        terminal.Decode(QStringLiteral("#103F1;"), other);
        terminal.Decode(QStringLiteral("#104F1;"), nullptr); // typed by the user
    }
    // Number and text frames both leave a mark on the port they came through. Take returns the
    // channels in ascending order and empties that port's marks only.
    EXPECT_EQ(lost->Delivered.Take(), (std::vector<int>{101, 102}));
    EXPECT_TRUE(lost->Delivered.Take().empty()) << "taking clears the marks";
    EXPECT_TRUE(other->Delivered.Marked(103));

    const std::vector<int> channels{101, 102};
    terminal.InterruptChannels(channels);
    EXPECT_EQ(a.gaps, 1);
    EXPECT_EQ(b.gaps, 1);
    EXPECT_EQ(c.gaps, 0);
    // The elements are locals and are destroyed before the terminal, so their addresses are taken
    // out of its lists first.
    terminal.ClearDependents();
}

} // namespace
