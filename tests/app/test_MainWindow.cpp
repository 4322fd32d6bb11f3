/*
 * Drives the real main window through its click methods, tabs and menus and checks what a user
 * would see: captions, visible areas, status, sheets, and the bytes of saved projects. The fixture
 * swaps the file dialogs and message boxes for lambdas that return prepared answers and record
 * what was asked, so a project can be built, saved, cleared and reopened within one test.
 * Connecting runs from the event loop, so those tests start it and let a timer or a wait loop act
 * once the connected state is reached. Tests that need their own port first empty the program's
 * port list.
 */
#include "TestSupport.h"
#include "uCompileStates.h"
#include "uChannelTable.h"
#include "uConsoleSheet.h"
#include "uFileHandling.h"
#include "uFileLoader.h"
#include "uInit.h"
#include "uConnection.h"
#include "uMain.h"
#include "uMqttPasswords.h"
#include "uManualCommands.h"
#include "uPorts.h"
#include "uQVButton.h"
#include "uQVConvert.h"
#include "uQVFileRec.h"
#include "uQVKinds.h"
#include "uQVNumericDisp.h"
#include "uQVNumericOut.h"
#include "uRibbonButton.h"
#include "uDependencies.h"
#include "uEEPickerRows.h"
#include "uPropertyEditor.h"
#include "uRunSheet.h"
#include "uSheetBckgnd.h"
#include "uSheetList.h"
#include "uStartOptions.h"
#include "uStatusShape.h"
#include "uTabBar.h"
#include "uTabLeiste.h"
#include "uTermSheet.h"
#include "uUDPPort.h"
#include "uUdpSocket.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Lists the captions in the order in which Qt finds the page's buttons, so the comparisons below
// fix the order of the buttons as well as their texts.
QStringList Captions(QWidget *page)
{
    QStringList out;
    for (TRibbonButton *b : page->findChildren<TRibbonButton *>())
        out << b->Caption();
    return out;
}

// Each test gets a freshly initialised window, its own temporary folder and dialogs that answer at
// once instead of waiting for a user.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDecimalSeparator(u',');
        form = std::make_unique<TMainForm>();
        Init(*form);
        // The hooks are replaced after Init, so the fixture's versions are the ones in place when
        // a test starts. They capture this and read the answer at the time of the call, which lets
        // a test change it between two clicks.
        form->Files->Dialogs.Open = [this](const QString &, const QString &,
                                           const QString &filter) {
            openFilter = filter;
            return openAnswer;
        };
        form->Files->Dialogs.Save = [this](const QString &, const QString &, const QString &filter,
                                           const QString &) {
            saveFilter = filter;
            ++saveDialogs;
            return saveAnswer;
        };
        // Error messages are collected instead of shown, so a test can check that a box would have
        // appeared, with which text, or that none did.
        form->Files->Dialogs.Message = [this](const QString &text) { messages << text; };
        form->Files->Dialogs.AskUnsaved = [this](const QString &) {
            ++unsavedQuestions;
            return unsavedAnswer;
        };
    }
    // The window has to go before the other members. Being declared first it would otherwise be
    // destroyed last, after the strings and lists its dialog hooks refer to.
    void TearDown() override { form.reset(); }

    int Mode() const { return form->TabBar->SelectedIndex(); }
    QString Path(const QString &name) const { return dir.filePath(name); }

    // Two ports, a numeric display and a numeric output on the first sheet.
    void BuildProject()
    {
        // The new port enters the program's port list by itself, so no pointer is kept. With the
        // serial port the program starts with, the list then holds two.
        auto *udp = new TUDPPort;
        udp->SetPort(QStringLiteral("4711"));
        udp->SetFilterActive(true);
        auto *disp = TQVNumericDisp::CreateNew();
        disp->SetDenom(QStringLiteral("Temperatur"));
        disp->SetSource(QStringLiteral("#5*2"));
        // Decimals, position and filter get values that can be told apart later, so a property
        // that is lost on the way through a file shows up in the comparison.
        disp->SetDecimals(3);
        disp->SetLeft(40);
        auto *out = TQVNumericOut::CreateNew();
        out->SetDenom(QStringLiteral("Sollwert"));
        out->SetSource(QStringLiteral("#7"));
        out->SetTop(120);
    }

    std::unique_ptr<TMainForm> form;
    QTemporaryDir dir;
    // Empty means the user cancelled the dialog, which is how both answers start; a test that
    // wants a file chosen assigns a path first.
    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;
    QString openFilter, saveFilter;
    int saveDialogs = 0;
    QStringList messages;
    // Discard lets New and Open go ahead with a changed project without each test having to save
    // it first.
    TUnsavedAnswer unsavedAnswer = TUnsavedAnswer::Discard;
    int unsavedQuestions = 0;
};

// The password question blocks in a modal dialog, so it has to be answered from inside that
// dialog's own event loop. Both ways out are tried: accepting returns the typed text, rejecting
// returns no value at all.
TEST_F(MainWindowTest, AsksForAMissingMqttPasswordInAMaskedDialog)
{
    ASSERT_TRUE(CanAskMqttPassword());
    struct
    {
        bool Accept;
        std::optional<QString> Expected;
    } cases[] = {{true, QStringLiteral("geheim")}, {false, std::nullopt}};
    for (const auto &c : cases) {
        QString label;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        QTimer answer;
        // Fires every 10 ms until the dialog is up; before that there is no active modal widget
        // and the tick does nothing. Stopping first keeps a further tick from answering twice.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            label = dialog->labelText();
            echo = dialog->textEchoMode();
            // The text is entered for the rejected case as well, so the missing result there comes
            // from the rejection and not from an empty field.
            dialog->setTextValue(QStringLiteral("geheim"));
            c.Accept ? dialog->accept() : dialog->reject();
        });
        answer.start(10);
        EXPECT_EQ(AskMqttPassword(QStringLiteral("anna@broker:1883")), c.Expected);
        EXPECT_TRUE(label.contains(QStringLiteral("anna@broker:1883"))) << label.toStdString();
        EXPECT_EQ(echo, QLineEdit::Password);
    }
    // Asking is possible only as long as a main window exists. The later reset in TearDown finds
    // an empty pointer and does nothing.
    form.reset();
    EXPECT_FALSE(CanAskMqttPassword());
}

// Pins the state right after Init: edit mode, one serial port, one sheet named "Blatt 1" and the
// German captions of each ribbon page in order.
TEST_F(MainWindowTest, StartsInEditModeWithTheDesignedCaptions)
{
    EXPECT_EQ(form->windowTitle(), "Quelvi");
    EXPECT_EQ(Mode(), ModeEdit);
    EXPECT_EQ(form->Notebook1->currentWidget(), form->PageEdit);
    EXPECT_TRUE(form->EditMode());
    ASSERT_EQ(form->TabBar->Count(), 5);
    const QStringList modes{"Ausführen", "Bearbeiten", "Konsole", "Terminal", "Schnittstelle"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(form->TabBar->Tab(i)->Caption(), modes[i]);
    EXPECT_EQ(Captions(form->PageRun), QStringList({"Verbinden", "Trennen", "Werte löschen"}));
    EXPECT_EQ(Captions(form->PageEdit),
              QStringList({"Entfernen", "Rückgängig", "Wiederholen", "Analog/Digital",
                           "Diagramme", "Textinstrumente", "Schaltinstrumente",
                           "Optische Instr.", "Erweiterte Instr.", "Kanalliste", "Hintergrund"}));
    EXPECT_EQ(Captions(form->PageConsole), QStringList({"Verbinden", "Trennen"}));
    EXPECT_EQ(Captions(form->PageTerm), QStringList({"Verbinden", "Trennen"}));
    EXPECT_EQ(Captions(form->PageInterface),
              QStringList({"Entfernen", "Serielle", "UDP-Verbindung", "MQTT", "Verbindungstest"}));
    EXPECT_EQ(form->CheckBoxCompileState->text(), "Kompilierstatus");
    EXPECT_TRUE(form->CheckBoxCompileState->isChecked());
    EXPECT_EQ(form->ManualCommands->EditSimulateRecv->text(), "#1F10;");
    EXPECT_EQ(form->ManualCommands->EditSimulateSend->text(), "#25STest;");
    EXPECT_EQ(form->StatusLabel->text(), "Getrennt");
    // The form is not shown here, so isVisible would be false for each child. isVisibleTo asks
    // whether the widget would appear if the form did, and the other tests rely on that too.
    EXPECT_FALSE(form->Alive->isVisibleTo(form.get()));
    ASSERT_EQ(TQVPort::PortList().size(), 1u);
    EXPECT_EQ(TQVPort::PortList()[0]->Kind(), TPortKind::Serial);
    ASSERT_EQ(SheetList()->Sheets().size(), 1u);
    EXPECT_EQ(form->RunSheet->TabLeiste()->Caption(0), "Blatt 1");
    EXPECT_TRUE(form->RunSheet->isVisibleTo(form.get()));
    EXPECT_EQ(Terminal()->Console(), form->ConsoleSheet);
}

// Triggers each menu entry once and finds the new instrument by comparing the sheet before and
// after, which also covers kinds added to the table later without changing the test.
TEST_F(MainWindowTest, InstrumentMenuItemsAddOneInstrumentEach)
{
    // Each menu lists its built kinds in menu order; a group without one is disabled.
    const std::pair<TRibbonButton *, QMenu *> menus[] = {
        {form->RibbonButton1, form->Popup_AnalogDigital},
        {form->RibbonButton2, form->Popup_Diagramme},
        {form->RibbonButton3, form->Popup_Textinstrum},
        {form->RibbonButton4, form->Popup_Schaltinstrum},
        {form->RibbonButton5, form->Popup_Optische},
        {form->RibbonButton6, form->Popup_Erweitert}};
    int built = 0;
    for (int m = 0; m < 6; ++m) {
        // The position in the array above doubles as the TKindMenu value, so its rows must stay in
        // the order of that enumeration.
        const auto kinds = KindsOfMenu(TKindMenu(m));
        const QList<QAction *> items = menus[m].second->actions();
        ASSERT_EQ(items.size(), qsizetype(kinds.size())) << "menu " << m;
        EXPECT_EQ(menus[m].first->isEnabled(), !kinds.empty());
        for (size_t i = 0; i < kinds.size(); ++i) {
            SCOPED_TRACE(kinds[i]->TypeTag);
            EXPECT_EQ(items[qsizetype(i)]->text(), QString::fromUtf8(kinds[i]->MenuCaption));
            // A copy, not a reference: the trigger on the next line changes the sheet's list, and
            // the old content is needed for the comparison.
            const auto before = CurrentSheet()->Elements();
            items[qsizetype(i)]->trigger();
            const auto &after = CurrentSheet()->Elements();
            std::vector<TQVElement *> added;
            // Some kinds bring a helper element of their own, marked IsSubElement. Those are left
            // out, so an entry counts as adding exactly one instrument.
            for (TQVElement *e : after)
                if (std::find(before.begin(), before.end(), e) == before.end() && !e->IsSubElement)
                    added.push_back(e);
            ASSERT_EQ(added.size(), 1u);
            EXPECT_EQ(added[0]->TypeTag, QString::fromLatin1(kinds[i]->TypeTag));
            EXPECT_EQ(added[0]->pos(), QPoint(0, 0));
            ++built;
        }
    }
    // The two numeric kinds at least, first in the "Analog/Digital" menu.
    EXPECT_GE(built, 2);
    EXPECT_EQ(form->Popup_AnalogDigital->actions().value(0)->text(), "Numerische Anzeige");
    EXPECT_EQ(form->Popup_AnalogDigital->actions().value(1)->text(), "Numerische Ausgabe");
}

// Walks through the five modes with one valid and one broken source. It checks that entering run
// mode compiles, that the frame colours follow the result, and that each mode shows its own area
// and hides the previous one.
TEST_F(MainWindowTest, ModeChangesShowTheirFormsAndCompile)
{
    auto *disp = TQVNumericDisp::CreateNew();
    disp->SetSource(QStringLiteral("#5*2"));
    auto *bad = TQVNumericDisp::CreateNew();
    // The multiplication lacks its right operand, so this source cannot compile while "#5*2" above
    // can.
    bad->SetSource(QStringLiteral("#5*"));

    form->TabBar->SelectTab(ModeRun);
    EXPECT_EQ(form->Notebook1->currentWidget(), form->PageRun);
    EXPECT_FALSE(form->EditMode());
    EXPECT_TRUE(disp->CompiledOk);
    EXPECT_FALSE(bad->CompiledOk);
    EXPECT_TRUE(CompileStatesShown());
    EXPECT_EQ(disp->FramePenColor(), CompiledOkColor);
    EXPECT_EQ(bad->FramePenColor(), CompileErrorColor);

    // Clearing "Kompilierstatus" hides the states, ticking it shows them again.
    form->CheckBoxCompileState->setChecked(false);
    EXPECT_FALSE(CompileStatesShown());
    EXPECT_FALSE(form->CompileStateEnabled);
    form->CheckBoxCompileState->setChecked(true);
    EXPECT_TRUE(CompileStatesShown());

    form->TabBar->SelectTab(ModeConsole);
    EXPECT_TRUE(form->ConsoleSheet->isVisibleTo(form.get()));
    EXPECT_FALSE(form->RunSheet->isVisibleTo(form.get()));
    form->TabBar->SelectTab(ModeTerminal);
    EXPECT_TRUE(form->TerminalSheet->isVisibleTo(form.get()));
    EXPECT_FALSE(form->ConsoleSheet->isVisibleTo(form.get()));
    form->TabBar->SelectTab(ModeInterface);
    EXPECT_EQ(form->Notebook1->currentWidget(), form->PageInterface);
    EXPECT_FALSE(form->TerminalSheet->isVisibleTo(form.get()));

    // Back in edit mode the frame takes the instrument's own colour again, although
    // "Kompilierstatus" is still ticked; the states belong to running.
    form->TabBar->SelectTab(ModeEdit);
    EXPECT_TRUE(form->EditMode());
    EXPECT_FALSE(CompileStatesShown());
    EXPECT_EQ(disp->FramePenColor(), disp->FrameColor());
    EXPECT_TRUE(form->RunSheet->isVisibleTo(form.get()));
}

// Console and terminal have no edit state of their own but keep the one they were entered with:
// true when coming from edit mode, false when coming from run mode.
TEST_F(MainWindowTest, ConsoleAndTerminalKeepEditMode)
{
    form->TabBar->SelectTab(ModeConsole);
    EXPECT_TRUE(form->EditMode());
    form->TabBar->SelectTab(ModeTerminal);
    EXPECT_TRUE(form->EditMode());
    form->TabBar->SelectTab(ModeRun);
    EXPECT_FALSE(form->EditMode());
    form->TabBar->SelectTab(ModeConsole);
    EXPECT_FALSE(form->EditMode());
}

// Takes a project through save, New, open and save again. The last comparison of the two files is
// the widest check: a property that was written but not read back would change the bytes.
TEST_F(MainWindowTest, SaveAsThenOpenRoundTripsTheProject)
{
    BuildProject();
    // Both general settings get the opposite of their starting values, so their lines in the file
    // cannot come from defaults.
    form->CheckBoxCompileState->setChecked(false);
    form->SetConsoleActive(true);
    const QString file = Path("anlage.zorp");
    saveAnswer = file;
    form->SaveClick(); // no file name yet: Save As
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_EQ(saveFilter, "Quelvi Projekt (*.zorp)");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(form->windowTitle(), "anlage - Quelvi");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.startsWith("QVGENERAL\r\nshowCompileState false\r\nconsoleActive true\r\n"))
        << text.constData();
    // The order in the file matters to this test: general settings first, then the ports in list
    // order, then the instruments in the order they were created.
    EXPECT_LT(text.indexOf("QVCOMPORT"), text.indexOf("QVUDPPORT"));
    EXPECT_LT(text.indexOf("QVUDPPORT"), text.indexOf("QVNUMERICDISP"));
    EXPECT_LT(text.indexOf("QVNUMERICDISP"), text.indexOf("QVNUMERICOUT"));

    // New leaves no port at all, unlike the program start, which provides a serial one.
    form->NewClick();
    EXPECT_TRUE(TQVPort::PortList().empty());
    EXPECT_TRUE(CurrentSheet()->Elements().empty());
    EXPECT_EQ(form->windowTitle(), "Quelvi");
    // Set against the saved values on purpose; if opening ignored the two settings, the checks
    // after OpenClick would see these instead.
    form->CheckBoxCompileState->setChecked(true);
    form->SetConsoleActive(false);

    openAnswer = file;
    form->OpenClick();
    EXPECT_EQ(openFilter, "Quelvi Projekt (*.zorp)");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(form->windowTitle(), "anlage - Quelvi");
    EXPECT_EQ(Mode(), ModeEdit);
    EXPECT_FALSE(form->CheckBoxCompileState->isChecked());
    EXPECT_TRUE(form->ConsoleActive());
    ASSERT_EQ(TQVPort::PortList().size(), 2u);
    auto *udp = dynamic_cast<TUDPPort *>(TQVPort::PortList()[1]);
    ASSERT_NE(udp, nullptr);
    EXPECT_EQ(udp->GetPort(), "4711");
    EXPECT_TRUE(udp->GetFilterActive());
    const auto &elements = CurrentSheet()->Elements();
    // Helper elements are skipped, so the indices below count instruments only and follow the
    // order in which they were created.
    std::vector<TQVElement *> top;
    for (TQVElement *e : elements)
        if (!e->IsSubElement)
            top.push_back(e);
    ASSERT_EQ(top.size(), 2u);
    auto *disp = qobject_cast<TQVNumericDisp *>(top[0]);
    auto *out = qobject_cast<TQVNumericOut *>(top[1]);
    ASSERT_TRUE(disp && out);
    EXPECT_EQ(disp->Denom(), "Temperatur");
    EXPECT_EQ(disp->GetSource(), "#5*2");
    EXPECT_EQ(disp->Decimals(), 3);
    EXPECT_EQ(disp->Left(), 40);
    EXPECT_EQ(out->Denom(), "Sollwert");
    EXPECT_EQ(out->Top(), 120);

    // Save writes the same bytes again, without a dialog.
    form->SaveClick();
    EXPECT_EQ(saveDialogs, 1);
    QFile again(file);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), text);
}

// Neither answer is set, so both dialogs return no value. Ports, title, file name and messages
// must be as if they had not been opened.
TEST_F(MainWindowTest, CancelledDialogsChangeNothing)
{
    BuildProject();
    form->OpenClick(); // cancelled
    EXPECT_EQ(TQVPort::PortList().size(), 2u);
    form->SaveAsClick(); // cancelled
    EXPECT_EQ(form->windowTitle(), "Quelvi");
    EXPECT_TRUE(form->Loader->FileName().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

// A save that breaks off halfway must leave the previous file byte for byte as it was, and must
// not leave a partly written file beside it.
TEST_F(MainWindowTest, FailingSaveKeepsTheOldFile)
{
    // The inner block closes the file before the program writes to the same path.
    const QString file = Path("alt.zorp");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("QVGENERAL\r\nshowCompileState true\r\n");
    }
    // With a file name already set, SaveClick goes to the writing step without asking for a name.
    form->Loader->SetProjectFile(file);
    BuildProject();
    // The body breaks off after writing part of the project.
    form->Files->WriteBody = [](TFileLoad &loader, QIODevice &device) {
        device.write("QVGENERAL\r\nshowComp");
        return false;
    };
    form->SaveClick();
    ASSERT_EQ(messages, QStringList({"Fehler beim Speichern: Datei kann nicht geöffnet werden."}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "QVGENERAL\r\nshowCompileState true\r\n");
    // Lists the whole folder, so a leftover temporary file would fail the test just as a missing
    // original would.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"alt.zorp"}));
}

// The folder "fehlt" is not there, so the file cannot be created. The chosen name is kept all the
// same and appears in the title.
TEST_F(MainWindowTest, SaveAsToAnUnwritablePlaceShowsTheMessageAndTheNewName)
{
    saveAnswer = Path("fehlt/neu.zorp");
    form->SaveAsClick();
    EXPECT_EQ(messages, QStringList({"Fehler beim Speichern: Datei kann nicht geöffnet werden."}));
    EXPECT_EQ(form->windowTitle(), "neu - Quelvi");
}

// The file does not exist, so opening fails before the current project is cleared: its two ports
// and two instruments are still there, and the cover shown during loading is gone.
TEST_F(MainWindowTest, OpeningAnUnreadableFileShowsTheMessage)
{
    BuildProject();
    openAnswer = Path("gibtsnicht.zorp");
    form->OpenClick();
    EXPECT_EQ(messages, QStringList({"Fehler beim Öffnen der Datei."}));
    // Nothing was read, so nothing of the project is given up.
    EXPECT_EQ(TQVPort::PortList().size(), 2u);
    EXPECT_EQ(CurrentSheet()->Elements().size(), 2u);
    EXPECT_EQ(Mode(), ModeEdit);
    EXPECT_FALSE(form->LoadingCover->isVisibleTo(form.get()));
}

// The setting is written only when it is on. Files saved with it off therefore look like files
// from before it existed, and a missing key has to be read as off.
TEST_F(MainWindowTest, AutoReconnectIsAProjectSettingOlderFilesDoNotHave)
{
    EXPECT_EQ(form->CheckBoxAutoReconnect->text(), "Automatisch neu verbinden");
    // Two steps up, because the check box sits in a container that in turn lies on the interface
    // page.
    EXPECT_EQ(form->CheckBoxAutoReconnect->parentWidget()->parentWidget(), form->PageInterface);
    EXPECT_FALSE(form->CheckBoxAutoReconnect->isChecked());
    EXPECT_FALSE(TQVPort::AutoReconnect());
    // Saves under the given name and returns the bytes written. If the file cannot be read the
    // result is empty, and the startsWith checks on it fail.
    const auto saved = [&](const QString &name) {
        saveAnswer = Path(name);
        form->SaveAsClick();
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Off, the file is what it always was.
    EXPECT_TRUE(saved("aus.zorp").startsWith(
        "QVGENERAL\r\nshowCompileState true\r\nconsoleActive false\r\nQVCOMPORT\r\n"));

    form->CheckBoxAutoReconnect->setChecked(true);
    EXPECT_TRUE(TQVPort::AutoReconnect());
    EXPECT_TRUE(saved("an.zorp").startsWith("QVGENERAL\r\nshowCompileState true\r\n"
                                            "consoleActive false\r\nautoReconnect true\r\n"));
    form->NewClick();
    EXPECT_TRUE(TQVPort::AutoReconnect()) << "New keeps the general settings";

    // A file without the key opens with it off; one with the key turns it on.
    openAnswer = Path("aus.zorp");
    form->OpenClick();
    EXPECT_FALSE(TQVPort::AutoReconnect());
    EXPECT_FALSE(form->CheckBoxAutoReconnect->isChecked());
    openAnswer = Path("an.zorp");
    form->OpenClick();
    EXPECT_TRUE(TQVPort::AutoReconnect());
    EXPECT_TRUE(form->CheckBoxAutoReconnect->isChecked());
    EXPECT_TRUE(messages.isEmpty());
    // Read through the class and not through a single port, the setting is not tied to this
    // window; the test leaves it switched off.
    form->CheckBoxAutoReconnect->setChecked(false);
    EXPECT_FALSE(TQVPort::AutoReconnect());
}

// Saves a project with a second sheet, clears it, and applies start options as a command line
// would. The sheet is named by its caption, and connecting stays off because the option is not
// set.
TEST_F(MainWindowTest, StartOptionsOpenTheProjectAndShowTheNamedSheet)
{
    BuildProject();
    // Adding a tab does not switch to it, so the instruments stay on the first sheet and showing
    // the second one is left to the start option.
    form->RunSheet->TabLeiste()->AddTab();
    form->RunSheet->TabLeiste()->SetCaption(1, QStringLiteral("Übersicht"));
    const QString file = Path("start.zorp");
    saveAnswer = file;
    form->SaveAsClick();
    form->NewClick();

    TCommandLine options;
    options.ProjectFile = file;
    options.Sheet = QStringLiteral("Übersicht");
    QString error;
    ASSERT_TRUE(ApplyStartOptions(*form, options, error)) << qPrintable(error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(form->windowTitle(), "start - Quelvi");
    EXPECT_EQ(TQVPort::PortList().size(), 2u);
    EXPECT_EQ(form->RunSheet->TabLeiste()->ActiveIndex(), 1);
    EXPECT_EQ(CurrentSheet(), SheetList()->Sheet(1));
    EXPECT_EQ(Mode(), ModeEdit) << "without --connect the program stays in edit mode";
}

// Each case must fail with a text that names its own cause. The project built beforehand must
// survive them, and the message box hook must stay unused.
TEST_F(MainWindowTest, StartOptionsThatCannotBeMetSayWhyAndShowNoBox)
{
    BuildProject();
    QFile text(Path("notiz.zorp"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Einkaufsliste\r\n");
    text.close();
    // The last row has no project file, so only the sheet name is checked, against the project
    // already open; its message also lists the sheets there are.
    const struct
    {
        QString file;
        QString sheet;
        QString says;
    } cases[] = {
        {Path("gibtsnicht.zorp"), {}, "gibt es nicht"},
        {Path("notiz.zorp"), {}, "keine Quelvi-Projektdatei"},
        {dir.path(), {}, "keine Datei"},
        {{}, QStringLiteral("Blatt 9"), "kein Blatt „Blatt 9“ (Blätter: „Blatt 1“)"},
    };
    for (const auto &c : cases) {
        TCommandLine options;
        options.ProjectFile = c.file;
        options.Sheet = c.sheet;
        QString error;
        EXPECT_FALSE(ApplyStartOptions(*form, options, error)) << qPrintable(c.says);
        EXPECT_TRUE(error.contains(c.says)) << qPrintable(error);
    }
    EXPECT_TRUE(messages.isEmpty()) << "a start that fails reports on standard error only";
    EXPECT_EQ(TQVPort::PortList().size(), 2u) << "a file that is no project opens nothing";
}

// The option has to enter run mode by itself before it connects, since the window starts in edit
// mode.
TEST_F(MainWindowTest, StartOptionConnectEntersRunModeAndConnects)
{
    TQVPort::DeleteAll(); // nothing to open: connecting succeeds at once
    TCommandLine options;
    options.Connect = true;
    QString error;
    ASSERT_TRUE(ApplyStartOptions(*form, options, error)) << qPrintable(error);
    EXPECT_EQ(Mode(), ModeRun);
    // ApplyStartOptions returns before the connection stands, so the event loop has to run until
    // it does.
    ASSERT_TRUE(testsupport::WaitFor([&] { return Terminal()->Connected; }));
    EXPECT_EQ(form->StatusLabel->text(), "Verbunden");
    form->DisconnectClick();
}

// Needs no window, as the title is worked out from the path alone: of the 40 letters 32 are kept,
// the folder and ".zorp" are dropped, and an empty path gives the bare program name.
TEST(MainWindowTitle, NameIsCutTo32Characters)
{
    const QString name(40, u'a');
    EXPECT_EQ(TFileHandling::TitleFor("/p/" + name + ".zorp", "/p/"),
              QString(32, u'a') + " - Quelvi");
    EXPECT_EQ(TFileHandling::TitleFor("/p/x.zorp", "/p/"), "x - Quelvi");
    EXPECT_EQ(TFileHandling::TitleFor(QString(), "/p/"), "Quelvi");
}

// Compares the status area during and after a connection, using the buttons' own signals instead
// of the click methods, so the wiring of the buttons is covered too.
TEST_F(MainWindowTest, ConnectAndDisconnectShowTheStatus)
{
    // Removes the serial port from the start; otherwise connecting would try to open that as well.
    TQVPort::DeleteAll();
    auto *udp = new TUDPPort;
    udp->SetIp(QStringLiteral("127.0.0.1"));
    // Port 0 lets the system pick a free one, so the test does not collide with other programs.
    udp->SetPort(QStringLiteral("0"));
    udp->SetClientIp(QStringLiteral("127.0.0.1"));
    udp->SetClientPort(QStringLiteral("9"));
    form->TabBar->SelectTab(ModeRun);

    // These values exist only while connected. They are copied here from inside the timer and
    // checked once the connection has ended.
    QString seenCaption;
    uint32_t seenColour = 0;
    bool seenAlive = false;
    bool seenConnected = false;
    // Inside the connected loop: look at the status, then press "Trennen".
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, form.get(), [&] {
        if (!Terminal()->Connected)
            return;
        probe.stop();
        seenConnected = true;
        seenCaption = form->StatusLabel->text();
        seenColour = form->ConnectStatus3->Colour();
        seenAlive = form->Alive->isVisibleTo(form.get());
        form->ButtonDisconnect->Clicked();
    });
    probe.start();
    form->ButtonConnect->Clicked(); // queued: runs from the event loop
    // The caption is filled in the same tick that presses "Trennen", so a text here means that the
    // connected state was seen.
    ASSERT_TRUE(testsupport::WaitFor([&] { return !seenCaption.isEmpty(); }));
    probe.stop();
    EXPECT_TRUE(seenConnected);
    EXPECT_EQ(seenCaption, "Verbunden");
    EXPECT_EQ(seenColour, 0x00FF00u);
    EXPECT_TRUE(seenAlive);
    EXPECT_FALSE(Terminal()->Connected);
    EXPECT_EQ(form->StatusLabel->text(), "Getrennt");
    EXPECT_EQ(form->ConnectStatus3->Colour(), 0xC0C0C0u);
    EXPECT_FALSE(form->Alive->isVisibleTo(form.get()));
}

// Guards the stacking order: the tab bar shares the strip with the status dot and must not cover
// it, neither at the design size nor after the window has been widened.
TEST_F(MainWindowTest, TheModeTabBarLeavesTheStatusAndItsDotVisible)
{
    form->resize(TMainForm::DesignWidth, TMainForm::DesignHeight);
    // The form really is shown here, because childAt looks for the topmost visible child at a
    // point and skips hidden ones.
    form->show();
    form->Alive->show();
    for (QWidget *w : {static_cast<QWidget *>(form->ConnectStatus3),
                       static_cast<QWidget *>(form->Alive)}) {
        const QPoint centre = w->geometry().center();
        QWidget *top = form->childAt(centre);
        // Accepts a child of the widget as well, since a part lying inside it does not cover it.
        EXPECT_TRUE(top == w || w->isAncestorOf(top))
            << "covered by " << (top ? top->metaObject()->className() : "nothing");
    }
    // Resizing keeps them on top.
    form->resize(TMainForm::DesignWidth + 200, TMainForm::DesignHeight);
    EXPECT_EQ(form->childAt(form->Alive->geometry().center()), form->Alive);
}

// A failed connection leads the user to where the ports are set up, instead of leaving run mode on
// screen with nothing running.
TEST_F(MainWindowTest, FailedConnectSwitchesToTheInterfaceMode)
{
    TQVPort::DeleteAll();
    auto *udp = new TUDPPort;
    // The first part of the address is above 255, so it cannot be parsed as IPv4 and opening fails
    // without any network traffic.
    udp->SetIp(QStringLiteral("256.1.1.1"));
    form->TabBar->SelectTab(ModeRun);
    form->ConnectClick();
    ASSERT_TRUE(testsupport::WaitFor([&] { return Mode() == ModeInterface; }));
    EXPECT_FALSE(Terminal()->Connected);
    EXPECT_EQ(form->StatusLabel->text(), "Getrennt");
}

// Switching to edit mode while connected has to end the connection without a click on "Trennen",
// and the window has to be in edit mode afterwards.
TEST_F(MainWindowTest, EditModeWhileConnectedDisconnects)
{
    TQVPort::DeleteAll();
    auto *udp = new TUDPPort;
    udp->SetIp(QStringLiteral("127.0.0.1"));
    udp->SetPort(QStringLiteral("0"));
    udp->SetClientIp(QStringLiteral("127.0.0.1"));
    udp->SetClientPort(QStringLiteral("9"));
    form->TabBar->SelectTab(ModeRun);
    bool wasConnected = false;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, form.get(), [&] {
        if (!Terminal()->Connected)
            return;
        probe.stop();
        wasConnected = true;
        form->TabBar->SelectTab(ModeEdit);
    });
    probe.start();
    form->ConnectClick(); // the mode change disconnects once connected
    // Connected is false before the connection starts as well, so on its own it would end the wait
    // at once. The stopped probe shows that the connected phase has been reached.
    ASSERT_TRUE(testsupport::WaitFor([&] { return !probe.isActive() && !Terminal()->Connected; }));
    EXPECT_TRUE(wasConnected);
    EXPECT_FALSE(Terminal()->Connected);
    EXPECT_TRUE(form->EditMode());
}

// A push button held down in on/off mode while the user enters edit mode or closes the window:
// the device gets its 0 before the connection goes.
TEST_F(MainWindowTest, HeldPushButtonSendsItsZeroWhenTheConnectionEnds)
{
    // Both ways of ending run on the same window, one after the other; closing comes second,
    // although the window object itself outlives its closing.
    for (bool closeWindow : {false, true}) {
        SCOPED_TRACE(closeWindow ? "window closed" : "edit mode entered");
        TUdpSocket device;
        // The device binds first and its port number is read afterwards, so the program can be
        // pointed at whichever port the system assigned.
        ASSERT_TRUE(device.Bind(QStringLiteral("127.0.0.1"), QStringLiteral("0")));
        TQVPort::DeleteAll();
        auto *udp = new TUDPPort;
        udp->SetIp(QStringLiteral("127.0.0.1"));
        udp->SetPort(QStringLiteral("0"));
        udp->SetClientIp(QStringLiteral("127.0.0.1"));
        udp->SetClientPort(QString::number(device.LocalPort()));
        // Instruments are added in edit mode; the switch to run mode further down then compiles
        // the new button's source.
        form->TabBar->SelectTab(ModeEdit);
        auto *button = dynamic_cast<TQVButton *>(CreateInstrument(TKindId::Button));
        ASSERT_NE(button, nullptr);
        button->SetSource(QStringLiteral("#5"));
        // With this on, the button reports its press as 1 and its release as 0, so a press that is
        // cut off leaves a 0 owing.
        button->SetDoubleNotify(true);
        form->TabBar->SelectTab(ModeRun);

        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, form.get(), [&] {
            if (!Terminal()->Connected)
                return;
            probe.stop();
            QPushButton *b = button->ButtonControl;
            // Only the press is sent and no release follows, which leaves the button held at the
            // moment the connection is taken down.
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(b->rect().center()),
                              QPointF(b->mapToGlobal(b->rect().center())), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(b, &press);
            if (closeWindow)
                form->close();
            else
                form->TabBar->SelectTab(ModeEdit);
        });
        probe.start();
        form->ConnectClick(); // the probe ends the connection once connected
        ASSERT_TRUE(
            testsupport::WaitFor([&] { return !probe.isActive() && !Terminal()->Connected; }));
        EXPECT_FALSE(Terminal()->Connected);
        QByteArray got;
        // Each frame may come as a datagram of its own, so two are read and joined. The time limit
        // keeps a missing 0 from blocking the test; the comparison then fails with "#5F1;" alone.
        for (int i = 0; i < 2; ++i) {
            char buf[64];
            qsizetype n = 0;
            QHostAddress from;
            if (device.Receive(buf, sizeof buf, n, from, 5000) == TUdpSocket::TResult::Datagram)
                got += QByteArray(buf, n);
        }
        EXPECT_EQ(got, QByteArray("#5F1;#5F0;"));
        // The button must also forget that it was held, or it would start the next connection in
        // the wrong state.
        EXPECT_FALSE(button->Held());
    }
}

} // namespace

namespace {

// Checks that an instrument returns to the sheet it was on: the first sheet is left empty on
// purpose, so an instrument loaded onto the wrong one is noticed.
TEST_F(MainWindowTest, SheetsAndTheirInstrumentsSurviveSaveAndOpen)
{
    TTabLeiste *strip = form->RunSheet->TabLeiste();
    strip->AddTab();
    ASSERT_EQ(SheetList()->Sheets().size(), 2u);
    // New instruments go to the current sheet, so the second tab has to be selected before the
    // display is created.
    strip->SelectTab(1);
    ASSERT_EQ(CurrentSheet(), SheetList()->Sheet(1));
    strip->SetCaption(1, QStringLiteral("Pumpen"));
    // The name is held in two places, on the tab and in the sheet's background, and both are set
    // to the same text.
    SheetList()->Sheet(1)->Background()->SetSheetName(QStringLiteral("Pumpen"));
    auto *disp = TQVNumericDisp::CreateNew();
    disp->SetSource(QStringLiteral("#3"));
    disp->SetLeft(70);

    const QString file = Path("blaetter.zorp");
    saveAnswer = file;
    form->SaveAsClick();
    ASSERT_TRUE(messages.isEmpty());
    form->NewClick();
    // New goes back to a single sheet, so the second one found after opening must come from the
    // file.
    ASSERT_EQ(SheetList()->Sheets().size(), 1u);

    openAnswer = file;
    form->OpenClick();
    ASSERT_TRUE(messages.isEmpty());
    ASSERT_EQ(SheetList()->Sheets().size(), 2u);
    EXPECT_EQ(strip->Count(), 2);
    EXPECT_EQ(strip->Caption(1), QStringLiteral("Pumpen"));
    EXPECT_TRUE(SheetList()->Sheet(0)->Elements().empty());
    ASSERT_EQ(SheetList()->Sheet(1)->Elements().size(), 1u);
    TQVElement *back = SheetList()->Sheet(1)->Elements()[0];
    EXPECT_EQ(back->Source, QStringLiteral("#3"));
    EXPECT_EQ(back->x(), 70);
}

// The channel list and the property area take turns: opening the background settings hides the
// list. The list is sorted by number, so channel 4 comes before 12 although the source names 12
// first.
TEST_F(MainWindowTest, SideAreasShowBackgroundAndChannelList)
{
    auto *disp = TQVNumericDisp::CreateNew();
    disp->SetSource(QStringLiteral("#12+#4"));
    form->ButtonKanallisteClick();
    EXPECT_TRUE(form->PanelChannelArea->isVisibleTo(form.get()));
    ASSERT_EQ(form->Channels->InList.Rows.size(), 2u);
    EXPECT_EQ(form->Channels->InList.Rows[0]->Channel(), 4);
    EXPECT_EQ(form->Channels->InList.Rows[1]->Channel(), 12);

    form->ButtonHintergrundClick();
    EXPECT_FALSE(form->PanelChannelArea->isVisibleTo(form.get()));
    EXPECT_TRUE(form->PanelProperties->isVisibleTo(form.get()));
}

// A recorder whose file cannot be opened shows itself in run mode while connected, red with the
// reason as its tooltip, and the status area says so too; nothing blocks.
TEST_F(MainWindowTest, RecorderThatCannotOpenItsFileShowsItself)
{
    TQVPort::DeleteAll(); // no port: connecting succeeds at once
    form->ButtonAddFileRecClick();
    auto *rec = dynamic_cast<TQVFileRec *>(CurrentSheet()->Elements().back());
    ASSERT_NE(rec, nullptr);
    // The folder in this path does not exist, so the recorder cannot create its file there.
    const QString path = Path(QStringLiteral("gibt-es-nicht/record.dat"));
    rec->SetRecordFileName(path);
    // A recorder that can write stays hidden in run mode while connected.
    form->ButtonAddFileRecClick();
    auto *fine = dynamic_cast<TQVFileRec *>(CurrentSheet()->Elements().back());
    ASSERT_NE(fine, nullptr);
    fine->SetRecordFileName(Path(QStringLiteral("gut.dat")));
    form->TabBar->SelectTab(ModeRun);
    // Each flag starts at the opposite of what is expected later, so a probe that did not run
    // cannot pass for a good result.
    bool visible = false, fineVisible = true, alert = false;
    uint32_t pen = 0;
    QString recTip, statusTip;
    // Inside the connected loop: once the recorder's writer has told of the file, look, then
    // press "Trennen".
    QTimer probe;
    probe.setInterval(5);
    // The fault is reported some time after connecting. After ten seconds the probe looks anyway,
    // so a recorder that stays silent gives failed checks instead of a test that hangs.
    QDeadlineTimer told(10000);
    QObject::connect(&probe, &QTimer::timeout, form.get(), [&] {
        if (!Terminal()->Connected || (rec->Fault().isEmpty() && !told.hasExpired()))
            return;
        probe.stop();
        visible = rec->isVisibleTo(form.get());
        fineVisible = fine->isVisibleTo(form.get());
        pen = rec->FramePenColor();
        recTip = rec->toolTip();
        alert = form->ConnectStatus3->Alert();
        statusTip = form->StatusLabel->toolTip();
        form->DisconnectClick();
    });
    probe.start();
    form->ConnectClick(); // the probe disconnects once connected
    ASSERT_TRUE(testsupport::WaitFor([&] { return !probe.isActive() && !Terminal()->Connected; }));
    EXPECT_TRUE(visible);
    EXPECT_FALSE(fineVisible);
    EXPECT_EQ(pen, TQVFileRec::FaultColor);
    EXPECT_TRUE(recTip.contains(path));
    EXPECT_TRUE(alert);
    EXPECT_TRUE(statusTip.contains(path));
    EXPECT_EQ(form->StatusLabel->text(), QStringLiteral("Getrennt"));

    // Mended: the next connection records, and the status area is quiet again.
    rec->SetRecordFileName(Path(QStringLiteral("record.dat")));
    alert = true;
    QTimer again;
    again.setInterval(5);
    QObject::connect(&again, &QTimer::timeout, form.get(), [&] {
        if (!Terminal()->Connected)
            return;
        again.stop();
        alert = form->ConnectStatus3->Alert();
        form->DisconnectClick();
    });
    again.start();
    form->ConnectClick();
    ASSERT_TRUE(testsupport::WaitFor([&] { return !again.isActive() && !Terminal()->Connected; }));
    EXPECT_FALSE(alert);
    // Recording is finished by a writer that may still be busy after disconnecting, so the test
    // waits for it before looking for the file.
    EXPECT_TRUE(rec->WaitForWriter());
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("record.dat"))));
}

// Feeds frames to the decoder without a connection. The source "sheet(#1)" asks for the sheet
// whose number arrives on channel 1 and returns the number of the sheet shown.
TEST_F(MainWindowTest, SheetFunctionSwitchesTheShownSheet)
{
    form->RunSheet->TabLeiste()->AddTab();
    ASSERT_EQ(SheetList()->Count(), 2);
    auto *disp = TQVNumericDisp::CreateNew(); // on the first sheet
    disp->SetSource(QStringLiteral("sheet(#1)"));
    // Compiles directly, without going through run mode, so that the frames below reach a compiled
    // source.
    CompileAll();
    ASSERT_TRUE(disp->CompiledOk);
    // Decode is called with DecodeLock held, and the lock is released on return, before the event
    // loop runs and the sheet changes.
    auto receive = [](const char *frame) {
        std::lock_guard<std::mutex> lock(Terminal()->DecodeLock);
        Terminal()->Decode(QString::fromLatin1(frame), nullptr);
    };
    struct Case { const char *frame; int shown; double result; };
    // The rows build on each other: 7 keeps sheet 2 because the first row selected it, and 0 keeps
    // sheet 1 because of the row before.
    const Case cases[] = {
        {"#1F2;", 2, 2},   // shows the second sheet
        {"#1F2.9;", 2, 2}, // truncated: already shown
        {"#1F7;", 2, 2},   // no such sheet: stays, gives the sheet shown
        {"#1F1;", 1, 1},
        {"#1F0;", 1, 1},
    };
    for (const Case &c : cases) {
        receive(c.frame);
        // The value is there as soon as Decode returns, while the change of sheet is waited for in
        // the event loop. Sheets are numbered from 1 in the source but from 0 in the list, hence
        // shown - 1.
        EXPECT_EQ(disp->TakeValue().Value, c.result) << c.frame;
        EXPECT_TRUE(testsupport::WaitFor([&] { return CurrentSheet() == SheetList()->Sheet(c.shown - 1); }))
            << c.frame;
        EXPECT_EQ(form->RunSheet->TabLeiste()->ActiveIndex(), c.shown - 1) << c.frame;
    }
}

// A picture inside the project folder is stored by its bare name, so the project can be moved
// together with it. One from another folder keeps its full path.
TEST_F(MainWindowTest, PickedPicturesAreStoredRelativeToTheProject)
{
    const QString project = Path("anlage.zorp");
    saveAnswer = project;
    // Without a saved project there is no folder to be relative to, so saving comes first.
    form->SaveAsClick(); // the project folder is now dir
    ASSERT_TRUE(messages.isEmpty());
    QString asked;
    TPropertyEditor::Dialogs().PickPicture = [&](const QString &, const QString &where,
                                                 const QString &) -> std::optional<QString> {
        asked = where;
        return Path("hintergrund.png");
    };
    form->ButtonHintergrundClick();
    TEEEBildDatei *row = nullptr;
    // Searches the property rows by type, so the test does not depend on the position of the
    // picture row in the list.
    for (TEEEintrag *r : TSheetBckgnd::Listing()->Rows)
        if (auto *p = qobject_cast<TEEEBildDatei *>(r))
            row = p;
    ASSERT_NE(row, nullptr);
    row->PickFile();
    EXPECT_EQ(asked, dir.path() + u'/') << "the dialog opens in the project folder";
    EXPECT_EQ(CurrentSheet()->Background()->PicFile(), "hintergrund.png");
    form->SaveClick();
    QFile saved(project);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("picFile \"hintergrund.png\""));

    // A picture from elsewhere keeps its full name.
    QTemporaryDir other;
    TPropertyEditor::Dialogs().PickPicture = [&](const QString &, const QString &,
                                                 const QString &) -> std::optional<QString> {
        return other.filePath("bild.png");
    };
    row->PickFile();
    EXPECT_EQ(CurrentSheet()->Background()->PicFile(), other.filePath("bild.png"));
    // These hooks do not belong to the window and refer to local variables of this test, so they
    // must be taken out before those go out of scope.
    TPropertyEditor::Dialogs() = TEEDialogs{};
}

// Opening must decide whether a file is a project before it clears the current one. A refused file
// therefore leaves instruments, ports, file name and title alone.
TEST_F(MainWindowTest, AFileWithoutAProjectSectionIsRefusedAndTheProjectStays)
{
    BuildProject();
    const QString project = Path("anlage.zorp");
    saveAnswer = project;
    form->SaveAsClick();
    ASSERT_TRUE(messages.isEmpty());
    const size_t instruments = CurrentSheet()->Elements().size();
    // The lines begin with "Q" or even "Qu" but not with a known section name, so a check of the
    // first letters alone would take this for a project.
    const QByteArray notes = "Einkaufsliste\nQuark\nQuitten\n";
    struct Case { const char *name; QByteArray content; };
    // Three ways to have no project section: ordinary text, no content at all, and a section that
    // begins with "QV" but has an unknown name.
    const Case cases[] = {
        {"notizen.txt", notes},
        {"leer.zorp", QByteArray()},
        {"fremd.zorp", "QVXYZ\nkey 1\n"},
    };
    for (const Case &c : cases) {
        QFile f(Path(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        messages.clear();
        openAnswer = Path(c.name);
        form->OpenClick();
        EXPECT_EQ(messages, QStringList{"Fehler beim Öffnen der Datei."}) << c.name;
        EXPECT_EQ(CurrentSheet()->Elements().size(), instruments) << c.name;
        EXPECT_EQ(TQVPort::PortList().size(), 2u) << c.name;
        EXPECT_EQ(form->Loader->FileName(), project) << c.name;
        EXPECT_EQ(form->windowTitle(), "anlage - Quelvi") << c.name;
    }
    // "Speichern" still writes the project, and the text file is untouched.
    form->SaveClick();
    QFile f(Path("notizen.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), notes);
}

// "Neu" while the connection test walks the ports: the test ends, the ports go, nothing opens
// again afterwards.
TEST_F(MainWindowTest, NewDuringTheConnectionTestEndsIt)
{
    BuildProject();
    ASSERT_EQ(TQVPort::PortList().size(), 2u);
    // The test is only started here. Its state is still Testing when the call returns, so New
    // arrives in the middle of it.
    form->Connection->ConnectionTest(); // what "Verbindungstest" runs
    ASSERT_EQ(form->Connection->State(), TConnectionState::Testing);
    form->NewClick();
    EXPECT_TRUE(TQVPort::PortList().empty());
    EXPECT_EQ(form->Connection->State(), TConnectionState::Disconnected);
    // Gives steps that the test had already queued a chance to run; they must not touch the
    // deleted ports or leave the Disconnected state.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Connection->State(), TConnectionState::Disconnected);
    EXPECT_FALSE(Terminal()->Connected);
}

// Closing the window while connected and while connecting: the connection ends, the threads
// are joined, and the status reads "Getrennt".
TEST_F(MainWindowTest, ClosingTheWindowEndsTheConnectionInEveryState)
{
    // The window is closed but not destroyed after the first round, so the second round can use it
    // again with a new port.
    for (bool settled : {true, false}) {
        SCOPED_TRACE(settled ? "connected" : "connecting");
        TQVPort::DeleteAll();
        auto *udp = new TUDPPort;
        udp->SetIp(QStringLiteral("127.0.0.1"));
        udp->SetPort(QStringLiteral("0"));
        udp->SetClientIp(QStringLiteral("127.0.0.1"));
        udp->SetClientPort(QStringLiteral("9"));
        form->TabBar->SelectTab(ModeRun);
        form->ConnectClick();
        // In the second round the window is closed right after the click, without waiting for the
        // connected state, so the attempt has to be called off.
        if (settled) {
            ASSERT_TRUE(testsupport::WaitFor([&] { return Terminal()->Connected; }));
        }
        form->close();
        EXPECT_FALSE(Terminal()->Connected);
        // Closing leaves the port in existence, so its own flag can still be read and shows that
        // the port was closed along with the terminal.
        EXPECT_FALSE(udp->Connected);
        EXPECT_EQ(form->Connection->State(), TConnectionState::Disconnected);
        EXPECT_EQ(form->StatusLabel->text(), "Getrennt");
    }
}

} // namespace
