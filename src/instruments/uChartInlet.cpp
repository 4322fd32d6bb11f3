#include "uChartInlet.h"

#include "uReceiveClock.h"
#include "uTerminal.h"

int64_t HandOverTime()
{
    const TTerminal *t = Terminal();
    const int64_t frame = t ? t->FrameTime() : 0;
    return frame != 0 ? frame : ReceiveClockNs();
}
