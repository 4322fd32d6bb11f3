#include "uSheetScrollBox.h"

#include "uEditPanel.h"
#include "uRunSheet.h"
#include "uSheetList.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

namespace {
// How far inside the visible area a dragging pointer is kept.
constexpr int DragMargin = 20;
} // namespace

TSheetScrollBox::TSheetScrollBox(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_sheet = new TSheet(viewport());
    m_sheet->resize(viewport()->size());
    setWidget(m_sheet);
    // The sheet paints its whole page itself.
    m_sheet->setAutoFillBackground(false);
    m_sheet->AttachScrollBox(this);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TSheetScrollBox::Scrolled);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TSheetScrollBox::Scrolled);
}

TSheetScrollBox::~TSheetScrollBox()
{
    // The sheet dies with the box's children; it must not call back into a box half gone.
    if (m_sheet)
        m_sheet->AttachScrollBox(nullptr);
}

void TSheetScrollBox::ReleaseSheet()
{
    if (!m_sheet)
        return;
    m_sheet = nullptr;
    takeWidget();
}

void TSheetScrollBox::Fit()
{
    if (!m_sheet || m_fitting)
        return;
    m_fitting = true;
    // A scroll bar that comes or goes changes the visible area once more; two passes settle it,
    // the third is spare.
    for (int pass = 0; pass < 3; ++pass) {
        const QRect used = m_sheet->InstrumentsExtent() | m_dragRoom;
        const QSize shown = viewport()->size();
        const QSize want(std::max(shown.width(), used.right() + 1),
                         std::max(shown.height(), used.bottom() + 1));
        if (want == m_sheet->size())
            break;
        m_sheet->resize(want);
    }
    m_fitting = false;
}

QRect TSheetScrollBox::ShownRect() const
{
    if (!m_sheet)
        return QRect();
    return QRect(-m_sheet->pos(), viewport()->size()) & m_sheet->rect();
}

void TSheetScrollBox::FollowDrag(const QRect &dragged, const QPoint &pointer)
{
    m_dragRoom = dragged;
    Fit();
    ensureVisible(pointer.x(), pointer.y(), DragMargin, DragMargin);
}

void TSheetScrollBox::EndDrag()
{
    if (m_dragRoom.isNull())
        return;
    m_dragRoom = QRect();
    Fit();
}

bool TSheetScrollBox::viewportEvent(QEvent *event)
{
    const bool done = QScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Resize) {
        Fit();
        Scrolled(); // the shown area changed as if scrolled
    }
    return done;
}

void TSheetScrollBox::keyPressEvent(QKeyEvent *event)
{
    if (RunSheet() && RunSheet()->EditMode()) {
        event->ignore();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

void TSheetScrollBox::Scrolled()
{
    // Taken once the event at hand is done: taking a picture delivers the pending resize
    // events of hidden widgets, this box's viewport among them, which would call here again.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshQueued = false;
            if (m_sheet)
                m_sheet->EditPanel()->RefreshClipped();
        },
        Qt::QueuedConnection);
}
