/*
 * Paints one picture into a widget, flattening it to opaque RGB32 when it is set and scaling it
 * only when painted. TargetRect turns mode and widget size into the picture's rectangle;
 * paintEvent cuts that down to what can be seen and resamples just this part into m_scaled.
 * Setting a picture or changing the mode drops that cache, while size and visibility changes are
 * noticed by comparing m_scaledRect and m_scaledFor.
 */
#include "uQVPictureView.h"

#include "uQVColor.h"
#include "uQVNumericDisp.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

int NearestInt(double x)
{
    // NaN would pass through std::clamp, and converting it or an out-of-range double to int is
    // undefined.
    if (std::isnan(x))
        return 0;
    return int(std::nearbyint(std::clamp(x, double(INT_MIN), double(INT_MAX))));
}

namespace {
// Larger scaled parts are drawn by the painter directly rather than kept.
constexpr qint64 MaxCachedPixels = 4'000'000;
} // namespace

TPictureView::TPictureView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QImage TPictureView::Prepare(const QImage &picture)
{
    if (picture.isNull() || !picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    QImage flat(picture.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the grey must be there before blending:
    // half-transparent white over 128 gives about 192.
    flat.fill(ToQColor(PanelColor));
    QPainter p(&flat);
    p.drawImage(0, 0, picture);
    return flat;
}

void TPictureView::SetPicture(const QImage &picture)
{
    // A new picture of the same size would match both cache checks in paintEvent, so the old
    // scaled copy has to go here.
    m_scaled = QImage();
    m_picture = Prepare(picture);
    update();
}

void TPictureView::SetMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_scaled = QImage();
    update();
}

QRect TPictureView::TargetRect() const
{
    if (m_picture.isNull())
        return {};
    const int W = width(), H = height();
    switch (m_mode) {
    case vmFixWidth:
    case vmFixHeight: {
        // Keeping proportions inside the control, from its top left corner.
        const double r = double(m_picture.width()) / m_picture.height();
        if (W <= 0 || H <= 0)
            return {};
        // The tighter side decides. A 400 × 200 picture (r = 2) becomes 200 × 100 in a 300 × 100
        // control and 100 × 50 in a 100 × 100 one. The minimum of 1 keeps very thin pictures from
        // vanishing.
        if (double(W) / H > r)
            return {0, 0, std::max(1, NearestInt(H * r)), H};
        return {0, 0, W, std::max(1, NearestInt(W / r))};
    }
    case vmOrig:
        return {QPoint(0, 0), m_picture.size()};
    default: // fit (the control has the picture's proportions) and stretch
        return rect();
    }
}

void TPictureView::paintEvent(QPaintEvent *event)
{
    const QRect target = TargetRect();
    if (target.isEmpty())
        return;
    QPainter p(this);
    if (m_mode == vmOrig) {
        p.drawImage(QPoint(0, 0), m_picture);
        return;
    }
    // Only what the parent panel shows is scaled: a fitted picture may reach far beyond it.
    QRect visible = target & rect();
    // The parent's area in this widget's coordinates: at x = -50 in a parent 200 wide, columns 50
    // to 249 remain.
    if (parentWidget())
        visible &= QRect(mapFromParent(QPoint(0, 0)), parentWidget()->size());
    if (visible.isEmpty())
        return;
    if (qint64(visible.width()) * visible.height() > MaxCachedPixels) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_picture);
        return;
    }
    // The target size is compared too, since a picture larger than the panel can change its scale
    // while the visible part stays the same.
    if (m_scaled.isNull() || m_scaledRect != visible || m_scaledFor != target.size()) {
        // The source part that maps onto the visible part of the target.
        const double sx = double(m_picture.width()) / target.width();
        const double sy = double(m_picture.height()) / target.height();
        // Rounded outwards so that partly covered source pixels count. With a picture 100 wide and
        // a target 50 wide, visible columns 10 to 19 take source columns 20 to 39.
        const QRect src =
            QRect(QPoint(int(std::floor((visible.left() - target.left()) * sx)),
                         int(std::floor((visible.top() - target.top()) * sy))),
                  QPoint(int(std::ceil((visible.right() + 1 - target.left()) * sx)) - 1,
                         int(std::ceil((visible.bottom() + 1 - target.top()) * sy)) - 1)) &
            m_picture.rect();
        m_scaled = QImage(visible.size(), QImage::Format_RGB32);
        ResampleBitmap(m_picture.copy(src), m_scaled);
        m_scaledRect = visible;
        m_scaledFor = target.size();
    }
    p.drawImage(m_scaledRect.topLeft(), m_scaled);
}
