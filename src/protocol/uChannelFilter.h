#pragma once
// The numbers every layer of the protocol agrees on, and a port's channel filter as a value.
#include <cstdint>

constexpr int KanalCount = 1000;
constexpr int MaxFrameLength = 255;
constexpr int BroadcastChannels = 50; // channels 0..49 pass every filter

// Which channels a port lets through, in both directions. "Bereich 1" (the broadcast channels)
// always passes; "Bereich 2" is Low..High when Active.
struct TChannelFilter
{
    bool Active = false;
    int32_t Low = 50;
    int32_t High = 999;

    bool Admits(int channel) const
    {
        return channel < BroadcastChannels || !Active || (channel >= Low && channel <= High);
    }
};
