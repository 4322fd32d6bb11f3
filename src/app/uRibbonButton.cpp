/*
 * Paints the button's face into m_face and copies that image to the widget on each paint event.
 * Changes clear m_faceValid and request a repaint, and Face() rebuilds the image on demand, so
 * several changes in a row cost one painting. The picture passes through KeyedPicture into
 * m_pictureBitmap, which both placing and drawing use. The mouse handlers pick one of three colour
 * sets and pass the events on as signals.
 */
#include "uRibbonButton.h"

#include "uQVColor.h"
#include "uPictureKey.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

TRibbonButton::TRibbonButton(QWidget *parent) : QWidget(parent)
{
    // Qt then does not clear the background before painting; this relies on paintEvent covering
    // the whole widget with the face.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_Hover);
    // Without tracking, MouseMove would be emitted only while a mouse button is held.
    setMouseTracking(true);
    resize(100, 50);
}

void TRibbonButton::SetPicture(const QImage &picture)
{
    m_picture = picture;
    RebuildPicture();
    Invalidate();
}

void TRibbonButton::SetAlpha(uint32_t alpha)
{
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    RebuildPicture();
    Invalidate();
}

void TRibbonButton::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    Invalidate();
}

void TRibbonButton::SetLayoutValue(int &member, int v)
{
    if (v == member)
        return;
    member = v;
    Invalidate();
}

void TRibbonButton::SetTextLeft(int v) { SetLayoutValue(m_textLeft, v); }
void TRibbonButton::SetTextTop(int v) { SetLayoutValue(m_textTop, v); }
void TRibbonButton::SetPicLeft(int v) { SetLayoutValue(m_picLeft, v); }
void TRibbonButton::SetPicTop(int v) { SetLayoutValue(m_picTop, v); }

void TRibbonButton::SetAlignHorz(bool v)
{
    if (v == m_alignHorz)
        return;
    m_alignHorz = v;
    Invalidate();
}

// Has to follow each change of m_picture or m_alpha, since painting uses only the keyed copy.
void TRibbonButton::RebuildPicture()
{
    m_pictureBitmap = KeyedPicture(m_picture, m_alpha);
}

void TRibbonButton::SetColours(const ColourSet &set)
{
    if (set == m_colours)
        return;
    m_colours = set;
    Invalidate();
}

void TRibbonButton::Invalidate()
{
    m_faceValid = false;
    update();
}

const QImage &TRibbonButton::Face()
{
    if (!m_faceValid)
        PaintFace();
    return m_face;
}

QPoint TRibbonButton::PicturePos() const
{
    // Without AlignHorz the picture is centred: 32 pixels wide on a 100 pixel button gives x = 34,
    // and PicLeft is ignored.
    const int x = m_alignHorz ? m_picLeft : (width() - m_pictureBitmap.width()) / 2;
    return QPoint(x, m_picTop);
}

QRect TRibbonButton::CaptionRect() const
{
    const QFontMetrics fm(font());
    const int tw = fm.horizontalAdvance(m_caption);
    const int th = fm.height();
    // With AlignHorz the caption starts at TextLeft and is centred vertically; otherwise it is
    // centred horizontally and starts at TextTop. The other offset is unused in each case.
    if (m_alignHorz)
        return QRect(m_textLeft, (height() - th) / 2, tw, th);
    return QRect((width() - tw) / 2, m_textTop, tw, th);
}

void TRibbonButton::PaintFace()
{
    const int w = width();
    const int h = height();
    // At least 1 by 1, because an image without area is null and cannot be painted on.
    m_face = QImage(qMax(w, 1), qMax(h, 1), QImage::Format_RGB32);
    m_face.fill(ToQColor(m_colours.top));
    m_faceValid = true;
    const uint32_t top = m_colours.top;
    const uint32_t bottom = m_colours.bottom;

    QPainter p(&m_face);
    auto row = [&](int y, uint32_t colour) {
        p.setPen(ToQColor(colour));
        p.drawLine(0, y, w - 1, y);
    };
    row(1, top);
    row(2, Blend(top, bottom, 0.9));
    row(3, Blend(top, bottom, 0.9));
    // Darkens towards the bottom colour one tenth at a time, spread over the height.
    uint32_t pen = Blend(top, bottom, 0.8);
    int i = 2;
    // For h = 50 the divisor is 45: j = 12 gives 100/45 = 2.2, so i becomes 3 and the factor 0.7
    // from row 13 on. The quotient reaches 10 at the last j, so i stops at 10 and the factor at 0.
    // The loop runs only for h above 5, so the divisor is never zero.
    for (int j = 3; j < h - 2; ++j) {
        if (double(i) < double(10 * j - 20) / double(h - 5)) {
            ++i;
            pen = Blend(top, bottom, 1.0 - double(i) / 10.0);
        }
        row(j + 1, pen);
    }

    p.setPen(ToQColor(m_colours.frame));
    // Drawn over the gradient's edge pixels. A one-pixel outline reaches one pixel beyond the size
    // given, hence the minus one.
    p.drawRect(0, 0, w - 1, h - 1);

    if (!m_pictureBitmap.isNull()) {
        p.setOpacity(isEnabled() ? 1.0 : 0.35);
        p.drawImage(PicturePos(), m_pictureBitmap);
        // Only the picture is faded; the caption takes its colour from the palette instead.
        p.setOpacity(1.0);
    }

    if (!m_caption.isEmpty()) {
        p.setFont(font());
        p.setPen(palette().color(QPalette::ButtonText));
        const QRect r = CaptionRect();
        // drawText takes the baseline here, so the ascent is added to the rectangle's top.
        p.drawText(r.left(), r.top() + QFontMetrics(font()).ascent(), m_caption);
    }
}

void TRibbonButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, Face());
}

void TRibbonButton::resizeEvent(QResizeEvent *)
{
    RebuildPicture();
    // No update() is needed, as Qt repaints the widget after a resize.
    m_faceValid = false;
}

void TRibbonButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        m_faceValid = false;
        update();
    }
}

void TRibbonButton::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    SetColours(m_pressed ? PressedColours : HoverColours);
}

void TRibbonButton::leaveEvent(QEvent *)
{
    m_hovered = false;
    SetColours(NormalColours);
}

void TRibbonButton::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    SetColours(PressedColours);
    emit MouseDown(event->button(), event->position().toPoint());
}

void TRibbonButton::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // While the button is held the pointer is grabbed, so the leave event comes only after the
    // release: judge by where the release happened.
    const bool inside = rect().contains(pos);
    const bool wasPressed = m_pressed;
    // State and colours are settled before the signals go out, so their handlers see the button
    // released. MouseUp comes before Clicked; pressing, dragging off and releasing gives MouseUp
    // alone.
    m_pressed = false;
    m_hovered = inside;
    SetColours(m_hovered ? HoverColours : NormalColours);
    emit MouseUp(event->button(), pos);
    if (wasPressed && inside && event->button() == Qt::LeftButton)
        emit Clicked();
}

void TRibbonButton::mouseMoveEvent(QMouseEvent *event)
{
    emit MouseMove(event->position().toPoint());
}
