// Unsaved changes in the real main window: the title marks them, and "Neu", "Öffnen" and closing
// the window ask before they are lost, whatever the change was made with.
#include "MainFormEnv.h"
#include "uComPort.h"
#include "uEEEintrag.h"
#include "uPorts.h"
#include "uPropertyEditor.h"
#include "uQVInOut.h"
#include "uQVNumericDisp.h"
#include "uStatusLineLabel.h"
#include "uTabBar.h"
#include "uUDPPort.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each test starts from a project saved as anlage.zorp. The environment base replaces the dialogs:
// SaveAnswer, OpenAnswer and Answer are set beforehand, while Questions, Messages and SaveDialogs
// show afterwards what was asked.
class UnsavedChanges : public ::testing::Test, public TMainFormEnv
{
protected:
    void SetUp() override
    {
        // A saved project with one display: the start of every case.
        auto *d = TQVNumericDisp::CreateNew();
        d->SetDenom(QStringLiteral("Temperatur"));
        SaveAnswer = Path("anlage.zorp");
        Form->SaveAsClick();
        // Without a path the next save dialog counts as cancelled, which
        // SavingThatIsCancelledOrFailsLosesNothing relies on.
        SaveAnswer.reset();
        ASSERT_EQ(Form->windowTitle(), "anlage - Quelvi");
        ASSERT_FALSE(Form->ProjectModified());
        // Kept in memory because a case that answers Save overwrites the file.
        original = SavedFile();
    }

    // The saved project as it was at the start, opened.
    void Reopen()
    {
        QFile f(Path("anlage.zorp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
        // Closing flushes the bytes to disk before OpenFile reads them.
        f.close();
        // Calls OpenFile directly, because OpenClick would ask about changes left by the previous
        // case.
        Form->Files->OpenFile(Path("anlage.zorp"));
        ASSERT_FALSE(Form->ProjectModified());
    }

    // A change through the history: a new instrument from the ribbon.
    void Change()
    {
        Form->ButtonAddDigitalClick();
        ASSERT_TRUE(Form->ProjectModified());
    }

    QByteArray SavedFile() const
    {
        QFile f(Path("anlage.zorp"));
        // A file that cannot be opened reads as empty, so comparing it with a project's text fails
        // instead of crashing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QByteArray original;
};

TEST(UnsavedChangesAtStart, AFreshWindowHasNothingToLose)
{
    TMainFormEnv env;
    env.Form->show();
    QCoreApplication::processEvents();
    // A click brings the title up to date, so this shows that the update alone does not mark a
    // fresh project.
    ctlevents::Click(env.Form->StatusLine, QPoint(1, 1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(env.Form->ProjectModified());
    EXPECT_EQ(env.Form->windowTitle(), "Quelvi");
    EXPECT_TRUE(env.Form->close());
    EXPECT_TRUE(env.Questions.isEmpty());
}

TEST(UnsavedChangesQuestion, IsAskedInGermanAndEachButtonGivesItsAnswer)
{
    TMainFormEnv env;
    env.Form->show();
    struct Press
    {
        const char *caption;
        TUnsavedAnswer answer;
    };
    const Press presses[] = {{"Speichern", TUnsavedAnswer::Save},
                             {"Verwerfen", TUnsavedAnswer::Discard},
                             {"Abbrechen", TUnsavedAnswer::Cancel}};
    for (const Press &press : presses) {
        SCOPED_TRACE(press.caption);
        QStringList captions;
        QString text, defaultCaption, escapeCaption;
        // Answers the box once it is up, by the button with the caption.
        QTimer answerer;
        // WindowQuestion blocks while its box is open, so the answer has to come from a timer
        // running in the box's own event loop. It polls every 5 ms until a message box is the
        // active modal widget.
        answerer.setInterval(5);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped first, so that no later tick handles the same box again.
            answerer.stop();
            text = box->text();
            defaultCaption = box->defaultButton()->text();
            escapeCaption = box->escapeButton()->text();
            QAbstractButton *chosen = nullptr;
            for (QAbstractButton *b : box->buttons()) {
                captions << b->text();
                if (b->text() == QString::fromUtf8(press.caption))
                    chosen = b;
            }
            // A missing caption still closes the box; otherwise WindowQuestion would never return.
            // The checks below then report the wrong captions.
            if (chosen)
                chosen->click();
            else
                box->reject();
        });
        answerer.start();
        const TUnsavedAnswer answer = env.WindowQuestion(QStringLiteral("Geändert?"));
        answerer.stop();
        EXPECT_EQ(answer, press.answer);
        EXPECT_EQ(text, QString::fromUtf8("Geändert?"));
        // Sorted so that the comparison does not depend on the order in which the box lists its
        // buttons.
        captions.sort();
        EXPECT_EQ(captions, QStringList({"Abbrechen", "Speichern", "Verwerfen"}));
        EXPECT_EQ(defaultCaption, "Speichern");
        EXPECT_EQ(escapeCaption, "Abbrechen");
    }
}

TEST_F(UnsavedChanges, TheTitleMarksChangesUntilTheyAreSaved)
{
    Change();
    EXPECT_EQ(Form->windowTitle(), "anlage* - Quelvi");
    Form->SaveClick();
    EXPECT_EQ(Form->windowTitle(), "anlage - Quelvi");
    EXPECT_EQ(SavedFile(), ProjectText());
    EXPECT_TRUE(Questions.isEmpty());
}

TEST_F(UnsavedChanges, EachAnswerOfTheQuestionDoesWhatItSays)
{
    OpenAnswer = Path("anlage.zorp");
    struct Command
    {
        const char *name;
        std::function<bool()> run; // true when the command went ahead
    };
    const Command commands[] = {
        {"Neu",
         [&] {
             // After Cancel the display and the new instrument are still there, so the list is not
             // empty and the command counts as stopped.
             Form->NewClick();
             return Instruments(0).empty();
         }},
        {"Öffnen",
         [&] {
             // Text and file agree after Discard (the original is read again) and after Save (the
             // file now holds the change). After Cancel they differ, because only the window has
             // the change.
             Form->OpenClick();
             return ProjectText() == SavedFile();
         }},
        {"close", [&] { return Form->close(); }},
    };
    for (const Command &command : commands)
        for (TUnsavedAnswer answer :
             {TUnsavedAnswer::Cancel, TUnsavedAnswer::Discard, TUnsavedAnswer::Save}) {
            SCOPED_TRACE(std::string(command.name) + " " + std::to_string(int(answer)));
            // Undoes the previous round: Save rewrote the file, "Neu" emptied the project and
            // closing hid the window, hence also the show() that follows.
            Reopen();
            Form->show();
            Change();
            const QByteArray changed = ProjectText();
            Questions.clear();
            Answer = answer;

            const bool wentAhead = command.run();
            // Fatal, because the next line reads Questions[0].
            ASSERT_EQ(Questions.size(), 1);
            EXPECT_EQ(Questions[0], QString::fromUtf8("Das Projekt wurde geändert.\n"
                                                      "Sollen die Änderungen gespeichert werden?"));
            EXPECT_EQ(wentAhead, answer != TUnsavedAnswer::Cancel);
            if (answer == TUnsavedAnswer::Cancel) {
                EXPECT_EQ(ProjectText(), changed); // nothing lost
                EXPECT_EQ(Form->windowTitle(), "anlage* - Quelvi");
            }
            // Saving writes the changed project before it goes; discarding leaves the file.
            EXPECT_EQ(SavedFile() == changed, answer == TUnsavedAnswer::Save);
        }
}

TEST_F(UnsavedChanges, SavingThatIsCancelledOrFailsLosesNothing)
{
    // This also drops the display and the file name from SetUp, so the change below leaves exactly
    // one instrument and saving needs the dialog.
    Form->NewClick(); // unchanged: no question
    EXPECT_TRUE(Questions.isEmpty());
    Change();
    Answer = TUnsavedAnswer::Save;
    // No file name yet: the save dialog comes, and is cancelled.
    const int dialogs = SaveDialogs;
    Form->NewClick();
    EXPECT_EQ(SaveDialogs, dialogs + 1);
    EXPECT_EQ(Instruments(0).size(), 1u);
    // A place that cannot be written.
    SaveAnswer = Path("fehlt/anlage.zorp");
    // The folder "fehlt" is never created here, so the write fails and close() must be refused.
    EXPECT_FALSE(Form->close());
    EXPECT_EQ(Instruments(0).size(), 1u);
    // One message in total: the failed write is reported, the cancelled dialog before it is not.
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Form->ProjectModified());
}

TEST_F(UnsavedChanges, ChangesOutsideEditModeCountToo)
{
    // Each changes what the file holds without being a step of the edit history.
    struct Case
    {
        const char *name;
        std::function<void()> change;
    };
    // The port case needs a TComPort first in the port list, since a failed dynamic_cast to a
    // reference throws. For the new port, construction alone has to count as a change.
    const Case cases[] = {
        {"general setting",
         [&] { Form->CheckBoxCompileState->setChecked(!Form->CheckBoxCompileState->isChecked()); }},
        {"port setting",
         [&] { dynamic_cast<TComPort &>(*TQVPort::PortList().at(0)).SetBaudrate(4800); }},
        {"a new port", [&] { new TUDPPort; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reopen();
        Form->TabBar->SelectTab(ModeInterface);
        c.change();
        // Checked before the click: the project counts as modified at once, only the title waits.
        EXPECT_TRUE(Form->ProjectModified());
        // The mark follows the user's next click.
        ctlevents::Click(Form->StatusLine, QPoint(1, 1));
        QCoreApplication::processEvents();
        EXPECT_EQ(Form->windowTitle(), "anlage* - Quelvi");
        Questions.clear();
        Answer = TUnsavedAnswer::Cancel;
        Form->NewClick();
        EXPECT_EQ(Questions.size(), 1);
    }
}

TEST_F(UnsavedChanges, AnInOutFormulaChangedInThePanelIsAsked)
{
    auto *io = TQVInOut::CreateNew();
    io->SetSource(QStringLiteral("#1*10"));
    // Saves "#1*10" as the unchanged state, so only the edit in the panel can raise the question.
    Form->SaveClick();
    ASSERT_FALSE(Form->ProjectModified());
    TPropertyEditor::Show(io->GetListing(), io);
    bool typed = false;
    // The formula's field is recognised by its text, and typed limits the edit to the first match.
    for (TEEEintrag *row : io->GetListing()->Rows)
        for (QLineEdit *edit : row->findChildren<QLineEdit *>())
            if (!typed && edit->text() == "#1*10") {
                edit->setText(QStringLiteral("#30"));
                // setText does not emit textEdited, so both signals of a user's typing are sent by
                // hand.
                emit edit->textEdited(edit->text());
                emit edit->editingFinished();
                typed = true;
            }
    // Without this, a panel lacking the field would show up only as a wrong source further down.
    ASSERT_TRUE(typed);
    EXPECT_EQ(io->GetSource(), "#30");
    EXPECT_EQ(Form->windowTitle(), "anlage* - Quelvi");
    EXPECT_FALSE(Form->close());
    EXPECT_EQ(Questions.size(), 1);
}

} // namespace
