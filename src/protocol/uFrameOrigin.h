#pragma once
// Where a received frame came from, as Decode needs to know it: the filter of the port that
// delivered it, and which frames the program itself relayed out through that port (so that a
// relay can tell its own frames coming back from the ones a device sends).
#include "uChannelFilter.h"

#include <QByteArrayView>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// For each channel, a fingerprint of the last frame relayed out through one port. Written by
// whichever thread relays, read by the port's receive thread; one word per channel, no lock.
class TRelayMarks
{
public:
    void Mark(int channel, QByteArrayView frame)
    {
        if (channel >= 0 && channel < KanalCount)
            m_marks[size_t(channel)].store(Fingerprint(frame), std::memory_order_relaxed);
    }
    // True when frame is the very frame last relayed out on channel.
    bool Matches(int channel, QByteArrayView frame) const
    {
        if (channel < 0 || channel >= KanalCount)
            return false;
        // Most channels never had a frame relayed out: no fingerprint to take then.
        const uint32_t mark = m_marks[size_t(channel)].load(std::memory_order_relaxed);
        return mark != 0 && mark == Fingerprint(frame);
    }
    void Clear()
    {
        for (auto &m : m_marks)
            m.store(0, std::memory_order_relaxed);
    }

private:
    // FNV-1a; never 0, which stands for "nothing relayed".
    static uint32_t Fingerprint(QByteArrayView frame)
    {
        uint32_t h = 2166136261u;
        for (char c : frame)
            h = (h ^ uint8_t(c)) * 16777619u;
        return h | 1u;
    }
    std::array<std::atomic<uint32_t>, KanalCount> m_marks{};
};

// The channels one port has delivered since it connected: when the port is lost, these are
// the values that stop coming. Marked by the decoding thread, taken on the user-interface
// thread; one flag per channel, no lock.
class TDeliveredChannels
{
public:
    void Mark(int channel)
    {
        if (channel < 0 || channel >= KanalCount)
            return;
        // Read first: a channel that is marked already costs no write.
        std::atomic<bool> &flag = m_marked[size_t(channel)];
        if (!flag.load(std::memory_order_relaxed))
            flag.store(true, std::memory_order_relaxed);
    }
    bool Marked(int channel) const
    {
        return channel >= 0 && channel < KanalCount &&
               m_marked[size_t(channel)].load(std::memory_order_relaxed);
    }
    // The marked channels in ascending order; the marks are cleared.
    std::vector<int> Take()
    {
        std::vector<int> channels;
        for (int c = 0; c < KanalCount; ++c)
            if (m_marked[size_t(c)].exchange(false, std::memory_order_relaxed))
                channels.push_back(c);
        return channels;
    }
    void Clear()
    {
        for (auto &m : m_marked)
            m.store(false, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<bool>, KanalCount> m_marked{};
};

class TFrameOrigin
{
public:
    virtual ~TFrameOrigin() = default;
    // The filter as it is now; read by the receive thread for every frame above the broadcast
    // channels.
    virtual TChannelFilter Filter() const = 0;
    TRelayMarks RelayMarks;
    // Decode marks every channel the origin delivered a value on.
    mutable TDeliveredChannels Delivered;
};
