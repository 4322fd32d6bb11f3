/*
 * Draws each look of the switch into an image and paints from that image until the size, caption,
 * font or text colour changes. Those changes only drop the images and ask for a repaint;
 * CurrentLook then fills the one it needs through DrawLook. A click is reported by signal alone:
 * the pressed state stays as it is until SetPressed is called.
 */
#include "uSwitch.h"

#include "uQVColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>

namespace {
// A line from a to b without its end point, as the faces are specified; axis-parallel only,
// clipped to the picture.
void Line(QImage &img, QPoint a, QPoint b, uint32_t colour)
{
    const QRgb c = ToQColor(colour).rgb();
    // Each component is -1, 0 or 1: from (W-1, H-1) to (-1, H-1) the step is (-1, 0) and n is W,
    // so column 0 is still drawn.
    const QPoint step((b.x() > a.x()) - (b.x() < a.x()), (b.y() > a.y()) - (b.y() < a.y()));
    const int n = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    QPoint p = a;
    for (int i = 0; i < n; ++i, p += step)
        if (p.x() >= 0 && p.y() >= 0 && p.x() < img.width() && p.y() < img.height())
            reinterpret_cast<QRgb *>(img.scanLine(p.y()))[p.x()] = c;
}

uint32_t Grey(int g)
{
    return uint32_t(g) | (uint32_t(g) << 8) | (uint32_t(g) << 16);
}

void DrawReleased(QImage &img)
{
    const int W = img.width(), H = img.height();
    Line(img, {0, 0}, {W - 1, 0}, 0x00FFFFFF);
    Line(img, {0, 0}, {0, H - 1}, 0x00FFFFFF);
    Line(img, {W - 1, 0}, {W - 1, H - 1}, 0x00A0A0A0);
    Line(img, {W - 1, H - 1}, {-1, H - 1}, 0x00A0A0A0);
    // Upper part from grey 245 down to 221, lower part from 220 down to 205.
    const int k = std::max(2, int((H - 2) * 0.4));
    // Both parts count at least 2 rows, because k - 1 and m - 1 are divisors below. With H = 40, k
    // is 15 and m is 23: rows 1 to 15 run from 245 to 221, rows 16 to 38 from 220 to 205.
    const int m = std::max(2, H - k - 2);
    for (int i = 0; i < k; ++i)
        Line(img, {1, i + 1}, {W - 1, i + 1}, Grey(245 + (i * -24) / (k - 1)));
    for (int r = k + 1; r <= H - 2; ++r)
        Line(img, {1, r}, {W - 1, r}, Grey(220 + ((k - (r - 1)) * 15) / (m - 1)));
}

void DrawPressed(QImage &img)
{
    const int W = img.width(), H = img.height();
    img.fill(ToQColor(0x00FAB387));
    Line(img, {0, 0}, {W - 1, 0}, 0x00B09C82);
    Line(img, {0, 0}, {0, H - 1}, 0x00B09C82);
    Line(img, {W - 1, 0}, {W - 1, H - 1}, 0x00F5EDE2);
    Line(img, {W - 1, H - 1}, {-1, H - 1}, 0x00F5EDE2);
    Line(img, {1, 1}, {W - 2, 1}, 0x00B8A78F);
    Line(img, {1, 1}, {1, H - 2}, 0x00B8A78F);
    Line(img, {W - 2, 1}, {W - 2, H - 2}, 0x00EBDBC7);
    Line(img, {W - 2, H - 2}, {0, H - 2}, 0x00EBDBC7);
}
} // namespace

TSwitch::TSwitch(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSwitch::SetPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    m_drawState = pressed ? PressedLook : ReleasedLook;
    update();
}

void TSwitch::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    Invalidate();
}

void TSwitch::SetTextColor(uint32_t colour)
{
    const QColor c = ToQColorOr(colour, Qt::black);
    if (c == m_textColor)
        return;
    m_textColor = c;
    Invalidate();
}

void TSwitch::Invalidate()
{
    // A null image never has the size CurrentLook asks for, which is at least 1 by 1, so each look
    // is redrawn when next needed.
    m_releasedImage = QImage();
    m_pressedImage = QImage();
    update();
}

QImage TSwitch::DrawLook(int state, QSize size, const QString &caption, const QFont &font,
                         const QColor &textColor)
{
    // An empty size would give a null image, which cannot be painted on.
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(Qt::white);
    if (state == PressedLook)
        DrawPressed(img);
    else
        DrawReleased(img);
    if (!caption.isEmpty()) {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(textColor);
        const QFontMetrics fm(font);
        // A caption wider than the face gives a negative x and is cut on both sides.
        const int x = (img.width() - fm.horizontalAdvance(caption)) / 2;
        const int y = (img.height() - fm.height()) / 2;
        p.drawText(x, y + fm.ascent(), caption);
    }
    return img;
}

QImage TSwitch::CurrentLook()
{
    QImage &img = m_drawState == PressedLook ? m_pressedImage : m_releasedImage;
    if (img.size() != size().expandedTo(QSize(1, 1)))
        img = DrawLook(m_drawState, size(), m_caption, font(), m_textColor);
    return img;
}

void TSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, CurrentLook());
}

void TSwitch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Invalidate();
}

void TSwitch::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Invalidate();
}

void TSwitch::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_mouseDown = true;
}

void TSwitch::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends this in place of the second press; without it the second release would find
    // m_mouseDown false and be ignored.
    mousePressEvent(event);
}

void TSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_mouseDown)
        return;
    // Cleared before the position is tested, so letting go outside the switch cancels the click.
    m_mouseDown = false;
    if (rect().contains(event->position().toPoint()))
        emit Clicked();
}
