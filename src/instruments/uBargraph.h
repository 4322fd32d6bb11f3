#pragma once
// TBargraph: a bar of segments, lit from the minimum end up to a fraction of the bar, each
// group with an optional soft glow. The user may drag the bar to a value. The picture is kept in
// an image and drawn again only when a setting, the size or the number of lit segments changes.
#include "uQVGauge.h"

#include <cstdint>
#include <vector>

class TBargraph : public TQVGauge
{
    Q_OBJECT
public:
    explicit TBargraph(QWidget *parent);

    // Lit fraction; NaN becomes 0, the rest is clamped to 0..1.
    double BarPos() const { return m_barPos; }
    void SetBarPos(double f);
    // Segments drawn: StepQty, or one per pixel of the bar when they would be thinner.
    int DrawnSegments() const;
    // Segments lit at the current position.
    int LitCount() const;

    bool Vertical() const { return m_vertical; }
    void SetVertical(bool v);
    int ClearanceX() const { return m_clearanceX; }
    void SetClearanceX(int v);
    int ClearanceY() const { return m_clearanceY; }
    void SetClearanceY(int v);
    int StepClearance() const { return m_stepClearance; }
    void SetStepClearance(int v);
    int StepQty() const { return m_stepQty; }
    void SetStepQty(int n);
    uint32_t BarBckGndColor() const { return m_barBckGndColor; }
    void SetBarBckGndColor(uint32_t c);
    uint32_t LightColor() const { return m_lightColor; }
    void SetLightColor(uint32_t c);
    uint32_t DarkColor() const { return m_darkColor; }
    void SetDarkColor(uint32_t c);
    bool EffectA() const { return m_effectA; }
    void SetEffectA(bool b);
    bool EffectB() const { return m_effectB; }
    void SetEffectB(bool b);

    // The bar along its axis: from the margin to the far margin.
    int BarStart() const;
    int BarEnd() const;

    // One segment along the bar.
    struct TSegment
    {
        int From; // first pixel along the bar
        int To;   // one past the last
    };
    // The segments from the bar's top (vertical) or left end (horizontal).
    std::vector<TSegment> Layout() const;

    double SnappedFractionAt(QPoint p) const override;
    bool OffGauge(QPoint p) const override;

protected:
    void Render(QImage &buffer) override;
    void SetDragPos(double f) override { SetBarPos(f); }

private:
    // A count of zero segments draws one.
    int Segments() const { return m_stepQty < 1 ? 1 : m_stepQty; }

    double m_barPos = 0;
    bool m_vertical = true;
    int m_clearanceX = 5;
    int m_clearanceY = 5;
    int m_stepClearance = 2;
    int m_stepQty = 10;
    // The control's own colours until its instrument sets the defaults.
    uint32_t m_barBckGndColor = 0x00FFFFFF;
    uint32_t m_lightColor = 0x000000FF;
    uint32_t m_darkColor = 0x00000000;
    bool m_effectA = true;
    bool m_effectB = false;
};
