#pragma once
// The terminal view: the raw characters of the first port, wrapped into a screen of 100 lines of
// 80 columns, and the list of the frames decoded from that port with an "x" for those that
// reached an instrument.
//
// Receive threads write into TTerm under its ScreenLock; the user-interface thread takes what
// changed and moves it to the widgets (a queued call merges a burst into one flush, and the
// connected loop flushes every 10 ms as well). What is staged is bounded: the screen is fixed
// and only the newest CommandRows frames wait for the list.
#include "uFrameCutter.h"
#include "uWireText.h"

#include <QByteArray>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class QPlainTextEdit;
class QTableWidget;
class TViewActions;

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
    // What changed since the last take.
    struct TChanges
    {
        bool ScreenChanged = false;
        QString Screen; // the visible lines joined by '\n' (only when ScreenChanged)
        std::vector<TCommandRow> Rows; // oldest first, at most CommandRows
    };

    TTerm();

    // Mirrors "Terminal aktiv"; read on receive threads.
    std::atomic<bool> Active{false};

    // Receive thread. Each returns true when something was staged. Received bytes are UTF-8:
    // a column holds one character, and a character split between two calls waits for its
    // rest.
    bool AddChars(QByteArrayView chars);
    bool AddCommand(const QString &text, bool forwarded);

    // User-interface thread.
    TChanges Take();
    void Clear();

    int CurLine() const;
    int CurCol() const;
    uint32_t CommandCount() const;
    size_t StagedRows() const;

private:
    void PutChar(char32_t c);

    mutable std::mutex ScreenLock;
    std::array<std::array<char32_t, Columns>, Lines> Screen{};
    TUtf8Stream m_decoder; // guarded by ScreenLock
    int m_curLine = 0;
    int m_curCol = 0; // characters in the current line
    bool Dirty = false;
    uint32_t m_commandCount = 0;
    std::deque<TCommandRow> m_staged;
};

class TTerminalSheet : public QWidget, public TEchoSink
{
    Q_OBJECT
public:
    // actionHost receives the "Aktion" group (the terminal ribbon page); without one the group
    // sits above the view. The sheet installs itself as the ports' echo sink.
    explicit TTerminalSheet(QWidget *parent = nullptr, QWidget *actionHost = nullptr);
    ~TTerminalSheet() override;

    // TEchoSink, called on a receive thread.
    void AddChars(QByteArrayView chars) override;
    void AddCommand(const QString &text, bool forwarded) override;

    // User-interface thread.
    void Flush();
    void Clear();
    void UpdateStatusFrame();
    void SetActive(bool active); // what ticking "Terminal aktiv" does

    TTerm &Term() { return m_term; }
    int FlushCount() const { return m_flushes; }
    int PostedFlushes() const { return m_posts.load(); }

    QPlainTextEdit *Memo1;
    QTableWidget *CommandList;
    QPointer<TViewActions> Actions; // may live on the ribbon page, which could go first

signals:
    void FlushRequested(); // emitted by any thread, handled on the user-interface thread

private:
    void ScheduleFlush();
    void ApplyRows(const std::vector<TTerm::TCommandRow> &rows);

    TTerm m_term;
    QTimer m_flushTimer; // merges a burst into one flush
    std::atomic<bool> m_flushPending{false};
    std::atomic<int> m_posts{0};
    int m_flushes = 0;
};

// The help text of the terminal ribbon page.
QString TerminalHelpText();
