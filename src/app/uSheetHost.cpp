/*
 * Keeps a set of stacked sheets in step with a tab strip below them. The strip reports changes by
 * index, and that index is used directly as a position in the shared TSheetList, so the list must
 * keep the order of the tabs. The list is fetched from SheetList() when needed and tested for
 * null.
 */
#include "uSheetHost.h"

#include "uQVControls.h"
#include "uSheetList.h"
#include "uTabLeiste.h"

#include <QPointer>
#include <QResizeEvent>

TSheetHost::TSheetHost(QWidget *parent) : QWidget(parent)
{
    TabLeiste = new TTabLeiste(this);
    connect(TabLeiste, &TTabLeiste::OnChange, this,
            [this](TTabLeiste *strip) { ShowSheet(strip->ActiveIndex()); });
    connect(TabLeiste, &TTabLeiste::OnAdd, this, [this](TTabLeiste *) { TabAdded(); });
    connect(TabLeiste, &TTabLeiste::OnDelete, this,
            [this](TTabLeiste *, int index) { TabDeleted(index); });
    connect(TabLeiste, &TTabLeiste::OnMove, this,
            [this](TTabLeiste *, int from, int to) { TabMoved(from, to); });
}

TSheet *TSheetHost::AddSheet()
{
    auto *sheet = new TSheet(this);
    sheet->setAutoFillBackground(true);
    sheet->hide();
    if (SheetList())
        SheetList()->AddSheet(sheet);
    PlaceSheets();
    // A new child widget is stacked above its older siblings, so the strip is brought back to the
    // top.
    TabLeiste->raise();
    return sheet;
}

void TSheetHost::ShowSheet(int i)
{
    TSheetList *list = SheetList();
    if (!list || i < 0 || i >= int(list->Sheets().size()))
        return;
    TSheet *target = list->Sheets()[size_t(i)];
    for (TSheet *s : list->Sheets())
        if (s != target)
            s->hide();
    // The current sheet is set before the target is shown, so code that runs on showing already
    // finds the new one.
    list->SetCurrentSheet(target);
    target->show();
}

void TSheetHost::ClearSheet(TSheet *sheet)
{
    // Gathered first, so that the deletes do not disturb a walk over the sheet's own list. A
    // QPointer turns null if its element dies along with an earlier one, and deleting null does
    // nothing.
    std::vector<QPointer<TQVElement>> elements;
    for (TQVElement *e : sheet->Elements())
        if (!e->IsSubElement)
            elements.emplace_back(e);
    for (const QPointer<TQVElement> &e : elements)
        delete e.data();
}

void TSheetHost::ResetToOneSheet()
{
    TSheetList *list = SheetList();
    if (!list)
        return;
    // Deleting from the back keeps the first sheet for reuse.
    while (list->Sheets().size() > 1)
        delete list->Sheets().back(); // leaves the list in its destructor
    // front() below needs at least one sheet.
    if (list->Sheets().empty())
        AddSheet();
    TSheet *first = list->Sheets().front();
    ClearSheet(first);
    TabLeiste->Reset();
    list->SetCurrentSheet(first);
    first->show();
}

void TSheetHost::TabAdded()
{
    AddSheet();
}

void TSheetHost::TabDeleted(int index)
{
    TSheetList *list = SheetList();
    if (!list || index < 0 || index >= int(list->Sheets().size()))
        return;
    delete list->Sheets()[size_t(index)];
    // The index is read after the delete and applied to the shortened list.
    ShowSheet(TabLeiste->ActiveIndex());
}

void TSheetHost::TabMoved(int from, int to)
{
    TSheetList *list = SheetList();
    if (!list)
        return;
    std::vector<TSheet *> order = list->Sheets();
    if (from < 0 || to < 0 || from >= int(order.size()) || to >= int(order.size()))
        return;
    // The two sheets change places and those between stay put: A B C with from 0 and to 2 becomes
    // C B A.
    std::swap(order[size_t(from)], order[size_t(to)]);
    // Remembered because the list is emptied and refilled below to take on the new order; it is
    // put back at the end.
    TSheet *current = list->CurrentSheet();
    for (TSheet *s : order)
        list->RemoveSheet(s);
    for (TSheet *s : order)
        list->AddSheet(s);
    list->SetCurrentSheet(current);
}

void TSheetHost::PlaceSheets()
{
    // A host lower than the strip gives the sheets height 0 instead of a negative one.
    const int h = std::max(0, height() - StripHeight - 1);
    if (SheetList())
        for (TSheet *s : SheetList()->Sheets())
            if (s->parentWidget() == this)
                s->setGeometry(0, 0, width(), h);
    TabLeiste->setGeometry(0, height() - StripHeight - 1, width(), StripHeight);
}

void TSheetHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceSheets();
}
