#include "uChartInlet.h"

#include "uReceiveClock.h"
#include "uTerminal.h"

#include <limits>
#include <mutex>

int64_t HandOverTime()
{
    const TTerminal *t = Terminal();
    const int64_t frame = t ? t->FrameTime() : 0;
    return frame != 0 ? frame : ReceiveClockNs();
}

void PutGap(TChartInlet &inlet)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Now, not the time of the last frame decoded; Put wants the decoding side's lock.
    const int64_t now = ReceiveClockNs();
    if (TTerminal *t = Terminal()) {
        std::lock_guard<std::mutex> lock(t->DecodeLock);
        inlet.Put(none, now);
    } else {
        inlet.Put(none, now);
    }
}
