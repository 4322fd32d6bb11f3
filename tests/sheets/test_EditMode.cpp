// Edit mode: selecting, dragging, nudging, stacking, deleting, copy and paste.
#include "SheetEnv.h"
#include "uEENumberRows.h"

#include <QClipboard>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// Gives the snapshot widget that stands for an instrument in edit mode. Tests send the mouse to
// it, since the overlay lies above the instruments.
TEditCompView *View(TQVElement *e)
{
    return EditCompOf(e);
}

TEST(EditMode, EnterShowsOverlaysWithSnapshotsOfTheInstruments)
{
    TSheetEnv env;
    TQVNumericDisp *d = env.NewDisp(30, 40);
    // Colours carry red in the lowest byte, so 0x000000FF is compared with QColor(255, 0, 0)
    // below.
    d->SetBckGndColor(0x000000FF); // red
    env.Host->EnterEditMode();
    EXPECT_TRUE(env.Current()->EditPanel()->isVisible());
    TEditCompView *v = View(d);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->geometry(), d->geometry());
    ASSERT_FALSE(v->Picture().isNull());
    // The snapshot shows the instrument's own painting: its red background inside the frame.
    EXPECT_EQ(QColor(v->Picture().toImage().pixel(d->width() / 2, 7)), QColor(255, 0, 0));
    env.Host->LeaveEditMode();
    EXPECT_FALSE(env.Current()->EditPanel()->isVisible());
}

// Snapshots taken together show each instrument as it paints itself alone: nothing of the
// instruments it overlaps, above or below it, nor of the sheet.
TEST(EditMode, SnapshotsOfOverlappingInstrumentsShowEachOnItsOwn)
{
    TSheetEnv env;
    const uint32_t colours[] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x0000FFFF, 0x00FF00FF};
    std::vector<TQVNumericDisp *> displays;
    for (int i = 0; i < 10; ++i) {
        // Two rows of five, closely spaced: display 7 sits at 20 + 2 * 60 = 140 and 30 + 1 * 25 =
        // 55. The colours repeat by column while the captions differ, so a picture taken from the
        // wrong display shows up in the comparison.
        TQVNumericDisp *d = env.NewDisp(20 + (i % 5) * 60, 30 + (i / 5) * 25);
        d->SetBckGndColor(colours[i % 5]);
        d->SetDenom(QStringLiteral("Anzeige %1").arg(i));
        displays.push_back(d);
    }
    displays.push_back(env.NewDisp(790, 100)); // cut at the sheet's edge
    env.Host->EnterEditMode();
    for (size_t i = 0; i < displays.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "display " << i);
        TEditCompView *v = View(displays[i]);
        ASSERT_FALSE(v->Picture().isNull());
        // PictureAt is the picture's offset inside the instrument. Grabbing the same part directly
        // from the instrument gives the reference, also for a display whose snapshot covers only a
        // part.
        const QRect part(v->PictureAt(), v->Picture().size());
        const QImage alone = displays[i]->grab(part).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(v->Picture().toImage().convertToFormat(QImage::Format_ARGB32), alone);
    }
    EXPECT_TRUE(View(displays.back())->Clipped());
}

// Instruments spread over a page larger than one canvas may cover are still shown each on its own.
TEST(EditMode, SnapshotsOnAVeryLargeSheetShowEachInstrument)
{
    TSheetEnv env;
    env.Host->resize(4600, 4000);
    // The two displays sit near opposite corners of the enlarged host, so an area around both
    // spans more than 4390 by 3840 pixels.
    std::vector<TQVNumericDisp *> displays{env.NewDisp(10, 10), env.NewDisp(4400, 3850)};
    displays[0]->SetBckGndColor(0x000000FF);
    displays[1]->SetBckGndColor(0x0000FF00);
    env.Host->EnterEditMode();
    for (TQVNumericDisp *d : displays) {
        TEditCompView *v = View(d);
        ASSERT_FALSE(v->Picture().isNull());
        const QRect part(v->PictureAt(), v->Picture().size());
        EXPECT_EQ(v->Picture().toImage().convertToFormat(QImage::Format_ARGB32),
                  d->grab(part).toImage().convertToFormat(QImage::Format_ARGB32));
        EXPECT_FALSE(v->Clipped());
    }
}

// The state must reach sheets that are not current and instruments created after the switch. The
// display made while edit mode is on starts with it set, and leaving clears it for all three.
TEST(EditMode, TheSheetsTellEveryInstrumentWhetherEditModeIsOn)
{
    TSheetEnv env;
    TQVNumericDisp *onFirst = env.NewDisp(10, 10);
    TSheet *second = env.Host->AddSheet();
    env.Host->Sheets().SetCurrentSheet(second);
    TQVNumericDisp *onSecond = env.NewDisp(10, 10);
    EXPECT_FALSE(onFirst->EditMode());
    EXPECT_FALSE(onSecond->EditMode());

    env.Host->EnterEditMode();
    EXPECT_TRUE(onFirst->EditMode());
    EXPECT_TRUE(onSecond->EditMode());
    TQVNumericDisp *madeInEditMode = env.NewDisp(40, 40);
    EXPECT_TRUE(madeInEditMode->EditMode());

    env.Host->LeaveEditMode();
    for (TQVNumericDisp *d : {onFirst, onSecond, madeInEditMode})
        EXPECT_FALSE(d->EditMode());
}

TEST(EditMode, SnapshotOfAHugeInstrumentCostsNoMoreThanTheShownArea)
{
    TSheetEnv env; // the sheet is 800 x 600
    struct Case { QPoint at; QSize size; bool cut; };
    // Each case gives position, size and whether the snapshot is expected to be cut. The last one
    // also sets the page size: 9000 + 300 = 9300 in both directions.
    const Case cases[] = {
        {{0, 0}, {9000, 9000}, true},
        {{100, 50}, {9000, 9000}, true},
        {{20, 30}, {200, 50}, false}, // fits: taken whole
        {{9000, 9000}, {300, 300}, true}, // far beyond the shown area: nothing taken
    };
    std::vector<TQVNumericDisp *> displays;
    for (const Case &c : cases) {
        TQVNumericDisp *d = env.NewDisp(c.at.x(), c.at.y());
        d->SetWidth(c.size.width());
        d->SetHeight(c.size.height());
        d->SetBckGndColor(0x000000FF);
        displays.push_back(d);
    }
    env.Host->EnterEditMode();
    // Scroll bars appear in a queued call and reduce the shown area, so ShownRect is only read
    // after that call has run.
    env.Settle();
    // The page holds the farthest instrument; what is taken is bounded by what is shown.
    const QRect shown = env.Current()->ShownRect();
    ASSERT_EQ(shown.topLeft(), QPoint(0, 0));
    ASSERT_LT(shown.width(), 800);
    ASSERT_EQ(env.Current()->size(), QSize(9300, 9300));
    for (size_t i = 0; i < displays.size(); ++i) {
        TEditCompView *v = View(displays[i]);
        EXPECT_EQ(v->geometry(), displays[i]->geometry()) << i;
        EXPECT_EQ(v->Clipped(), cases[i].cut) << i;
        // The visible part of the instrument in its own coordinates. For the display at (100, 50)
        // the overlap with the shown area starts at (100, 50), which becomes (0, 0), and its size
        // is the shown size less 100 by 50. For the one at (9000, 9000) the overlap is empty.
        const QRect expected = displays[i]->geometry().intersected(shown).translated(
            -displays[i]->geometry().topLeft());
        if (expected.isEmpty()) {
            EXPECT_TRUE(v->Picture().isNull()) << i;
            continue;
        }
        EXPECT_EQ(QRect(v->PictureAt(), v->Picture().size()), expected) << i;
        // The instrument's own painting: red inside the frame.
        EXPECT_EQ(QColor(v->Picture().toImage().pixel(50, 20)), QColor(255, 0, 0)) << i;
    }
    EXPECT_EQ(View(displays[0])->Picture().size(), shown.size());
    EXPECT_EQ(View(displays[1])->Picture().size(), shown.size() - QSize(100, 50));
    // A larger window shows more: the cut snapshots are taken again.
    env.Host->resize(1000, 821);
    env.Settle();
    const QSize bigger = env.Current()->ShownRect().size();
    ASSERT_GT(bigger.width(), shown.width());
    // The display at (0, 0) reaches beyond the shown area in both directions, so its picture has
    // to grow to exactly the new shown size.
    EXPECT_EQ(View(displays[0])->Picture().size(), bigger);
}

TEST(EditMode, ClickUnderFivePixelsSelectsAndShowsProperties)
{
    TSheetEnv env;
    TQVNumericDisp *d = env.NewDisp(100, 100);
    env.Host->EnterEditMode();
    TEditCompView *v = View(d);
    // Positions are given in sheet coordinates, so (110, 110) lies 10 pixels inside the display on
    // both axes.
    env.Press(v, {110, 110});
    env.Move(v, {114, 114}); // 4 pixels in both directions is still a click
    env.Release(v, {114, 114});
    EXPECT_EQ(env.Edit().QtyMarked(), 1);
    // The 4 pixels of movement are dropped, not applied on release.
    EXPECT_EQ(d->pos(), QPoint(100, 100));
    EXPECT_EQ(TPropertyEditor::CurrentObject(), d);
    EXPECT_EQ(TPropertyEditor::CurrentListing(), TQVNumericDisp::Listing());
    EXPECT_TRUE(TPropertyEditor::PanelProperties()->isVisible());
}

TEST(EditMode, CtrlSelectsTwoAndDragMovesBothThroughTheSetters)
{
    TSheetEnv env;
    TQVNumericDisp *a = env.NewDisp(100, 100);
    TQVNumericDisp *b = env.NewDisp(400, 300);
    env.Host->EnterEditMode();
    env.Press(View(a), {110, 110});
    env.Release(View(a), {110, 110});
    // Ctrl adds to the selection, where a plain press replaces it.
    env.Press(View(b), {410, 310}, Qt::LeftButton, Qt::ControlModifier);
    env.Release(View(b), {410, 310});
    EXPECT_EQ(env.Edit().QtyMarked(), 2);
    EXPECT_FALSE(TPropertyEditor::PanelProperties()->isVisible()); // two marked: hidden

    env.Press(View(b), {410, 310});
    EXPECT_EQ(env.Edit().QtyMarked(), 1); // without Ctrl the press starts a new selection
    // This press, not the earlier one on b, is the origin from which the drag is measured.
    env.Press(View(a), {110, 110}, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(env.Edit().QtyMarked(), 2);
    env.Move(View(a), {113, 112}); // below the threshold: nothing moves
    EXPECT_EQ(View(a)->pos(), QPoint(100, 100));
    // Two moves past the threshold check that the distance is taken from the press and not added
    // up move by move.
    env.Move(View(a), {140, 125});
    env.Move(View(a), {147, 131});
    // Only the snapshots moved so far.
    EXPECT_EQ(a->pos(), QPoint(100, 100));
    env.Release(View(a), {147, 131});
    // From (110, 110) to (147, 131) is 37 right and 21 down. Each marked display shifts by that
    // amount: a from (100, 100) to (137, 121), b from (400, 300) to (437, 321).
    EXPECT_EQ(a->pos(), QPoint(137, 121));
    EXPECT_EQ(b->pos(), QPoint(437, 321));
    EXPECT_EQ(View(a)->geometry(), a->geometry());
    EXPECT_EQ(env.Edit().QtyMarked(), 2);
}

TEST(EditMode, ArrowKeysSnapToTheGrid)
{
    struct Case { int key; int left, top; int wantLeft, wantTop; };
    // A key goes to the next multiple of 10 in its direction instead of adding 10: Left takes 15
    // to 10 and 10 to 0, Right takes 7 to 10 and 10 to 20. Left and Up stop at 0. The other axis
    // keeps its value even off the grid, as the 3 in the Up and Down cases shows.
    const std::vector<Case> cases{
        {Qt::Key_Left, 0, 0, 0, 0},    {Qt::Key_Left, 15, 0, 10, 0},
        {Qt::Key_Left, 10, 0, 0, 0},   {Qt::Key_Right, 10, 0, 20, 0},
        {Qt::Key_Right, 7, 0, 10, 0},  {Qt::Key_Up, 0, 15, 0, 10},
        {Qt::Key_Up, 3, 0, 3, 0},      {Qt::Key_Down, 3, 20, 3, 30},
        {Qt::Key_Down, 0, 1, 0, 10},
    };
    TSheetEnv env;
    TQVNumericDisp *d = env.NewDisp(0, 0);
    env.Host->EnterEditMode();
    for (const Case &c : cases) {
        d->SetLeft(c.left);
        d->SetTop(c.top);
        // The selection is built anew for each case, so every key press acts on exactly this one
        // display.
        env.Edit().ClearSelection();
        env.Edit().SelectElement(d);
        env.Key(c.key);
        EXPECT_EQ(d->pos(), QPoint(c.wantLeft, c.wantTop)) << c.key << " " << c.left << "," << c.top;
        // The snapshot has to follow the instrument, or the next press would land beside it.
        EXPECT_EQ(View(d)->pos(), d->pos());
    }
}

TEST(EditMode, ArrowKeysUpdateThePositionRow)
{
    TSheetEnv env;
    TQVNumericDisp *d = env.NewDisp(20, 30);
    env.Host->EnterEditMode();
    // The rows belong to the kind's shared listing and show whichever object was passed to Show,
    // so d must be shown before the edits are read.
    TPropertyEditor::Show(d->GetListing(), d);
    env.Edit().SelectElement(d);
    // Takes the first row holding a pair of integers as the position; a pair placed before it in
    // the listing would be picked instead.
    TEEEIntPaar *position = nullptr;
    for (TEEEintrag *r : TQVNumericDisp::Listing()->Rows)
        if (auto *p = qobject_cast<TEEEIntPaar *>(r); p && !position)
            position = p;
    ASSERT_NE(position, nullptr);
    env.Key(Qt::Key_Right);
    env.Key(Qt::Key_Down);
    EXPECT_EQ(d->pos(), QPoint(30, 40));
    EXPECT_EQ(position->Edit1->text(), "30");
    EXPECT_EQ(position->Edit2->text(), "40");
}

TEST(EditMode, KeysReachEditModeNotAHiddenInputBox)
{
    TSheetEnv env;
    TQVNumericDisp *d = env.NewDisp(100, 100);
    TQVNumericOut *o = TQVNumericOut::CreateNew();
    o->InputEdit->setText("42");
    o->InputEdit->setFocus(); // run mode: the user typed into the box
    env.Host->EnterEditMode();
    env.Edit().SelectElement(d);
    // Where the window sends keys when it becomes active again.
    QWidget *target = env.Host->window()->focusWidget();
    EXPECT_FALSE(InsideInstrument(target, env.Host.get())) << "edit mode took the focus";
    // Keys that still reach the box (it kept the focus) act on the marked instrument.
    auto key = [&](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(o->InputEdit, &e);
    };
    key(Qt::Key_Right);
    EXPECT_EQ(d->pos(), QPoint(110, 100));
    // With the whole text selected, a Delete reaching the box would empty it. The text still being
    // "42" afterwards shows that edit mode took the key.
    o->InputEdit->selectAll();
    key(Qt::Key_Delete);
    EXPECT_TRUE(env.Current()->Elements().size() == 1 &&
                env.Current()->Elements().front() == o) << "the marked display is gone";
    EXPECT_EQ(o->InputEdit->text(), "42");
    // Back in run mode the box takes its keys again.
    env.Host->LeaveEditMode();
    o->InputEdit->selectAll();
    // The same steps as in edit mode now do clear the box, which also proves that the earlier
    // check could have failed.
    key(Qt::Key_Delete);
    EXPECT_EQ(o->InputEdit->text(), "");
}

TEST(EditMode, KeysOnlyActWithSomethingMarked)
{
    TSheetEnv env;
    int saves = 0;
    env.Host->OnSaveKey = [&] { ++saves; };
    TQVNumericDisp *d = env.NewDisp(0, 0);
    env.Key(Qt::Key_S, Qt::ControlModifier); // run mode: saves
    env.Host->EnterEditMode();
    env.Key(Qt::Key_S, Qt::ControlModifier); // nothing marked: saves
    env.Edit().SelectElement(d);
    env.Key(Qt::Key_S, Qt::ControlModifier); // consumed by edit mode
    // Three Ctrl+S were sent and two arrived: the one pressed with the display marked did not
    // reach the save callback.
    EXPECT_EQ(saves, 2);
    // QPointer becomes null when the object is destroyed. No event loop runs between the key and
    // the check, so the display has to be deleted at once and not merely scheduled for it.
    QPointer<TQVNumericDisp> alive(d);
    env.Key(Qt::Key_Delete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(env.Current()->Elements().empty());
    EXPECT_TRUE(env.Current()->EditPanel()->EditComps().empty());
}

TEST(EditMode, RightClickOpensTheMenuButNotAfterMoving)
{
    TSheetEnv env;
    TQVNumericDisp *d = env.NewDisp(50, 50);
    env.Host->EnterEditMode();
    env.Press(View(d), {60, 60}, Qt::RightButton);
    // Moving 10 pixels with the right button held cancels the menu, though it does not start a
    // drag.
    env.Move(View(d), {70, 60}, Qt::RightButton);
    env.Release(View(d), {70, 60}, Qt::RightButton);
    EXPECT_TRUE(env.OpenedMenus.empty());
    EXPECT_EQ(d->pos(), QPoint(50, 50)); // a right drag moves nothing
    env.Press(View(d), {60, 60}, Qt::RightButton);
    env.Release(View(d), {60, 60}, Qt::RightButton);
    ASSERT_EQ(env.OpenedMenus.size(), 1u);
    EXPECT_EQ(env.OpenedMenus[0], env.Host->PopupMenu1);
    EXPECT_EQ(env.Edit().RightClicked(), View(d));
    // A right click on the bare panel, away from any snapshot, opens the other menu and clears the
    // selection the click on d had made.
    env.Press(env.Current()->EditPanel(), {500, 500}, Qt::RightButton);
    env.Release(env.Current()->EditPanel(), {500, 500}, Qt::RightButton);
    ASSERT_EQ(env.OpenedMenus.size(), 2u);
    EXPECT_EQ(env.OpenedMenus[1], env.Host->PopupMenu2);
    EXPECT_EQ(env.Edit().QtyMarked(), 0);
}

TEST(EditMode, SelectionStopsAtOneHundred)
{
    TSheetEnv env;
    env.Host->EnterEditMode();
    std::vector<TQVNumericDisp *> all;
    for (int i = 0; i < 101; ++i)
        all.push_back(env.NewDisp(i, i));
    // 101 displays are offered and the last is refused, so the final entry is all[99]. Offering
    // all[0] again must change nothing either.
    for (TQVNumericDisp *d : all)
        env.Edit().SelectElement(d);
    env.Edit().SelectElement(all[0]);
    EXPECT_EQ(env.Edit().QtyMarked(), 100);
    EXPECT_EQ(env.Edit().MarkedElements().back(), all[99]);
}

TEST(EditMode, DeletingAnInstrumentLeavesNoStalePointerForDecoding)
{
    TSheetEnv env;
    TQVNumericDisp *d = env.NewDisp(0, 0);
    TQVNumericOut *o = TQVNumericOut::CreateNew();
    d->SetSource("#7*2");
    o->SetSource("#7");
    // Compiling enters d among the dependents of channel 7, because it reads the channel, and o
    // among the writers, because it outputs to it. Both entries must be there first, or the checks
    // after the deletion would prove nothing.
    CompileAll();
    ASSERT_TRUE(env.Term.Kanal[7].Dependents.Contains(d));
    ASSERT_TRUE(env.Term.Kanal[7].Writers.Contains(o));
    env.Host->EnterEditMode();
    env.Edit().SelectElement(d);
    env.Edit().SelectElement(o);
    // Converted to the base pointer while the object still lives. After the deletion the address
    // is only compared and must not be dereferenced.
    const TFormulaBase *gone = d;
    env.Host->MenuItem_DelClick();
    EXPECT_FALSE(env.Term.Kanal[7].Dependents.Contains(gone));
    EXPECT_EQ(env.Term.Kanal[7].Writers.Count(), 0);
    for (TFormulaBase *e : RefreshList())
        EXPECT_NE(e, gone);
    // Decoding and a refresh tick without a recompile touch no dead instrument (ASan checks).
    {
        // Held for the decoding only; the block ends, and with it the lock, before OnTimer is
        // called.
        std::lock_guard lock(env.Term.DecodeLock);
        env.Term.Decode(QStringLiteral("#7F3;"), nullptr);
    }
    env.Term.OnTimer();
    EXPECT_TRUE(env.Current()->Elements().empty());
}

TEST(EditMode, DeleteWithNothingMarkedLeavesThePanel)
{
    TSheetEnv env;
    TQVNumericDisp *d = env.NewDisp(0, 0);
    env.Host->EnterEditMode();
    TPropertyEditor::Show(d->GetListing(), d);
    // An empty selection must leave the property panel on its object; deleting something would
    // have to take that object away.
    env.Edit().DeleteMarkedElements();
    EXPECT_EQ(TPropertyEditor::CurrentObject(), d);
    EXPECT_EQ(env.Current()->Elements().size(), 1u);
}

TEST(EditMode, FrontAndBackReorderElementsAndScreen)
{
    TSheetEnv env;
    TQVNumericDisp *a = env.NewDisp(0, 0);
    TQVNumericDisp *b = env.NewDisp(10, 10);
    TQVNumericDisp *c = env.NewDisp(20, 20);
    env.Host->EnterEditMode();
    env.Edit().SetRightClicked(View(c));
    env.Host->MenuItem_ToBackClick();
    // The list runs from bottom to top. Sending c to the back turns a, b, c into c, a, b; bringing
    // a to the front then gives c, b, a.
    EXPECT_EQ(env.Current()->Elements(), (std::vector<TQVElement *>{c, a, b}));
    env.Edit().SetRightClicked(View(a));
    env.Host->MenuItem_ToFrontClick();
    EXPECT_EQ(env.Current()->Elements(), (std::vector<TQVElement *>{c, b, a}));
    // On screen: the overlay stays on top; among instruments a is topmost, c bottom-most.
    const QObjectList kids = env.Current()->children();
    auto at = [&](QObject *o) { return kids.indexOf(o); };
    EXPECT_LT(at(c), at(b));
    EXPECT_LT(at(b), at(a));
    EXPECT_LT(at(a), at(env.Current()->EditPanel()));
    // The snapshots are children of the panel with a stacking of their own, which has to be
    // changed along with that of the instruments.
    const QObjectList snaps = env.Current()->EditPanel()->children();
    EXPECT_LT(snaps.indexOf(View(c)), snaps.indexOf(View(a)));
}

TEST(CopyPaste, PasteDuplicatesOntoTheCurrentSheetAtOrigin)
{
    TSheetEnv env;
    TQVNumericDisp *d = env.NewDisp(120, 80);
    d->SetDenom("Temp");
    d->SetUnitText("°C");
    d->SetDecimals(3);
    env.Host->EnterEditMode();
    env.Edit().SelectElement(d);
    env.Key(Qt::Key_C, Qt::ControlModifier);
    // The copy is made on the first sheet and pasted on the second, so the target is the sheet
    // current at the paste and not the one holding the source.
    env.Strip()->AddTab();
    env.Strip()->SelectTab(1);
    env.Key(Qt::Key_V, Qt::ControlModifier);
    // Pasting leaves the clipboard as it is: the second paste makes another instrument, also at
    // (0, 0) and not offset from the first.
    env.Key(Qt::Key_V, Qt::ControlModifier);
    const auto &els = env.Current()->Elements();
    ASSERT_EQ(els.size(), 2u);
    for (TQVElement *e : els) {
        auto *copy = qobject_cast<TQVNumericDisp *>(e);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->pos(), QPoint(0, 0));
        EXPECT_EQ(copy->Denom(), "Temp");
        EXPECT_EQ(copy->UnitText(), "°C");
        EXPECT_EQ(copy->Decimals(), 3);
        EXPECT_EQ(copy->parentWidget(), env.Current());
        ASSERT_NE(View(copy), nullptr);
        EXPECT_EQ(View(copy)->parentWidget(), env.Current()->EditPanel());
    }
}

TEST(CopyPaste, PasteOfADeletedOrForeignInstrumentDoesNothing)
{
    TSheetEnv env;
    TQVNumericDisp *d = env.NewDisp(5, 5);
    env.Host->EnterEditMode();
    env.Edit().SelectElement(d);
    env.Key(Qt::Key_C, Qt::ControlModifier);
    env.Key(Qt::Key_Delete);
    ASSERT_TRUE(env.Current()->Elements().empty());
    // The copied instrument is gone by now, so the clipboard entry refers to nothing alive and the
    // paste has to come back empty-handed.
    EXPECT_EQ(env.Edit().Paste(), nullptr);
    EXPECT_TRUE(env.Current()->Elements().empty());

    // Foreign or short data in the format is never taken for an instrument.
    TQVNumericDisp *live = env.NewDisp(5, 5);
    // Two bytes are too short, four zero bytes name nothing, and the last case holds the first
    // four bytes of the pointer variable itself. fromRawData does not copy, so live has to stay in
    // scope while the array is used.
    const QByteArray cases[] = {QByteArray("\x01\x02", 2), QByteArray(4, '\0'),
                                QByteArray::fromRawData(reinterpret_cast<const char *>(&live), 4)};
    for (const QByteArray &data : cases) {
        auto *mime = new QMimeData;
        mime->setData(TCopyPaste::Format, data);
        // The clipboard takes ownership of the mime object, which is why it is created with new
        // and not deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
        EXPECT_EQ(env.Edit().Paste(), nullptr);
    }
    EXPECT_EQ(env.Current()->Elements().size(), 1u);
}

// Counts the paintings of numeric displays (each snapshot taken paints its instrument once).
class TPaintCounter : public QObject
{
public:
    // A filter on the application object sees events for every widget in the GUI thread, so
    // displays created later, while a file is read, are counted without being registered one by
    // one.
    TPaintCounter() { qApp->installEventFilter(this); }
    ~TPaintCounter() override { qApp->removeEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<TQVNumericDisp *>(watched))
            ++Count;
        // The event is passed on, so counting does not suppress the painting itself.
        return false;
    }
};

TEST(SaveLoad, ReadingInEditModeTakesEachSnapshotOnceAfterTheFile)
{
    TSheetEnv env;
    for (int i = 0; i < 20; ++i)
        env.NewDisp((i % 5) * 150, (i / 5) * 60)->SetDenom(QStringLiteral("d%1").arg(i));
    const QByteArray saved = env.Save();
    env.Host->EnterEditMode();
    // Created after edit mode was entered, so the snapshots taken on entering are not part of the
    // count.
    TPaintCounter paints;
    env.Load(saved); // every instrument passes through more than ten setters
    EXPECT_EQ(paints.Count, 0) << "no snapshot is taken while the file is read";
    ASSERT_EQ(env.Current()->Elements().size(), 20u);
    env.Host->SheetChange(); // what opening a project does once the file is read
    // One painting for each of the 20 displays: a snapshot per setter, or a second pass, would
    // raise the number.
    EXPECT_EQ(paints.Count, 20);
    for (TQVElement *e : env.Current()->Elements()) {
        EXPECT_FALSE(View(e)->Picture().isNull());
        EXPECT_EQ(View(e)->geometry(), e->geometry());
    }
}

TEST(SaveLoad, DraggedPositionsStackingAndBackgroundsSurviveARoundTrip)
{
    // Run once with each decimal separator, each time in a fresh environment, so that writing and
    // reading agree under both.
    for (QChar sep : {u',', u'.'}) {
        TSheetEnv env(sep);
        TQVNumericDisp *a = env.NewDisp(10, 10);
        a->SetDenom("a");
        TQVNumericOut *b = TQVNumericOut::CreateNew();
        b->SetDenom("b");
        env.Current()->Background()->SetBckColor(0x00123456);
        env.Strip()->AddTab();
        env.Strip()->SelectTab(1);
        env.Strip()->SetCaption(1, "Zweites");
        TQVNumericDisp *c = env.NewDisp(300, 200);
        c->SetDenom("c");
        // These settings belong to the second sheet and the background colour above to the first.
        // A mix-up of the two while loading would show in the checks.
        env.Current()->Background()->SetEditColor(0x00654321);
        env.Current()->Background()->SetPicMode(pmStretch);
        env.Current()->Background()->SetPicWidth(640);
        env.Strip()->SelectTab(0);

        env.Host->EnterEditMode();
        env.Press(View(a), {15, 15});
        env.Move(View(a), {92, 57});
        // From (15, 15) to (92, 57) is 77 right and 42 down, which takes a from (10, 10) to (87,
        // 52). The values are off the 10-pixel grid, so a drag does not snap as the arrow keys do.
        env.Release(View(a), {92, 57});
        ASSERT_EQ(a->pos(), QPoint(87, 52));
        env.Edit().SetRightClicked(View(b));
        // b was created after a and so lay above it. Sending it back makes the saved order differ
        // from the order of creation, which is what the stacking check needs.
        env.Host->MenuItem_ToBackClick();

        const QByteArray saved = env.Save();
        env.Load(saved);
        // Exactly two sheets: the file's sheets replace the ones that were open and are not added
        // to them.
        ASSERT_EQ(env.Host->Sheets().Count(), 2);
        const auto &first = env.SheetAt(0)->Elements();
        ASSERT_EQ(first.size(), 2u);
        EXPECT_EQ(first[0]->Denom(), "b"); // sent to the back: still bottom-most
        EXPECT_EQ(first[1]->Denom(), "a");
        EXPECT_EQ(first[1]->pos(), QPoint(87, 52));
        const auto &second = env.SheetAt(1)->Elements();
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(second[0]->pos(), QPoint(300, 200));
        EXPECT_EQ(env.SheetAt(0)->Background()->BckColor(), 0x00123456u);
        EXPECT_EQ(env.SheetAt(1)->Background()->EditColor(), 0x00654321u);
        EXPECT_EQ(env.SheetAt(1)->Background()->PicMode(), int(pmStretch));
        EXPECT_EQ(env.SheetAt(1)->Background()->PicWidth(), 640);
        EXPECT_EQ(env.Strip()->Caption(1), "Zweites");
        // Saving again writes the same file.
        EXPECT_EQ(env.Save(), saved);
    }
}

} // namespace
