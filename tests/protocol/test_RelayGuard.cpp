// The relay guard and the marks it reads: a relay that keeps being triggered by its own frames
// coming back stops; one fed by frames a device sends of its own never does.
#include "uFormulaBase.h"
#include "uFrameOrigin.h"
#include "uRelayGuard.h"
#include "uTerminal.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Clock = TRelayGuard::Clock;
using namespace std::chrono_literals;

TEST(RelayGuard, StopsOnlyAboveTheBudgetOfReturnedFramesPerWindow)
{
    struct Case
    {
        const char *name;
        int frames;
        std::chrono::microseconds every;
        bool returned;
        bool stops;
    };
    const Case cases[] = {
        {"fresh frames at full speed", 100000, 0us, false, false},
        {"returned, just within the budget", TRelayGuard::ReturnedBudget, 0us, true, false},
        {"returned, one above the budget", TRelayGuard::ReturnedBudget + 1, 0us, true, true},
        // 500 a second spread over windows never fills one
        {"returned, slowly", 5000, 2000us, true, false},
        {"returned, at loop speed", 100000, 10us, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRelayGuard guard;
        const Clock::time_point start = Clock::now();
        int admitted = 0;
        for (int i = 0; i < c.frames; ++i)
            admitted += guard.Admit(c.returned, start + i * c.every) ? 1 : 0;
        EXPECT_EQ(guard.Stopped(), c.stops);
        if (c.stops)
            EXPECT_EQ(admitted, TRelayGuard::ReturnedBudget);
        else
            EXPECT_EQ(admitted, c.frames);
    }
}

TEST(RelayGuard, StaysStoppedUntilReset)
{
    TRelayGuard guard;
    const Clock::time_point t = Clock::now();
    for (int i = 0; i <= TRelayGuard::ReturnedBudget; ++i)
        guard.Admit(true, t);
    ASSERT_TRUE(guard.Stopped());
    EXPECT_FALSE(guard.Admit(false, t + 1h)) << "fresh frames do not restart it";
    guard.Reset();
    EXPECT_TRUE(guard.Admit(true, t + 1h));
}

TEST(RelayMarks, MatchOnlyTheLastFrameRelayedOnItsChannel)
{
    TRelayMarks marks;
    EXPECT_FALSE(marks.Matches(30, "#30F1;")) << "nothing relayed yet";
    marks.Mark(30, "#30F1;");
    EXPECT_TRUE(marks.Matches(30, "#30F1;"));
    EXPECT_FALSE(marks.Matches(30, "#30F2;"));
    EXPECT_FALSE(marks.Matches(31, "#30F1;"));
    marks.Mark(30, "#30F2;");
    EXPECT_FALSE(marks.Matches(30, "#30F1;"));
    marks.Mark(-1, "#x;"); // outside the store: ignored
    marks.Mark(KanalCount, "#x;");
    marks.Clear();
    EXPECT_FALSE(marks.Matches(30, "#30F2;"));
}

// Decode hands a relay the word on whether its frame came back: only through the port it was
// relayed out of, and only byte for byte.
class TOrigin : public TFrameOrigin
{
public:
    TChannelFilter Filter() const override { return {}; }
};

class TRelaySpy : public TChannelListener
{
public:
    explicit TRelaySpy(TTerminal &t) : m_t(t) {}
    void NumberChanged(const TKanal &, bool) override
    {
        Outcome = m_t.Relay(Guard, 30, "#30F1;");
        if (Outcome != TRelayRefusal::None)
            ++Refused;
    }
    int Refused = 0;
    void TextChanged(const TKanal &) override {}
    void StreamStart() override {}
    void ReleaseHeld() override {}
    void StreamStop() override {}
    void Refresh() override {}
    TRelayGuard Guard;
    TRelayRefusal Outcome = TRelayRefusal::None;

private:
    TTerminal &m_t;
};

TEST(RelayGuard, DecodeTellsTheRelayWhichFramesCameBack)
{
    TTerminal term;
    TRelaySpy spy(term);
    term.SetListener(&spy);
    TFormulaBase dependent; // makes channel 30 heard; the spy stands in for the formulas
    term.AddDependent(30, &dependent);
    term.Connected = true;
    TOrigin port, other;
    port.RelayMarks.Mark(30, "#30F1;");
    const auto decode = [&](const char *frame, const TFrameOrigin *from) {
        std::lock_guard<std::mutex> lock(term.DecodeLock);
        term.Decode(QByteArrayView(frame), from);
    };
    for (int i = 0; i < 10 * TRelayGuard::ReturnedBudget; ++i) {
        decode("#30F1;", &other); // the same bytes through another port
        decode("#30F01;", &port); // the same value, other bytes
        decode("#30F1;", nullptr); // typed by the user
    }
    EXPECT_FALSE(spy.Guard.Stopped());
    for (int i = 0; i <= TRelayGuard::ReturnedBudget; ++i)
        decode("#30F1;", &port);
    EXPECT_TRUE(spy.Guard.Stopped());
    EXPECT_EQ(spy.Outcome, TRelayRefusal::Loop);
    term.Connected = false;
}

TEST(RelayGuard, RelayRefusesWhatCannotGoOut)
{
    TTerminal term;
    TRelayGuard guard;
    EXPECT_EQ(term.Relay(guard, 7, "#7F1;"), TRelayRefusal::NotConnected);
    term.Connected = true;
    std::lock_guard<std::mutex> lock(term.DecodeLock);
    EXPECT_EQ(term.Relay(guard, 700, "#700S" + QString(249, u'x') + ";"), TRelayRefusal::None);
    EXPECT_EQ(term.Relay(guard, 700, "#700S" + QString(250, u'x') + ";"), TRelayRefusal::TooLong);
    // Without a driver nothing takes the relays away: the backlog fills and then refuses.
    for (size_t i = 1; i < TTerminal::RelayBacklog; ++i)
        EXPECT_EQ(term.Relay(guard, 7, "#7F1;"), TRelayRefusal::None);
    EXPECT_EQ(term.Relay(guard, 7, "#7F1;"), TRelayRefusal::Backlog);
    term.Connected = false;
}

// Records what the terminal hands to the ports.
class TDriverSpy : public TPortDriver
{
public:
    void Connect() override {}
    void Disconnect() override {}
    void ConnectionTest() override {}
    bool SendFrame(int, const QString &) override { return true; }
    void SendRelayed(std::span<const TOutFrame> frames) override
    {
        ++Batches;
        Frames += frames.size();
    }
    int Batches = 0;
    size_t Frames = 0;
};

// One batch of frames that relays more than the backlog holds: the relays leave midway, none is
// refused, and DecodeLock is free whenever the ports take them.
TEST(RelayGuard, ALongBatchHandsItsRelaysOnMidway)
{
    TTerminal term;
    TRelaySpy spy(term);
    TDriverSpy driver;
    term.SetListener(&spy);
    term.SetDriver(&driver);
    TFormulaBase dependent;
    term.AddDependent(30, &dependent);
    term.Connected = true;
    std::vector<QByteArray> bytes;
    for (size_t i = 0; i < 3 * TTerminal::RelayBacklog; ++i)
        bytes.push_back("#30F" + QByteArray::number(qulonglong(i)) + ";");
    std::vector<QByteArrayView> frames(bytes.begin(), bytes.end());
    auto forwarded = std::make_unique<bool[]>(frames.size());
    term.DecodeAndRelay(frames, nullptr, std::span<bool>(forwarded.get(), frames.size()));
    EXPECT_EQ(spy.Refused, 0);
    EXPECT_EQ(driver.Frames, frames.size());
    EXPECT_GT(driver.Batches, 1);
    term.Connected = false;
    term.SetDriver(nullptr);
}

} // namespace
