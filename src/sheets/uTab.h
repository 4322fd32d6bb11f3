#pragma once
// TTab: one folder tab of the sheet tab strip. It draws its face into a cached image and shapes
// itself with a mask so that its left edge is slanted; mouse clicks go to the strip.
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <cstdint>

class TTab : public QWidget
{
    Q_OBJECT
public:
    // Pixels the pointer may travel with a button down before a click no longer counts.
    static constexpr int DragThreshold = 10;

    TTab(QWidget *parent, const QString &caption);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    bool Active() const { return m_active; }
    void SetActive(bool active);
    // Face colour when active, and the width of the slant (half the strip height).
    void SetLook(uint32_t activeColour, int halfHeight);
    bool Moved() const { return m_moved; }

    // The face as last drawn (for inspection; rebuilt on demand).
    const QImage &Face();

signals:
    void Pressed(TTab *tab);
    // A press and release of the same button without dragging.
    void Clicked(TTab *tab, Qt::MouseButton button, const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Invalidate();
    void RebuildFace();

    QString m_caption;
    bool m_active = false;
    uint32_t m_activeColour = 0xD2EAEC;
    int m_halfHeight = 10;
    QImage m_face;
    bool m_faceValid = false;
    QPoint m_pressPos;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    bool m_moved = false;
};
