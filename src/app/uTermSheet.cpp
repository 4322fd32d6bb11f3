/*
 * Builds the terminal view and carries staged text from the receive threads into its widgets. The
 * three Add methods run on a receive thread; they write only to m_term and ask m_pacer for a
 * flush. The pacer then calls ShowChanges on the user-interface thread, which takes the staged
 * changes and hands them to ShowScreen and ListRows. The Active flag in m_term gates the staging,
 * and SetActive keeps it in step with the check box, the outline and the ports' echo.
 */
#include "uTermSheet.h"

#include "uBandedPaint.h"
#include "uPorts.h"
#include "uViewActions.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Shared by the caption label and column 1 of the list, so that the caption stays above the marks.
constexpr int MarkColumnWidth = 80;

QFont LucidaConsole()
{
    QFont f(QStringLiteral("Lucida Console"));
    // Where the family is not installed, the hint makes Qt look for another monospaced font, which
    // the column layout depends on.
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    // One character a column: no kerning or ligatures wanted, so no shaping pass per line drawn.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}
} // namespace

TTerminalSheet::TTerminalSheet(QWidget *parent, QWidget *actionHost) : QWidget(parent)
{
    Actions = new TViewActions(QStringLiteral("Terminal aktiv"), actionHost ? actionHost : this);

    Memo1 = new QPlainTextEdit(this);
    PaintInBands(Memo1);
    Memo1->setReadOnly(true);
    Memo1->setFont(LucidaConsole());
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Otherwise the insertions in ShowScreen would be recorded for undo, and that history would
    // grow with the traffic.
    Memo1->setUndoRedoEnabled(false);
    // The device's 80 columns stay in view beside the scroll bar, whatever the font's pitch.
    Memo1->setMinimumWidth(Memo1->fontMetrics().horizontalAdvance(QString(TTerm::Columns, u'M')) +
                           2 * Memo1->frameWidth() +
                           2 * int(Memo1->document()->documentMargin()) +
                           Memo1->verticalScrollBar()->sizeHint().width() + 2);

    auto *header = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(2, 0, 2, 0);
    headerLayout->addWidget(new QLabel(QStringLiteral("Gefilterte Befehle"), header), 1);
    auto *markCaption = new QLabel(QStringLiteral("verarbeitet"), header);
    markCaption->setFixedWidth(MarkColumnWidth);
    headerLayout->addWidget(markCaption);

    CommandList = new QTableWidget(0, 2, this);
    CommandList->horizontalHeader()->hide();
    CommandList->verticalHeader()->hide();
    CommandList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CommandList->setSelectionMode(QAbstractItemView::NoSelection);
    CommandList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    CommandList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    CommandList->setColumnWidth(1, MarkColumnWidth);
    CommandList->setFont(LucidaConsole());
    PaintInBands(CommandList);

    auto *listBox = new QWidget(this);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listLayout->addWidget(header);
    listLayout->addWidget(CommandList, 1);

    auto *views = new QHBoxLayout;
    views->addWidget(Memo1, 3);
    views->addWidget(listBox, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the group to this layout would reparent it to the sheet, so that happens only without
    // a host.
    if (!actionHost)
        layout->addWidget(Actions);
    layout->addLayout(views, 1);

    connect(Actions->CheckBox, &QCheckBox::toggled, this, &TTerminalSheet::SetActive);
    connect(Actions->ButtonClear, &QPushButton::clicked, this, &TTerminalSheet::Clear);

    Clear();
    UpdateStatusFrame();
    // Comes last: from here on a receive thread may call the Add methods, which need the finished
    // object.
    SetEchoSink(this);
}

// The sink is reset only if it is still this sheet, so a sheet that installed itself later stays
// in place.
TTerminalSheet::~TTerminalSheet()
{
    // The ports are disconnected before the views go, so no receive thread is inside a call.
    if (EchoSink() == this)
        SetEchoSink(nullptr);
}

void TTerminalSheet::AddChars(QByteArrayView chars)
{
    // The relaxed load is a cheap way out for an inactive view; characters that arrive around a
    // switch may still see the old state. Request follows after AddChars has returned, as the
    // pacer wants it outside the staging lock.
    if (m_term.Active.load(std::memory_order_relaxed) && m_term.AddChars(chars))
        m_pacer.Request();
}

void TTerminalSheet::AddCommand(const QString &text, bool forwarded)
{
    if (m_term.Active.load(std::memory_order_relaxed) && m_term.AddCommand(text, forwarded))
        m_pacer.Request();
}

void TTerminalSheet::AddFrame(QByteArrayView frame, bool forwarded)
{
    if (m_term.Active.load(std::memory_order_relaxed) && m_term.AddFrame(frame, forwarded))
        m_pacer.Request();
}

// The pacer's show function. On false the pacer neither restarts its show interval nor counts a
// show, so an empty flush does not delay the next real one.
bool TTerminalSheet::ShowChanges()
{
    const TTerm::TChanges changes = m_term.Take();
    if (changes.IsEmpty())
        return false;
    if (changes.ScreenChanged())
        ShowScreen(changes);
    if (changes.ListLines() > 0)
        ListRows(changes);
    return true;
}

// Replaces everything from block FirstLine to the end with changes.Screen. With FirstLine 40,
// blocks 0 to 39 stay untouched; with 0 the whole text is set anew.
void TTerminalSheet::ShowScreen(const TTerm::TChanges &changes)
{
    QTextDocument *doc = Memo1->document();
    const QTextBlock first = doc->findBlockByNumber(changes.FirstLine);
    if (changes.FirstLine == 0 || !first.isValid()) {
        Memo1->setPlainText(changes.Screen);
    } else {
        // Lines above the first one written keep their text, and with it their layout.
        QTextCursor cursor(first);
        // Keeping the anchor at the start of the block selects the old tail, which insertText then
        // replaces.
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.insertText(changes.Screen);
    }
    // Moving the widget's own cursor also scrolls the view, so the newest text is in sight after
    // each update.
    Memo1->moveCursor(QTextCursor::End);
}

int TTerminalSheet::RowsInViewBelowCount() const
{
    if (!CommandList->isVisible())
        return TTerm::CommandRows - 1;
    const int rowHeight = std::max(1, CommandList->verticalHeader()->defaultSectionSize());
    // One row is taken off for the count line: a viewport 200 pixels high with rows of 24 gives 8
    // - 1 = 7. The clamp leaves at least one row in a very low view.
    return std::clamp(CommandList->viewport()->height() / rowHeight - 1, 1,
                      TTerm::CommandRows - 1);
}

void TTerminalSheet::ListRows(const TTerm::TChanges &changes)
{
    // Below a count of skipped rows only the rows that fit in view are listed, so the count is
    // seen: older ones would be scrolled out before they are drawn, and are counted as well.
    size_t from = 0;
    uint64_t skipped = changes.Skipped;
    if (skipped > 0) {
        const size_t fit = size_t(RowsInViewBelowCount());
        // With 1000 rows skipped already, 50 taken and 7 that fit, from becomes 43 and the count
        // line says 1043.
        if (changes.Rows.size() > fit) {
            from = changes.Rows.size() - fit;
            skipped += from;
        }
    }
    // The list holds CommandRows lines: the oldest make room. Once it is full its rows stay and
    // only their texts move up, so an update changes no row of the view's model.
    const int incoming = int(changes.Rows.size() - from) + (skipped > 0 ? 1 : 0);
    const int before = CommandList->rowCount();
    const int after = std::min(before + incoming, TTerm::CommandRows);
    // If CommandRows were 50, with 48 rows present and 5 incoming, after is 50 and kept is 45, so
    // row 0 takes the text of row 3. Incoming must not exceed CommandRows, or kept would turn
    // negative.
    const int kept = after - incoming; // rows that stay, moved up by before - kept
    if (after > before)
        CommandList->setRowCount(after);
    // Existing items are reused, and a text that stays the same is not set again, which spares the
    // model a change.
    const auto setCell = [&](int r, int c, const QString &text) {
        if (QTableWidgetItem *item = CommandList->item(r, c)) {
            if (item->text() != text)
                item->setText(text);
        } else {
            CommandList->setItem(r, c, new QTableWidgetItem(text));
        }
    };
    // The loop has to run upwards: source is never below r, so each text is read before its own
    // row is overwritten. The source items exist, because setRow fills both columns of a row.
    for (int r = 0; r < kept; ++r) {
        const int source = r + before - kept;
        if (source == r)
            continue;
        for (int c = 0; c < 2; ++c)
            setCell(r, c, CommandList->item(source, c)->text());
    }
    int r = kept;
    const auto setRow = [&](const QString &text, bool forwarded) {
        setCell(r, 0, text);
        setCell(r, 1, forwarded ? QStringLiteral("x") : QString());
        ++r;
    };
    if (skipped > 0)
        setRow(SkippedRowsText(skipped), false);
    for (size_t i = from; i < changes.Rows.size(); ++i) {
        const TTerm::TCommandRow &row = changes.Rows[i];
        setRow(QString::number(row.Number) + QStringLiteral(" | ") + row.Text, row.Forwarded);
    }
    CommandList->scrollToBottom();
}

// The staged state is cleared together with the widgets, so that old text does not come back with
// a later flush.
void TTerminalSheet::Clear()
{
    m_term.Clear();
    Memo1->clear();
    CommandList->setRowCount(0);
}

// Has to run again when the connection state changes. SetOutline ignores an unchanged colour, so
// repeated calls cause no repaint.
void TTerminalSheet::UpdateStatusFrame()
{
    if (!Actions)
        return;
    Actions->StatusFrame->SetOutline(
        StatusFrameColour(m_term.Active.load(), TerminalConnected()));
}

// Serves both code and the check box. If the box differs, it is only switched here, and its signal
// runs this method again with the box already matching, so the state is stored once. Without the
// group the state is stored directly.
void TTerminalSheet::SetActive(bool active)
{
    if (Actions && Actions->CheckBox->isChecked() != active) {
        Actions->CheckBox->setChecked(active); // its toggled signal comes back here
        return;
    }
    m_term.Active.store(active);
    UpdateStatusFrame();
    // Only the first port of the list echoes.
    TQVPort::SetTerminalEcho(active ? 1 : 0);
}

QString SkippedRowsText(uint64_t count)
{
    // The German locale is named outright, so thousands are grouped with dots whatever the
    // system's locale is.
    const QString number = QLocale(QLocale::German).toString(qulonglong(count));
    return count == 1 ? QStringLiteral("… 1 Zeile übersprungen")
                      : QStringLiteral("… %1 Zeilen übersprungen").arg(number);
}

QString TerminalHelpText()
{
    return QStringLiteral(
        "Wenn aktiviert, zeigt das Terminal alle eingehenden Zeichen jener Schnittstelle an, "
        "welche in der Schnittstellenliste an erster Stelle steht.\n"
        "Gültige Befehle werden im rechten Fenster aufgelistet.\n"
        "Das 'x' zeigt an, dass der Befehl an ein Instrument weitergeleitet wurde.");
}
