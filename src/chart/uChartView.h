#pragma once
// What a chart shows: the axis range set by its owner and, once the user zooms or pans, the
// part of it the user looks at. While zoomed the view stays where the user left it, whatever
// the owner does to the set range; one gesture returns to the set range. Wheel steps are
// remembered, so that steps back at the same place return exactly to where they started.
#include "uChartAxis.h"

#include <vector>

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
    // Scales the time range by factor around anchor (factor below 1 zooms in). A step by the
    // inverse of the last step's factor at its anchor (give or take anchorTolerance) undoes it
    // exactly, back to the set range when that is where the steps began.
    bool ZoomTime(double anchor, double factor, double anchorTolerance = 0);
    // Moves the view by dx in time and dy in value.
    bool Pan(double dx, double dy);
    void Unzoom();

    // Wheel steps kept for undoing; older ones are forgotten.
    static constexpr std::size_t MaxSteps = 200;

private:
    struct TStep
    {
        TRange X, Y;
        bool Zoomed;
        double Anchor;
        double Factor;
    };
    bool Show(TRange x, TRange y);

    TRange m_extentX{0, 20};
    TRange m_extentY{0, 10};
    TRange m_viewX{0, 20};
    TRange m_viewY{0, 10};
    bool m_zoomed = false;
    std::vector<TStep> m_steps;
};
