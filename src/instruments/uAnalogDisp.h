#pragma once
// TAnalogDisp: the scale of an analog display. A linear scale with main and fine ticks, a
// needle for the input value and a slider knob the user drags. The picture is kept in an image
// and drawn again only when a setting, the size, or the pixel of the needle or knob changes.
#include "uQVGauge.h"

#include <cstdint>

class TAnalogDisp : public TQVGauge
{
    Q_OBJECT
public:
    explicit TAnalogDisp(QWidget *parent);

    // Positions as fractions of the scale; NaN becomes 0, the rest is clamped to 0..1.
    double NeedlePos() const { return m_needlePos; }
    void SetNeedlePos(double f);
    double SliderPos() const { return m_sliderPos; }
    void SetSliderPos(double f);

    int Spacing() const { return m_spacing; }
    void SetSpacing(int n);
    int SubSpacing() const { return m_subSpacing; }
    void SetSubSpacing(int n);
    double Thickness() const { return m_thickness; }
    void SetThickness(double t);
    double SubThickness() const { return m_subThickness; }
    void SetSubThickness(double t);
    uint32_t ScaleBckGndColor() const { return m_scaleBckGndColor; }
    void SetScaleBckGndColor(uint32_t c);
    uint32_t ScaleColor() const { return m_scaleColor; }
    void SetScaleColor(uint32_t c);
    uint32_t NeedleColor() const { return m_needleColor; }
    void SetNeedleColor(uint32_t c);
    bool Vertical() const { return m_vertical; }
    void SetVertical(bool v);
    int SlideSteps() const { return m_slideSteps; }
    void SetSlideSteps(int n);

    // Where the scale starts and ends along its axis, in pixels of the control (set by the
    // instrument's layout).
    int ScaleStart() const { return m_scaleStart; }
    int ScaleEnd() const { return m_scaleEnd; }
    void SetScaleRange(int start, int end);

    double SnappedFractionAt(QPoint p) const override;
    bool OffGauge(QPoint p) const override;

protected:
    void Render(QImage &buffer) override;
    void SetDragPos(double f) override { SetSliderPos(f); }
    void resizeEvent(QResizeEvent *event) override;

private:
    // Where the marks stand, in pixels along the axis; -1 for a mark the mode does not draw.
    struct TMarks
    {
        int Needle = -1;
        int Knob = -1;
        bool operator==(const TMarks &) const = default;
    };
    TMarks MarksNow() const;
    bool ShowsNeedle() const { return Mode() != ModeOut; }
    bool ShowsKnob() const { return Mode() != ModeIn; }
    int Along(double f) const;
    void ScaleChanged();
    void MarksMaybeMoved(const TMarks &before);
    void RenderScale();

    double m_needlePos = 0;
    double m_sliderPos = 0;
    int m_spacing = 4;
    int m_subSpacing = 5;
    double m_thickness = 3.0;
    double m_subThickness = 2.0;
    uint32_t m_scaleBckGndColor = 0x00FFFFFF;
    uint32_t m_scaleColor = 0x00000000;
    uint32_t m_needleColor = 0x000000FF;
    bool m_vertical = false;
    int m_scaleStart = 0;
    int m_scaleEnd = 0;
    int m_slideSteps = 20;

    QImage m_scale; // background and ticks, under the needle and the knob
    bool m_scaleDirty = true;
};
