/*
 * Switches between the set range and a user view, and remembers wheel steps. Each new view passes
 * through Show, which changes nothing unless both ranges are usable. ZoomTo and Pan then clear the
 * remembered steps, while ZoomTime pushes the view it leaves.
 */
#include "uChartView.h"

#include <cmath>

void TChartView::SetExtent(TRange x, TRange y)
{
    m_extentX = SaneRange(x, m_extentX);
    m_extentY = SaneRange(y, m_extentY);
}

bool TChartView::Show(TRange x, TRange y)
{
    const TRange none{NAN, NAN};
    if (SaneRange(x, none) != x || SaneRange(y, none) != y)
        return false;
    m_viewX = x;
    m_viewY = y;
    m_zoomed = true;
    return true;
}

bool TChartView::ZoomTo(TRange x, TRange y)
{
    if (!Show(x, y))
        return false;
    m_steps.clear();
    return true;
}

bool TChartView::ZoomTime(double anchor, double factor, double anchorTolerance)
{
    if (!std::isfinite(anchor) || !std::isfinite(factor) || !(factor > 0))
        return false;
    if (!m_steps.empty()) {
        const TStep &last = m_steps.back();
        // Arithmetic does not undo a step exactly; going back to the remembered view does.
        if (std::abs(factor * last.Factor - 1) < 1e-9 &&
            std::abs(anchor - last.Anchor) <= anchorTolerance) {
            // Steps of 0.8 and 1.25 multiply to 1, so the second one lands here.
            m_viewX = last.X;
            m_viewY = last.Y;
            m_zoomed = last.Zoomed;
            m_steps.pop_back();
            return true;
        }
    }
    const TRange x = ViewX();
    const TStep step{x, ViewY(), m_zoomed, anchor, factor};
    // The anchor keeps its relative place: 0..20 around 5 by 0.8 becomes 1..17. The step was
    // captured before Show overwrites the view.
    if (!Show({anchor - (anchor - x.Min) * factor, anchor + (x.Max - anchor) * factor}, step.Y))
        return false;
    if (m_steps.size() == MaxSteps)
        m_steps.erase(m_steps.begin());
    m_steps.push_back(step);
    return true;
}

bool TChartView::Pan(double dx, double dy)
{
    const TRange x = ViewX();
    const TRange y = ViewY();
    return ZoomTo({x.Min + dx, x.Max + dx}, {y.Min + dy, y.Max + dy});
}

void TChartView::Unzoom()
{
    m_zoomed = false;
    m_steps.clear();
}
