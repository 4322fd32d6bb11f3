#include "uBandedPaint.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

namespace {
// A band's height in the painter's coordinates.
int BandHeight(const QPainter &painter)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    return std::max(1, int(PaintBandLines / std::max<qreal>(ratio, 1.0)));
}

// Fills the viewport's background before the view paints on it, and lends the vertical scroll
// bar its style. A child of the view.
class TBandedViewPainter : public QObject
{
public:
    explicit TBandedViewPainter(QAbstractScrollArea *view)
        : QObject(view), m_viewport(view->viewport()), m_bar(view->verticalScrollBar())
    {
        // The viewport covers all it shows: nothing below it is painted first.
        m_viewport->setAutoFillBackground(false);
        m_viewport->setAttribute(Qt::WA_OpaquePaintEvent);
        m_viewport->installEventFilter(this);
        m_bar->setStyle(&m_barStyle);
    }
    ~TBandedViewPainter() override
    {
        // The scroll bar may outlive its style when the view goes first.
        if (m_bar)
            m_bar->setStyle(nullptr);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_viewport && event->type() == QEvent::Paint) {
            QPainter painter(m_viewport);
            FillInBands(painter, static_cast<QPaintEvent *>(event)->region(),
                        m_viewport->palette().brush(m_viewport->backgroundRole()));
        }
        return false;
    }

private:
    QPointer<QWidget> m_viewport;
    QPointer<QScrollBar> m_bar;
    TBandedScrollBarStyle m_barStyle;
};
} // namespace

void FillInBands(QPainter &painter, const QRegion &region, const QBrush &brush)
{
    const int band = BandHeight(painter);
    for (const QRect &r : region)
        for (int y = r.top(); y <= r.bottom(); y += band)
            painter.fillRect(QRect(r.left(), y, r.width(), std::min(band, r.bottom() - y + 1)),
                             brush);
}

TBandedScrollBarStyle::TBandedScrollBarStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
}

void TBandedScrollBarStyle::drawComplexControl(ComplexControl control,
                                               const QStyleOptionComplex *option,
                                               QPainter *painter, const QWidget *widget) const
{
    const int band = painter ? BandHeight(*painter) : 0;
    if (control != CC_ScrollBar || !painter || option->rect.height() <= band) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Each band is drawn on an image of its own height, so the style draws the whole control
    // unclipped, exactly as in one pass, and the image's edge does the cutting.
    const QRect all = option->rect;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    QImage piece(QSize(all.width(), band) * ratio, QImage::Format_ARGB32_Premultiplied);
    piece.setDevicePixelRatio(ratio);
    for (int y = all.top(); y <= all.bottom(); y += band) {
        piece.fill(Qt::transparent);
        {
            QPainter on(&piece);
            on.setRenderHints(painter->renderHints());
            on.translate(-all.left(), -y);
            QProxyStyle::drawComplexControl(control, option, &on, widget);
        }
        painter->drawImage(QPoint(all.left(), y), piece);
    }
}

void PaintInBands(QAbstractScrollArea *view)
{
    new TBandedViewPainter(view);
}
