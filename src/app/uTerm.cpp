#include "uTerm.h"

#include <algorithm>
#include <cstring>

TTerm::TTerm() : m_takeCopy(size_t(Lines) * Columns)
{
    m_takeRows.reserve(CommandRows);
    Clear();
}

void TTerm::PutChar(char32_t c)
{
    int line = m_curLine;
    int col = m_curCol + 1;
    if (col > Columns) {
        col = 1;
        if (++line == Lines) {
            line = 0;
            m_firstChanged = 0; // a restart: the view keeps none of its lines
        }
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
    const int lineBefore = m_curLine;
    bool staged = false;
    m_decoder.Feed(chars, [&](char32_t c) {
        PutChar(c);
        staged = true;
    });
    if (staged) {
        Dirty = true;
        m_firstChanged = std::min(m_firstChanged, lineBefore);
    }
    return staged;
}

TTerm::TStagedRow &TTerm::NextRow(bool forwarded)
{
    ++m_commandCount;
    // The list shows only the newest rows: an older one still waiting would be scrolled out
    // before it is drawn, so it is only counted.
    if (m_rowsStaged == CommandRows) {
        m_rowsFirst = (m_rowsFirst + 1) % CommandRows;
        --m_rowsStaged;
        ++m_skipped;
    }
    TStagedRow &row = m_rows[size_t((m_rowsFirst + m_rowsStaged) % CommandRows)];
    row.Number = m_commandCount;
    row.Forwarded = forwarded;
    ++m_rowsStaged;
    return row;
}

bool TTerm::AddCommand(const QString &text, bool forwarded)
{
    if (text.isEmpty())
        return false;
    const QByteArray bytes = TextToWire(text);
    const QByteArrayView fit =
        QByteArrayView(bytes).first(CompleteUtf8Length(QByteArrayView(bytes).first(
            std::min<qsizetype>(bytes.size(), TStagedRow::Capacity))));
    std::lock_guard<std::mutex> lock(ScreenLock);
    TStagedRow &row = NextRow(forwarded);
    std::memcpy(row.Bytes.data(), fit.data(), size_t(fit.size()));
    row.Length = int(fit.size());
    return true;
}

bool TTerm::AddFrame(QByteArrayView frame, bool forwarded)
{
    if (frame.isEmpty())
        return false;
    // Frames are cut at MaxFrameLength; a longer one would be cut here on a character boundary.
    if (frame.size() > MaxFrameLength)
        frame = frame.first(CompleteUtf8Length(frame.first(MaxFrameLength)));
    std::lock_guard<std::mutex> lock(ScreenLock);
    TStagedRow &row = NextRow(forwarded);
    row.Bytes[0] = '\'';
    std::memcpy(row.Bytes.data() + 1, frame.data(), size_t(frame.size()));
    row.Bytes[size_t(frame.size()) + 1] = '\'';
    row.Length = int(frame.size()) + 2;
    return true;
}

TTerm::TChanges TTerm::Take()
{
    TChanges changes;
    changes.Rows.reserve(CommandRows);
    int firstLine = -1;
    int lastLine = 0;
    int lastCol = 0;
    {
        std::lock_guard<std::mutex> lock(ScreenLock);
        if (Dirty) {
            Dirty = false;
            // Writing went on from the line current at the last take, the view's last line, or
            // restarted at line 0: either way the view has every line above firstLine.
            firstLine = m_firstChanged;
            lastLine = m_curLine;
            lastCol = m_curCol;
            char32_t *to = m_takeCopy.data();
            for (int i = firstLine; i <= lastLine; ++i, to += Columns)
                std::memcpy(to, Screen[size_t(i)].data(), sizeof Screen[0]);
            m_firstChanged = Lines;
        }
        m_takeRows.clear();
        for (int i = 0; i < m_rowsStaged; ++i) {
            const TStagedRow &from = m_rows[size_t((m_rowsFirst + i) % CommandRows)];
            TStagedRow &to = m_takeRows.emplace_back();
            to.Number = from.Number;
            to.Forwarded = from.Forwarded;
            to.Length = from.Length;
            std::memcpy(to.Bytes.data(), from.Bytes.data(), size_t(from.Length));
        }
        m_rowsFirst = 0;
        m_rowsStaged = 0;
        changes.Skipped = std::exchange(m_skipped, 0);
    }
    // Rows were skipped only because the list was full; the line that tells their count takes
    // the place of the oldest row.
    const size_t firstRow = changes.Skipped > 0 ? 1 : 0;
    if (changes.Skipped > 0)
        ++changes.Skipped;
    for (size_t i = firstRow; i < m_takeRows.size(); ++i) {
        const TStagedRow &row = m_takeRows[i];
        changes.Rows.push_back({row.Number,
                                WireToText(QByteArrayView(row.Bytes.data(), row.Length)),
                                row.Forwarded});
    }
    if (firstLine >= 0) {
        changes.FirstLine = firstLine;
        changes.Screen.reserve((lastLine - firstLine) * (Columns + 1) + lastCol);
        const char32_t *line = m_takeCopy.data();
        for (int i = firstLine; i < lastLine; ++i, line += Columns) {
            changes.Screen.append(QString::fromUcs4(line, Columns));
            changes.Screen.append(u'\n');
        }
        changes.Screen.append(QString::fromUcs4(line, lastCol));
    }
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
    m_firstChanged = Lines;
    m_commandCount = 0;
    for (TStagedRow &row : m_rows)
        row.Length = 0;
    m_rowsFirst = 0;
    m_rowsStaged = 0;
    m_skipped = 0;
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
    return size_t(m_rowsStaged);
}
