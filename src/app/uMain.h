#pragma once
// TMainForm: the main window. It owns the layout (title row, ribbon, work area) and the single
// instances of the program, and wires them; the pieces own their logic. It is the terminal's
// observer (connection status, views) and the file commands' host.
#include "uFileHandling.h"
#include "uQVKinds.h"
#include "uTerminal.h"

#include <QStringList>
#include <QWidget>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QStackedWidget;
class TCaptureBar;
class TCaptureWriter;
class TConnection;
class TConsoleSheet;
class TFormulaListener;
class TFileLoad;
class TFormAbout;
class TIconButton;
class TInterfaceSheet;
class TManualCommands;
class TProjectChanges;
class TStatusLineLabel;
class TRibbonButton;
class TSettings;
class TChannelTable;
class TReplay;
class TRunSheet;
class TSheetSelect;
class TStatusShape;
class TTabBar;
class TTerminalSheet;

constexpr uint32_t LoadingCoverColour = 0xD2EAEC;
constexpr int ModeRun = 0, ModeEdit = 1, ModeConsole = 2, ModeTerminal = 3, ModeInterface = 4;

class TMainForm : public QWidget, public TTerminalObserver, public TFileHost
{
    Q_OBJECT
public:
    static constexpr int DesignWidth = 954;
    static constexpr int DesignHeight = 509;
    static constexpr int TitleHeight = 30;
    static constexpr int RibbonHeight = 90;
    static constexpr int SideAreaWidth = 400;
    static constexpr int StatusWidth = 100; // the status shape, unless its caption needs more
    // The smallest window: every mode tab, the status beside them, a little of the work area.
    static constexpr int MinimumHeight = 300;

    TMainForm();
    ~TMainForm() override;

    // --- title row
    TIconButton *IconButton1, *IconButton2, *IconButton3, *IconButton4, *IconButton5;
    TTabBar *TabBar = nullptr; // the mode tab bar, made by Init
    TStatusShape *ConnectStatus3;
    QLabel *StatusLabel;
    TStatusShape *Alive;

    // --- ribbon
    QStackedWidget *Notebook1;
    QWidget *PageRun, *PageEdit, *PageConsole, *PageTerm, *PageInterface;
    TRibbonButton *ButtonConnect, *ButtonDisconnect, *ButtonValReset;
    TManualCommands *ManualCommands;
    TCaptureBar *CaptureBar; // "Mitschnitt" and "Wiedergabe"
    QCheckBox *CheckBoxCompileState;
    TRibbonButton *ButtonDelete;
    TRibbonButton *ButtonUndo, *ButtonRedo; // "Rückgängig", "Wiederholen"
    // Ctrl+Z; Ctrl+Y and Ctrl+Shift+Z. Enabled in edit mode while there is something to undo or
    // redo.
    QAction *ActionUndo, *ActionRedo;
    TRibbonButton *RibbonButton1, *RibbonButton2, *RibbonButton3, *RibbonButton4, *RibbonButton5,
        *RibbonButton6;
    QMenu *Popup_AnalogDigital, *Popup_Diagramme, *Popup_Textinstrum, *Popup_Schaltinstrum,
        *Popup_Optische, *Popup_Erweitert;
    TRibbonButton *ButtonKanalliste, *ButtonHintergrund;
    QWidget *ConsoleActionHost, *TermActionHost; // receive the views' "Aktion" groups
    TRibbonButton *ButtonConnect2, *ButtonDisconnect2, *ButtonConnect3, *ButtonDisconnect3;
    TRibbonButton *BitBtnEntf, *BitBtnCom, *BitBtnUDP, *BitBtnMqtt, *ButtonTest;
    QCheckBox *CheckBoxAutoReconnect; // "Automatisch neu verbinden", a project setting

    // --- work area and the forms it hosts (made by Init)
    QWidget *Panel1;
    TRunSheet *RunSheet = nullptr;
    TInterfaceSheet *InterfaceSheet = nullptr;
    TTerminalSheet *TerminalSheet = nullptr;
    TConsoleSheet *ConsoleSheet = nullptr;
    QWidget *PanelProperties;
    QWidget *PanelChannelArea;
    QLabel *LoadingCover;
    TFormAbout *FormAbout = nullptr;
    // Along the bottom: why the last action was refused.
    TStatusLineLabel *StatusLine;

    bool CompileStateEnabled = true;
    bool EditMode() const;

    // --- the single instances (made by Init, released with the window)
    std::unique_ptr<TChannelTable> Channels;
    std::unique_ptr<TFileLoad> Loader;
    std::unique_ptr<TSettings> Settings;
    std::unique_ptr<TTerminal> TerminalObj;
    std::unique_ptr<TFormulaListener> Formulas;  // the terminal's channel listener
    std::unique_ptr<TConnection> Connection;     // the terminal's port driver
    std::unique_ptr<TCaptureWriter> CaptureWriter; // the terminal's frame tap
    std::unique_ptr<TReplay> Replay;             // the port driver while a capture replays
    std::unique_ptr<TFileHandling> Files;
    std::unique_ptr<TProjectChanges> Changes;
    TSheetSelect *SheetSelect = nullptr;

    // --- handlers
    void NewClick();
    void OpenClick();
    void SaveClick();
    void SaveAsClick();
    void ConnectClick(); // returns after disconnect: the terminal's connected loop
    void DisconnectClick();
    void ButtonValResetClick();
    void ButtonHintergrundClick();
    void ButtonKanallisteClick();
    void ButtonDeleteClick();
    void UndoClick();
    void RedoClick();
    // The undo and redo buttons and keys follow the mode and the history.
    void UpdateUndoActions();
    void CheckBoxCompileStateChange();
    // A new instrument of the kind on the current sheet, as a step of the edit history.
    void AddInstrument(TKindId id);
    void CheckBoxAutoReconnectChange();
    // The instrument menu items, one per kind; the table of kinds names each, the menus call it
    // by that name.
    Q_INVOKABLE void ButtonAddDigitalClick();
    Q_INVOKABLE void MenuItem1Click();
    Q_INVOKABLE void ButtonAddGraphClick();
    Q_INVOKABLE void ButtonAddBargraphClick();
    Q_INVOKABLE void ButtonAddTimeChartClick();
    Q_INVOKABLE void ButtonAddMultiTimeChartClick();
    Q_INVOKABLE void ButtonAddRemoteLabelClick();
    Q_INVOKABLE void ButtonAddStringSendClick();
    Q_INVOKABLE void ButtonAddButtonClick();
    Q_INVOKABLE void ButtonAddSwitchClick();
    Q_INVOKABLE void ButtonAddLedClick();
    Q_INVOKABLE void ButtonAddPictureClick();
    Q_INVOKABLE void ButtonAddInOutClick();
    Q_INVOKABLE void ButtonAddFileRecClick();
    void ShowAbout();
    // Opens the instrument menu of a ribbon button just below it.
    void OpenInstrumentMenu(TRibbonButton *button, QMenu *menu);
    void SetConsoleActive(bool active);
    bool ConsoleActive() const;

    void HideSideAreas();
    // Watches the edit history and the project's text for unsaved changes (after Init).
    void TrackChanges();
    // The smallest width at which every mode tab, the status and every ribbon page fit.
    int MinimumWidthNeeded() const;

    // TTerminalObserver
    void ShowConnectStatus(uint32_t colour, const QString &caption) override;
    void ShowAlive(bool visible, uint32_t colour) override;
    void HideCompileStates() override;
    void UpdateViewStatus() override;
    void FlushTerminalView() override;
    void ShowInterfacePage() override;
    void ShowStatusHint(const QString &text) override;
    // What instruments report while connected (TNoticeBoard); shown after the state's reason.
    void ShowNotices(const QStringList &notices);

    // TFileHost
    void ClearProject() override;
    void SelectEditMode() override;
    void SelectFirstSheetTab() override;
    void HideProperties() override;
    void ShowLoadingCover(bool visible) override;
    void SetTitle(const QString &title) override;
    bool ProjectModified() override;
    void ProjectSaved() override;

    // Lay out the title row and the work area for the window's size.
    void PlaceTitleRow();
    void PlaceWorkArea();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildTitleRow();
    void BuildRibbon();
    void BuildRunPage();
    void BuildEditPage();
    void BuildViewPage(QWidget *page, QWidget *&actionHost, TRibbonButton *&connect,
                       TRibbonButton *&disconnect, const QString &help);
    void BuildInterfacePage();
    // The status indicator's tooltip: the reason of the current state first, then the notices.
    void UpdateStatusTip();

    QString m_stateReason;
    QStringList m_notices;
};
