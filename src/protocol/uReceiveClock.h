#pragma once
// The clock frames are stamped with when they are received: the system's steady clock in
// nanoseconds. Receive threads read it right after a read returns; charts turn it into their
// own time.
#include <chrono>
#include <cstdint>

inline int64_t ReceiveClockNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
