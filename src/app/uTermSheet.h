#pragma once
// The terminal view: the raw characters of the first port, wrapped into a screen of 100 lines of
// 80 columns, and the list of the frames decoded from that port with an "x" for those that
// reached an instrument.
//
// Receive threads write into TTerm; the user-interface thread takes what changed and moves it to
// the widgets (a queued call merges a burst into one flush, and the connected loop flushes every
// 10 ms as well). A flush costs the same at any rate: it changes only the screen lines written
// since the last one, and lists only the rows the list can hold, with a line that counts the
// rows skipped in between.
#include "uFrameCutter.h"
#include "uTerm.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>

class QPlainTextEdit;
class QTableWidget;
class TViewActions;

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

    // User-interface thread. Flush shows what changed, unless the last show was less than the
    // show interval ago: then a timer shows it once the interval is over.
    void Flush();
    void Clear();
    void UpdateStatusFrame();
    void SetActive(bool active); // what ticking "Terminal aktiv" does

    // A person reads no faster than a few updates a second, and each one repaints the screen and
    // the list whatever changed, so updates are at least this far apart.
    static constexpr int ShowIntervalMs = 100;
    void SetShowInterval(int ms) { m_showInterval = ms; }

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
    int MsToNextShow() const;
    void ShowScreen(const TTerm::TChanges &changes);
    void ListRows(const TTerm::TChanges &changes);

    TTerm m_term;
    QTimer m_flushTimer; // merges a burst into one flush
    QElapsedTimer m_lastShow;
    int m_showInterval = ShowIntervalMs;
    std::atomic<bool> m_flushPending{false};
    std::atomic<int> m_posts{0};
    int m_flushes = 0;
};

// The list's line in place of rows it skipped, for example "… 48.312 Zeilen übersprungen".
QString SkippedRowsText(uint64_t count);

// The help text of the terminal ribbon page.
QString TerminalHelpText();
