/*
 * Gathers the channel numbers of the compiled elements into two lists of row widgets, sorts and
 * stacks them, and turns pointer events on a row into colours and an edit-mode selection. Show()
 * drives the rebuild in a fixed order: clear, compile, gather, sort, lay out. The rows only report
 * enter, leave and release; the table picks the colour, because the selected row has to keep its
 * own while the pointer passes over it. A click looks up the users of the channel in the terminal,
 * its readers or its writers depending on the row's list.
 */
#include "uChannelTable.h"

#include "uDependencies.h"
#include "uEditMode.h"
#include "uQVColor.h"
#include "uQVControls.h"
#include "uRunSheet.h"
#include "uSheetList.h"
#include "uTerminal.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {
TChannelTable *g_channelTable = nullptr;
constexpr int RowWidth = 400;
constexpr int RowHeight = 25;

void Fill(QWidget *w, uint32_t colour)
{
    // A plain child widget does not paint its own background, so the palette colour shows only
    // with autoFillBackground switched on.
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ToQColor(colour));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Quicksort on the channel number; a list never holds a channel twice.
void QuickSort(std::vector<TChannelSet *> &rows, int lo, int hi)
{
    // Each pass recurses into the shorter part and loops on the longer one, which keeps the
    // recursion depth logarithmic even with poor pivots.
    while (lo < hi) {
        // The pivot is kept as a number, not a position, because the swaps may move its row.
        // Channels 7, 3, 5 give pivot 3: the first pass makes 3, 7, 5 and the next one, on the
        // last two rows, 3, 5, 7.
        const int pivot = rows[size_t((lo + hi) / 2)]->Channel();
        int i = lo, j = hi;
        while (i <= j) {
            while (rows[size_t(i)]->Channel() < pivot)
                ++i;
            while (rows[size_t(j)]->Channel() > pivot)
                --j;
            // Both indexes step on even when they meet on the same row, otherwise the loop would
            // not end.
            if (i <= j)
                std::swap(rows[size_t(i++)], rows[size_t(j--)]);
        }
        if (j - lo < hi - i) {
            QuickSort(rows, lo, j);
            lo = i;
        } else {
            QuickSort(rows, i, hi);
            hi = j;
        }
    }
}
} // namespace

TChannelTable *ChannelTable()
{
    return g_channelTable;
}

TChTitel::TChTitel(QWidget *parent, const QString &caption) : QWidget(parent)
{
    resize(RowWidth, RowHeight);
    Fill(this, TChannelSet::Colour);
    LblTitel = new QLabel(caption, this);
    LblTitel->setGeometry(10, 2, 350, 20);
    QFont f = LblTitel->font();
    f.setBold(true);
    LblTitel->setFont(f);
}

TChannelSet::TChannelSet(QWidget *parent, TChannelTable *table, int channel, int kind)
    : QWidget(parent), m_table(table), m_channel(channel), m_kind(kind)
{
    resize(RowWidth, RowHeight);
    Fill(this, Colour);
    Label = new QLabel(u'#' + QString::number(channel), this);
    Label->setGeometry(10, 2, 150, 20);
    // The label passes its pointer events on to the row.
    Label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TChannelSet::SetColour(uint32_t c)
{
    m_colour = c;
    Fill(this, c);
}

void TChannelSet::enterEvent(QEnterEvent *)
{
    m_table->RowEntered(this);
}

void TChannelSet::leaveEvent(QEvent *)
{
    m_table->RowLeft(this);
}

void TChannelSet::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_table->RowClicked(this);
}

TChannelTable::TChannelTable(QWidget *panelChannelArea) : QObject(panelChannelArea), m_area(panelChannelArea)
{
    // The table is a child of the panel and is destroyed with it; the destructor then clears this
    // pointer.
    g_channelTable = this;
    Fill(m_area, 0xF0F0F0);
    m_scroll = new QScrollArea(m_area);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(m_area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_content = new QWidget;
    m_scroll->setWidget(m_content);
    InTitle = new TChTitel(m_content, QStringLiteral("Verwendete Eingangskanäle"));
    OutTitle = new TChTitel(m_content, QStringLiteral("Verwendete Ausgangskanäle"));
    InList.Kind = 1;
    OutList.Kind = 2;
    Layout();
    m_area->hide();
}

TChannelTable::~TChannelTable()
{
    // Only the registered instance clears the pointer, so destroying an older table leaves a newer
    // one registered.
    if (g_channelTable == this)
        g_channelTable = nullptr;
}

void TChannelTable::ClearList(TChSetList &list)
{
    for (TChannelSet *row : list.Rows)
        delete row;
    list.Rows.clear();
}

void TChannelTable::Show()
{
    // The selection points at a row that the next calls delete, so it is dropped first.
    m_selected = nullptr;
    ClearList(InList);
    ClearList(OutList);
    // The walk below reads CompiledOk, ChannelList and OutChannel, so the compile has to come
    // before it.
    CompileAll();
    if (TSheetList *sheets = SheetList())
        sheets->ForEachElement([this](TFormulaBase *e) {
            if (!e->CompiledOk)
                return;
            for (int32_t ch : e->ChannelList)
                Add(InList, ch);
            // An OutChannel of 0 counts as no output, while a 0 in ChannelList still gets an input
            // row.
            if (e->OutChannel != 0)
                Add(OutList, e->OutChannel);
        });
    if (!InList.Rows.empty())
        QuickSort(InList.Rows, 0, int(InList.Rows.size()) - 1);
    if (!OutList.Rows.empty())
        QuickSort(OutList.Rows, 0, int(OutList.Rows.size()) - 1);
    Layout();
    m_area->show();
}

void TChannelTable::Hide()
{
    m_area->hide();
    m_selected = nullptr;
}

bool TChannelTable::Visible() const
{
    // isHidden() looks at the panel's own state, so the answer stays true while a parent window is
    // off screen.
    return !m_area->isHidden();
}

void TChannelTable::Add(TChSetList &list, int channel)
{
    for (TChannelSet *row : list.Rows)
        if (row->Channel() == channel)
            return;
    auto *row = new TChannelSet(m_content, this, channel, list.Kind);
    // A child created after its parent was shown stays hidden until it is shown itself.
    row->show();
    list.Rows.push_back(row);
}

void TChannelTable::Layout()
{
    InTitle->move(0, 0);
    // With two input rows they land at 26 and 52 and y ends at 78, so inEnd is 77, the output
    // title goes to 79 and the first output row to 105.
    int y = 26;
    for (TChannelSet *row : InList.Rows) {
        row->move(0, y);
        y += RowHeight + 1;
    }
    // The output title sits 2 pixels below the last input row.
    const int inEnd = y - 1;
    OutTitle->move(0, InList.Rows.empty() ? 27 : inEnd + 2);
    y = inEnd + 28;
    for (TChannelSet *row : OutList.Rows) {
        row->move(0, y);
        y += RowHeight + 1;
    }
    m_content->resize(RowWidth, std::max(y, OutTitle->geometry().bottom() + 1));
}

void TChannelTable::RowEntered(TChannelSet *row)
{
    if (row != m_selected)
        row->SetColour(TChannelSet::HoverColour);
}

void TChannelTable::RowLeft(TChannelSet *row)
{
    if (row != m_selected)
        row->SetColour(TChannelSet::Colour);
}

void TChannelTable::RowClicked(TChannelSet *row)
{
    // The old row is reset before the new one is coloured, so a second click on the same row
    // leaves it in SelectColour.
    if (m_selected)
        m_selected->SetColour(TChannelSet::Colour);
    m_selected = row;
    row->SetColour(TChannelSet::SelectColour);
    TTerminal *term = Terminal();
    TRunSheet *host = RunSheet();
    // The range test guards the index into Kanal. The row stays marked when this returns, but the
    // selection in edit mode is not touched.
    if (!term || !host || row->Channel() < 0 || row->Channel() >= KanalCount)
        return;
    const TKanal &k = term->Kanal[size_t(row->Channel())];
    const TPtrList<TFormulaBase> &users = row->Kind() == 1 ? k.Dependents : k.Writers;
    TEditMode &edit = host->Edit();
    edit.ClearSelection();
    for (TFormulaBase *f : users) {
        auto *e = dynamic_cast<TQVElement *>(f);
        if (!e)
            continue;
        // A sub-element stands for the instrument that owns it.
        while (e && e->IsSubElement)
            e = qobject_cast<TQVElement *>(e->parentWidget());
        // The climb ends in null when a parent is not a TQVElement; such a formula selects
        // nothing.
        if (e)
            edit.SelectElement(e);
    }
}
