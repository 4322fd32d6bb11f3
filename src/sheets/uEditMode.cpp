/*
 * Turns mouse and key input in edit mode into a selection and into steps of the edit history. A
 * press selects a snapshot and arms a drag, pointer moves shift the snapshots alone, and the
 * release compares each marked snapshot with its instrument and has the history move the
 * instruments. Arrow keys take the same path in one go. Marks hold guarded pointers that turn null
 * when a snapshot or marker dies, so the loops test them before use.
 */
#include "uEditMode.h"

#include "uChannelTable.h"
#include "uEditCommands.h"
#include "uEditHistory.h"
#include "uEditPanel.h"
#include "uInstrumentId.h"
#include "uPropertyEditor.h"
#include "uRunSheet.h"
#include "uSheetBckgnd.h"
#include "uSheetList.h"
#include "uSheetScrollBox.h"
#include "uStatusLine.h"
#include "uTabLeiste.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>

namespace {
// The box the current sheet scrolls in, if there is a current sheet.
TSheetScrollBox *CurrentScrollBox()
{
    TSheet *s = CurrentSheet();
    return s ? s->ScrollBox() : nullptr;
}
} // namespace

TEditMode::TEditMode(TRunSheet *host) : QObject(host), m_host(host) {}

TEditMode::~TEditMode() = default;

void TEditMode::Enter()
{
    // The snapshot handles and overlays ask EditMode() before they take a picture, so the flag is
    // set before anything below can reach them.
    m_editMode = true;
    for (TSheet *s : m_host->Sheets().Sheets()) {
        for (TQVElement *e : s->Elements())
            e->SetEditMode(true);
        s->EditPanel()->show();
        s->EditPanel()->raise();
        // Outside edit mode the snapshots follow only their instruments' bounds, so their pictures
        // may be out of date and are all taken again.
        s->EditPanel()->RefreshAll();
    }
    if (TSheet *s = CurrentSheet())
        s->setFocus(); // may fail while the window is hidden; that is fine
    // A live instrument's control must not keep the keys (the window remembers its focus
    // while inactive); the host's key filter catches what still reaches one.
    if (QWidget *f = m_host->window()->focusWidget(); InsideInstrument(f, m_host)) {
        // Clearing comes first so that the control loses the keys even when there is no current
        // sheet to take them.
        f->clearFocus();
        if (TSheet *s = CurrentSheet())
            s->setFocus();
    }
    m_host->SetHostColour(EditHostColour);
    m_host->UpdateStripColour();
    // CanUndo and CanRedo depend on the mode, so listeners are told once the new mode is in force.
    m_host->History().ModeChanged();
}

void TEditMode::Leave()
{
    m_editMode = false;
    // A drag cut short here moves no instrument: only the release does that, and it will find this
    // flag down. The shifted snapshots return to their instruments at the next Enter.
    m_dragging = false;
    for (TSheet *s : m_host->Sheets().Sheets()) {
        for (TQVElement *e : s->Elements())
            e->SetEditMode(false);
        s->EditPanel()->hide();
        if (TSheetScrollBox *box = s->ScrollBox())
            box->EndDrag();
    }
    ClearSelection();
    m_host->SetHostColour(RunHostColour);
    m_host->UpdateStripColour();
    m_host->History().ModeChanged();
}

// Dead snapshots are left out, so the result can be shorter than QtyMarked(), which counts the
// entries.
std::vector<TEditCompView *> TEditMode::Marked() const
{
    std::vector<TEditCompView *> out;
    for (const TMark &m : m_marked)
        if (m.View)
            out.push_back(m.View);
    return out;
}

std::vector<TQVElement *> TEditMode::MarkedElements() const
{
    std::vector<TQVElement *> out;
    for (TEditCompView *v : Marked())
        out.push_back(v->Element());
    return out;
}

void TEditMode::Select(TEditCompView *view)
{
    if (!view || QtyMarked() >= MaxMarked)
        return;
    for (const TMark &m : m_marked)
        if (m.View == view)
            return;
    // The marker's parent is the overlay, not the snapshot, because a child would be cut off at
    // the snapshot's edge and the band lies outside it.
    m_marked.push_back({view, new TEditMarker(view->Panel(), view)});
}

void TEditMode::SelectElement(TQVElement *e)
{
    Select(EditCompOf(e));
}

void TEditMode::ClearSelection()
{
    // A marker that went with its overlay reads as null here, and deleting null does nothing.
    for (TMark &m : m_marked)
        delete m.Marker.data();
    m_marked.clear();
}

void TEditMode::PlaceMarkers()
{
    for (TMark &m : m_marked)
        if (m.Marker)
            m.Marker->Place();
}

void TEditMode::KeepLivingSelection()
{
    for (auto it = m_marked.begin(); it != m_marked.end();) {
        if (it->View) {
            ++it;
            continue;
        }
        // The marker is not a child of the snapshot, so it outlives it and has to be deleted here.
        delete it->Marker.data();
        it = m_marked.erase(it);
    }
    PlaceMarkers();
}

void TEditMode::DeleteMarkedElements()
{
    if (m_marked.empty())
        return;
    TPropertyEditor::Hide();
    // The instruments are read before the selection is cleared, since the list is built from the
    // marks.
    const std::vector<TQVElement *> doomed = MarkedElements();
    ClearSelection();
    m_host->History().Perform(new TInstrumentsCommand(doomed, QStringLiteral("Löschen")));
}

void TEditMode::ToFront(TEditCompView *view)
{
    TSheet *s = view ? SheetOf(view->Element()) : nullptr;
    if (!s)
        return;
    // Finds the highest stacking index. Sub-elements have no place of their own in the count: four
    // elements, one of them a sub-element, give 2.
    int last = -1;
    for (TQVElement *e : s->Elements())
        if (!e->IsSubElement)
            ++last;
    // An instrument already in front makes no step, so undo never meets one without effect.
    if (s->StackIndexOf(view->Element()) != last)
        m_host->History().Perform(
            new TStackCommand(view->Element(), last, QStringLiteral("Nach Vorne")));
    // Placing also raises the markers, which keeps them above the restacked snapshots.
    PlaceMarkers();
}

void TEditMode::ToBack(TEditCompView *view)
{
    TSheet *s = view ? SheetOf(view->Element()) : nullptr;
    if (!s)
        return;
    if (s->StackIndexOf(view->Element()) != 0)
        m_host->History().Perform(
            new TStackCommand(view->Element(), 0, QStringLiteral("Nach Hinten")));
    PlaceMarkers();
}

void TEditMode::CopyFromMenu()
{
    // Null when the snapshot died after the menu was opened on it.
    if (!m_rightClicked)
        return;
    TQVElement *e = m_rightClicked->Element();
    if (CurrentSheet() && CurrentSheet()->Contains(e))
        m_host->CopyPaste().Copy(e);
}

void TEditMode::CopyFromKeyboard()
{
    const std::vector<TQVElement *> marked = MarkedElements();
    // Of several marked instruments only the first selected is copied.
    if (!marked.empty() && m_host->Sheets().ContainsElement(marked.front()))
        m_host->CopyPaste().Copy(marked.front());
}

TQVElement *TEditMode::Paste()
{
    TQVElement *source = m_host->CopyPaste().PastedElement(m_host->Sheets());
    if (!source) {
        bool onClipboard = false;
        m_host->CopyPaste().Paste(onClipboard);
        if (onClipboard)
            TStatusLine::Show(QStringLiteral("Einfügen: Das kopierte Instrument gibt es nicht "
                                             "mehr."));
        return nullptr;
    }
    // The raw source pointer is used only by the first redo, which runs inside this call; later
    // redos work from the step's record.
    return AddInstrument([source] { return source->Duplicate(); }, QStringLiteral("Einfügen"));
}

TQVElement *TEditMode::AddInstrument(const std::function<TQVElement *()> &make,
                                     const QString &step)
{
    TQVElement *made = nullptr;
    // The reference to the local is good for the same reason: make runs before Perform returns.
    // When the history refuses the step because another is running, made stays null.
    m_host->History().Perform(
        new TInstrumentsCommand([&made, make] { return made = make(); }, step));
    return made;
}

// Positions are taken on the sheet, not in the widget that got the event: a dragged snapshot moves
// along with the pointer, and so would its coordinates.
QPoint TEditMode::SheetPos(QMouseEvent *event) const
{
    TSheet *s = CurrentSheet();
    const QPoint global = event->globalPosition().toPoint();
    return s ? s->mapFromGlobal(global) : global;
}

void TEditMode::HideSidePanels()
{
    TPropertyEditor::Hide();
    if (TChannelTable *t = ChannelTable())
        t->Hide();
}

void TEditMode::SnapshotPressed(TEditCompView *view, QMouseEvent *event)
{
    if (!m_editMode)
        return;
    if (TSheet *s = CurrentSheet())
        s->setFocus();
    // A plain press starts the selection anew, even on a marked snapshot. With A and B marked,
    // pressing B leaves only B; with Ctrl held both stay and can be dragged together.
    if (!(event->modifiers() & Qt::ControlModifier))
        ClearSelection();
    Select(view);
    if (event->button() == Qt::LeftButton)
        m_dragging = true;
    else if (event->button() == Qt::RightButton)
        m_rightPending = true;
    m_lastPos = SheetPos(event);
    m_moved = false;
}

void TEditMode::PointerMoved(QWidget *, QMouseEvent *event)
{
    if (m_marked.empty())
        return;
    // Mouse tracking delivers moves with no button down as well; these are dropped here.
    if (!m_dragging && !m_rightPending)
        return;
    const QPoint pos = SheetPos(event);
    const QPoint d = pos - m_lastPos;
    // Until the threshold is passed m_lastPos stays at the press, so the distance adds up: (4, 4)
    // is still a click, (5, 0) starts the drag and is applied in full. After that every pixel
    // counts. The right button passes here too, which later keeps its menu from opening.
    if (std::abs(d.x()) >= DragThreshold || std::abs(d.y()) >= DragThreshold) {
        if (!m_moved)
            HideSidePanels();
        m_moved = true;
    }
    if (m_dragging && m_moved) {
        m_lastPos = pos;
        QRect dragged;
        for (TMark &m : m_marked) {
            if (m.View) {
                m.View->move(m.View->pos() + d);
                dragged |= m.View->geometry();
            }
            if (m.Marker)
                m.Marker->hide();
        }
        // Dragging towards an edge scrolls the sheet, which grows to hold the snapshots.
        if (TSheetScrollBox *box = CurrentScrollBox())
            box->FollowDrag(dragged, pos);
    }
}

// Every marked instrument is listed, even one that stays put, so a held arrow key yields the same
// set each time and its steps can merge. Nudged left, instruments at x 0 and 25 are listed as 0 to
// 0 and 25 to 20. If none differs from its snapshot, no step is made.
void TEditMode::MoveMarkedToSnapshots(bool continues)
{
    std::vector<TMove> moves;
    bool moved = false;
    for (TEditCompView *v : Marked()) {
        TQVElement *e = v->Element();
        moves.push_back({InstrumentId(e), e->pos(), v->pos()});
        moved = moved || e->pos() != v->pos();
    }
    if (moved)
        m_host->History().Perform(new TMoveCommand(std::move(moves), continues));
}

void TEditMode::SnapshotReleased(TEditCompView *view, QMouseEvent *event)
{
    PlaceMarkers();
    if (m_dragging) {
        if (m_moved) {
            MoveMarkedToSnapshots();
            PlaceMarkers();
            // The flag drops before RefreshClipped below, which does nothing while a drag is on.
            m_dragging = false;
            if (TSheetScrollBox *box = CurrentScrollBox()) {
                box->EndDrag();
                // What was scrolled into view during the drag is taken now.
                box->Sheet()->EditPanel()->RefreshClipped();
            }
        } else {
            if (TChannelTable *t = ChannelTable())
                t->Hide();
            // A click without a drag opens the property panel for a single instrument; with
            // several marked it is hidden.
            const std::vector<TQVElement *> marked = MarkedElements();
            if (marked.size() == 1)
                TPropertyEditor::Show(marked.front()->GetListing(), marked.front());
            else
                TPropertyEditor::Hide();
        }
    } else if (m_rightPending && !m_moved) {
        HideSidePanels();
        // Set before the menu opens, because its commands read which snapshot they are meant for.
        m_rightClicked = view;
        if (m_host->OpenMenu)
            m_host->OpenMenu(m_host->PopupMenu1, event->globalPosition().toPoint());
    }
    m_dragging = false;
    m_rightPending = false;
}

void TEditMode::PanelPressed(TEditPanel *, QMouseEvent *)
{
    if (!m_editMode)
        return;
    ClearSelection();
    HideSidePanels();
}

void TEditMode::PanelReleased(TEditPanel *, QMouseEvent *event)
{
    if (m_editMode && event->button() == Qt::RightButton && m_host->OpenMenu)
        m_host->OpenMenu(m_host->PopupMenu2, event->globalPosition().toPoint());
}

// Ctrl+V works without a selection. Other keys are left to the caller when nothing is marked; with
// a mark every key counts as consumed, also those without an action.
bool TEditMode::HandleKey(QKeyEvent *event)
{
    if (!m_editMode)
        return false;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && event->key() == Qt::Key_V) {
        Paste();
        return true;
    }
    if (m_marked.empty())
        return false;
    if (ctrl && event->key() == Qt::Key_C) {
        CopyFromKeyboard();
        return true;
    }
    // The snapshots move first and the instruments follow through the history, as at the end of a
    // drag. Auto-repeat marks the step as a continuation.
    auto nudge = [this, event](auto step) {
        for (TEditCompView *v : Marked())
            v->move(step(v->pos()));
        MoveMarkedToSnapshots(event->isAutoRepeat());
        PlaceMarkers();
        // The first marked instrument stays in sight when it is nudged past the edge.
        const std::vector<TEditCompView *> marked = Marked();
        if (TSheetScrollBox *box = CurrentScrollBox();
            box && !marked.empty() && box->Sheet()->isAncestorOf(marked.front()))
            box->ensureWidgetVisible(marked.front(), Grid, Grid);
        TPropertyEditor::Refresh(); // the position row follows the instrument
    };
    // Integer division truncates toward zero, which keeps 0 at 0 going left.
    switch (event->key()) {
    case Qt::Key_Left:
        // Snaps to the next grid line in the arrow's direction: x 25 goes left to 20 and right to
        // 30, x 20 goes to 10 or 30. Subtracting 1 makes a position already on a line move on.
        nudge([](QPoint p) { return QPoint((p.x() - 1) / Grid * Grid, p.y()); });
        break;
    case Qt::Key_Right:
        nudge([](QPoint p) { return QPoint(p.x() / Grid * Grid + Grid, p.y()); });
        break;
    case Qt::Key_Up:
        nudge([](QPoint p) { return QPoint(p.x(), (p.y() - 1) / Grid * Grid); });
        break;
    case Qt::Key_Down:
        nudge([](QPoint p) { return QPoint(p.x(), p.y() / Grid * Grid + Grid); });
        break;
    case Qt::Key_Delete:
        DeleteMarkedElements();
        break;
    default:
        break;
    }
    return true;
}
