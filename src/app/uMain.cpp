/*
 * Lays out the main window and passes user actions on to the objects that do the work: file
 * commands, terminal, sheets, edit history and channel table. The constructor builds the widgets
 * and connects their signals while those objects are still null, so the handlers test the pointer
 * they need and do nothing without it. In the other direction the terminal reports its state
 * through the observer methods, which write into the title row, the status line and the views. The
 * window's own geometry is computed by hand in PlaceTitleRow and PlaceWorkArea, so both have to
 * run when its size changes. The destructor takes the objects down in a fixed order, because they
 * hold pointers and callbacks to one another.
 */
#include "uMain.h"

#include "uAbout.h"
#include "uAppPictures.h"
#include "uCaptureBar.h"
#include "uCaptureWriter.h"
#include "uCompileStates.h"
#include "uConnection.h"
#include "uConsoleSheet.h"
#include "uFileLoader.h"
#include "uFormulaListener.h"
#include "IconButton.h"
#include "uInterfaceSheet.h"
#include "uManualCommands.h"
#include "uMqttPasswords.h"
#include "uPorts.h"
#include "uProjectChanges.h"
#include "uPropertyEditor.h"
#include "uQVControls.h"
#include "uQVKinds.h"
#include "uReplay.h"
#include "uRibbonButton.h"
#include "uSettings.h"
#include "uChannelTable.h"
#include "uRunSheet.h"
#include "uSheetBckgnd.h"
#include "uEditMode.h"
#include "uQVNotice.h"
#include "uEditHistory.h"
#include "uSheetList.h"
#include "uStatusLine.h"
#include "uStatusLineLabel.h"
#include "uStatusShape.h"
#include "uTabBar.h"
#include "uTabLeiste.h"
#include "uTermSheet.h"
#include "uViewActions.h"
#include "UInterpreter.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <array>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>

// BuildTitleRow and BuildRibbon have to run before the connect calls, which dereference the
// buttons made there; those members have no initial value. The two Place calls come last because
// they also need Panel1, the side panels and the status line.
TMainForm::TMainForm()
{
    setObjectName(QStringLiteral("MainForm"));
    // The window is still hidden, so Qt holds the resize event back until it is shown. Delivered
    // here, it would reach PlaceTitleRow before the buttons exist.
    resize(DesignWidth, DesignHeight);
    QFont f(QStringLiteral("Segoe UI"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(9);
    // Children inherit this font unless they set their own, and the ribbon fixes its button widths
    // from font metrics while it is built. Set after BuildRibbon, the captions would have been
    // measured in a different font.
    setFont(f);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);

    BuildTitleRow();
    BuildRibbon();

    Panel1 = new QWidget(this);
    PanelProperties = new QWidget(Panel1);
    // Hidden explicitly: a child that was merely not shown yet would appear together with the
    // window.
    PanelProperties->hide();
    PanelChannelArea = new QWidget(Panel1);
    PanelChannelArea->setAutoFillBackground(true);
    PanelChannelArea->hide();
    LoadingCover = new QLabel(QStringLiteral("..."), Panel1);
    LoadingCover->setAlignment(Qt::AlignCenter);
    LoadingCover->setAutoFillBackground(true);
    QPalette cover = LoadingCover->palette();
    // The constant in the remark runs blue, green, red: D2 is the blue part, EA the green and EC
    // the red, hence the reversed order of the arguments.
    cover.setColor(QPalette::Window, QColor(0xEC, 0xEA, 0xD2)); // $D2EAEC
    LoadingCover->setPalette(cover);
    LoadingCover->hide();
    StatusLine = new TStatusLineLabel(this);

    // In edit mode the sheet keeps the focus; the keys work wherever it is in the window, except
    // in a text field, which undoes its own typing.
    ActionUndo = new QAction(QStringLiteral("Rückgängig"), this);
    ActionUndo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    ActionRedo = new QAction(QStringLiteral("Wiederholen"), this);
    ActionRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction *a : {ActionUndo, ActionRedo}) {
        a->setShortcutContext(Qt::WindowShortcut);
        a->setEnabled(false);
        // Having the window as parent does not register the shortcut; the keys work only once the
        // action is added to a widget.
        addAction(a);
    }
    connect(ActionUndo, &QAction::triggered, this, &TMainForm::UndoClick);
    connect(ActionRedo, &QAction::triggered, this, &TMainForm::RedoClick);
    connect(ButtonUndo, &TRibbonButton::Clicked, this, &TMainForm::UndoClick);
    connect(ButtonRedo, &TRibbonButton::Clicked, this, &TMainForm::RedoClick);

    connect(IconButton1, &TIconButton::Clicked, this, &TMainForm::NewClick);
    connect(IconButton2, &TIconButton::Clicked, this, &TMainForm::OpenClick);
    connect(IconButton3, &TIconButton::Clicked, this, &TMainForm::SaveAsClick);
    connect(IconButton4, &TIconButton::Clicked, this, &TMainForm::SaveClick);
    connect(IconButton5, &TIconButton::Clicked, this, &TMainForm::ShowAbout);
    // Connect runs the connected loop; queued, it starts from the event loop instead of from
    // inside the button's release handler.
    for (TRibbonButton *b : {ButtonConnect, ButtonConnect2, ButtonConnect3})
        connect(b, &TRibbonButton::Clicked, this, &TMainForm::ConnectClick, Qt::QueuedConnection);
    // These stay direct: ConnectClick returns only after the disconnect, so this click arrives
    // while that call is still on the stack.
    for (TRibbonButton *b : {ButtonDisconnect, ButtonDisconnect2, ButtonDisconnect3})
        connect(b, &TRibbonButton::Clicked, this, &TMainForm::DisconnectClick);
    connect(ButtonValReset, &TRibbonButton::Clicked, this, &TMainForm::ButtonValResetClick);
    connect(ButtonHintergrund, &TRibbonButton::Clicked, this, &TMainForm::ButtonHintergrundClick);
    connect(ButtonKanalliste, &TRibbonButton::Clicked, this, &TMainForm::ButtonKanallisteClick);
    connect(ButtonDelete, &TRibbonButton::Clicked, this, &TMainForm::ButtonDeleteClick);
    connect(CheckBoxCompileState, &QCheckBox::toggled, this,
            &TMainForm::CheckBoxCompileStateChange);
    connect(CheckBoxAutoReconnect, &QCheckBox::toggled, this,
            &TMainForm::CheckBoxAutoReconnectChange);
    PlaceTitleRow();
    PlaceWorkArea();
}

// Runs before the members and the QWidget base are destroyed, so whatever is released here can
// still reach the objects further down.
TMainForm::~TMainForm()
{
    // It compares the project's text: it goes before anything the text is made of.
    Changes.reset();
    // Threads first, then the instruments and forms, then the objects they reached.
    if (Replay)
        Replay->Stop();
    // ShowConnectStatus tests this pointer before it calls UpdateState, so a state reported by the
    // Disconnect below no longer reaches the bar. The widget itself is deleted later with its
    // page.
    CaptureBar = nullptr; // a child, but it must hear nothing more from here on
    if (TerminalObj)
        TerminalObj->Disconnect();
    Connection.reset();
    TQVPort::DeleteAll();
    Replay.reset();
    // The terminal still refers to the writer as its tap; clearing the tap first leaves no
    // dangling pointer when the writer goes.
    if (TerminalObj)
        TerminalObj->SetFrameTap(nullptr);
    CaptureWriter.reset();
    // This hook and the three after it are not members and outlive the window. Left set, they
    // could be called after it is gone.
    SetCompileStateGate({});
    TNoticeBoard::SetListener({});
    SetSheetSelectHook(nullptr);
    SetMqttPasswordPrompt({});
    Channels.reset(); // its rows live in the work area
    // Deleting the panel here takes the sheets along while the terminal, the settings and the file
    // objects still exist. Left to the QWidget base, it would happen after the members are
    // destroyed.
    delete Panel1;
    Panel1 = nullptr;
    RunSheet = nullptr;
    InterfaceSheet = nullptr;
    TerminalSheet = nullptr;
    ConsoleSheet = nullptr;
    if (TerminalObj) {
        TerminalObj->SetObserver(nullptr);
        TerminalObj->SetConsole(nullptr);
        TerminalObj->SetListener(nullptr);
    }
    // The global pointer is cleared only if it still refers to this window's object, so that a
    // different registration is not lost. The two checks below work the same way.
    if (Terminal() == TerminalObj.get())
        SetTerminal(nullptr);
    if (FileHandling() == Files.get())
        SetFileHandling(nullptr);
    if (FileLoad() == Loader.get())
        SetFileLoad(nullptr);
    // The explicit resets fix the order. Left to the reverse order of declaration, Formulas would
    // be destroyed before TerminalObj.
    Files.reset();
    TerminalObj.reset();
    Formulas.reset();
    Settings.reset();
    Loader.reset();
}

void TMainForm::BuildTitleRow()
{
    // The two arrays are paired by index, and the click connections in the constructor rely on the
    // same order: index 2 is SaveAs on IconButton3, index 3 is Save on IconButton4.
    const TAppPicture pictures[] = {TAppPicture::New, TAppPicture::Open, TAppPicture::SaveAs,
                                    TAppPicture::Save, TAppPicture::About};
    TIconButton **buttons[] = {&IconButton1, &IconButton2, &IconButton3, &IconButton4,
                               &IconButton5};
    for (int i = 0; i < 5; ++i) {
        auto *b = new TIconButton(this);
        b->SetPicture(AppPicture(pictures[i]));
        b->resize(29, 29);
        *buttons[i] = b;
    }
    IconButton1->setToolTip(QStringLiteral("Neu"));
    IconButton2->setToolTip(QStringLiteral("Öffnen"));
    IconButton3->setToolTip(QStringLiteral("Speichern unter"));
    IconButton4->setToolTip(QStringLiteral("Speichern"));
    for (int i = 0; i < 4; ++i) {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        // The buttons are 29 wide and placed 30 apart, so the lines fall into the free columns 29,
        // 59, 89 and 119; the tab bar starts at 120.
        line->setGeometry(29 + 30 * i, 0, 1, 29);
    }
    ConnectStatus3 = new TStatusShape(this, true);
    ConnectStatus3->resize(StatusWidth, 22);
    ConnectStatus3->SetColour(0xC0C0C0);
    StatusLabel = new QLabel(QStringLiteral("Getrennt"), ConnectStatus3);
    // The caption arrives through ShowConnectStatus; as plain text, an angle bracket in it is not
    // read as markup.
    StatusLabel->setTextFormat(Qt::PlainText);
    StatusLabel->setAlignment(Qt::AlignCenter);
    StatusLabel->setGeometry(0, 0, StatusWidth, 22);
    Alive = new TStatusShape(this, false);
    Alive->resize(5, 5);
    Alive->hide();
}

// Places the right-hand items from the right edge inwards. At a width of 954 with a status 100
// wide, the about button is at 923, the status at 815 and the dot at 805, while the tab bar runs
// from 120 to 819. Has to run again when the status changes its width.
void TMainForm::PlaceTitleRow()
{
    for (int i = 0; i < 4; ++i)
        (std::array{IconButton1, IconButton2, IconButton3, IconButton4})[size_t(i)]->move(30 * i, 0);
    IconButton5->move(width() - 31, 0);
    ConnectStatus3->move(width() - 31 - 8 - ConnectStatus3->width(), 4);
    Alive->move(width() - 31 - 8 - ConnectStatus3->width() - 10, 13);
    if (TabBar)
        TabBar->setGeometry(120, 0, width() - 255, TTabBar::BarHeight);
    // The bar's right end reaches under the status: the status stays on top of it.
    ConnectStatus3->raise();
    Alive->raise();
}

// Stacks ribbon, panel and status line below the title row. At a height of 509 the panel gets 509
// - 30 - 90 = 389, less the status line; the max calls keep a very low window from giving negative
// heights. Sheets that do not exist yet are skipped.
void TMainForm::PlaceWorkArea()
{
    Notebook1->setGeometry(0, TitleHeight, width(), RibbonHeight);
    const int line = TStatusLineLabel::LineHeight;
    Panel1->setGeometry(0, TitleHeight + RibbonHeight, width(),
                        std::max(0, height() - TitleHeight - RibbonHeight - line));
    StatusLine->setGeometry(0, std::max(0, height() - line), width(), line);
    const QRect all = Panel1->rect();
    for (QWidget *w : {static_cast<QWidget *>(RunSheet), static_cast<QWidget *>(InterfaceSheet),
                       static_cast<QWidget *>(TerminalSheet),
                       static_cast<QWidget *>(ConsoleSheet), static_cast<QWidget *>(LoadingCover)})
        if (w)
            w->setGeometry(all);
    // The side areas take the right 400 pixels in the panel's own coordinates: a width of 954
    // gives x = 554. In a panel 300 wide they start at 0 and are 300 wide.
    const QRect side(std::max(0, all.width() - SideAreaWidth), 0, std::min(SideAreaWidth, all.width()),
                     all.height());
    PanelProperties->setGeometry(side);
    PanelChannelArea->setGeometry(side);
    // The order of the raise calls decides the stacking: the channel area lies above the
    // properties, the loading cover above both.
    PanelProperties->raise();
    PanelChannelArea->raise();
    LoadingCover->raise();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceTitleRow();
    PlaceWorkArea();
}

// The question about unsaved changes comes before the disconnect, so a close that the user calls
// off leaves the connection as it was.
void TMainForm::closeEvent(QCloseEvent *event)
{
    if (Files && !Files->MayDiscardChanges()) {
        event->ignore();
        return;
    }
    if (Terminal())
        Terminal()->Disconnect();
    event->accept();
}

// --- file commands

void TMainForm::NewClick()
{
    if (Files)
        Files->NewClick();
}

void TMainForm::OpenClick()
{
    if (Files)
        Files->OpenClick();
}

void TMainForm::SaveClick()
{
    if (Files)
        Files->SaveClick();
}

void TMainForm::SaveAsClick()
{
    if (Files)
        Files->SaveAsClick();
}

// The terminal is disconnected and the property editor closed before the ports are deleted, so
// neither is still at work on them when they go. The run sheet starts its new project last.
void TMainForm::ClearProject()
{
    if (Terminal())
        Terminal()->Disconnect();
    HideProperties();
    if (TSheet *current = CurrentSheet())
        current->hide();
    TQVPort::DeleteAll();
    if (RunSheet)
        RunSheet->NewProject();
}

void TMainForm::SelectEditMode()
{
    if (TabBar)
        TabBar->SelectTab(ModeEdit);
}

void TMainForm::SelectFirstSheetTab()
{
    if (RunSheet) {
        RunSheet->TabLeiste()->SelectTab(0);
        RunSheet->SheetChange();
    }
}

void TMainForm::HideProperties()
{
    TPropertyEditor::Hide();
    PanelProperties->hide();
}

void TMainForm::HideSideAreas()
{
    HideProperties();
    if (Channels)
        Channels->Hide();
    PanelChannelArea->hide();
}

void TMainForm::ShowLoadingCover(bool visible)
{
    LoadingCover->setVisible(visible);
    if (visible) {
        LoadingCover->raise();
        // repaint draws at once instead of waiting for the event loop; work that follows and keeps
        // the loop busy would otherwise delay the cover until it is no longer needed.
        LoadingCover->repaint();
    }
}

void TMainForm::SetTitle(const QString &title)
{
    setWindowTitle(title);
}

// Answers false until TrackChanges has made the tracker, so before that a project counts as
// unmodified.
bool TMainForm::ProjectModified()
{
    return Changes && Changes->Modified();
}

void TMainForm::ProjectSaved()
{
    if (Changes)
        Changes->MarkSaved();
}

// Needs RunSheet and Loader and does nothing without them. The tracker gets the undo stack and a
// function that saves the project into memory and returns the bytes, so that it can compare the
// text. That function holds a plain pointer to the loader, which is why the destructor releases
// Changes before Loader.
void TMainForm::TrackChanges()
{
    if (!RunSheet || !Loader)
        return;
    TFileLoad *loader = Loader.get();
    Changes = std::make_unique<TProjectChanges>(RunSheet->History().Stack(), [loader] {
        QBuffer text;
        text.open(QIODevice::WriteOnly);
        loader->SaveTo(text);
        return text.data();
    });
    connect(Changes.get(), &TProjectChanges::ModifiedChanged, this, [this] {
        if (Files)
            Files->UpdateTitle();
    });
    connect(&RunSheet->History(), &TEditHistory::Changed, this, &TMainForm::UpdateUndoActions);
    UpdateUndoActions();
}

// Adds up the title row from the width of the tabs, not of the bar, which is stretched with the
// window. With the bar at x = 120, a status of 100 and tabs of T pixels, the row needs T + 282.
// The pages lie on top of one another, so the widest one counts, not their sum.
int TMainForm::MinimumWidthNeeded() const
{
    // The title row: the file buttons, every mode tab, then the status with its dot and the
    // about button.
    int need = 0;
    if (TabBar)
        need = TabBar->x() + TabBar->TabsWidth() + 10 + Alive->width() + 8 + ConnectStatus3->width() +
               8 + IconButton5->width() + 2;
    for (QWidget *page : {PageRun, PageEdit, PageConsole, PageTerm, PageInterface})
        need = std::max(need, page->minimumSizeHint().width());
    return need;
}

// --- ribbon handlers

void TMainForm::ConnectClick()
{
    if (Terminal())
        Terminal()->Connect();
}

void TMainForm::DisconnectClick()
{
    if (Terminal())
        Terminal()->Disconnect();
}

void TMainForm::ButtonValResetClick()
{
    if (SheetList())
        SheetList()->ForEachQVElement([](TQVElement *e) {
            // Sub-elements are passed over, so ResetValue is called here on top-level elements
            // only.
            if (!e->IsSubElement)
                e->ResetValue();
        });
}

bool TMainForm::EditMode() const { return RunSheet && RunSheet->EditMode(); }

// Both side areas share one rectangle, so the channel list and the old properties are closed
// before the background's properties open. Without a current sheet both stay closed.
void TMainForm::ButtonHintergrundClick()
{
    if (Channels)
        Channels->Hide();
    HideProperties();
    if (TSheet *sheet = CurrentSheet()) {
        PanelProperties->show();
        PanelProperties->raise();
        sheet->Background()->ShowProperties();
    }
}

void TMainForm::ButtonKanallisteClick()
{
    HideProperties();
    if (Channels) {
        Channels->Show();
        PanelChannelArea->raise();
    }
}

void TMainForm::ButtonDeleteClick()
{
    if (RunSheet)
        RunSheet->MenuItem_DelClick();
}

void TMainForm::UndoClick()
{
    if (RunSheet)
        RunSheet->History().Undo();
}

void TMainForm::RedoClick()
{
    if (RunSheet)
        RunSheet->History().Redo();
}

// Sets keys and buttons together from the same two answers, so they cannot disagree. TrackChanges
// calls it once and connects it to the history's Changed signal; without a run sheet all four are
// disabled.
void TMainForm::UpdateUndoActions()
{
    const bool undo = RunSheet && RunSheet->History().CanUndo();
    const bool redo = RunSheet && RunSheet->History().CanRedo();
    ActionUndo->setEnabled(undo);
    ActionRedo->setEnabled(redo);
    ButtonUndo->setEnabled(undo);
    ButtonRedo->setEnabled(redo);
    // The button says what it would undo or redo.
    const QUndoStack *stack = RunSheet ? &RunSheet->History().Stack() : nullptr;
    // The stack pointer is null without a run sheet, but undo is then false too, so it is not
    // dereferenced. The same holds for redo below.
    ButtonUndo->setToolTip(undo ? QStringLiteral("Rückgängig: ") + stack->undoText() +
                                      QStringLiteral(" (Strg+Z)")
                                : QString());
    ButtonRedo->setToolTip(redo ? QStringLiteral("Wiederholen: ") + stack->redoText() +
                                      QStringLiteral(" (Strg+Y)")
                                : QString());
}

// Hands over a function that creates the instrument instead of a finished one. The id is captured
// by value, so the function stays valid after this call returns.
void TMainForm::AddInstrument(TKindId id)
{
    if (RunSheet)
        RunSheet->Edit().AddInstrument([id] { return CreateInstrument(id); });
}

void TMainForm::CheckBoxAutoReconnectChange()
{
    if (Settings)
        Settings->SetAutoReconnect(CheckBoxAutoReconnect->isChecked());
}

void TMainForm::CheckBoxCompileStateChange()
{
    CompileStateEnabled = CheckBoxCompileState->isChecked();
    if (CompileStateEnabled)
        ShowAllCompileStates();
    else
        HideAllCompileStates();
}

// The menus can reach this handler and those that follow by name, through the Handler text in the
// table of kinds. A renamed handler still compiles, but its menu item no longer finds it.
void TMainForm::ButtonAddDigitalClick()
{
    AddInstrument(TKindId::NumericDisp);
}

void TMainForm::MenuItem1Click()
{
    AddInstrument(TKindId::NumericOut);
}

// Adds an AnalogDisp despite its name; the charts have handlers of their own below.
void TMainForm::ButtonAddGraphClick()
{
    AddInstrument(TKindId::AnalogDisp);
}

void TMainForm::ButtonAddBargraphClick()
{
    AddInstrument(TKindId::Bargraph);
}

void TMainForm::ButtonAddTimeChartClick()
{
    AddInstrument(TKindId::TimeChart);
}

void TMainForm::ButtonAddMultiTimeChartClick()
{
    AddInstrument(TKindId::MultiTimeChart);
}

void TMainForm::ButtonAddRemoteLabelClick()
{
    AddInstrument(TKindId::RemoteLabel);
}

void TMainForm::ButtonAddStringSendClick()
{
    AddInstrument(TKindId::StringSend);
}

void TMainForm::ButtonAddButtonClick()
{
    AddInstrument(TKindId::Button);
}

void TMainForm::ButtonAddSwitchClick()
{
    AddInstrument(TKindId::Switch);
}

void TMainForm::ButtonAddLedClick()
{
    AddInstrument(TKindId::Led);
}

void TMainForm::ButtonAddPictureClick()
{
    AddInstrument(TKindId::Picture);
}

void TMainForm::ButtonAddInOutClick()
{
    AddInstrument(TKindId::InOut);
}

void TMainForm::ButtonAddFileRecClick()
{
    AddInstrument(TKindId::FileRec);
}

// An empty menu is not opened. popup returns at once, and the chosen item then runs through its
// own connection. For a button 64 high the menu opens 66 pixels below the button's top edge.
void TMainForm::OpenInstrumentMenu(TRibbonButton *button, QMenu *menu)
{
    if (menu->isEmpty())
        return;
    menu->popup(button->mapToGlobal(QPoint(0, button->height() + 2)));
}

void TMainForm::ShowAbout()
{
    if (FormAbout)
        FormAbout->exec();
}

void TMainForm::SetConsoleActive(bool active)
{
    if (ConsoleSheet)
        ConsoleSheet->SetActive(active);
}

bool TMainForm::ConsoleActive() const
{
    return ConsoleSheet && ConsoleSheet->ConsoleActive();
}

// --- terminal observer

void TMainForm::ShowConnectStatus(uint32_t colour, const QString &caption)
{
    ConnectStatus3->SetColour(colour);
    StatusLabel->setText(caption);
    // A replay's position and speed take more room than the connection's states.
    const int w = std::max(StatusWidth, StatusLabel->fontMetrics().horizontalAdvance(caption) + 12);
    if (w != ConnectStatus3->width()) {
        ConnectStatus3->resize(w, 22);
        StatusLabel->setGeometry(0, 0, w, 22);
        // The status is placed from the right edge, so a new width moves its left edge and the dot
        // beside it.
        PlaceTitleRow();
    }
    // Drawn at once, so the new state is visible even if the caller does not return to the event
    // loop soon.
    ConnectStatus3->repaint();
    if (CaptureBar)
        CaptureBar->UpdateState();
}

void TMainForm::ShowAlive(bool visible, uint32_t colour)
{
    Alive->SetColour(colour);
    Alive->setVisible(visible);
}

void TMainForm::HideCompileStates()
{
    HideAllCompileStates();
}

void TMainForm::UpdateViewStatus()
{
    if (TerminalSheet)
        TerminalSheet->UpdateStatusFrame();
    if (ConsoleSheet)
        ConsoleSheet->UpdateStatusFrame();
}

void TMainForm::FlushTerminalView()
{
    if (TerminalSheet && TerminalSheet->Term().Active.load())
        TerminalSheet->Flush();
}

void TMainForm::ShowInterfacePage()
{
    if (TabBar)
        TabBar->SelectTab(ModeInterface);
}

// An empty text clears the reason from the tooltip but leaves the message in the status line as it
// is.
void TMainForm::ShowStatusHint(const QString &text)
{
    m_stateReason = text;
    UpdateStatusTip();
    // A connection that failed or was lost is said where the user looks, not only on hover.
    if (!text.isEmpty())
        TStatusLine::Show(text);
}

void TMainForm::ShowNotices(const QStringList &notices)
{
    m_notices = notices;
    // The alert mark follows the notices alone; a state reason without notices does not set it.
    ConnectStatus3->SetAlert(!notices.isEmpty());
    UpdateStatusTip();
}

void TMainForm::UpdateStatusTip()
{
    QStringList parts;
    if (!m_stateReason.isEmpty())
        parts << m_stateReason;
    if (!m_notices.isEmpty())
        parts << m_notices.join(QStringLiteral("\n"));
    // Reason A with notices B and C gives A, a blank line, then B and C on lines of their own.
    // With neither, the text is empty and no tooltip appears.
    const QString tip = parts.join(QStringLiteral("\n\n"));
    // The label covers the shape: both say the same.
    ConnectStatus3->setToolTip(tip);
    StatusLabel->setToolTip(tip);
}
