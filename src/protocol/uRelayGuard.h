#pragma once
// Keeps an in/out channel from feeding itself. Every relayed frame is marked on the ports it
// leaves through (TRelayMarks); a frame that later arrives through one of them byte for byte
// equal to the last frame relayed there on its channel has come back: an echoing device, a UDP
// port whose remote address is its own, or two relays passing a value between them.
//
// The rule: a relay that, within one window of 400 ms, is triggered more than ReturnedBudget
// times by frames that came back is a loop and stops until the next connect. A loop runs as fast
// as the round trip allows (thousands a second over a serial line, hundreds of thousands over
// loopback), so it reaches the budget within milliseconds; frames a device sends of its own
// accord never count, however fast, unless they repeat the relayed frame byte for byte, and
// then only above 625 a second.
#include <chrono>

class TRelayGuard
{
public:
    static constexpr int ReturnedBudget = 250;
    static constexpr std::chrono::milliseconds Window{400};
    using Clock = std::chrono::steady_clock;

    // DecodeLock held. returned: the frame being decoded came back. False when the relay must
    // not send (it is stopped, now or before).
    bool Admit(bool returned, Clock::time_point now);
    bool Stopped() const { return m_stopped; }
    void Reset();

private:
    int m_returned = 0;
    Clock::time_point m_windowStart{};
    bool m_stopped = false;
};

// Why a relay did not send.
enum class TRelayRefusal {
    None,
    NotConnected, // not a fault: nothing to relay to
    NonFinite,    // the input formula gave no number
    TooLong,      // the frame would not fit MaxFrameLength bytes
    Loop,         // the guard stopped it
    Backlog,      // the decoding threads produce relays faster than the ports take them
};
