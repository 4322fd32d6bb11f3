/*
 * Keeps instruments, sheets and the current sheet consistent while they are added, reordered or
 * destroyed. A sheet's element vector doubles as its widget stacking order, so a reorder is
 * followed by raising the widgets again. Moves and resizes of instruments arrive in the event
 * filter and lead to Fit, at once or queued, which leaves the sizing to the scroll box.
 * Destruction first makes the other lists forget the instruments, then deletes them, then detaches
 * what is left. Changes to the order or the current sheet end in Publish, which refreshes the
 * numbers other threads read.
 */
#include "uSheetList.h"

#include "uDependencies.h"
#include "uEditPanel.h"
#include "uFileLoader.h"
#include "uRunSheet.h"
#include "uQVControls.h"
#include "uSheetBckgnd.h"
#include "uSheetScrollBox.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <utility>

namespace {
TSheetList *g_sheetList = nullptr;
}

TSheetList *SheetList()
{
    return g_sheetList;
}

void SetSheetList(TSheetList *list)
{
    // Null uninstalls the list and clears the callback too. The callback asks for the current
    // sheet at each call, so switching sheets needs no new installation.
    g_sheetList = list;
    SetElementSource(list);
    // New instruments join the current sheet.
    SetCurrentElementList(list ? std::function<TElementList *()>([] { return CurrentSheet(); })
                               : nullptr);
}

TSheet *CurrentSheet()
{
    return g_sheetList ? g_sheetList->CurrentSheet() : nullptr;
}

void DestroyElements(const std::vector<TQVElement *> &instruments)
{
    // Deleting one instrument may delete another in the list, for instance its child. The QPointer
    // is then null and the delete does nothing, where a raw pointer would be deleted twice.
    std::vector<QPointer<TQVElement>> alive;
    std::vector<TFormulaBase *> forget;
    for (TQVElement *e : instruments) {
        alive.emplace_back(e);
        forget.push_back(e);
        for (TQVElement *sub : e->findChildren<TQVElement *>())
            forget.push_back(sub);
    }
    // One lock for all of them, before any destructor runs: a decoding thread must not call
    // into an instrument that is half destroyed.
    ForgetElements(forget);
    for (const QPointer<TQVElement> &e : alive)
        delete e.data();
}

TSheet::TSheet(QWidget *parent) : QWidget(parent)
{
    m_background = new TSheetBckgnd(this);
    m_editPanel = new TEditPanel(this);
    m_editPanel->setGeometry(rect());
    m_editPanel->hide();
    setFocusPolicy(Qt::StrongFocus);
}

TSheet::~TSheet()
{
    Clear();
    // Whatever is left (sub-elements of foreign owners) must not call back into this sheet.
    for (TQVElement *e : m_elements)
        e->DetachFromSheet();
    m_elements.clear();
    if (g_sheetList)
        g_sheetList->RemoveSheet(this);
    // The box goes with its sheet, whoever deletes the sheet.
    if (TSheetScrollBox *box = std::exchange(m_scrollBox, nullptr)) {
        // The sheet has to leave the box before the box is deleted, or the box would delete it a
        // second time as its child. When the box is destroyed first, it has already cleared
        // m_scrollBox and this block is skipped.
        box->ReleaseSheet();
        delete box;
    }
}

void TSheet::AddElement(TQVElement *e)
{
    m_elements.push_back(e);
    e->SetEditMode(RunSheet() && RunSheet()->EditMode());
    // Only direct children are watched, since the positions of elements inside other widgets do
    // not count towards the page size.
    if (e->parentWidget() == this)
        e->installEventFilter(this);
}

void TSheet::RemoveElement(TQVElement *e)
{
    m_elements.erase(std::remove(m_elements.begin(), m_elements.end(), e), m_elements.end());
    e->removeEventFilter(this);
    Fit();
}

bool TSheet::Contains(const TQVElement *e) const
{
    return std::find(m_elements.begin(), m_elements.end(), e) != m_elements.end();
}

int TSheet::StackIndexOf(const TQVElement *e) const
{
    // With A, sub-element s and B in the list, B gets 1 and s gets -1.
    int index = 0;
    for (const TQVElement *x : m_elements) {
        if (x == e)
            return x->IsSubElement ? -1 : index;
        if (!x->IsSubElement)
            ++index;
    }
    return -1;
}

void TSheet::MoveElementToStackIndex(TQVElement *e, int index)
{
    const auto it = std::find(m_elements.begin(), m_elements.end(), e);
    if (it == m_elements.end() || e->IsSubElement)
        return;
    m_elements.erase(it);
    auto at = m_elements.begin();
    // The index counts instruments after e was taken out. Moving A to 1 in A, s, B, C (s a
    // sub-element) leaves s, B, C; B is number 0, C number 1, and A goes in before C. An index
    // that is never reached, a negative one included, puts e at the end.
    for (int seen = 0; at != m_elements.end(); ++at) {
        if ((*at)->IsSubElement)
            continue;
        if (seen++ == index)
            break;
    }
    m_elements.insert(at, e);
    Restack();
}

void TSheet::Restack()
{
    // Each raise puts a widget above its siblings, so the last element ends up on top; the edit
    // panel must therefore come last.
    for (TQVElement *e : m_elements) {
        if (e->IsSubElement)
            continue;
        e->raise();
        if (TEditCompView *view = EditCompOf(e))
            view->raise();
    }
    m_editPanel->raise();
}

void TSheet::Clear()
{
    // A separate vector keeps this loop's result intact even if destroying an instrument alters
    // m_elements.
    std::vector<TQVElement *> instruments;
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it)
        if (!(*it)->IsSubElement)
            instruments.push_back(*it);
    DestroyElements(instruments);
    for (TQVElement *e : m_elements)
        e->DetachFromSheet();
    m_elements.clear();
    Fit();
}

QWidget *TSheet::Frame()
{
    return m_scrollBox ? static_cast<QWidget *>(m_scrollBox) : this;
}

QRect TSheet::ShownRect() const
{
    return m_scrollBox ? m_scrollBox->ShownRect() : rect();
}

QRect TSheet::InstrumentsExtent() const
{
    // Uniting a null rectangle with another gives the other, so the sheet's origin is not drawn in
    // by the first instrument.
    QRect extent;
    for (const TQVElement *e : m_elements)
        if (!e->IsSubElement && e->parentWidget() == this)
            extent |= e->geometry();
    return extent;
}

void TSheet::Fit()
{
    if (m_scrollBox)
        m_scrollBox->Fit();
}

void TSheet::setVisible(bool visible)
{
    // QWidget's show and hide call this virtual method, so they take the box along as well.
    if (m_scrollBox)
        m_scrollBox->setVisible(visible);
    QWidget::setVisible(visible);
}

bool TSheet::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        watched->parent() == this) {
        // Reading a project places every instrument: each fit would walk all of them.
        if (FileLoad() && FileLoad()->Loading())
            FitLater();
        else
            Fit();
    }
    return QWidget::eventFilter(watched, event);
}

void TSheet::FitLater()
{
    if (m_fitDue)
        return;
    // Cleared again before the queued Fit runs, so a request made during that Fit is queued anew.
    // With this as context object, Qt drops the call if the sheet is destroyed first.
    m_fitDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fitDue = false;
            Fit();
        },
        Qt::QueuedConnection);
}

void TSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_background->Paint(p, rect(), m_background->BckColor());
}

void TSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay covers the whole page and must grow whenever Fit enlarges the sheet.
    m_editPanel->setGeometry(rect());
}

TSheetList::TSheetList() = default;

TSheetList::~TSheetList()
{
    if (g_sheetList == this)
        SetSheetList(nullptr);
}

TSheet *TSheetList::Sheet(int i) const
{
    return i >= 0 && i < Count() ? m_sheets[size_t(i)] : nullptr;
}

int TSheetList::IndexOf(const TSheet *sheet) const
{
    const auto it = std::find(m_sheets.begin(), m_sheets.end(), sheet);
    return it == m_sheets.end() ? -1 : int(it - m_sheets.begin());
}

void TSheetList::Publish()
{
    m_sharedCount.store(Count());
    // Index 2 is published as 3. A current sheet that is not in the list has index -1 and gives 0,
    // the same as none.
    m_sharedShown.store(m_current ? IndexOf(m_current) + 1 : 0);
}

void TSheetList::SetCurrentSheet(TSheet *sheet)
{
    m_current = sheet;
    Publish();
}

void TSheetList::AddSheet(TSheet *sheet)
{
    m_sheets.push_back(sheet);
    if (!m_current)
        m_current = sheet;
    Publish();
}

void TSheetList::RemoveSheet(TSheet *sheet)
{
    m_sheets.erase(std::remove(m_sheets.begin(), m_sheets.end(), sheet), m_sheets.end());
    // Done after the erase, so the front sheet cannot be the one leaving. Only the pointer changes
    // here; nothing is shown or hidden.
    if (m_current == sheet)
        m_current = m_sheets.empty() ? nullptr : m_sheets.front();
    Publish();
}

void TSheetList::Swap(int from, int to)
{
    if (!Sheet(from) || !Sheet(to))
        return;
    std::swap(m_sheets[size_t(from)], m_sheets[size_t(to)]);
    // The current sheet stays the same, but its number may not: swapping 0 and 2 while the first
    // is current turns 1 into 3.
    Publish();
}

void TSheetList::Move(int from, int to)
{
    if (!Sheet(from) || !Sheet(to) || from == to)
        return;
    TSheet *sheet = m_sheets[size_t(from)];
    m_sheets.erase(m_sheets.begin() + from);
    // After the erase, to is still a valid insert position, at most the end. Moving 0 to 2 in A,
    // B, C, D gives B, C, A, D.
    m_sheets.insert(m_sheets.begin() + to, sheet);
    Publish();
}

bool TSheetList::ContainsElement(const TQVElement *e) const
{
    for (TSheet *s : m_sheets)
        if (s->Contains(e))
            return true;
    return false;
}

void TSheetList::ForEachElement(const std::function<void(TFormulaBase *)> &fn) const
{
    // Walks the live vectors, so fn must not add or remove elements or sheets.
    for (TSheet *s : m_sheets)
        for (TQVElement *e : s->Elements())
            fn(e);
}

void TSheetList::ForEachQVElement(const std::function<void(TQVElement *)> &fn) const
{
    for (TSheet *s : m_sheets)
        for (TQVElement *e : s->Elements())
            fn(e);
}
