#include "uSnapshots.h"

#include "uEditPanel.h"
#include "uSheetList.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QSet>
#include <algorithm>

namespace {
struct TShot
{
    TEditCompView *View;
    QWidget *Element;
    QRect Shown; // the instrument's shown part, in the sheet's coordinates
    int Stacking;
};

// Keeps the sheet from painting its own background into a layer: a snapshot shows the instrument
// on its own background, as a render of the instrument alone does.
class TSheetPaintHeld : public QObject
{
public:
    explicit TSheetPaintHeld(QWidget *sheet) : m_sheet(sheet) { sheet->installEventFilter(this); }
    ~TSheetPaintHeld() override { m_sheet->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return watched == m_sheet && event->type() == QEvent::Paint;
    }

private:
    QWidget *m_sheet;
};

// Instruments in layers, each layer free of overlaps, in stacking order within a layer.
std::vector<std::vector<const TShot *>> Layers(const std::vector<TShot> &shots)
{
    std::vector<std::vector<const TShot *>> layers;
    for (const TShot &shot : shots) {
        auto fits = [&](const std::vector<const TShot *> &layer) {
            return std::none_of(layer.begin(), layer.end(), [&](const TShot *other) {
                return other->Shown.intersects(shot.Shown);
            });
        };
        auto layer = std::find_if(layers.begin(), layers.end(), fits);
        if (layer == layers.end())
            layer = layers.emplace(layers.end());
        layer->push_back(&shot);
    }
    return layers;
}

void RenderLayer(QWidget *sheet, const std::vector<const TShot *> &layer, QPixmap &canvas,
                 const QPoint &canvasAt)
{
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    QRegion region;
    for (const TShot *shot : layer) {
        // What a render of the instrument alone puts below its own painting.
        painter.fillRect(shot->Shown.translated(-canvasAt),
                         shot->Element->palette().brush(shot->Element->backgroundRole()));
        region += shot->Shown;
    }
    // Every other child of the sheet is left out of this pass: the render skips hidden widgets,
    // and the flag alone is set, for the pass only, without hiding or showing anything.
    QSet<const QWidget *> inLayer;
    for (const TShot *shot : layer)
        inLayer.insert(shot->Element);
    std::vector<QWidget *> leftOut;
    for (QObject *child : sheet->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isHidden())
            continue;
        if (!inLayer.contains(w)) {
            w->setAttribute(Qt::WA_WState_Hidden);
            leftOut.push_back(w);
        }
    }
    // The window's updates must be on: a render leaves out children whose updates are off.
    sheet->render(&painter, region.boundingRect().topLeft() - canvasAt, region,
                  QWidget::DrawChildren);
    for (QWidget *w : leftOut)
        w->setAttribute(Qt::WA_WState_Hidden, false);
}
} // namespace

void TakeSnapshots(TSheet *sheet, const std::vector<TEditCompView *> &views)
{
    QHash<const QObject *, int> stacking;
    const QObjectList &children = sheet->children();
    for (int i = 0; i < children.size(); ++i)
        stacking.insert(children[i], i);
    std::vector<TShot> shots;
    for (TEditCompView *view : views) {
        const QRect visible = view->TakeBounds();
        QWidget *e = view->Element();
        if (visible.isEmpty()) {
            view->SetPicture(QPixmap());
        } else if (e->parentWidget() != sheet || e->isHidden()) {
            view->SetPicture(e->grab(visible)); // not drawn with the sheet's children
        } else {
            shots.push_back({view, e, visible.translated(e->pos()), stacking.value(e)});
        }
    }
    if (shots.empty())
        return;
    std::sort(shots.begin(), shots.end(),
              [](const TShot &a, const TShot &b) { return a.Stacking < b.Stacking; });
    QRect area;
    for (const TShot &shot : shots)
        area |= shot.Shown;
    const qreal ratio = sheet->devicePixelRatioF();
    // A shown area of a large page would make one canvas of hundreds of megabytes: beyond this
    // bound each instrument is rendered on its own, as before.
    constexpr qreal MaxCanvasPixels = 4096.0 * 4096.0;
    if (qreal(area.width()) * area.height() * ratio * ratio > MaxCanvasPixels) {
        for (const TShot &shot : shots)
            shot.View->SetPicture(shot.Element->grab(shot.Shown.translated(-shot.Element->pos())));
        return;
    }
    QPixmap canvas(area.size() * ratio);
    canvas.setDevicePixelRatio(ratio);
    TSheetPaintHeld held(sheet);
    for (const std::vector<const TShot *> &layer : Layers(shots)) {
        RenderLayer(sheet, layer, canvas, area.topLeft());
        for (const TShot *shot : layer) {
            const QRect at = shot->Shown.translated(-area.topLeft());
            QPixmap picture = canvas.copy(QRect(at.topLeft() * ratio, at.size() * ratio));
            picture.setDevicePixelRatio(ratio);
            shot->View->SetPicture(picture);
        }
    }
}
