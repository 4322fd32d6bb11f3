#include "uMain.h"

#include "uAbout.h"
#include "uAppPictures.h"
#include "uCompileStates.h"
#include "uConnection.h"
#include "uConsoleSheet.h"
#include "uFileLoader.h"
#include "uFormulaListener.h"
#include "IconButton.h"
#include "uInterfaceSheet.h"
#include "uManualCommands.h"
#include "uPorts.h"
#include "uPropertyEditor.h"
#include "uQVControls.h"
#include "uQVKinds.h"
#include "uRibbonButton.h"
#include "uSettings.h"
#include "uChannelTable.h"
#include "uRunSheet.h"
#include "uSheetBckgnd.h"
#include "uEditMode.h"
#include "uQVNotice.h"
#include "uSheetList.h"
#include "uStatusShape.h"
#include "uTabBar.h"
#include "uTabLeiste.h"
#include "uTermSheet.h"
#include "uViewActions.h"
#include "UInterpreter.h"

#include <QApplication>
#include <array>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>

TMainForm::TMainForm()
{
    setObjectName(QStringLiteral("MainForm"));
    resize(DesignWidth, DesignHeight);
    QFont f(QStringLiteral("Segoe UI"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(9);
    setFont(f);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);

    BuildTitleRow();
    BuildRibbon();

    Panel1 = new QWidget(this);
    PanelProperties = new QWidget(Panel1);
    PanelProperties->hide();
    PanelChannelArea = new QWidget(Panel1);
    PanelChannelArea->setAutoFillBackground(true);
    PanelChannelArea->hide();
    LoadingCover = new QLabel(QStringLiteral("..."), Panel1);
    LoadingCover->setAlignment(Qt::AlignCenter);
    LoadingCover->setAutoFillBackground(true);
    QPalette cover = LoadingCover->palette();
    cover.setColor(QPalette::Window, QColor(0xEC, 0xEA, 0xD2)); // $D2EAEC
    LoadingCover->setPalette(cover);
    LoadingCover->hide();

    connect(IconButton1, &TIconButton::Clicked, this, &TMainForm::NewClick);
    connect(IconButton2, &TIconButton::Clicked, this, &TMainForm::OpenClick);
    connect(IconButton3, &TIconButton::Clicked, this, &TMainForm::SaveAsClick);
    connect(IconButton4, &TIconButton::Clicked, this, &TMainForm::SaveClick);
    connect(IconButton5, &TIconButton::Clicked, this, &TMainForm::ShowAbout);
    // Connect runs the connected loop; queued, it starts from the event loop instead of from
    // inside the button's release handler.
    for (TRibbonButton *b : {ButtonConnect, ButtonConnect2, ButtonConnect3})
        connect(b, &TRibbonButton::Clicked, this, &TMainForm::ConnectClick, Qt::QueuedConnection);
    for (TRibbonButton *b : {ButtonDisconnect, ButtonDisconnect2, ButtonDisconnect3})
        connect(b, &TRibbonButton::Clicked, this, &TMainForm::DisconnectClick);
    connect(ButtonValReset, &TRibbonButton::Clicked, this, &TMainForm::ButtonValResetClick);
    connect(ButtonHintergrund, &TRibbonButton::Clicked, this, &TMainForm::ButtonHintergrundClick);
    connect(ButtonKanalliste, &TRibbonButton::Clicked, this, &TMainForm::ButtonKanallisteClick);
    connect(ButtonDelete, &TRibbonButton::Clicked, this, &TMainForm::ButtonDeleteClick);
    connect(CheckBoxCompileState, &QCheckBox::toggled, this,
            &TMainForm::CheckBoxCompileStateChange);
    PlaceTitleRow();
    PlaceWorkArea();
}

TMainForm::~TMainForm()
{
    // Threads first, then the instruments and forms, then the objects they reached.
    if (TerminalObj)
        TerminalObj->Disconnect();
    Connection.reset();
    TQVPort::DeleteAll();
    SetCompileStateGate({});
    TNoticeBoard::SetListener({});
    SetSheetSelectHook(nullptr);
    Channels.reset(); // its rows live in the work area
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
    if (Terminal() == TerminalObj.get())
        SetTerminal(nullptr);
    if (FileHandling() == Files.get())
        SetFileHandling(nullptr);
    if (FileLoad() == Loader.get())
        SetFileLoad(nullptr);
    Files.reset();
    TerminalObj.reset();
    Formulas.reset();
    Settings.reset();
    Loader.reset();
}

void TMainForm::BuildTitleRow()
{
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
        line->setGeometry(29 + 30 * i, 0, 1, 29);
    }
    ConnectStatus3 = new TStatusShape(this, true);
    ConnectStatus3->resize(100, 22);
    ConnectStatus3->SetColour(0xC0C0C0);
    StatusLabel = new QLabel(QStringLiteral("Getrennt"), ConnectStatus3);
    StatusLabel->setAlignment(Qt::AlignCenter);
    StatusLabel->setGeometry(0, 0, 100, 22);
    Alive = new TStatusShape(this, false);
    Alive->resize(5, 5);
    Alive->hide();
}

void TMainForm::PlaceTitleRow()
{
    for (int i = 0; i < 4; ++i)
        (std::array{IconButton1, IconButton2, IconButton3, IconButton4})[size_t(i)]->move(30 * i, 0);
    IconButton5->move(width() - 31, 0);
    ConnectStatus3->move(width() - 31 - 8 - 100, 4);
    Alive->move(width() - 31 - 8 - 100 - 10, 13);
    if (TabBar)
        TabBar->setGeometry(120, 0, width() - 255, TTabBar::BarHeight);
    // The bar's right end reaches under the status: the status stays on top of it.
    ConnectStatus3->raise();
    Alive->raise();
}

void TMainForm::PlaceWorkArea()
{
    Notebook1->setGeometry(0, TitleHeight, width(), RibbonHeight);
    Panel1->setGeometry(0, TitleHeight + RibbonHeight, width(),
                        std::max(0, height() - TitleHeight - RibbonHeight));
    const QRect all = Panel1->rect();
    for (QWidget *w : {static_cast<QWidget *>(RunSheet), static_cast<QWidget *>(InterfaceSheet),
                       static_cast<QWidget *>(TerminalSheet),
                       static_cast<QWidget *>(ConsoleSheet), static_cast<QWidget *>(LoadingCover)})
        if (w)
            w->setGeometry(all);
    const QRect side(std::max(0, all.width() - SideAreaWidth), 0, std::min(SideAreaWidth, all.width()),
                     all.height());
    PanelProperties->setGeometry(side);
    PanelChannelArea->setGeometry(side);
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

void TMainForm::closeEvent(QCloseEvent *event)
{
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
        LoadingCover->repaint();
    }
}

void TMainForm::SetTitle(const QString &title)
{
    setWindowTitle(title);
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
            if (!e->IsSubElement)
                e->ResetValue();
        });
}

bool TMainForm::EditMode() const { return RunSheet && RunSheet->EditMode(); }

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

void TMainForm::CheckBoxCompileStateChange()
{
    CompileStateEnabled = CheckBoxCompileState->isChecked();
    if (CompileStateEnabled)
        ShowAllCompileStates();
    else
        HideAllCompileStates();
}

void TMainForm::ButtonAddDigitalClick()
{
    CreateInstrument(TKindId::NumericDisp);
}

void TMainForm::MenuItem1Click()
{
    CreateInstrument(TKindId::NumericOut);
}

void TMainForm::ButtonAddGraphClick()
{
    CreateInstrument(TKindId::AnalogDisp);
}

void TMainForm::ButtonAddBargraphClick()
{
    CreateInstrument(TKindId::Bargraph);
}

void TMainForm::ButtonAddTimeChartClick()
{
    CreateInstrument(TKindId::TimeChart);
}

void TMainForm::ButtonAddMultiTimeChartClick()
{
    CreateInstrument(TKindId::MultiTimeChart);
}

void TMainForm::ButtonAddRemoteLabelClick()
{
    CreateInstrument(TKindId::RemoteLabel);
}

void TMainForm::ButtonAddStringSendClick()
{
    CreateInstrument(TKindId::StringSend);
}

void TMainForm::ButtonAddButtonClick()
{
    CreateInstrument(TKindId::Button);
}

void TMainForm::ButtonAddSwitchClick()
{
    CreateInstrument(TKindId::Switch);
}

void TMainForm::ButtonAddLedClick()
{
    CreateInstrument(TKindId::Led);
}

void TMainForm::ButtonAddPictureClick()
{
    CreateInstrument(TKindId::Picture);
}

void TMainForm::ButtonAddInOutClick()
{
    CreateInstrument(TKindId::InOut);
}

void TMainForm::ButtonAddFileRecClick()
{
    CreateInstrument(TKindId::FileRec);
}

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
    ConnectStatus3->repaint();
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

void TMainForm::ShowStatusHint(const QString &text)
{
    ConnectStatus3->setToolTip(text);
}
