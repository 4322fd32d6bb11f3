// Undo and redo in the real main window: every kind of change made in edit mode comes back
// exactly, the held arrow key is one step, and the history follows the file commands.
#include "MainFormEnv.h"
#include "uEENumberRows.h"
#include "uEERows.h"
#include "uPropertyEditor.h"
#include "uQVNumericDisp.h"
#include "uQVNumericOut.h"
#include "uRibbonButton.h"
#include "uSheetBckgnd.h"
#include "uStatusLine.h"
#include "uStatusLineLabel.h"
#include "uTabBar.h"

#include <QAction>
#include <QUndoStack>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Builds a small project in the real window and judges undo and redo mainly by comparing
// ProjectText before and after. The environment base supplies the form, the sheet strip, the
// history and the answers to dialogs.
class EditHistory : public ::testing::Test, public TMainFormEnv
{
protected:
    void SetUp() override
    {
        // Two sheets: three displays on the first, an output on the second.
        a = Display(QStringLiteral("A"), 20, 20);
        b = Display(QStringLiteral("B"), 200, 20);
        c = Display(QStringLiteral("C"), 20, 200);
        Strip().AddTab();
        Strip().SelectTab(1);
        out = TQVNumericOut::CreateNew();
        // CreateNew puts an instrument on the current sheet, which is why the second tab is
        // selected before this output is made and the first one again afterwards.
        out->SetDenom(QStringLiteral("Sollwert"));
        out->SetSource(QStringLiteral("#7"));
        Strip().SelectTab(0);
        // Building the project must not count as history: the tests expect an empty stack and a
        // disabled undo at the start.
        History().Clear();
        ASSERT_TRUE(Form->EditMode());
    }

    static TQVNumericDisp *Display(const QString &name, int left, int top)
    {
        auto *d = TQVNumericDisp::CreateNew();
        d->SetDenom(name);
        d->SetSource(QStringLiteral("#1*2"));
        d->SetLeft(left);
        d->SetTop(top);
        return d;
    }

    void Select(TQVElement *e)
    {
        // SelectElement adds to the selection, so it has to be emptied first. The step that
        // deletes two instruments uses this by calling SelectElement once more after Select.
        Sheets().Edit().ClearSelection();
        Sheets().Edit().SelectElement(e);
    }

    // Types text into the first or second field of the property row with caption and finishes
    // it as Enter does.
    void TypeIntoRow(TQVElement *e, const QString &caption, bool second, const char *text)
    {
        TPropertyEditor::Show(e->GetListing(), e);
        for (TEEEintrag *row : e->GetListing()->Rows)
            if (auto *pair = qobject_cast<TEEEIntPaar *>(row); pair && row->Caption() == caption) {
                QLineEdit *edit = second ? pair->Edit2 : pair->Edit1;
                edit->setText(QString::fromUtf8(text));
                // setText does not emit textEdited, which Qt reserves for typing by the user, so
                // the signal is sent by hand before the one that finishes the entry.
                emit edit->textEdited(edit->text());
                emit edit->editingFinished();
                return;
            }
        // Reached only if no pair row has this caption; a changed caption is thus reported by name
        // and not just as a step without effect.
        ADD_FAILURE() << "no row " << caption.toStdString();
    }

    // Undo and redo may replace the objects behind these pointers, so a test that goes on using
    // them after a deletion has to fetch them again.
    TQVNumericDisp *a = nullptr, *b = nullptr, *c = nullptr;
    TQVNumericOut *out = nullptr;
};

TEST_F(EditHistory, EveryKindOfChangeIsUndoneAndRedoneExactly)
{
    // The steps share one window, but each is left undone at the end of its turn, so all of them
    // start from the project that SetUp built and do not depend on each other.
    struct Step
    {
        const char *name;
        std::function<void()> run;
    };
    // The menu commands act on the instrument that was right-clicked last, so that is set first.
    // The front of the stacking order is the end of the instrument list: A lies at the back and C
    // at the front, so raising A and lowering C both really change the order.
    auto menuOn = [&](TQVElement *e, void (TRunSheet::*command)()) {
        Sheets().Edit().SetRightClicked(EditCompOf(e));
        (Sheets().*command)();
    };
    const std::vector<Step> steps{
        {"drag",
         [&] {
             Drag(a, {37, 21});
         }},
        {"nudge",
         [&] {
             Select(b);
             Key(Qt::Key_Down);
         }},
        {"resize", [&] { TypeIntoRow(c, QString::fromUtf8("Abmaße"), false, "250"); }},
        {"move in the panel", [&] { TypeIntoRow(a, QStringLiteral("Position"), true, "333"); }},
        {"delete two",
         [&] {
             // Two instruments go with one key press and must come back with one undo.
             Select(a);
             Sheets().Edit().SelectElement(c);
             Key(Qt::Key_Delete);
         }},
        {"paste",
         [&] {
             Select(b);
             // Copying leaves the project and the history alone, so the paste is the only entry
             // this step makes.
             Key(Qt::Key_C, Qt::ControlModifier);
             Key(Qt::Key_V, Qt::ControlModifier);
         }},
        {"to front", [&] { menuOn(a, &TRunSheet::MenuItem_ToFrontClick); }},
        {"to back", [&] { menuOn(c, &TRunSheet::MenuItem_ToBackClick); }},
        {"new instrument", [&] { Form->ButtonAddDigitalClick(); }},
        {"new sheet", [&] { SheetMenu(0, QStringLiteral("Neues Blatt")); }},
        {"delete sheet", [&] { SheetMenu(0, QString::fromUtf8("Blatt Löschen")); }},
        {"sheet to the right", [&] { SheetMenu(0, QStringLiteral("Nach Rechts")); }},
        {"sheet to the left", [&] { SheetMenu(1, QStringLiteral("Nach Links")); }},
        {"rename sheet",
         [&] {
             Strip().Rename(1);
             Strip().RenameEdit()->setText(QStringLiteral("Motor"));
             // The new caption is taken over with Return, not by setting the text of the edit
             // field.
             ctlevents::Key(Strip().RenameEdit(), Qt::Key_Return);
         }},
        {"sheet background",
         [&] {
             TPropertyEditor::Show(TSheetBckgnd::Listing(), CurrentSheet()->Background());
             for (TEEEintrag *row : TSheetBckgnd::Listing()->Rows)
                 if (auto *choice = qobject_cast<TEEEAuswahlbox *>(row)) {
                     // setCurrentIndex does not emit activated, which Qt sends only for a choice
                     // by the user, so it is emitted by hand.
                     choice->Box->setCurrentIndex(pmOrig);
                     emit choice->Box->activated(pmOrig);
                 }
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Steps that change the tab or the sheets must not decide where the next one runs: the
        // displays A, B and C are on the first sheet.
        Strip().SelectTab(0);
        const QByteArray before = ProjectText();
        const int index = History().Stack().index();
        step.run();
        TPropertyEditor::Hide();
        const QByteArray after = ProjectText();
        // Without a real difference the comparisons below would hold even if undo and redo did
        // nothing.
        ASSERT_NE(after, before) << "the step changed nothing";
        EXPECT_EQ(History().Stack().index(), index + 1) << "one change, one step";
        EXPECT_TRUE(Form->ActionUndo->isEnabled());
        EXPECT_TRUE(Form->ButtonUndo->isEnabled());

        Form->UndoClick();
        EXPECT_EQ(ProjectText(), before);
        EXPECT_TRUE(Form->ActionRedo->isEnabled());
        Form->RedoClick();
        EXPECT_EQ(ProjectText(), after);
        // The last undo goes through the action instead of the click handler, so both ways are
        // covered, and it leaves the project as the next step expects it.
        Form->ActionUndo->trigger();
        EXPECT_EQ(ProjectText(), before);
        // What a step refers to is found again after it was undone and redone.
        a = qobject_cast<TQVNumericDisp *>(Instruments(0).at(0));
        b = qobject_cast<TQVNumericDisp *>(Instruments(0).at(1));
        c = qobject_cast<TQVNumericDisp *>(Instruments(0).at(2));
        ASSERT_TRUE(a && b && c);
        ASSERT_EQ(a->Denom(), "A");
    }
}

TEST_F(EditHistory, KeysAndButtonsFollowTheModeAndTheStack)
{
    EXPECT_FALSE(Form->ActionUndo->isEnabled());
    EXPECT_FALSE(Form->ActionRedo->isEnabled());
    EXPECT_TRUE(Form->ActionUndo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Z)));
    EXPECT_TRUE(Form->ActionRedo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    EXPECT_TRUE(
        Form->ActionRedo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));

    Select(a);
    Key(Qt::Key_Right);
    EXPECT_TRUE(Form->ActionUndo->isEnabled());
    // The tooltip names the step that would be undone, here the move, and its shortcut.
    EXPECT_EQ(Form->ButtonUndo->toolTip(), QString::fromUtf8("Rückgängig: Verschieben (Strg+Z)"));
    // Outside edit mode values arrive and nothing is undone.
    Form->TabBar->SelectTab(ModeRun);
    EXPECT_FALSE(Form->ActionUndo->isEnabled());
    // Called directly, past the disabled action, so the handler itself has to refuse outside edit
    // mode. The instrument stays at 30, where the arrow key put it.
    Form->UndoClick();
    EXPECT_EQ(a->pos(), QPoint(30, 20));
    Form->TabBar->SelectTab(ModeEdit);
    // Changing the mode only suspends the history: the same step can be undone again on return.
    EXPECT_TRUE(Form->ActionUndo->isEnabled());
    Form->UndoClick();
    EXPECT_EQ(a->pos(), QPoint(20, 20));
    EXPECT_FALSE(Form->ActionUndo->isEnabled());
    EXPECT_TRUE(Form->ButtonRedo->isEnabled());
}

TEST_F(EditHistory, AHeldArrowKeyIsOneStepAFreshPressAnother)
{
    Select(a);
    Key(Qt::Key_Right);
    for (int i = 0; i < 4; ++i)
        Key(Qt::Key_Right, Qt::NoModifier, true);
    // One press and four repeats move 10 each, so 20 becomes 70, yet the stack holds a single
    // entry.
    EXPECT_EQ(a->pos(), QPoint(70, 20));
    EXPECT_EQ(History().Stack().count(), 1);
    Key(Qt::Key_Down); // pressed anew
    EXPECT_EQ(History().Stack().count(), 2);
    // Takes back only the move down; the next undo takes back all five moves to the right at once.
    Form->UndoClick();
    EXPECT_EQ(a->pos(), QPoint(70, 20));
    Form->UndoClick();
    EXPECT_EQ(a->pos(), QPoint(20, 20));
    // The snapshot followed its instrument back.
    EXPECT_EQ(EditCompOf(a)->pos(), QPoint(20, 20));
}

TEST_F(EditHistory, ADeletedSheetComesBackWholeInItsPlace)
{
    // Three sheets; the middle one holds instruments in a stacking order of their own.
    Strip().AddTab();
    Strip().SelectTab(1);
    TQVElement *bottom = Display(QStringLiteral("unten"), 0, 0);
    Display(QStringLiteral("oben"), 5, 5);
    // Raises "unten" above "oben", so the stacking order differs from the order of creation. A
    // restore that merely followed creation would be noticed below.
    Sheets().Edit().SetRightClicked(EditCompOf(bottom));
    Sheets().MenuItem_ToFrontClick();
    Strip().SetCaption(1, QStringLiteral("Antrieb"));
    CurrentSheet()->Background()->SetBckColor(0x00112233);
    History().Clear();
    const QByteArray before = ProjectText();
    ASSERT_EQ(Instruments(1).size(), 3u); // the output, "oben", "unten"

    SheetMenu(1, QString::fromUtf8("Blatt Löschen"));
    EXPECT_TRUE(Questions.isEmpty()); // undo brings it back: nothing to ask
    ASSERT_EQ(Strip().Count(), 2);
    // The third sheet has moved up into the gap, so undo has to insert the sheet at index 1 and
    // not append it.
    EXPECT_EQ(Strip().Caption(1), "Blatt 3");

    Form->UndoClick();
    ASSERT_EQ(Strip().Count(), 3);
    EXPECT_EQ(Strip().Caption(1), "Antrieb");
    EXPECT_EQ(Strip().ActiveIndex(), 1);
    // The strip and the sheet container each keep a current sheet, and both must point to the
    // restored one.
    EXPECT_EQ(Sheets().Sheets().CurrentSheet(), Sheets().Sheets().Sheet(1));
    const std::vector<TQVElement *> back = Instruments(1);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0]->Denom(), "Sollwert");
    EXPECT_EQ(back[1]->Denom(), "oben");
    EXPECT_EQ(back[2]->Denom(), "unten");
    for (TQVElement *e : back)
        EXPECT_EQ(e->parentWidget(), Sheets().Sheets().Sheet(1));
    EXPECT_EQ(ProjectText(), before);
    // And it goes again, and comes back again.
    Form->RedoClick();
    EXPECT_EQ(Strip().Count(), 2);
    // Redo has removed the sheet that the first undo restored, so this undo has to rebuild it once
    // more.
    Form->UndoClick();
    EXPECT_EQ(ProjectText(), before);
}

TEST_F(EditHistory, APasteComesBackWithoutItsDeletedSource)
{
    Select(b);
    Key(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(Instruments(0).size(), 4u);
    // Taken while source and copy both exist; the redone paste further down is measured against
    // this text.
    const QByteArray pasted = ProjectText();
    Select(b);
    Key(Qt::Key_Delete);
    ASSERT_EQ(Instruments(0).size(), 3u);

    // With the source gone a paste is refused where the user sees it.
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Instruments(0).size(), 3u);
    EXPECT_FALSE(TStatusLine::Text().isEmpty());
    EXPECT_EQ(Form->StatusLine->FullText(), TStatusLine::Text());

    // The refused paste has left no entry, so the first undo already meets the delete: the count
    // goes from 3 to 4 and, with the second undo, back to 3.
    Form->UndoClick(); // the delete
    Form->UndoClick(); // the paste
    EXPECT_EQ(Instruments(0).size(), 3u);
    Form->RedoClick(); // the paste again, made from its record
    EXPECT_EQ(ProjectText(), pasted);
    // The source that came back is the one on the clipboard again.
    Key(Qt::Key_V, Qt::ControlModifier);
    // Three originals, the redone copy and this new one make five.
    ASSERT_EQ(Instruments(0).size(), 5u);
    EXPECT_EQ(Instruments(0).back()->Denom(), "B");
}

TEST_F(EditHistory, UndoAfterSavingBringsTheMarkBackRedoTakesItAway)
{
    Select(a);
    Key(Qt::Key_Right);
    SaveAnswer = Path("anlage.zorp");
    Form->SaveClick();
    EXPECT_EQ(Form->windowTitle(), "anlage - Quelvi");
    EXPECT_TRUE(Form->ActionUndo->isEnabled()); // saving keeps the history
    Form->UndoClick();
    // Saving marks a position in the history. Undo moves away from it, so the title gets its star,
    // and redo returns to exactly that position.
    EXPECT_EQ(Form->windowTitle(), "anlage* - Quelvi");
    Form->RedoClick();
    EXPECT_EQ(Form->windowTitle(), "anlage - Quelvi");
}

TEST_F(EditHistory, NewAndOpenStartWithAnEmptyHistory)
{
    SaveAnswer = Path("anlage.zorp");
    Form->SaveClick();
    Select(a);
    Key(Qt::Key_Right);
    // The move after saving leaves unsaved changes, so opening asks once. The answer stays in
    // force for NewClick below, which again meets a changed project.
    Answer = TUnsavedAnswer::Discard;
    OpenAnswer = Path("anlage.zorp");
    Form->OpenClick();
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_FALSE(Form->ActionUndo->isEnabled());
    // Old entries refer to instruments of the project that was just replaced, so none may survive
    // the opening.
    EXPECT_EQ(History().Stack().count(), 0);
    Form->ButtonAddDigitalClick();
    EXPECT_TRUE(Form->ActionUndo->isEnabled());
    Form->NewClick();
    EXPECT_EQ(History().Stack().count(), 0);
    EXPECT_FALSE(Form->ActionRedo->isEnabled());
}

} // namespace
