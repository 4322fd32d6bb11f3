#include "uInit.h"

#include "uAbout.h"
#include "uCompileStates.h"
#include "uCaptureBar.h"
#include "uCaptureWriter.h"
#include "uConnection.h"
#include "uReplay.h"
#include "uConsoleSheet.h"
#include "uFileHandling.h"
#include "uFileLoader.h"
#include "uFormulaListener.h"
#include "uInterfaceSheet.h"
#include "uLastErrorBox.h"
#include "uMqttPasswordDialog.h"
#include "uMqttPasswords.h"
#include "uMain.h"
#include "uComPort.h"
#include "uPortSections.h"
#include "uProjectWriter.h"
#include "uPropertyEditor.h"
#include "uQVControls.h"
#include "uQVNotice.h"
#include "uStatusShape.h"
#include "uQVKinds.h"
#include "uSettings.h"
#include "uChannelTable.h"
#include "uEditPanel.h"
#include "uRunSheet.h"
#include "uSheetBckgnd.h"
#include "uSheetList.h"
#include "uSheetSelect.h"
#include "uTabBar.h"
#include "uTermSheet.h"
#include "uViewActions.h"
#include "UInterpreter.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include "uRibbonButton.h"
#include <QDir>
#include <QTimer>

namespace {
void RefreshCurrentSnapshots()
{
    if (TSheet *sheet = CurrentSheet()) {
        sheet->EditPanel()->RefreshAll();
        sheet->update();
    }
}
} // namespace

void Init(TMainForm &form)
{
    // The sheets and the sheet tab strip.
    form.SetTitle(TFileHandling::TitleFor(QString(), QString()));
    form.RunSheet = new TRunSheet(form.Panel1); // owns the sheet list and the tab strip
    form.RunSheet->setFocusPolicy(Qt::StrongFocus);
    form.RunSheet->CreateFirstSheet();
    TMainForm *host = &form;
    form.RunSheet->OnSaveKey = [host] { host->SaveClick(); };
    form.RunSheet->OnOpenKey = [host] { host->OpenClick(); };

    // The mode tab bar: tab 0 is selected before the handler is attached, so nothing happens.
    form.SheetSelect = new TSheetSelect(form);
    form.TabBar = TTabBar::CreateModeBar(&form);
    form.TabBar->SelectTab(ModeRun);
    QObject::connect(form.TabBar, &TTabBar::OnChange, form.SheetSelect,
                     &TSheetSelect::TabBarChange);
    form.TabBar->show();

    // The property panel and the channel list.
    TPropertyEditor::Init(form.PanelProperties);
    form.PanelProperties->hide();
    TSheetBckgnd::EEInit();
    form.Channels = std::make_unique<TChannelTable>(form.PanelChannelArea);

    // The interface page, the terminal view and the console view, all hidden.
    form.InterfaceSheet = new TInterfaceSheet(form.Panel1);
    form.InterfaceSheet->hide();
    form.TerminalSheet = new TTerminalSheet(form.Panel1, form.TermActionHost);
    form.TerminalSheet->hide();
    form.ConsoleSheet = new TConsoleSheet(form.Panel1, form.ConsoleActionHost);
    form.ConsoleSheet->hide();
    form.TermActionHost->layout()->addWidget(form.TerminalSheet->Actions.data());
    form.ConsoleActionHost->layout()->addWidget(form.ConsoleSheet->Actions.data());
    TInterfaceSheet *page = form.InterfaceSheet;
    QObject::connect(form.BitBtnEntf, &TRibbonButton::Clicked, page, &TInterfaceSheet::BitBtnEntfClick);
    QObject::connect(form.BitBtnCom, &TRibbonButton::Clicked, page, &TInterfaceSheet::BitBtnComClick);
    QObject::connect(form.BitBtnUDP, &TRibbonButton::Clicked, page, &TInterfaceSheet::BitBtnUDPClick);
    QObject::connect(form.BitBtnMqtt, &TRibbonButton::Clicked, page, &TInterfaceSheet::BitBtnMqttClick);
    QObject::connect(form.ButtonTest, &TRibbonButton::Clicked, page, &TInterfaceSheet::ButtonTestClick);
    InstallLastErrorBox();

    // The file loader with the sections of the general settings and the port kinds.
    form.Loader = std::make_unique<TFileLoad>();
    SetFileLoad(form.Loader.get());
    form.Loader->SetProjectWriter(&WriteProject);
    TSheetBckgnd::FLInit(*form.Loader);
    TMainForm *f = &form;
    form.Settings = std::make_unique<TSettings>(TSettings::THooks{
        [f] { return f->CompileStateEnabled; },
        [f](bool on) { f->CheckBoxCompileState->setChecked(on); },
        [f] { return f->ConsoleActive(); },
        [f](bool on) { f->SetConsoleActive(on); },
        [f](bool on) { f->CheckBoxAutoReconnect->setChecked(on); }});
    TSettings::FLInit(*form.Loader, form.Settings.get());
    DeclarePortSections(*form.Loader);

    // One serial port, on the first device present; the port list owns it.
    TComPort::CreateNew(TComPort::Devices());

    // Instrument listings and sections, in the fixed kind order.
    SetCompileStateGate([f] { return f->CompileStateEnabled && !f->EditMode(); });
    SetSheetSelectHook(&SelectSheetFromFormula); // the formula function "sheet"
    SetMqttPasswordPrompt([f](const QString &account) { return AskMqttPasswordDialog(f, account); });
    InitInstrumentKinds(*form.Loader);

    // The terminal and the file commands.
    form.TerminalObj = std::make_unique<TTerminal>();
    SetTerminal(form.TerminalObj.get());
    form.TerminalObj->SetObserver(&form);
    form.TerminalObj->SetConsole(form.ConsoleSheet);
    form.Formulas = std::make_unique<TFormulaListener>();
    form.TerminalObj->SetListener(form.Formulas.get());
    form.Connection = std::make_unique<TConnection>(*form.TerminalObj);
    // What instruments report while connected (a record file that cannot be written) shows in
    // the status area: a red outline, and the reasons as its tooltip.
    TNoticeBoard::SetListener([f](const QStringList &notices) { f->ShowNotices(notices); });
    form.Files = std::make_unique<TFileHandling>(*form.Loader, form, QDir::currentPath(), &form);
    SetFileHandling(form.Files.get());
    form.Files->BeforeLoad = [f] { f->Settings->ResetForOpen(); };
    form.Loader->SetMessageHook([f](const QString &text) {
        if (f->Files && f->Files->Dialogs.Message)
            f->Files->Dialogs.Message(text);
    });

    // Capture and replay.
    form.CaptureWriter = std::make_unique<TCaptureWriter>();
    form.TerminalObj->SetFrameTap(form.CaptureWriter.get());
    form.Replay = std::make_unique<TReplay>(*form.TerminalObj);
    form.Replay->SetStartOverHook([f] { f->ButtonValResetClick(); });
    form.CaptureBar->Attach(*form.TerminalObj, *form.CaptureWriter, *form.Replay,
                            {[f] { return f->Loader->FileName(); }, &form.Files->Dialogs});

    form.CompileStateEnabled = true;
    form.FormAbout = new TFormAbout(&form);
    form.PlaceWorkArea();
    form.TabBar->SelectTab(ModeEdit);
    form.PlaceTitleRow();
    RefreshCurrentSnapshots();
    form.setMinimumSize(form.MinimumWidthNeeded(), TMainForm::MinimumHeight);
    // From here on, what the user changes counts.
    form.TrackChanges();

    QTimer::singleShot(0, &form, [f] { SecondInit(*f); });
}

void SecondInit(TMainForm &)
{
    // Again, now that the instruments have been painted once.
    RefreshCurrentSnapshots();
}
