#pragma once
// The terminal view: the raw characters of the first port, wrapped into a screen of 100 lines of
// 80 columns, and the list of the frames decoded from that port with an "x" for those that
// reached an instrument.
//
// Receive threads write into TTerm; the user-interface thread takes what changed and moves it to
// the widgets (requests merge into one flush, the connected loop flushes every 10 ms as well,
// and updates are paced). An update costs the same at any rate: it changes only the screen lines
// written since the last one; when more frames came than the list holds, it lists the newest that
// fit in view below a line that counts the ones skipped.
#include "uFrameCutter.h"
#include "uTerm.h"
#include "uViewPacer.h"

#include <QPointer>
#include <QWidget>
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
    void AddFrame(QByteArrayView frame, bool forwarded) override;

    // User-interface thread. Flush shows what changed, paced (TViewPacer).
    void Flush() { m_pacer.Flush(); }
    void Clear();
    void UpdateStatusFrame();
    void SetActive(bool active); // what ticking "Terminal aktiv" does

    void SetShowInterval(int ms) { m_pacer.SetShowInterval(ms); }

    TTerm &Term() { return m_term; }
    int FlushCount() const { return m_pacer.Shows(); }
    int PostedFlushes() const { return m_pacer.PostedRequests(); }

    QPlainTextEdit *Memo1;
    QTableWidget *CommandList;
    QPointer<TViewActions> Actions; // may live on the ribbon page, which could go first

private:
    bool ShowChanges();
    void ShowScreen(const TTerm::TChanges &changes);
    void ListRows(const TTerm::TChanges &changes);
    // Rows the list has in view below the line with a count of skipped rows.
    int RowsInViewBelowCount() const;

    TTerm m_term;
    TViewPacer m_pacer{[this] { return ShowChanges(); }};
};

// The list's line in place of rows it skipped, for example "… 48.312 Zeilen übersprungen".
QString SkippedRowsText(uint64_t count);

// The help text of the terminal ribbon page.
QString TerminalHelpText();
