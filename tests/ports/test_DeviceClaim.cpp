#include "uDeviceClaim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// A poller and two senders hammer one claim; the device is never used by a poll and a send at
// once, and both sides make progress.
TEST(DeviceClaim, PollAndSendNeverOverlap)
{
    TDeviceClaim claim;
    std::atomic<int> polling{0}, sending{0}, overlaps{0};
    std::atomic<bool> stop{false};
    std::atomic<long> polls{0};

    std::thread poller([&] {
        while (!stop.load()) {
            if (!claim.BeginPoll())
                continue;
            polling.fetch_add(1);
            if (sending.load() != 0)
                overlaps.fetch_add(1);
            polls.fetch_add(1);
            polling.fetch_sub(1);
            claim.EndPoll();
        }
    });
    constexpr int SendsPerThread = 20000;
    auto sender = [&] {
        for (int i = 0; i < SendsPerThread; ++i) {
            TSendClaim held(claim);
            if (sending.fetch_add(1) != 0 || polling.load() != 0)
                overlaps.fetch_add(1);
            sending.fetch_sub(1);
        }
    };
    std::thread s1(sender), s2(sender);
    s1.join();
    s2.join();
    while (polls.load() == 0)
        std::this_thread::yield();
    stop.store(true);
    poller.join();

    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_FALSE(claim.Sending.load());
    EXPECT_FALSE(claim.Receiving.load());
}
