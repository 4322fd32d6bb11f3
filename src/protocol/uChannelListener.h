#pragma once
// What the terminal tells the layer above it: which channel changed, and when the connection
// comes and goes. The formula subsystem implements it; the terminal knows nothing of formulas.
#include <span>

class TFormulaBase;
struct TKanal;

class TChannelListener
{
public:
    virtual ~TChannelListener() = default;
    // Decoding thread, DecodeLock held: the channel's Value (or Text) has just been stored.
    virtual void NumberChanged(const TKanal &channel, bool trace) = 0;
    virtual void TextChanged(const TKanal &channel) = 0;
    // User-interface thread.
    virtual void StreamStart() = 0;  // connected: instruments that asked for it start
    virtual void ReleaseHeld() = 0;  // about to disconnect, the ports still open
    virtual void StreamStop() = 0;   // disconnected
    virtual void Refresh() = 0;      // the 400 ms timer: draw what is pending
    // User-interface thread, no lock held: a port was lost while the others run on, and these
    // elements depend on channels it delivered; their values stop until it is back.
    virtual void ValuesInterrupted(std::span<TFormulaBase *const> elements) {}
};
