#pragma once
// The console view: the texts that devices send on channel 0, split into lines at "\n"
// (backslash and n), CR or LF, keeping the last MaxLines lines. A line holds at most
// MaxLineLength characters; longer text goes on on a new line, so a device that never sends a
// line break cannot grow one line without limit (each flush then costs the same, whatever the
// memo shows).
//
// ConsoleWrite runs on whichever thread decodes, with DecodeLock held; it only stages the
// change under ConsoleLock, and the user-interface thread moves it to the memo (requests merge
// into one flush, and updates are paced).
#include "uTerminal.h"
#include "uViewPacer.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <mutex>

class QPlainTextEdit;
class TViewActions;

class TCons
{
public:
    static constexpr int MaxLines = 201;
    static constexpr int MaxLineLength = 512;

    // A change to the memo: Append goes onto its last line, then each of NewLines starts a new
    // line. With Replace the memo is replaced by NewLines (so many lines arrived that nothing
    // older would stay).
    struct TChanges
    {
        bool Replace = false;
        QString Append;
        QStringList NewLines;
        bool IsEmpty() const { return !Replace && Append.isEmpty() && NewLines.isEmpty(); }
    };

    // Mirrors "Konsole aktiv"; read on the decoding thread.
    std::atomic<bool> Active{false};

    // Any thread. The payload is the frame's text after its type letter. Returns true when
    // something was staged.
    bool Write(QStringView payload);
    // User-interface thread.
    TChanges Take();
    void Clear();
    qsizetype StagedLines() const;

    // Where the nearest line break in text from `from` starts and how long it is; -1 if none.
    static qsizetype FindBreak(QStringView text, qsizetype from, qsizetype &length);

private:
    void AppendToLast(QStringView part);
    void StartLine();

    mutable std::mutex ConsoleLock;
    TChanges m_staged;
    // Characters on the memo's last line once the staged changes are applied.
    qsizetype m_lastLineLength = 0;
};

class TConsoleSheet : public QWidget, public TConsoleSink
{
    Q_OBJECT
public:
    // actionHost receives the "Aktion" group (the console ribbon page); without one the group
    // sits above the memo. The main window hands the sheet to the terminal (SetConsole).
    explicit TConsoleSheet(QWidget *parent = nullptr, QWidget *actionHost = nullptr);
    ~TConsoleSheet() override;

    // TConsoleSink: the decoding thread, DecodeLock held.
    bool ConsoleActive() const override { return m_cons.Active.load(); }
    void ConsoleWrite(const QString &text) override;

    // User-interface thread. Flush shows what was written, paced (TViewPacer).
    void Flush() { m_pacer.Flush(); }
    void SetShowInterval(int ms) { m_pacer.SetShowInterval(ms); }
    void Clear();
    void UpdateStatusFrame();
    void SetActive(bool active); // what ticking "Konsole aktiv" does
    void ScrollToEnd();          // entering the page "Konsole"
    QStringList Lines() const;

    TCons &Cons() { return m_cons; }
    int PostedFlushes() const { return m_pacer.PostedRequests(); }

    QPlainTextEdit *Memo1;
    QPointer<TViewActions> Actions; // may live on the ribbon page, which could go first

private:
    bool ShowChanges();

    TCons m_cons;
    TViewPacer m_pacer{[this] { return ShowChanges(); }};
};

// The help text of the console ribbon page.
QString ConsoleHelpText();
