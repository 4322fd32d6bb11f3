/*
 * Shows pictures of a sheet's instruments on an overlay and passes the mouse events there to the
 * program's edit state. Each snapshot is a child of the overlay and enters itself in its list,
 * while the instrument owns a handle that keeps the snapshot in step and deletes it at the end. A
 * picture covers just the part in sight, so clipped snapshots are taken again when more comes into
 * view.
 */
#include "uEditPanel.h"

#include "uEditMode.h"
#include "uFileLoader.h"
#include "uQVColor.h"
#include "uRunSheet.h"
#include "uSheetBckgnd.h"
#include "uSheetList.h"
#include "uSnapshots.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {
TEditMode *Edit()
{
    // Null without a run sheet; the mouse handlers then drop their events.
    return RunSheet() ? &RunSheet()->Edit() : nullptr;
}

} // namespace

// --- TEditPanel

TEditPanel::TEditPanel(TSheet *sheet) : QWidget(sheet), m_sheet(sheet)
{
    setMouseTracking(true);
}

TSheetBckgnd *TEditPanel::Background() const
{
    return m_sheet->Background();
}

void TEditPanel::RemoveEditComp(TEditCompView *c)
{
    m_editComps.erase(std::remove(m_editComps.begin(), m_editComps.end(), c), m_editComps.end());
}

void TEditPanel::RefreshAll()
{
    TakeSnapshots(m_sheet, m_editComps);
}

void TEditPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    Background()->Paint(p, rect(), Background()->EditColor());
}

void TEditPanel::RefreshClipped()
{
    TEditMode *edit = Edit();
    // A refresh puts a snapshot back at its instrument's place: not under a dragging pointer.
    if (!edit || !edit->EditMode() || edit->Dragging())
        return;
    if (FileLoad() && FileLoad()->Loading())
        return; // the sheet change after the read takes every picture
    // Snapshots with a whole picture are passed over, as a larger view adds nothing to them.
    std::vector<TEditCompView *> clipped;
    for (TEditCompView *c : m_editComps)
        if (c->Clipped())
            clipped.push_back(c);
    TakeSnapshots(m_sheet, clipped);
}

void TEditPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A larger sheet shows more of the instruments that were cut at its edge. In a scroll box
    // the box says when the shown area changes; the page grows without showing more.
    if (!m_sheet->ScrollBox())
        RefreshClipped();
}

void TEditPanel::mousePressEvent(QMouseEvent *event)
{
    if (TEditMode *edit = Edit())
        edit->PanelPressed(this, event);
}

void TEditPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (TEditMode *edit = Edit())
        edit->PointerMoved(this, event);
}

void TEditPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (TEditMode *edit = Edit())
        edit->PanelReleased(this, event);
}

// --- TEditCompView

TEditCompView::TEditCompView(TEditPanel *panel, TQVElement *element)
    : QWidget(panel), m_element(element), m_panel(panel)
{
    panel->AddEditComp(this);
    setMouseTracking(true);
    setGeometry(element->geometry());
    // A child added to a parent that is already visible stays hidden until it is shown. It paints
    // nothing before its first picture.
    show();
}

TEditCompView::~TEditCompView()
{
    m_panel->RemoveEditComp(this);
}

void TEditCompView::Refresh()
{
    const QRect visible = TakeBounds();
    // An instrument wholly out of sight gets a null picture, which paintEvent skips.
    SetPicture(visible.isEmpty() ? QPixmap() : m_element->grab(visible));
}

QRect TEditCompView::TakeBounds()
{
    const QRect bounds = m_element->geometry();
    setGeometry(bounds);
    const QRect shown = m_panel->Sheet()->ShownRect() & m_panel->rect();
    // Cuts the bounds to the shown area, then shifts them to the instrument's own coordinates.
    // With bounds at (80, 10) sized 50 x 20 and an area starting at (100, 0), the result is (20,
    // 0) sized 30 x 20: the picture is drawn at (20, 0) and counts as clipped.
    const QRect visible = bounds.intersected(shown).translated(-bounds.topLeft());
    m_pictureAt = visible.isEmpty() ? QPoint() : visible.topLeft();
    m_clipped = visible != QRect(QPoint(0, 0), bounds.size());
    return visible;
}

void TEditCompView::SetPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

bool TEditCompView::event(QEvent *event)
{
    // The snapshot lies over its instrument, which therefore gets no hover events itself.
    if (event->type() == QEvent::ToolTip)
        return ShowCompileMessageTip(m_element, this, event);
    return QWidget::event(event);
}

void TEditCompView::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(m_pictureAt, m_picture);
}

void TEditCompView::mousePressEvent(QMouseEvent *event)
{
    if (TEditMode *edit = Edit())
        edit->SnapshotPressed(this, event);
}

void TEditCompView::mouseMoveEvent(QMouseEvent *event)
{
    // Qt keeps sending moves to the widget that was pressed, so a drag goes on when the pointer
    // leaves the snapshot.
    if (TEditMode *edit = Edit())
        edit->PointerMoved(this, event);
}

void TEditCompView::mouseReleaseEvent(QMouseEvent *event)
{
    if (TEditMode *edit = Edit())
        edit->SnapshotReleased(this, event);
}

// --- TEditCompHandle

TEditCompHandle::~TEditCompHandle()
{
    // Null if the overlay took the snapshot with it; the delete then does nothing.
    delete m_view.data();
}

void TEditCompHandle::Sync()
{
    if (!m_view)
        return;
    TEditMode *edit = Edit();
    // Reading a file calls many setters per instrument; the sheet change after the read takes
    // each picture once.
    const bool reading = FileLoad() && FileLoad()->Loading();
    if (edit && edit->EditMode() && !reading)
        m_view->Refresh();
    else
        m_view->setGeometry(m_view->Element()->geometry());
}

void TEditCompHandle::GeometryChanged()
{
    // Markers are siblings of the snapshots and do not move with them, so they are placed again.
    if (TEditMode *edit = Edit(); edit && edit->EditMode())
        edit->PlaceMarkers();
}

TEditCompView *EditCompOf(const TQVElement *e)
{
    // No instrument, no handle or a handle of another type all give null.
    auto *handle = e ? dynamic_cast<TEditCompHandle *>(e->EditComp.get()) : nullptr;
    return handle ? handle->View() : nullptr;
}

// --- TEditMarker

TEditMarker::TEditMarker(QWidget *parent, TEditCompView *target)
    : QWidget(parent), m_target(target)
{
    // The raised band may cover a neighbouring snapshot; clicks on it must still reach what lies
    // below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Place();
}

void TEditMarker::Place()
{
    if (!m_target)
        return;
    const QRect r = m_target->geometry().adjusted(-Band, -Band, Band, Band);
    setGeometry(r);
    // The inner rectangle is cut from the mask so that the target shows through. A target at (50,
    // 40) sized 100 x 20 gives a marker at (47, 37) sized 106 x 26 with a hole at (3, 3) of the
    // target's size.
    const QRect inner = QRect(QPoint(0, 0), r.size()).adjusted(Band, Band, -Band, -Band);
    setMask(QRegion(QRect(QPoint(0, 0), r.size())).subtracted(QRegion(inner)));
    raise();
    show();
}

void TEditMarker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Filling the whole rectangle is enough, since the mask leaves only the band.
    p.fillRect(rect(), ToQColor(Colour));
}
