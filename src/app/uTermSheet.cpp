#include "uTermSheet.h"

#include "uPorts.h"
#include "uViewActions.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int FlushDelayMs = 10;
constexpr int MarkColumnWidth = 80;

QFont LucidaConsole()
{
    QFont f(QStringLiteral("Lucida Console"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    return f;
}
} // namespace

// ---- TTerm -------------------------------------------------------------------------------

TTerm::TTerm() { Clear(); }

void TTerm::PutChar(char32_t c)
{
    int line = m_curLine;
    int col = m_curCol + 1;
    if (col > Columns) {
        col = 1;
        line = line + 1 < Lines ? line + 1 : 0;
    }
    // Only the column count marks where the line ends, so a line begun again drops its old rest.
    Screen[size_t(line)][size_t(col - 1)] = c;
    m_curLine = line;
    m_curCol = col;
}

bool TTerm::AddChars(QByteArrayView chars)
{
    if (chars.isEmpty())
        return false;
    std::lock_guard<std::mutex> lock(ScreenLock);
    bool staged = false;
    m_decoder.Feed(chars, [&](char32_t c) {
        PutChar(c);
        staged = true;
    });
    Dirty = Dirty || staged;
    return staged;
}

bool TTerm::AddCommand(const QString &text, bool forwarded)
{
    if (text.isEmpty())
        return false;
    std::lock_guard<std::mutex> lock(ScreenLock);
    ++m_commandCount;
    m_staged.push_back({m_commandCount, text, forwarded});
    // The list shows only the newest rows, so older staged ones would be scrolled out anyway.
    if (m_staged.size() > size_t(CommandRows))
        m_staged.pop_front();
    return true;
}

TTerm::TChanges TTerm::Take()
{
    TChanges changes;
    std::lock_guard<std::mutex> lock(ScreenLock);
    if (Dirty) {
        Dirty = false;
        changes.ScreenChanged = true;
        changes.Screen.reserve(m_curLine * (Columns + 1) + m_curCol);
        for (int i = 0; i < m_curLine; ++i) {
            changes.Screen.append(QString::fromUcs4(Screen[size_t(i)].data(), Columns));
            changes.Screen.append(u'\n');
        }
        changes.Screen.append(QString::fromUcs4(Screen[size_t(m_curLine)].data(), m_curCol));
    }
    changes.Rows.assign(std::make_move_iterator(m_staged.begin()),
                        std::make_move_iterator(m_staged.end()));
    m_staged.clear();
    return changes;
}

void TTerm::Clear()
{
    std::lock_guard<std::mutex> lock(ScreenLock);
    for (auto &line : Screen)
        line.fill(U' ');
    m_decoder.Reset();
    m_curLine = 0;
    m_curCol = 0;
    Dirty = false;
    m_commandCount = 0;
    m_staged.clear();
}

int TTerm::CurLine() const
{
    std::lock_guard<std::mutex> lock(ScreenLock);
    return m_curLine;
}

int TTerm::CurCol() const
{
    std::lock_guard<std::mutex> lock(ScreenLock);
    return m_curCol;
}

uint32_t TTerm::CommandCount() const
{
    std::lock_guard<std::mutex> lock(ScreenLock);
    return m_commandCount;
}

size_t TTerm::StagedRows() const
{
    std::lock_guard<std::mutex> lock(ScreenLock);
    return m_staged.size();
}

// ---- TTerminalSheet ----------------------------------------------------------------------

TTerminalSheet::TTerminalSheet(QWidget *parent, QWidget *actionHost) : QWidget(parent)
{
    Actions = new TViewActions(QStringLiteral("Terminal aktiv"), actionHost ? actionHost : this);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setFont(LucidaConsole());
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
    if (!actionHost)
        layout->addWidget(Actions);
    layout->addLayout(views, 1);

    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(FlushDelayMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &TTerminalSheet::Flush);
    // Connected here, on the user-interface thread, so a receive thread only emits.
    connect(this, &TTerminalSheet::FlushRequested, this, [this] {
        if (!m_flushTimer.isActive())
            m_flushTimer.start();
    }, Qt::QueuedConnection);
    connect(Actions->CheckBox, &QCheckBox::toggled, this, &TTerminalSheet::SetActive);
    connect(Actions->ButtonClear, &QPushButton::clicked, this, &TTerminalSheet::Clear);

    Clear();
    UpdateStatusFrame();
    SetEchoSink(this);
}

TTerminalSheet::~TTerminalSheet()
{
    // The ports are disconnected before the views go, so no receive thread is inside a call.
    if (EchoSink() == this)
        SetEchoSink(nullptr);
}

void TTerminalSheet::ScheduleFlush()
{
    if (m_flushPending.exchange(true))
        return; // a flush is already on its way and will take this too
    ++m_posts;
    emit FlushRequested();
}

void TTerminalSheet::AddChars(QByteArrayView chars)
{
    if (m_term.Active.load(std::memory_order_relaxed) && m_term.AddChars(chars))
        ScheduleFlush();
}

void TTerminalSheet::AddCommand(const QString &text, bool forwarded)
{
    if (m_term.Active.load(std::memory_order_relaxed) && m_term.AddCommand(text, forwarded))
        ScheduleFlush();
}

void TTerminalSheet::Flush()
{
    m_flushPending.store(false);
    m_flushTimer.stop();
    TTerm::TChanges changes = m_term.Take();
    if (!changes.ScreenChanged && changes.Rows.empty())
        return;
    ++m_flushes;
    if (changes.ScreenChanged) {
        Memo1->setUpdatesEnabled(false);
        Memo1->setPlainText(changes.Screen);
        Memo1->moveCursor(QTextCursor::End);
        Memo1->setUpdatesEnabled(true);
    }
    if (!changes.Rows.empty())
        ApplyRows(changes.Rows);
}

void TTerminalSheet::ApplyRows(const std::vector<TTerm::TCommandRow> &rows)
{
    CommandList->setUpdatesEnabled(false);
    for (const TTerm::TCommandRow &row : rows) {
        if (CommandList->rowCount() >= TTerm::CommandRows)
            CommandList->removeRow(0);
        const int last = CommandList->rowCount();
        CommandList->insertRow(last);
        CommandList->setItem(
            last, 0, new QTableWidgetItem(QString::number(row.Number) + QStringLiteral(" | ") + row.Text));
        CommandList->setItem(last, 1,
                             new QTableWidgetItem(row.Forwarded ? QStringLiteral("x") : QString()));
    }
    CommandList->setUpdatesEnabled(true);
    CommandList->scrollToBottom();
}

void TTerminalSheet::Clear()
{
    m_term.Clear();
    Memo1->clear();
    CommandList->setRowCount(0);
}

void TTerminalSheet::UpdateStatusFrame()
{
    if (!Actions)
        return;
    Actions->StatusFrame->SetOutline(
        StatusFrameColour(m_term.Active.load(), TerminalConnected()));
}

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

QString TerminalHelpText()
{
    return QStringLiteral(
        "Wenn aktiviert, zeigt das Terminal alle eingehenden Zeichen jener Schnittstelle an, "
        "welche in der Schnittstellenliste an erster Stelle steht.\n"
        "Gültige Befehle werden im rechten Fenster aufgelistet.\n"
        "Das 'x' zeigt an, dass der Befehl an ein Instrument weitergeleitet wurde.");
}
