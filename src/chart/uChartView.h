#pragma once
// What a chart shows: the axis range set by its owner and, once the user zooms or pans, the
// part of it the user looks at. While zoomed the view stays where the user left it, whatever
// the owner does to the set range; one gesture returns to the set range.
#include "uChartAxis.h"

class TChartView
{
public:
    // The set range. The view follows it unless the user has zoomed.
    void SetExtent(TRange x, TRange y);
    TRange ExtentX() const { return m_extentX; }
    TRange ExtentY() const { return m_extentY; }

    TRange ViewX() const { return m_zoomed ? m_viewX : m_extentX; }
    TRange ViewY() const { return m_zoomed ? m_viewY : m_extentY; }
    bool Zoomed() const { return m_zoomed; }

    // Shows exactly x by y; a range too small to draw is refused. Returns whether it took.
    bool ZoomTo(TRange x, TRange y);
    // Scales the time range by factor around anchor (factor below 1 zooms in).
    bool ZoomTime(double anchor, double factor);
    // Moves the view by dx in time and dy in value.
    bool Pan(double dx, double dy);
    void Unzoom() { m_zoomed = false; }

private:
    TRange m_extentX{0, 20};
    TRange m_extentY{0, 10};
    TRange m_viewX{0, 20};
    TRange m_viewY{0, 10};
    bool m_zoomed = false;
};
