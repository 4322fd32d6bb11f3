#pragma once
// The formula subsystem's side of the terminal: a value stored on a channel recalculates the
// instruments that depend on it, and the connection's start and end reach the instruments.
#include "uChannelListener.h"

class TFormulaListener : public TChannelListener
{
public:
    void NumberChanged(const TKanal &channel, bool trace) override;
    void TextChanged(const TKanal &channel) override;
    void StreamStart() override;
    void ReleaseHeld() override;
    void StreamStop() override;
    void Refresh() override;
    void ValuesInterrupted(std::span<TFormulaBase *const> elements) override;
};
