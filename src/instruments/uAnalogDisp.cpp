#include "uAnalogDisp.h"

#include "uQVDrawing.h"
#include "uQVLimits.h"
#include "uQVRaster.h"
#include "uQVScale.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {
// The knob: nine lines across the scale, light on the minimum side, dark on the other.
constexpr uint32_t KnobColours[9] = {0x00C3C3C3, 0x00B4B4B4, 0x00A4A4A4, 0x00A4A4A4, 0x00A4A4A4,
                                     0x00A4A4A4, 0x00A4A4A4, 0x008C8C8C, 0x00818181};
constexpr uint32_t GrooveColour = 0x00606060;
constexpr uint32_t GrooveEndColour = 0x008C8C8C;

// A pen of width t with square ends along [from, to) (the end point left out, either
// direction): t pixels across, and half the width longer at both ends. Width 0 draws like 1.
struct TSpan
{
    int Lo, Hi; // along, half-open
    int Left;   // across, first of t pixels
    int Width;
};

TSpan PenSpan(int at, int from, int to, int t)
{
    int lo = from <= to ? from : to + 1;
    int hi = from <= to ? to : from + 1;
    if (t <= 1)
        return {lo, hi, at, 1};
    const int cap = t / 2;
    return {lo - cap, hi + cap, at - t / 2, t};
}

void TickAcross(TRaster &r, bool vertical, int at, int from, int to, int t, uint32_t c)
{
    const TSpan s = PenSpan(at, from, to, t);
    if (vertical) // a horizontal line at y = at
        r.Rect(s.Lo, s.Left, s.Hi, s.Left + s.Width, c);
    else
        r.Rect(s.Left, s.Lo, s.Left + s.Width, s.Hi, c);
}

double Finite(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}
} // namespace

TAnalogDisp::TAnalogDisp(QWidget *parent) : TQVGauge(parent) {}

int TAnalogDisp::Along(double f) const
{
    if (!m_vertical) {
        const int a = width() / 8, b = 7 * width() / 8;
        return a + Nearest((b - a) * f);
    }
    return m_scaleEnd - Nearest((m_scaleEnd - m_scaleStart) * f);
}

TAnalogDisp::TMarks TAnalogDisp::MarksNow() const
{
    return {ShowsNeedle() ? Along(m_needlePos) : -1, ShowsKnob() ? Along(m_sliderPos) : -1};
}

void TAnalogDisp::MarksMaybeMoved(const TMarks &before)
{
    // The picture changes only when a mark lands on another pixel.
    if (MarksNow() == before)
        return;
    Invalidate();
}

void TAnalogDisp::ScaleChanged()
{
    m_scaleDirty = true;
    Invalidate();
}

void TAnalogDisp::SetNeedlePos(double f)
{
    if (f == m_needlePos)
        return;
    const TMarks before = MarksNow();
    m_needlePos = ClampFraction(f);
    MarksMaybeMoved(before);
}

void TAnalogDisp::SetSliderPos(double f)
{
    if (f == m_sliderPos)
        return;
    const TMarks before = MarksNow();
    m_sliderPos = ClampFraction(f);
    MarksMaybeMoved(before);
}

void TAnalogDisp::SetSpacing(int n)
{
    m_spacing = std::clamp(n, 0, MaxSpacing);
    ScaleChanged();
}

void TAnalogDisp::SetSubSpacing(int n)
{
    m_subSpacing = std::clamp(n, 0, MaxSubSpacing);
    ScaleChanged();
}

void TAnalogDisp::SetThickness(double t)
{
    m_thickness = std::clamp(Finite(t, m_thickness), 0.0, MaxThickness);
    ScaleChanged();
}

void TAnalogDisp::SetSubThickness(double t)
{
    m_subThickness = std::clamp(Finite(t, m_subThickness), 0.0, MaxThickness);
    ScaleChanged();
}

void TAnalogDisp::SetScaleBckGndColor(uint32_t c)
{
    m_scaleBckGndColor = c;
    ScaleChanged();
}

void TAnalogDisp::SetScaleColor(uint32_t c)
{
    m_scaleColor = c;
    ScaleChanged();
}

void TAnalogDisp::SetNeedleColor(uint32_t c)
{
    m_needleColor = c;
    Invalidate();
}

void TAnalogDisp::SetVertical(bool v)
{
    m_vertical = v;
    ScaleChanged();
}

void TAnalogDisp::SetSlideSteps(int n)
{
    m_slideSteps = std::clamp(n, 0, MaxSlideSteps);
}

void TAnalogDisp::SetScaleRange(int start, int end)
{
    if (start == m_scaleStart && end == m_scaleEnd)
        return;
    m_scaleStart = start;
    m_scaleEnd = end;
    if (m_vertical)
        ScaleChanged();
}

double TAnalogDisp::SnappedFractionAt(QPoint p) const
{
    const int span = m_scaleEnd - m_scaleStart;
    if (span <= 0)
        return 0; // a scale without length has only its start
    const double f =
        m_vertical ? double(m_scaleEnd - p.y()) / span : double(p.x() - m_scaleStart) / span;
    return SnapFraction(f, m_slideSteps);
}

bool TAnalogDisp::OffGauge(QPoint p) const
{
    return m_vertical ? (p.x() < 0 || p.x() > width()) : (p.y() < 0 || p.y() > height());
}

void TAnalogDisp::RenderScale()
{
    SizeImage(m_scale, width(), height());
    TRaster r(m_scale);
    r.Fill(m_scaleBckGndColor);
    const int W = r.Width(), H = r.Height();
    const int t = Nearest(m_thickness), ts = Nearest(m_subThickness);
    // No divisions draw like one: the scale keeps its two ends.
    const int spacing = std::max(1, m_spacing);
    const int s0 = m_vertical ? m_scaleStart : W / 8;
    const int s1 = m_vertical ? m_scaleEnd : 7 * W / 8;
    const long long d = s1 - s0;
    // Across the axis: main ticks from 4 to the far side less 4, fine ticks from 6.
    const int far = m_vertical ? W : H;
    for (int i = 0; i < spacing; ++i) {
        const int at = int(s0 + d * i / spacing);
        TickAcross(r, m_vertical, at, 4, far - 4, t, m_scaleColor);
        int last = INT_MIN;
        for (int j = 1; j < m_subSpacing; ++j) {
            const int fine = int(at + (d * j / spacing) / m_subSpacing);
            if (fine == last)
                continue; // more fine ticks than pixels: each pixel once
            last = fine;
            TickAcross(r, m_vertical, fine, 6, far - 6, ts, m_scaleColor);
        }
    }
    TickAcross(r, m_vertical, s1, 4, far - 4, t, m_scaleColor);
    m_scaleDirty = false;
}

void TAnalogDisp::Render(QImage &buffer)
{
    if (m_scaleDirty || m_scale.size() != size())
        RenderScale();
    // The marks go onto a copy of the scale, which is kept for the next time they move.
    SizeImage(buffer, m_scale.width(), m_scale.height());
    if (!m_scale.isNull())
        std::memcpy(buffer.bits(), m_scale.constBits(), std::size_t(m_scale.sizeInBytes()));
    TRaster r(buffer);
    const int W = r.Width(), H = r.Height();
    // Lines across the scale at a position along it.
    auto across = [&](int at, int from, int to, uint32_t c) {
        if (m_vertical)
            r.HLine(from, to, at, c);
        else
            r.VLine(at, from, to, c);
    };
    const int far = m_vertical ? W : H;
    if (ShowsNeedle()) {
        const int n = (std::max(0, Nearest(m_thickness)) + 2) / 2;
        const int p = Along(m_needlePos);
        for (int k = 1; k <= n; ++k) {
            across(p - k, 0, far, m_needleColor);
            across(p + k, 0, far, m_needleColor);
        }
        across(p, 0, 4, m_needleColor);
        across(p, far, far - 4, m_needleColor);
        // A lighter centre line that lets the scale show through.
        const uint32_t under = m_vertical ? r.Pixel(W / 2, p, m_scaleBckGndColor)
                                          : r.Pixel(p, H / 2, m_scaleBckGndColor);
        across(p, 4, far - 3, BlendColor(m_needleColor, under, 0.4));
    }
    if (ShowsKnob()) {
        const int p = Along(m_sliderPos);
        for (int k = -4; k <= 4; ++k)
            across(p + k, 1, far - 1, KnobColours[k + 4]);
        across(p, 4, far - 4, GrooveColour);
        if (m_vertical) {
            r.SetPixel(3, p, GrooveEndColour);
            r.SetPixel(W - 4, p, GrooveEndColour);
        } else {
            r.SetPixel(p, 3, GrooveEndColour);
            r.SetPixel(p, H - 4, GrooveEndColour);
        }
    }
}

void TAnalogDisp::resizeEvent(QResizeEvent *event)
{
    TQVGauge::resizeEvent(event);
    m_scaleDirty = true;
}
