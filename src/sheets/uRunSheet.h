#pragma once
// TRunSheet: the host form of all sheets. It owns the sheet list, the sheet tab strip (the
// 20-pixel strip along its bottom edge), the edit state with its two right-click menus, and the
// copy-and-paste object. The tab strip's four events drive the sheet operations below, so tab i
// always shows sheet i. One instance (RunSheet()); user-interface thread only.
//
// Typical use by the main window:
//     auto *host = new TRunSheet(workArea);    // installs itself, SheetList() and the snapshots
//     host->CreateFirstSheet();                // start-up
//     host->EnterEditMode() / LeaveEditMode(); // mode tab bar
//     host->NewProject();                      // "Neu" (after disconnecting)
//     host->SaveSheets(loader);                // inside the project writer
//     TSheetBckgnd::FLInit(loader); TSheetBckgnd::EEInit();
#include "uCopyPaste.h"
#include "uSheetList.h"
#include "uUiMailbox.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QMenu;
class TEditHistory;
class TEditMode;
class TFileLoad;
class TTabLeiste;

class TRunSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr int StripGap = 21; // sheets leave this much room for the tab strip
    static constexpr int StripHeight = 20;

    explicit TRunSheet(QWidget *parent = nullptr);
    ~TRunSheet() override;

    TTabLeiste *TabLeiste() const { return m_tabLeiste; }
    TUiMailbox *Mailbox() const { return m_mailbox; }
    TSheetList &Sheets() { return m_sheets; }
    TEditMode &Edit() { return *m_edit; }
    TEditHistory &History() { return *m_history; }
    TCopyPaste &CopyPaste() { return m_copyPaste; }

    // --- sheet operations
    // Start-up: the first sheet, visible and current; sets ReuseFirstSheet.
    TSheet *CreateFirstSheet();
    // OnAdd: a new hidden sheet at the end of the list.
    TSheet *AddSheet();
    // OnInsert: a new hidden sheet at index i.
    TSheet *InsertSheet(int i);
    // OnChange: shows the sheet of the selected tab.
    void SheetChange();
    // OnDelete: clears and destroys sheet i.
    void DeleteSheet(int i);
    // OnMove: swaps the two sheets.
    void MoveSheet(int from, int to);
    // "Neu": deletes every sheet but the first, clears it, resets the tab strip and its
    // background, makes it current and sets ReuseFirstSheet. Clears the selection and the edit
    // history.
    void NewProject();
    // The sheet a "QVSHEET" section being read goes into (may add and select a tab).
    TSheet *SectionTarget();
    // Writes, sheet by sheet, the "QVSHEET" section and the sections of its instruments in
    // stacking order (sub-elements skipped). Call from inside the project writer.
    void SaveSheets(TFileLoad &loader);

    // --- modes
    void EnterEditMode();
    void LeaveEditMode();
    bool EditMode() const;
    // The strip colour for the current sheet in the current mode.
    void UpdateStripColour();
    uint32_t HostColour() const { return m_hostColour; }
    void SetHostColour(uint32_t c);

    // --- menus of edit mode
    QMenu *PopupMenu1; // on a snapshot
    QMenu *PopupMenu2; // on the empty sheet
    void MenuItem_ToFrontClick();
    void MenuItem_ToBackClick();
    void MenuItem_CopyClick();
    void MenuItem_PasteClick();
    void MenuItem_DelClick();
    // Opens a menu at a global position; tests replace it so that no menu blocks.
    std::function<void(QMenu *, const QPoint &)> OpenMenu;

    // Keys edit mode does not consume: the main window handles Ctrl+S and Ctrl+O here.
    std::function<void()> OnSaveKey;
    std::function<void()> OnOpenKey;

protected:
    // In edit mode the live instruments lie under the overlays: keys aimed at one of their
    // controls (which may still hold the focus) go to edit mode instead.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TSheet *NewSheet();
    QRect SheetRect() const;
    // The tab strip's menu and rename box: each request becomes a step of the history.
    void TabRequest(int request, int index, const QString &caption);

    TSheetList m_sheets;
    std::unique_ptr<TEditMode> m_edit;
    TEditHistory *m_history; // child QObject
    TCopyPaste m_copyPaste;
    TTabLeiste *m_tabLeiste;
    TUiMailbox *m_mailbox = new TUiMailbox(this); // work queued by the decoding thread
    uint32_t m_hostColour = 0xD2EAEC;
};

// The single host form (null before start-up made one).
TRunSheet *RunSheet();
// The formula function "sheet(n)": shows sheet n (from 1) if it exists and is not shown, and
// returns the number of the sheet shown afterwards. Safe on the decoding thread: the switch
// itself is queued to the user-interface thread.
int SelectSheetFromFormula(int n);
// Whether w is a control of a live instrument (or the instrument itself) on host's sheets.
bool InsideInstrument(const QWidget *w, const QWidget *host);
