#pragma once
// TIconButton: the small square picture button of the title row. A flat panel whose colour
// turns light blue under the pointer and a stronger blue with a lowered bevel while pressed.
#include <QImage>
#include <QWidget>
#include <cstdint>

class TIconButton : public QWidget
{
    Q_OBJECT
public:
    static constexpr uint32_t HoverColour = 0x00FBEDD2;
    static constexpr uint32_t PressedColour = 0x00FAE5C2;
    static constexpr uint32_t DefaultColour = 0x00C0C0C0;

    explicit TIconButton(QWidget *parent = nullptr);

    QImage Picture() const { return m_picture; }
    void SetPicture(const QImage &picture);
    uint32_t Alpha() const { return m_alpha; }
    void SetAlpha(uint32_t alpha);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption) { m_caption = caption; }

    // The panel's own colour; the tints only cover it while hovered or pressed.
    uint32_t Color() const { return m_colour; }
    void SetColor(uint32_t colour);
    // The colour shown now.
    uint32_t CurrentColor() const;
    bool Lowered() const { return m_pressed; }
    bool Hovered() const { return m_hovered; }

    QSize sizeHint() const override { return QSize(29, 29); }

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void RebuildPicture();

    QImage m_picture;
    uint32_t m_alpha = 0;
    QString m_caption;
    uint32_t m_colour = DefaultColour;
    QImage m_pictureBitmap; // picture stretched to the button less one pixel each side
    bool m_hovered = false;
    bool m_pressed = false;
};
