#pragma once
// Keeps a port's sends and its receive thread's polls from using the device at the same time.
// The receive side marks Receiving around each poll and skips the poll while Sending is set;
// a send sets Sending, waits until the running poll (if any) has ended, and writes. Both flags are
// sequentially consistent, so each side sees the other's mark before it touches the device.
#include <atomic>
#include <mutex>
#include <thread>

class TDeviceClaim
{
public:
    std::atomic<bool> Receiving{false};
    std::atomic<bool> Sending{false};

    // Receive thread: true when the poll may run; EndPoll must follow.
    bool BeginPoll()
    {
        Receiving.store(true);
        if (Sending.load()) {
            Receiving.store(false);
            std::this_thread::yield();
            return false;
        }
        return true;
    }
    void EndPoll() { Receiving.store(false); }

    // Sending side: blocks until the device is free of polls (at most one poll, 10 ms).
    void ClaimForSend()
    {
        m_sendLock.lock(); // one sender at a time
        // Sending stays set while we wait: a poll that starts now sees it and backs off, so
        // a steady stream of polls cannot starve the send.
        Sending.store(true);
        while (Receiving.load())
            std::this_thread::yield();
    }
    void ReleaseSend()
    {
        Sending.store(false);
        m_sendLock.unlock();
    }

private:
    std::mutex m_sendLock; // serialises senders; held from claim to release
};

// Holds the send claim for one scope.
class TSendClaim
{
public:
    explicit TSendClaim(TDeviceClaim &claim) : m_claim(claim) { m_claim.ClaimForSend(); }
    ~TSendClaim() { m_claim.ReleaseSend(); }
    TSendClaim(const TSendClaim &) = delete;
    TSendClaim &operator=(const TSendClaim &) = delete;

private:
    TDeviceClaim &m_claim;
};
