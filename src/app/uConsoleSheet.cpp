/*
 * Collects the text for the console on the decoding thread and shows it in a memo on the
 * user-interface thread. ConsoleWrite hands a payload to TCons::Write, which cuts it at line
 * breaks and stages the pieces, and then asks the pacer for an update. The pacer's callback
 * ShowChanges takes the staged change and applies it to the memo. ConsoleLock guards the staged
 * change and the length of the last line, which have to stay in step with what the memo will show.
 */
#include "uConsoleSheet.h"

#include "uBandedPaint.h"
#include "uViewActions.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

// ---- TCons -------------------------------------------------------------------------------

qsizetype TCons::FindBreak(QStringView text, qsizetype from, qsizetype &length)
{
    const qsizetype n = text.size();
    for (qsizetype i = from; i < n; ++i) {
        const QChar c = text[i];
        // Past the end next is a null character, which matches no test: a final CR is a break of
        // length 1, and a final backslash is plain text.
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'\\' && next == u'n') {
            length = 2;
            return i;
        }
        // CR LF and LF CR are one break each.
        if (c == u'\r') {
            length = next == u'\n' ? 2 : 1;
            return i;
        }
        if (c == u'\n') {
            length = next == u'\r' ? 2 : 1;
            return i;
        }
    }
    length = 0;
    return -1;
}

// The caller holds ConsoleLock, as for AppendToLast.
void TCons::StartLine()
{
    m_staged.NewLines.append(QString());
    m_lastLineLength = 0;
    // Once MaxLines new lines are waiting, nothing older would survive in the memo.
    if (m_staged.NewLines.size() > MaxLines)
        m_staged.NewLines.removeFirst();
    // The 201st waiting line sets Replace, and each further one pushes out the oldest. Append is
    // dropped because it belongs to a memo line that will be gone.
    if (m_staged.NewLines.size() >= MaxLines) {
        m_staged.Replace = true;
        m_staged.Append.clear();
    }
}

// With 500 characters on the last line, 20 more are split into 12 that fill it to 512 and 8 on a
// new line. A full line is only left when more text comes, so a break right after it makes no
// extra blank line.
void TCons::AppendToLast(QStringView part)
{
    while (!part.isEmpty()) {
        if (m_lastLineLength >= MaxLineLength)
            StartLine(); // a full line goes on on the next one
        const QStringView piece = part.left(MaxLineLength - m_lastLineLength);
        // While no new line waits, the text continues the line the memo already ends with.
        if (m_staged.NewLines.isEmpty())
            m_staged.Append += piece;
        else
            m_staged.NewLines.last() += piece;
        m_lastLineLength += piece.size();
        part = part.sliced(piece.size());
    }
}

bool TCons::Write(QStringView payload)
{
    if (!Active.load() || payload.isEmpty())
        return false;
    std::lock_guard<std::mutex> lock(ConsoleLock);
    qsizetype pos = 0;
    for (;;) {
        qsizetype length = 0;
        const qsizetype at = FindBreak(payload, pos, length);
        if (at < 0) {
            // The rest after the last break stays open, and the next payload continues it. It may
            // be empty, when the payload ends with a break.
            AppendToLast(payload.sliced(pos));
            break;
        }
        AppendToLast(payload.sliced(pos, at - pos));
        StartLine();
        pos = at + length;
    }
    return true;
}

TCons::TChanges TCons::Take()
{
    std::lock_guard<std::mutex> lock(ConsoleLock);
    // m_lastLineLength is kept, since it already counts the changes handed out; the caller must
    // therefore apply them to the memo.
    return std::exchange(m_staged, TChanges());
}

void TCons::Clear()
{
    std::lock_guard<std::mutex> lock(ConsoleLock);
    m_staged = TChanges();
    m_lastLineLength = 0;
}

qsizetype TCons::StagedLines() const
{
    std::lock_guard<std::mutex> lock(ConsoleLock);
    return m_staged.NewLines.size();
}

// ---- TConsoleSheet -----------------------------------------------------------------------

TConsoleSheet::TConsoleSheet(QWidget *parent, QWidget *actionHost) : QWidget(parent)
{
    Actions = new TViewActions(QStringLiteral("Konsole aktiv"), actionHost ? actionHost : this);

    Memo1 = new QPlainTextEdit(this);
    PaintInBands(Memo1);
    Memo1->setReadOnly(true);
    QFont font(QStringLiteral("Lucida Console"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    Memo1->setFont(font);
    Memo1->setUndoRedoEnabled(false);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setMaximumBlockCount(TCons::MaxLines); // a new line beyond it drops the first
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, QColor(0x40, 0x40, 0x40));
    pal.setColor(QPalette::Text, QColor(0xE8, 0xE8, 0xE8));
    Memo1->setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With an actionHost the group is not placed here; Init puts it into the host's layout.
    if (!actionHost)
        layout->addWidget(Actions);
    layout->addWidget(Memo1, 1);

    connect(Actions->CheckBox, &QCheckBox::toggled, this, &TConsoleSheet::SetActive);
    connect(Actions->ButtonClear, &QPushButton::clicked, this, &TConsoleSheet::Clear);

    Clear();
    UpdateStatusFrame();
}

TConsoleSheet::~TConsoleSheet()
{
    TTerminal *t = Terminal();
    // Only a sheet that is still registered signs off, so a successor stays connected to the
    // terminal.
    if (t && t->Console() == this)
        t->SetConsole(nullptr);
}

void TConsoleSheet::ConsoleWrite(const QString &text)
{
    if (m_cons.Write(text))
        m_pacer.Request();
}

bool TConsoleSheet::ShowChanges()
{
    TCons::TChanges changes = m_cons.Take();
    if (changes.IsEmpty())
        return false;
    QScrollBar *bar = Memo1->verticalScrollBar();
    // Read before the text goes in, because inserting moves the maximum.
    const bool atEnd = bar->value() == bar->maximum();
    if (changes.Replace) {
        Memo1->setPlainText(changes.NewLines.join(u'\n'));
    } else {
        // A cursor of its own leaves the user's selection alone. If the memo ends in "ab", Append
        // "c" and NewLines "d" give the lines "abc" and "d".
        QTextCursor cursor(Memo1->document());
        cursor.movePosition(QTextCursor::End);
        cursor.beginEditBlock();
        cursor.insertText(changes.Append);
        for (const QString &line : changes.NewLines) {
            cursor.insertBlock();
            cursor.insertText(line);
        }
        cursor.endEditBlock();
    }
    if (atEnd) // follow the output unless the user scrolled back
        ScrollToEnd();
    return true;
}

void TConsoleSheet::Clear()
{
    // The staged text goes together with the memo, otherwise the next update would bring back text
    // from before the clearing.
    m_cons.Clear();
    Memo1->clear();
}

void TConsoleSheet::UpdateStatusFrame()
{
    if (!Actions)
        return;
    Actions->StatusFrame->SetOutline(
        StatusFrameColour(m_cons.Active.load(), TerminalConnected()));
}

void TConsoleSheet::SetActive(bool active)
{
    // The check box leads while it exists; without Actions the flag is set directly.
    if (Actions && Actions->CheckBox->isChecked() != active) {
        Actions->CheckBox->setChecked(active); // its toggled signal comes back here
        return;
    }
    m_cons.Active.store(active);
    UpdateStatusFrame();
}

void TConsoleSheet::ScrollToEnd()
{
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

QStringList TConsoleSheet::Lines() const
{
    QStringList lines;
    // An empty memo still has one block, so the list then holds one empty string.
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

QString ConsoleHelpText()
{
    return QStringLiteral(
        "Wenn aktiviert, zeigt die Konsole alle Werte und Zeichenketten an, die über Kanal 0 "
        "eingehen. Kanal 0 ist reserviert für die Konsole.\n"
        "Zeilenumbrüche werden als \\n geschrieben.\n"
        "Beispiele: #0F12,3; zeigt 12,3 an, #0SEins\\n; zeigt Eins mit Zeilenumbruch an.");
}
