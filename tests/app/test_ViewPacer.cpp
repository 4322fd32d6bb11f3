#include "TestSupport.h"
#include "uViewPacer.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A view whose staging is a counter: a show takes what is there.
struct TCountingView
{
    int staged = 0;
    int shown = 0;
    TViewPacer pacer{[this] {
        if (staged == 0)
            return false;
        shown += staged;
        staged = 0;
        return true;
    }};
};

TEST(ViewPacer, RequestsFromAThreadMergeIntoOneFlush)
{
    TCountingView view;
    view.staged = 5;
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i)
            view.pacer.Request();
    });
    worker.join();
    EXPECT_EQ(view.pacer.PostedRequests(), 1);
    ASSERT_TRUE(testsupport::WaitFor([&] { return view.shown == 5; }));
    EXPECT_EQ(view.pacer.Shows(), 1);

    view.staged = 2; // after a flush, the next request posts again
    view.pacer.Request();
    EXPECT_EQ(view.pacer.PostedRequests(), 2);
}

// Shows are at least the interval apart; a flush with nothing to show does not count as one.
TEST(ViewPacer, ShowsWaitForTheIntervalAfterTheLastShow)
{
    constexpr int Interval = 300;
    TCountingView view;
    view.pacer.SetShowInterval(Interval);
    view.pacer.Flush(); // nothing staged: no show, so no interval to wait for
    view.staged = 1;
    view.pacer.Flush();
    QElapsedTimer sinceShown;
    sinceShown.start();
    ASSERT_EQ(view.shown, 1);

    view.staged = 1;
    view.pacer.Request();
    view.pacer.Flush();
    if (sinceShown.elapsed() < Interval) { // not delayed by a busy machine
        EXPECT_EQ(view.shown, 1);
    }
    ASSERT_TRUE(testsupport::WaitFor([&] { return view.shown == 2; }));
    EXPECT_GE(sinceShown.elapsed(), Interval);
    EXPECT_EQ(view.pacer.Shows(), 2);
}

} // namespace
