#pragma once
// TAnalogDisp: the scale of an analog display. A linear scale with main and fine ticks, a
// needle for the input value and a slider knob the user drags. The picture is kept in an image
// and drawn again only when a setting, the size, or the pixel of the needle or knob changes.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>

class TAnalogDisp : public QWidget
{
    Q_OBJECT
public:
    enum TMode { ModeIn = 0, ModeOut = 1, ModeInOut = 2 };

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
    int Mode() const { return m_mode; }
    void SetMode(int mode);
    bool Vertical() const { return m_vertical; }
    void SetVertical(bool v);
    int SlideSteps() const { return m_slideSteps; }
    void SetSlideSteps(int n);

    // Where the scale starts and ends along its axis, in pixels of the control (set by the
    // instrument's layout).
    int ScaleStart() const { return m_scaleStart; }
    int ScaleEnd() const { return m_scaleEnd; }
    void SetScaleRange(int start, int end);

    bool Dragging() const { return m_dragging; }
    // The fraction under a point of the control, clamped and snapped to the slider's steps.
    double SnappedFractionAt(QPoint p) const;
    // Across the scale axis outside the control.
    bool OffScale(QPoint p) const;

    // Where the knob goes back to when a drag ends off the scale (the last sent value).
    std::function<double()> RestPos;

    // The picture as it is shown now.
    const QImage &Buffer();
    // How often the picture was drawn (the cache's effect, for tests and benchmarks).
    int Renders() const { return m_renders; }

signals:
    // The mouse moved the knob (press, drag or release).
    void SliderMoved();
    // The mouse let go of the knob on the scale: the value is to be sent.
    void SliderReleased();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // What the last drawing depended on besides the scale picture.
    struct TMarks
    {
        int Needle = -1; // pixel along the axis, -1 when not drawn
        int Knob = -1;
        bool operator==(const TMarks &) const = default;
    };
    TMarks MarksNow() const;
    bool ShowsNeedle() const { return m_mode != ModeOut; }
    bool ShowsKnob() const { return m_mode != ModeIn; }
    int Along(double f) const;
    void ScaleChanged();
    void MarksMaybeMoved(const TMarks &before);
    void RenderScale();
    void RenderMarks();

    double m_needlePos = 0;
    double m_sliderPos = 0;
    int m_spacing = 4;
    int m_subSpacing = 5;
    double m_thickness = 3.0;
    double m_subThickness = 2.0;
    uint32_t m_scaleBckGndColor = 0x00FFFFFF;
    uint32_t m_scaleColor = 0x00000000;
    uint32_t m_needleColor = 0x000000FF;
    int m_mode = ModeIn;
    bool m_vertical = false;
    int m_scaleStart = 0;
    int m_scaleEnd = 0;
    int m_slideSteps = 20;
    bool m_dragging = false;

    QImage m_scale;  // background and ticks
    QImage m_buffer; // the scale with needle and knob: what is shown
    bool m_scaleDirty = true;
    bool m_bufferDirty = true;
    int m_renders = 0;
};
