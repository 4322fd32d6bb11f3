#pragma once
// TSwitch: one switch of a switch bar, drawn by hand: a grey gradient face when released, a
// light blue sunken face when pressed, the caption centred on both. Every click is a click: a
// quick second one is not taken as a double click.
#include <QImage>
#include <QWidget>
#include <cstdint>

class TSwitch : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PressedLook = 1;
    static constexpr int ReleasedLook = 2;

    explicit TSwitch(QWidget *parent = nullptr);

    int DrawState() const { return m_drawState; }
    bool Pressed() const { return m_pressed; }
    void SetPressed(bool pressed);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    // Colour $00BBGGRR of the caption; the default marker draws black.
    void SetTextColor(uint32_t colour);

    // The look of state at size with the caption in font and colour (the control's own
    // pictures are made with it).
    static QImage DrawLook(int state, QSize size, const QString &caption, const QFont &font,
                           const QColor &textColor);

    // The look shown now, as painted.
    QImage CurrentLook();

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Invalidate();

    int m_drawState = ReleasedLook;
    bool m_pressed = false;
    bool m_mouseDown = false;
    QString m_caption;
    QColor m_textColor = Qt::black;
    // The two looks, drawn when first needed after a change of size, caption or font.
    QImage m_releasedImage;
    QImage m_pressedImage;
};
