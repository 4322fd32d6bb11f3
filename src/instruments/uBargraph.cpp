#include "uBargraph.h"

#include "uQVDrawing.h"
#include "uQVLimits.h"
#include "uQVRaster.h"
#include "uQVScale.h"

#include <algorithm>

namespace {
// Drawing along the bar and across it, whichever way the bar lies. Along runs from the bar's
// top (vertical) or left end (horizontal); across spans the segments' width.
class TBarCanvas
{
public:
    TBarCanvas(TRaster &r, bool vertical, uint32_t outside)
        : m_r(r), m_vertical(vertical), m_outside(outside)
    {
    }
    uint32_t Pixel(int along, int across) const
    {
        return m_vertical ? m_r.Pixel(across, along, m_outside)
                          : m_r.Pixel(along, across, m_outside);
    }
    void SetPixel(int along, int across, uint32_t c)
    {
        if (m_vertical)
            m_r.SetPixel(across, along, c);
        else
            m_r.SetPixel(along, across, c);
    }
    // A line at one position along the bar, across from..to (the end left out).
    void Across(int along, int from, int to, uint32_t c)
    {
        if (m_vertical)
            m_r.HLine(from, to, along, c);
        else
            m_r.VLine(along, from, to, c);
    }
    // A line at one position across the bar, along from..to.
    void Along(int across, int from, int to, uint32_t c)
    {
        if (m_vertical)
            m_r.VLine(across, from, to, c);
        else
            m_r.HLine(from, to, across, c);
    }
    void Fill(int alongFrom, int alongTo, int acrossFrom, int acrossTo, uint32_t c)
    {
        if (m_vertical)
            m_r.Rect(acrossFrom, alongFrom, acrossTo, alongTo, c);
        else
            m_r.Rect(alongFrom, acrossFrom, alongTo, acrossTo, c);
    }

private:
    TRaster &m_r;
    bool m_vertical;
    uint32_t m_outside;
};

// One group of segments (lit or unlit) in one colour, with or without its glow.
struct TGroup
{
    const TBargraph::TSegment *Begin;
    const TBargraph::TSegment *End;
    uint32_t Colour;
    bool Glow;
};

void DrawGroup(TBarCanvas &c, const TGroup &g, int l, int r, int gap, uint32_t bckGnd)
{
    if (g.Begin == g.End)
        return;
    const uint32_t col = g.Colour;
    auto blendAt = [&](double f, int along, int across) {
        return BlendColor(col, c.Pixel(along, across), f);
    };
    if (g.Glow) { // the group opens with two fading lines and softened corners
        const int a = g.Begin->From;
        c.Across(a - 1, l, r, blendAt(0.5, a - 1, l));
        c.Across(a - 2, l, r, blendAt(0.2, a - 2, l));
        const uint32_t corner = blendAt(0.2, a - 1, l - 1);
        c.SetPixel(a - 1, l - 1, corner);
        c.SetPixel(a - 1, r, corner);
    }
    for (const TBargraph::TSegment *s = g.Begin; s != g.End; ++s) {
        c.Fill(s->From, s->To, l, r, col);
        if (!g.Glow)
            continue;
        const int a1 = s->From, a2 = s->To;
        const uint32_t side50 = blendAt(0.5, a1, l - 1);
        c.Along(l - 1, a1, a2, side50);
        c.Along(r, a1, a2, side50);
        const uint32_t side20 = blendAt(0.2, a1, l - 2);
        c.Along(l - 2, a1, a2, side20);
        c.Along(r + 1, a1, a2, side20);
        if (gap > 0) {
            c.Across(a1 - 1, l, r, blendAt(0.5, a1 - 1, l));
            c.Across(a2, l, r, blendAt(0.5, a2, l));
            const uint32_t before = blendAt(0.2, a1 - 1, l - 1);
            c.SetPixel(a1 - 1, l - 1, before);
            c.SetPixel(a1 - 1, r, before);
            const uint32_t after = blendAt(0.2, a2, l - 1);
            c.SetPixel(a2, l - 1, after);
            c.SetPixel(a2, r, after);
        }
        if (gap >= 3) {
            c.Across(a1 - 2, l, r, blendAt(0.2, a1 - 2, l));
            c.Across(a2 + 1, l, r, blendAt(0.2, a2 + 1, l));
        }
    }
    if (g.Glow) { // and closes with two lines in the group's glow colours
        const uint32_t glow50 = BlendColor(col, bckGnd, 0.5);
        const uint32_t glow20 = BlendColor(col, bckGnd, 0.2);
        const int e = (g.End - 1)->To;
        c.Across(e, l, r, glow50);
        c.Across(e + 1, l, r, glow20);
        c.SetPixel(e, l - 1, glow20);
        c.SetPixel(e, r, glow20);
    }
}
} // namespace

TBargraph::TBargraph(QWidget *parent) : TQVGauge(parent)
{
    SetMode(ModeInOut);
}

int TBargraph::DrawnSegments() const
{
    // More segments than pixels: one pixel each, as many as fit.
    const int span = BarEnd() - BarStart();
    return std::max(1, std::min(Segments(), span));
}

int TBargraph::LitCount() const
{
    return Nearest(DrawnSegments() * m_barPos);
}

void TBargraph::SetBarPos(double f)
{
    if (f == m_barPos)
        return;
    const int before = LitCount();
    m_barPos = ClampFraction(f);
    if (LitCount() != before)
        Invalidate(); // the picture changes only with the number of lit segments
}

void TBargraph::SetVertical(bool v)
{
    m_vertical = v;
    Invalidate();
}

void TBargraph::SetClearanceX(int v)
{
    m_clearanceX = ClampTo(v, 0, MaxGeometry);
    Invalidate();
}

void TBargraph::SetClearanceY(int v)
{
    m_clearanceY = ClampTo(v, 0, MaxGeometry);
    Invalidate();
}

void TBargraph::SetStepClearance(int v)
{
    m_stepClearance = ClampTo(v, 0, MaxGeometry);
    Invalidate();
}

void TBargraph::SetStepQty(int n)
{
    m_stepQty = ClampTo(n, 0, MaxStepQty);
    Invalidate();
}

void TBargraph::SetBarBckGndColor(uint32_t c)
{
    m_barBckGndColor = c;
    Invalidate();
}

void TBargraph::SetLightColor(uint32_t c)
{
    m_lightColor = c;
    Invalidate();
}

void TBargraph::SetDarkColor(uint32_t c)
{
    m_darkColor = c;
    Invalidate();
}

void TBargraph::SetEffectA(bool b)
{
    m_effectA = b;
    Invalidate();
}

void TBargraph::SetEffectB(bool b)
{
    m_effectB = b;
    Invalidate();
}

int TBargraph::BarStart() const
{
    return m_vertical ? m_clearanceY : m_clearanceX;
}

int TBargraph::BarEnd() const
{
    return m_vertical ? height() - m_clearanceY : width() - m_clearanceX;
}

std::vector<TBargraph::TSegment> TBargraph::Layout() const
{
    const int n = DrawnSegments();
    const int span = std::max(0, BarEnd() - BarStart());
    int gap = m_stepClearance;
    // Segments of less than a pixel would vanish: the gaps give up their room first.
    if (span - (n - 1) * gap < n && n > 1)
        gap = std::max(0, (span - n) / (n - 1));
    const int total = std::max(0, span - (n - 1) * gap);
    const int length = total / n;
    int rest = total % n;
    std::vector<TSegment> segs(std::size_t(n), TSegment{0, 0});
    int a = BarStart();
    for (TSegment &s : segs) {
        const int h = length + (rest > 0 ? 1 : 0);
        if (rest > 0)
            --rest;
        s = {a, a + h};
        a += h + gap;
    }
    return segs;
}

void TBargraph::Render(QImage &buffer)
{
    SizeImage(buffer, width(), height());
    TRaster r(buffer);
    r.Fill(m_barBckGndColor);
    TBarCanvas canvas(r, m_vertical, m_barBckGndColor);
    const std::vector<TSegment> segs = Layout();
    const int n = int(segs.size());
    const int lit = std::clamp(LitCount(), 0, n);
    const int l = m_vertical ? m_clearanceX : m_clearanceY;
    const int rr = (m_vertical ? width() : height()) - l;
    const int gap = n > 1 ? segs[1].From - segs[0].To : m_stepClearance;
    const TSegment *first = segs.data();
    const TSegment *last = segs.data() + n;
    // Vertical bars fill from the bottom: the unlit segments lie on top and come first.
    // Horizontal bars fill from the left: the lit ones come first.
    const TGroup unlitGroup{m_vertical ? first : first + lit, m_vertical ? last - lit : last,
                            m_darkColor, m_effectB};
    const TGroup litGroup{m_vertical ? last - lit : first, m_vertical ? last : first + lit,
                          m_lightColor, m_effectA};
    const TGroup &one = m_vertical ? unlitGroup : litGroup;
    const TGroup &two = m_vertical ? litGroup : unlitGroup;
    DrawGroup(canvas, one, l, rr, gap, m_barBckGndColor);
    DrawGroup(canvas, two, l, rr, gap, m_barBckGndColor);
}

double TBargraph::SnappedFractionAt(QPoint p) const
{
    const int span = BarEnd() - BarStart();
    if (span <= 0)
        return 0; // no bar left between the margins
    const double f =
        m_vertical ? double(BarEnd() - p.y()) / span : double(p.x() - BarStart()) / span;
    return SnapFraction(f, Segments());
}

bool TBargraph::OffGauge(QPoint p) const
{
    return m_vertical ? (p.x() < 0 || p.x() > width()) : (p.y() < 0 || p.y() > height());
}
