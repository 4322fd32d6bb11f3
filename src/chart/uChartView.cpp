#include "uChartView.h"

#include <cmath>

void TChartView::SetExtent(TRange x, TRange y)
{
    m_extentX = SaneRange(x, m_extentX);
    m_extentY = SaneRange(y, m_extentY);
}

bool TChartView::ZoomTo(TRange x, TRange y)
{
    const TRange none{NAN, NAN};
    if (SaneRange(x, none) != x || SaneRange(y, none) != y)
        return false;
    m_viewX = x;
    m_viewY = y;
    m_zoomed = true;
    return true;
}

bool TChartView::ZoomTime(double anchor, double factor)
{
    if (!std::isfinite(anchor) || !std::isfinite(factor) || !(factor > 0))
        return false;
    const TRange x = ViewX();
    return ZoomTo({anchor - (anchor - x.Min) * factor, anchor + (x.Max - anchor) * factor},
                  ViewY());
}

bool TChartView::Pan(double dx, double dy)
{
    const TRange x = ViewX();
    const TRange y = ViewY();
    return ZoomTo({x.Min + dx, x.Max + dx}, {y.Min + dy, y.Max + dy});
}
