#pragma once
// What the terminal view shows, kept apart from its widgets: the raw characters of the first port
// wrapped into a screen of 100 lines of 80 columns, and the frames decoded from that port waiting
// to be listed.
//
// Receive threads write under ScreenLock; the user-interface thread takes what changed. What waits
// is bounded whatever the rate: the screen is fixed, and of the frames only as many as the list
// shows wait, the others being counted. A take holds the lock for copies of bounded size only, so
// a receive thread never waits for the view to format or lay out text. A frame waits as the bytes
// it came as, in a slot of fixed size: staging allocates nothing, and only the frames that are
// taken become text.
#include "uChannelFilter.h"
#include "uWireText.h"

#include <QByteArrayView>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class TTerm
{
public:
    static constexpr int Lines = 100;
    static constexpr int Columns = 80;
    static constexpr int CommandRows = 51;

    struct TCommandRow
    {
        uint32_t Number = 0;
        QString Text;
        bool Forwarded = false;
    };
    // What changed since the last take: what the view needs to catch up, nothing it could not
    // show.
    struct TChanges
    {
        // The view's screen lines from FirstLine on give way to Screen; -1: the screen is
        // unchanged.
        int FirstLine = -1;
        QString Screen; // lines FirstLine to CurLine joined by '\n', the last one cut at CurCol
        // Frames between the last row taken before and Rows.front() that the view never gets;
        // when there are any, the view lists their count in their place, and Rows leaves that
        // line room in the list.
        uint64_t Skipped = 0;
        std::vector<TCommandRow> Rows; // oldest first

        bool ScreenChanged() const { return FirstLine >= 0; }
        // Lines the list gains: the rows and the count of the skipped ones.
        int ListLines() const { return int(Rows.size()) + (Skipped > 0 ? 1 : 0); }
        bool IsEmpty() const { return !ScreenChanged() && ListLines() == 0; }
    };

    TTerm();

    // Mirrors "Terminal aktiv"; read on receive threads.
    std::atomic<bool> Active{false};

    // Receive thread. Each returns true when something was staged. Received bytes are UTF-8:
    // a column holds one character, and a character split between two calls waits for its
    // rest.
    bool AddChars(QByteArrayView chars);
    // A row's text as it is listed, or a received frame, listed between apostrophes.
    bool AddCommand(const QString &text, bool forwarded);
    bool AddFrame(QByteArrayView frame, bool forwarded);

    // User-interface thread. The view starts empty, takes every change and forgets what it shows
    // whenever Clear is called.
    TChanges Take();
    void Clear();

    int CurLine() const;
    int CurCol() const;
    uint32_t CommandCount() const;
    size_t StagedRows() const;

private:
    // A row waiting to be taken: its text as UTF-8 bytes.
    struct TStagedRow
    {
        // A frame and its apostrophes; a frame's text as well, where each of its bytes may
        // become a Latin-1 character of two bytes. A longer text is cut.
        static constexpr int Capacity = 2 * MaxFrameLength + 2;
        uint32_t Number = 0;
        bool Forwarded = false;
        int Length = 0;
        std::array<char, Capacity> Bytes;
    };

    void PutChar(char32_t c);
    // Takes a slot for the next row, pushing out the oldest waiting one when all are taken.
    TStagedRow &NextRow(bool forwarded);

    mutable std::mutex ScreenLock;
    std::array<std::array<char32_t, Columns>, Lines> Screen{};
    TUtf8Stream m_decoder; // guarded by ScreenLock
    int m_curLine = 0;
    int m_curCol = 0;       // characters in the current line
    bool Dirty = false;     // the screen changed since the last take
    int m_firstChanged = 0; // the lowest line written since the last take; Lines when none
    uint32_t m_commandCount = 0;
    // The newest frames not yet taken, as a ring, and how many older ones were pushed out.
    std::array<TStagedRow, CommandRows> m_rows;
    int m_rowsFirst = 0;
    int m_rowsStaged = 0;
    uint64_t m_skipped = 0;
    // The user-interface thread's copies of the changed lines and of the rows, formatted after
    // the lock is gone.
    std::vector<char32_t> m_takeCopy;
    std::vector<TStagedRow> m_takeRows;
};
