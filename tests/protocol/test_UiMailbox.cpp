#include "TestSupport.h"
#include "uUiMailbox.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Work posted from several threads runs on the owning thread, each thread's posts in order,
// none lost, and a burst waiting together costs one wake-up.
TEST(UiMailbox, WorkFromThreadsRunsOnTheOwnerInPostingOrder)
{
    TUiMailbox box;
    std::atomic<int> wakes{0};
    QObject::connect(&box, &TUiMailbox::Posted, &box, [&] { ++wakes; }, Qt::DirectConnection);
    constexpr int Threads = 4;
    constexpr int PerThread = 5000;
    std::vector<std::vector<int>> seen(Threads);
    bool offOwner = false;
    const QThread *owner = QThread::currentThread();

    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i)
                box.Post([&, t, i] {
                    offOwner |= QThread::currentThread() != owner;
                    seen[t].push_back(i);
                });
        });
    for (std::thread &w : workers)
        w.join();
    ASSERT_TRUE(testsupport::WaitFor([&] {
        size_t n = 0;
        for (const auto &s : seen)
            n += s.size();
        return n == size_t(Threads) * PerThread;
    }));

    EXPECT_FALSE(offOwner);
    for (const auto &s : seen) {
        ASSERT_EQ(s.size(), size_t(PerThread));
        for (int i = 0; i < PerThread; ++i)
            ASSERT_EQ(s[i], i);
    }
    EXPECT_LT(wakes.load(), Threads * PerThread); // bursts shared a wake-up
}

TEST(UiMailbox, WorkPostedWhileDrainingRunsOnTheNextWakeUp)
{
    TUiMailbox box;
    int runs = 0;
    box.Post([&] {
        ++runs;
        box.Post([&] { ++runs; }); // from inside a drain
    });
    ASSERT_TRUE(testsupport::WaitFor([&] { return runs == 2; }));
}

} // namespace
