#pragma once
// TBargraph: a bar of segments, lit from the minimum end up to a fraction of the bar, each
// group with an optional soft glow. The user may drag the bar to a value. The picture is kept in
// an image and drawn again only when a setting, the size or the number of lit segments changes.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class TBargraph : public QWidget
{
    Q_OBJECT
public:
    enum TMode { ModeIn = 0, ModeOut = 1, ModeInOut = 2 };

    explicit TBargraph(QWidget *parent);

    // Lit fraction; NaN becomes 0, the rest is clamped to 0..1.
    double BarPos() const { return m_barPos; }
    void SetBarPos(double f);
    // Segments drawn: StepQty, or one per pixel of the bar when they would be thinner.
    int DrawnSegments() const;
    // Segments lit at the current position.
    int LitCount() const;

    int Mode() const { return m_mode; }
    void SetMode(int mode);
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

    // One segment along the bar, as the last drawing laid it out.
    struct TSegment
    {
        int From; // first pixel along the bar
        int To;   // one past the last
    };
    // The segments from the bar's top (vertical) or left end (horizontal).
    std::vector<TSegment> Layout() const;

    bool Dragging() const { return m_dragging; }
    double SnappedFractionAt(QPoint p) const;
    bool OffBar(QPoint p) const;

    // Where the bar goes back to when a drag ends off the bar (the instrument's value).
    std::function<double()> RestPos;

    const QImage &Buffer();
    int Renders() const { return m_renders; }

signals:
    // Released on the bar: the value is to be sent.
    void BarReleased();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // A count of zero segments draws one.
    int Segments() const { return m_stepQty < 1 ? 1 : m_stepQty; }
    void Changed();
    void Render();

    double m_barPos = 0;
    int m_mode = ModeInOut;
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
    bool m_dragging = false;

    QImage m_buffer;
    bool m_dirty = true;
    int m_renders = 0;
};
