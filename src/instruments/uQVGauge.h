#pragma once
// TQVGauge: the base of the drawn gauge controls (the analog scale, the segmented bar). The
// picture is kept in an image and drawn again only after Invalidate; in the slider modes the
// left mouse button drags a position that is sent when it is let go on the gauge.
#include <QImage>
#include <QWidget>
#include <functional>

class TQVGauge : public QWidget
{
    Q_OBJECT
public:
    // What the gauge does: show the input ("Eingang"), take a value from the mouse
    // ("Ausgang"), or both.
    enum TMode { ModeIn = 0, ModeOut = 1, ModeInOut = 2 };

    int Mode() const { return m_mode; }
    // Clamped to the three modes; "Eingang" ends a drag.
    void SetMode(int mode);

    bool Dragging() const { return m_dragging; }
    // The fraction under a point of the control, clamped and snapped to the gauge's steps.
    virtual double SnappedFractionAt(QPoint p) const = 0;
    // Across the gauge's axis outside the control: a drag let go there sends nothing.
    virtual bool OffGauge(QPoint p) const = 0;
    // Where the dragged position goes back to when a drag ends off the gauge.
    std::function<double()> RestPos;

    // The picture as it is shown now.
    const QImage &Buffer();
    // How often the picture was drawn (the cache's effect, for tests and benchmarks).
    int Renders() const { return m_renders; }

signals:
    // The mouse moved the dragged position (press, drag or release).
    void Dragged();
    // The mouse let go on the gauge: the value is to be sent.
    void Released();

protected:
    explicit TQVGauge(QWidget *parent);
    // Draws the whole picture into buffer (sized by the control).
    virtual void Render(QImage &buffer) = 0;
    // The mouse puts the dragged position (the knob, the bar) at fraction f.
    virtual void SetDragPos(double f) = 0;
    // The picture changed: draw it again at the next paint.
    void Invalidate();

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double Rest() const { return RestPos ? RestPos() : 0.0; }

    int m_mode = ModeIn;
    bool m_dragging = false;
    QImage m_buffer;
    bool m_dirty = true;
    int m_renders = 0;
};
