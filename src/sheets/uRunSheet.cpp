/*
 * Hosts the sheets in one window and ties them to the tab strip, the edit mode and the history. A
 * tab request from the user becomes a history command, while the strip's signals create, insert,
 * show, swap or delete the sheets, so that list and strip keep the same order. Reading a project
 * reaches the sheets through SectionTarget(), writing through SaveSheets(). Construction installs
 * global hooks that lead back here, and the destructor takes them down in a fixed order.
 */
#include "uRunSheet.h"

#include "uEditCommands.h"
#include "uEditHistory.h"
#include "uEditMode.h"
#include "uEditPanel.h"
#include "uFileLoader.h"
#include "uPropertyEditor.h"
#include "uQVColor.h"
#include "uSheetBckgnd.h"
#include "uSheetScrollBox.h"
#include "uTabLeiste.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>

namespace {
TRunSheet *g_runSheet = nullptr;
}

TRunSheet *RunSheet()
{
    return g_runSheet;
}

TRunSheet::TRunSheet(QWidget *parent) : QWidget(parent)
{
    g_runSheet = this;
    SetSheetList(&m_sheets);
    m_edit = std::make_unique<TEditMode>(this);
    m_edit->setParent(nullptr); // owned by the unique_ptr

    m_history = new TEditHistory(this);
    TPropertyEditor::SetChangeRecorder(
        [this](QObject *object, const std::function<void()> &change) {
            m_history->RecordChange(object, change);
        });

    m_tabLeiste = new TTabLeiste(this);
    m_tabLeiste->SetRequestHook(
        [this](TTabLeiste::TRequest request, int index, const QString &caption) {
            TabRequest(int(request), index, caption);
        });
    connect(m_tabLeiste, &TTabLeiste::OnAdd, this, [this] { AddSheet(); });
    connect(m_tabLeiste, &TTabLeiste::OnInsert, this,
            [this](TTabLeiste *, int i) { InsertSheet(i); });
    connect(m_tabLeiste, &TTabLeiste::OnChange, this, [this] { SheetChange(); });
    connect(m_tabLeiste, &TTabLeiste::OnDelete, this, [this](TTabLeiste *, int i) { DeleteSheet(i); });
    connect(m_tabLeiste, &TTabLeiste::OnMove, this,
            [this](TTabLeiste *, int from, int to) { MoveSheet(from, to); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(QStringLiteral("Nach Vorne"), this, &TRunSheet::MenuItem_ToFrontClick);
    PopupMenu1->addAction(QStringLiteral("Nach Hinten"), this, &TRunSheet::MenuItem_ToBackClick);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("Kopieren"), this, &TRunSheet::MenuItem_CopyClick);
    PopupMenu1->addAction(QStringLiteral("Einfügen"), this, &TRunSheet::MenuItem_PasteClick);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("Löschen"), this, &TRunSheet::MenuItem_DelClick);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->addAction(QStringLiteral("Einfügen"), this, &TRunSheet::MenuItem_PasteClick);
    OpenMenu = [](QMenu *menu, const QPoint &at) { menu->popup(at); };

    TQVElement::SetEditCompFactory([](TQVElement *e) -> std::unique_ptr<TEditComp> {
        TSheet *sheet = SheetOf(e);
        if (!sheet)
            return nullptr;
        auto *view = new TEditCompView(sheet->EditPanel(), e);
        // A new instrument lands above the overlay; the overlay must stay on top.
        sheet->EditPanel()->raise();
        // While a file is read, the sheet change that follows takes the picture.
        const bool reading = FileLoad() && FileLoad()->Loading();
        // The zero timer waits for the event loop, so the picture is taken after the code creating
        // the instrument has finished setting it up. With view as context, the call is dropped if
        // the view is destroyed first.
        if (RunSheet() && RunSheet()->EditMode() && !reading)
            QTimer::singleShot(0, view, [view] {
                view->Refresh();
                // A new or pasted instrument lands at 0,0, which may lie scrolled away.
                if (TSheetScrollBox *box = view->Panel()->Sheet()->ScrollBox())
                    box->ensureWidgetVisible(view);
            });
        return std::make_unique<TEditCompHandle>(view);
    });
    resize(800, 600);
    // Installed on the application because a key goes to the focused child first; this window
    // would see it only if the child ignored it.
    qApp->installEventFilter(this);
}

// The order matters: recorder and history go while their targets exist, then the selection, then
// the sheets. Child widgets left to ~QWidget would be destroyed only after m_sheets and the other
// members are gone. The loop ends because a deleted sheet takes itself off the list.
TRunSheet::~TRunSheet()
{
    qApp->removeEventFilter(this);
    TPropertyEditor::SetChangeRecorder({});
    m_history->blockSignals(true); // no one hears of the history while the window goes
    m_history->Clear();
    m_edit->ClearSelection();
    // Sheets (with their instruments) go first, while the sheet list is still installed.
    while (m_sheets.Count() > 0)
        delete m_sheets.Sheet(m_sheets.Count() - 1);
    TQVElement::SetEditCompFactory({});
    if (SheetList() == &m_sheets)
        SetSheetList(nullptr);
    if (g_runSheet == this)
        g_runSheet = nullptr;
}

QRect TRunSheet::SheetRect() const
{
    // At a height of 600 the sheets get 579 rows and the strip starts at y = 579; a window lower
    // than the strip gives 0, not a negative height.
    return QRect(0, 0, width(), std::max(0, height() - StripGap));
}

TSheet *TRunSheet::NewSheet()
{
    auto *box = new TSheetScrollBox(this);
    TSheet *sheet = box->Sheet();
    box->setGeometry(SheetRect());
    sheet->hide(); // the box with it
    m_sheets.AddSheet(sheet);
    if (EditMode()) {
        sheet->EditPanel()->show();
        sheet->EditPanel()->raise();
    }
    return sheet;
}

TSheet *TRunSheet::CreateFirstSheet()
{
    TSheet *sheet = NewSheet();
    sheet->show();
    m_sheets.SetCurrentSheet(sheet);
    m_sheets.ReuseFirstSheet = true;
    return sheet;
}

TSheet *TRunSheet::AddSheet()
{
    return NewSheet();
}

TSheet *TRunSheet::InsertSheet(int i)
{
    TSheet *sheet = NewSheet();
    // NewSheet() appends, so the new sheet is last: with three sheets before and i = 1 this is
    // Move(3, 1).
    m_sheets.Move(m_sheets.Count() - 1, i);
    return sheet;
}

// Checks the index against the strip and turns the request into a command. One that cannot be met,
// such as deleting the only tab, leaves step null and the history untouched. With three tabs,
// index 0 cannot go left and index 2 cannot go right.
void TRunSheet::TabRequest(int request, int index, const QString &caption)
{
    using R = TTabLeiste::TRequest;
    const int count = m_tabLeiste->Count();
    QUndoCommand *step = nullptr;
    switch (R(request)) {
    case R::Add:
        step = new TAddSheetCommand(this);
        break;
    case R::Delete:
        if (count > 1 && index >= 0 && index < count)
            step = new TDeleteSheetCommand(this, index);
        break;
    case R::MoveLeft:
        if (index > 0 && index < count)
            step = new TMoveSheetCommand(this, index, false);
        break;
    case R::MoveRight:
        if (index >= 0 && index < count - 1)
            step = new TMoveSheetCommand(this, index, true);
        break;
    case R::Rename:
        if (index >= 0 && index < count)
            step = new TRenameSheetCommand(this, index, caption);
        break;
    }
    if (step)
        m_history->Perform(step);
}

void TRunSheet::SheetChange()
{
    // Editor and selection may still refer to the sheet being left, so they are dropped before the
    // switch.
    TPropertyEditor::Hide();
    m_edit->ClearSelection();
    TSheet *next = m_sheets.Sheet(m_tabLeiste->ActiveIndex());
    if (!next)
        return;
    if (TSheet *old = m_sheets.CurrentSheet(); old && old != next)
        old->hide();
    m_sheets.SetCurrentSheet(next);
    next->show();
    if (EditMode())
        next->EditPanel()->RefreshAll();
    UpdateStripColour();
}

void TRunSheet::DeleteSheet(int i)
{
    TSheet *sheet = m_sheets.Sheet(i);
    if (!sheet)
        return;
    if (sheet == m_sheets.CurrentSheet()) {
        // The strip selects another tab first; should it not, keep a valid current sheet.
        m_edit->ClearSelection();
        TPropertyEditor::Hide();
    }
    sheet->Clear();
    delete sheet; // removes itself from the list
    // Only looks the pointer up in the list, as the current sheet may be the one just deleted. An
    // active index below 0 falls back to sheet 0.
    if (!m_sheets.CurrentSheet() || m_sheets.IndexOf(m_sheets.CurrentSheet()) < 0)
        m_sheets.SetCurrentSheet(m_sheets.Sheet(std::max(0, m_tabLeiste->ActiveIndex())));
    if (TSheet *cur = m_sheets.CurrentSheet())
        cur->show();
}

void TRunSheet::MoveSheet(int from, int to)
{
    m_sheets.Swap(from, to);
}

void TRunSheet::NewProject()
{
    m_edit->ClearSelection();
    TPropertyEditor::Hide();
    // The steps hold tab indices and sheet places of the old project, so they go before the sheets
    // do.
    m_history->Clear();
    while (m_sheets.Count() > 1)
        delete m_sheets.Sheet(m_sheets.Count() - 1);
    TSheet *first = m_sheets.Sheet(0);
    if (!first)
        first = NewSheet();
    first->Clear();
    m_tabLeiste->Reset();
    m_sheets.SetCurrentSheet(first);
    first->show();
    first->Background()->ResetToDefaults();
    m_sheets.ReuseFirstSheet = true;
    // ResetToDefaults() gives the strip the edit colour whatever the mode, so the right one is
    // chosen afterwards.
    UpdateStripColour();
}

// The first section after start-up or a new project fills the empty first sheet and uses up the
// flag; each later one gets a tab of its own, so three sections add two tabs. Adding and selecting
// work through OnAdd and OnChange: SheetChange() must have run before CurrentSheet() is read.
TSheet *TRunSheet::SectionTarget()
{
    if (m_sheets.ReuseFirstSheet) {
        m_sheets.ReuseFirstSheet = false;
        return m_sheets.CurrentSheet();
    }
    m_tabLeiste->AddTab();
    m_tabLeiste->SelectTab(m_tabLeiste->Count() - 1);
    return m_sheets.CurrentSheet();
}

// The order carries meaning: reading a sheet section makes its sheet current, and the instruments
// that follow join the current sheet. Written before their own section, they would land on the
// previous sheet.
void TRunSheet::SaveSheets(TFileLoad &loader)
{
    for (TSheet *sheet : m_sheets.Sheets()) {
        loader.SaveSet(TSheetBckgnd::Section(), TFLItem::Of<TSheetBckgnd>(sheet->Background()));
        for (TQVElement *e : sheet->Elements())
            if (!e->IsSubElement)
                loader.SaveSet(e->QVFileLoadSet, TFLItem::Of<TQVElement>(e));
    }
}

void TRunSheet::EnterEditMode()
{
    m_edit->Enter();
}

void TRunSheet::LeaveEditMode()
{
    m_edit->Leave();
}

bool TRunSheet::EditMode() const
{
    return m_edit->EditMode();
}

void TRunSheet::UpdateStripColour()
{
    TSheet *cur = m_sheets.CurrentSheet();
    if (!cur)
        return;
    m_tabLeiste->SetStripColour(EditMode() ? cur->Background()->EditColor()
                                           : cur->Background()->BckColor());
}

void TRunSheet::SetHostColour(uint32_t c)
{
    m_hostColour = c;
    update();
}

void TRunSheet::MenuItem_ToFrontClick()
{
    m_edit->ToFront(m_edit->RightClicked());
}

void TRunSheet::MenuItem_ToBackClick()
{
    m_edit->ToBack(m_edit->RightClicked());
}

void TRunSheet::MenuItem_CopyClick()
{
    m_edit->CopyFromMenu();
}

void TRunSheet::MenuItem_PasteClick()
{
    m_edit->Paste();
}

void TRunSheet::MenuItem_DelClick()
{
    m_edit->DeleteMarkedElements();
}

// Answers from the list's shared numbers and leaves the switch to the mailbox, so the result runs
// ahead of the screen. With three sheets and the first shown, sheet(2) queues SelectTab(1) and
// returns 2 at once, while sheet(5) returns 1.
int SelectSheetFromFormula(int n)
{
    TRunSheet *host = g_runSheet;
    if (!host)
        return 1;
    const TSheetList &list = host->Sheets();
    const int shown = list.SharedShownNumber();
    if (n < 1 || n > list.SharedCount() || n == shown)
        return shown;
    host->Mailbox()->Post([n] {
        if (TRunSheet *h = RunSheet())
            h->TabLeiste()->SelectTab(n - 1); // ignores a tab that went meanwhile
    });
    return n;
}

bool InsideInstrument(const QWidget *w, const QWidget *host)
{
    if (!w || !host || !host->isAncestorOf(w))
        return false;
    // Climbs the parents up to host, so a line edit deep inside an instrument counts, while host
    // itself does not.
    for (; w && w != host; w = w->parentWidget())
        if (qobject_cast<const TQVElement *>(w))
            return true;
    return false;
}

bool TRunSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The filter also sees objects that are no widgets, so the type test must come before the
    // cast.
    if (event->type() == QEvent::KeyPress && EditMode() && watched->isWidgetType() &&
        InsideInstrument(static_cast<QWidget *>(watched), this)) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        // Swallowed even when edit mode has no use for the key, so that it never reaches the live
        // control.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TRunSheet::keyPressEvent(QKeyEvent *event)
{
    if (m_edit->HandleKey(event)) {
        event->accept();
        return;
    }
    // Tests only the Ctrl bit, so Ctrl+Shift+S counts too. A callback that is not set lets the key
    // go on to QWidget.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_S && OnSaveKey) {
            OnSaveKey();
            return;
        }
        if (event->key() == Qt::Key_O && OnOpenKey) {
            OnOpenKey();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void TRunSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Hidden sheets are resized as well, because SheetChange() shows them without setting their
    // size.
    for (TSheet *s : m_sheets.Sheets())
        s->Frame()->setGeometry(SheetRect());
    m_tabLeiste->setGeometry(0, height() - StripGap, width(), StripHeight);
}

void TRunSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(m_hostColour));
}
