/*
 * Caches the gauge's picture and turns left-button drags into positions. Invalidate marks the
 * image stale and requests a paint; the paint goes through Buffer, which renders only when the
 * mark is set or the size has changed. The mouse handlers hand the position to SetDragPos before
 * they emit, so a receiver of Dragged or Released finds it already set.
 */
#include "uQVGauge.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

TQVGauge::TQVGauge(QWidget *parent) : QWidget(parent)
{
    // Qt does not clear the background first, so Render has to cover the whole control.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TQVGauge::SetMode(int mode)
{
    m_mode = std::clamp(mode, int(ModeIn), int(ModeInOut));
    if (m_mode == ModeIn)
        m_dragging = false;
    Invalidate();
}

void TQVGauge::Invalidate()
{
    m_dirty = true;
    update();
}

const QImage &TQVGauge::Buffer()
{
    if (m_dirty || m_buffer.size() != size()) {
        Render(m_buffer);
        m_dirty = false;
        ++m_renders;
    }
    return m_buffer;
}

void TQVGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, Buffer());
}

void TQVGauge::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Invalidate();
}

void TQVGauge::mousePressEvent(QMouseEvent *event)
{
    if (m_mode == ModeIn) {
        event->ignore(); // a display only: the mouse does nothing
        return;
    }
    // Another button pressed during a drag ends it without Released.
    if (event->button() != Qt::LeftButton) {
        m_dragging = false;
        return;
    }
    m_dragging = true;
    SetDragPos(SnappedFractionAt(event->position().toPoint()));
    emit Dragged();
}

void TQVGauge::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    SetDragPos(OffGauge(p) ? Rest() : SnappedFractionAt(p));
    emit Dragged();
}

void TQVGauge::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    m_dragging = false;
    const QPoint p = event->position().toPoint();
    if (OffGauge(p)) {
        SetDragPos(Rest());
        emit Dragged();
        return;
    }
    SetDragPos(SnappedFractionAt(p));
    emit Dragged();
    emit Released();
}
