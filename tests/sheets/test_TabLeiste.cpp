/*
 * Drives the tab strip through its methods and through simulated mouse and key events, then checks
 * captions, selection, layout, painting and the signals sent. A mirror connected to the strip
 * rebuilds the list of sheets from those signals alone, so a wrong index or a wrong signal order
 * makes the two differ. The fixture creates the strip with one tab and attaches the mirror. Tests
 * add tabs, clear the log, act, and compare the log and the mirror with the strip. Parameterised
 * tables cover deleting, moving and clicking, and a narrower strip with ten tabs covers scrolling.
 */
#include "uTabLeiste.h"
#include "ControlEvents.h"
#include "uTab.h"
#include "uTabArrow.h"

#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace ctlevents;

namespace {

// Stands in for the sheet list: follows only the strip's events, the way the real one does,
// and records them.
struct SheetMirror
{
    // Names in the order the signals imply. They are not read again from the strip, or the
    // comparison would prove nothing.
    std::vector<std::string> sheets;
    std::string current;
    // One entry per signal in order of arrival, such as "change:0" or "move:1,2".
    std::vector<std::string> log;

    // Copies the present tabs first, since no signal reports those that already exist. The lambdas
    // keep a pointer to this object, so it must not be copied or moved afterwards.
    void Attach(TTabLeiste *s)
    {
        for (int i = 0; i < s->Count(); ++i)
            sheets.push_back(s->Caption(i).toStdString());
        current = sheets.at(size_t(s->ActiveIndex()));
        QObject::connect(s, &TTabLeiste::OnChange, [this](TTabLeiste *t) {
            // .at(): the selected index must name an existing sheet at this moment.
            current = sheets.at(size_t(t->ActiveIndex()));
            log.push_back("change:" + std::to_string(t->ActiveIndex()));
        });
        QObject::connect(s, &TTabLeiste::OnAdd, [this](TTabLeiste *t) {
            // A new tab is expected at the end, and already counted when the signal arrives.
            sheets.push_back(t->Caption(t->Count() - 1).toStdString());
            log.push_back("add");
        });
        QObject::connect(s, &TTabLeiste::OnDelete, [this](TTabLeiste *, int i) {
            // The index is the one the tab had before its deletion, which is still its place in
            // this list.
            sheets.erase(sheets.begin() + i);
            log.push_back("delete:" + std::to_string(i));
        });
        QObject::connect(s, &TTabLeiste::OnMove, [this](TTabLeiste *, int from, int to) {
            // A move is an exchange of two neighbours, so swapping is enough.
            std::swap(sheets.at(size_t(from)), sheets.at(size_t(to)));
            log.push_back("move:" + std::to_string(from) + "," + std::to_string(to));
        });
    }
};

class TabLeisteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(900, 100);
        // The host is the parent and deletes the strip, so the fixture keeps only a plain pointer
        // to it.
        strip = new TTabLeiste(host.get());
        QFont f = strip->font();
        f.setPixelSize(11); // keeps every "Blatt n" caption at the 80-pixel minimum width
        strip->setFont(f);
        strip->setGeometry(0, 0, 800, 20);
        // Child widgets count as visible only when their parent is shown, and the tests ask
        // isVisible() of the rename field.
        host->show();
        mirror.Attach(strip);
    }

    void AddTabs(int n)
    {
        for (int i = 0; i < n; ++i)
            strip->AddTab();
        // Clears the "add" entries, so a test's log holds only what the test itself caused.
        mirror.log.clear();
    }

    // The tabs as the strip orders them, and the sheet the mirror shows, must agree.
    void ExpectInStep()
    {
        // A failing ASSERT leaves only this helper and not the calling test, but it keeps the loop
        // below from indexing past the mirror's list.
        ASSERT_EQ(int(mirror.sheets.size()), strip->Count());
        for (int i = 0; i < strip->Count(); ++i)
            EXPECT_EQ(mirror.sheets[size_t(i)], strip->Caption(i).toStdString()) << "tab " << i;
        EXPECT_EQ(mirror.current, strip->Caption(strip->ActiveIndex()).toStdString());
        // Exactly the selected tab may be active, which also catches a tab left active after a
        // change.
        for (int i = 0; i < strip->Count(); ++i)
            EXPECT_EQ(strip->Tab(i)->Active(), i == strip->ActiveIndex()) << "tab " << i;
    }

    std::vector<std::string> Captions() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < strip->Count(); ++i)
            out.push_back(strip->Caption(i).toStdString());
        return out;
    }

    // In the tab's own coordinates, as its mouse events need them, and not in those of the strip.
    QPoint TabCentre(int i) const { return strip->Tab(i)->rect().center(); }

    std::unique_ptr<QWidget> host;
    TTabLeiste *strip = nullptr;
    SheetMirror mirror;
};

using Log = std::vector<std::string>;
using Names = std::vector<std::string>;

TEST_F(TabLeisteTest, StartsWithOneSelectedTabAndTheStripColours)
{
    EXPECT_EQ(strip->Count(), 1);
    EXPECT_EQ(strip->Caption(0), "Blatt 1");
    EXPECT_EQ(strip->ActiveIndex(), 0);
    EXPECT_TRUE(strip->Tab(0)->Active());
    EXPECT_EQ(strip->StripColour(), 0xD2EAECu);
    EXPECT_EQ(strip->HalfHeight(), 10);
    // An index without a tab gives "-", both past the end and below zero.
    EXPECT_EQ(strip->Caption(1), "-");
    EXPECT_EQ(strip->Caption(-1), "-");
    EXPECT_FALSE(strip->RenameEdit()->isVisible());
    EXPECT_FALSE(strip->LeftArrow()->Usable());
    EXPECT_FALSE(strip->RightArrow()->Usable());
}

TEST_F(TabLeisteTest, AddAppendsUnselectedTabsNamedByCountAndReportsEach)
{
    strip->AddTab();
    strip->AddTab();
    EXPECT_EQ(Captions(), (Names{"Blatt 1", "Blatt 2", "Blatt 3"}));
    EXPECT_EQ(mirror.log, (Log{"add", "add"}));
    // Adding does not select: the index stays at 0 and no "change" was logged.
    EXPECT_EQ(strip->ActiveIndex(), 0);
    ExpectInStep();
}

TEST_F(TabLeisteTest, SelectIgnoresCurrentAndMissingIndexes)
{
    AddTabs(2);
    // With three tabs, 0 is already selected and the other values name no tab. None of them may
    // send a signal.
    for (int i : {0, -1, 3, 100})
        strip->SelectTab(i);
    EXPECT_TRUE(mirror.log.empty());
    EXPECT_EQ(strip->ActiveIndex(), 0);

    strip->SelectTab(2);
    strip->SelectTab(1);
    EXPECT_EQ(mirror.log, (Log{"change:2", "change:1"}));
    EXPECT_EQ(strip->ActiveIndex(), 1);
    // The index selected before the last change, here 2 from the first of the two calls.
    EXPECT_EQ(strip->PreviousIndex(), 2);
    ExpectInStep();
}

TEST_F(TabLeisteTest, SelectedTabIsWiderAndReachesLeftOverItsNeighbour)
{
    AddTabs(2);
    const int hh = strip->HalfHeight();
    const QRect before = strip->Tab(1)->geometry();
    strip->SelectTab(1);
    const QRect after = strip->Tab(1)->geometry();
    // The selected tab grows by HalfHeight to the left only. Its right edge stays, so the tabs
    // after it do not shift.
    EXPECT_EQ(after.left(), before.left() - hh);
    EXPECT_EQ(after.width(), before.width() + hh);
    EXPECT_EQ(after.right(), before.right());
    EXPECT_EQ(strip->Tab(0)->width(), strip->TabWidth(0));
    // The left arrow and Home come first.
    EXPECT_EQ(strip->Tab(0)->x(), TTabArrow::ArrowWidth + hh + 10);
}

// Starting from three tabs, expectActive is counted after the deletion, while the indexes in
// expectLog are those at the time of the signal.
struct DeleteCase
{
    int active;
    int deleted;
    int expectActive;
    Log expectLog;
    Names expectNames;
};

class TabLeisteDeleteTest : public TabLeisteTest, public ::testing::WithParamInterface<DeleteCase>
{
};

TEST_P(TabLeisteDeleteTest, KeepsSelectionAndSheetsInStep)
{
    const DeleteCase &c = GetParam();
    AddTabs(2);
    strip->SelectTab(c.active);
    // SelectTab() may have logged a change of its own, which does not belong to the deletion.
    mirror.log.clear();
    strip->DeleteTab(c.deleted);
    EXPECT_EQ(strip->ActiveIndex(), c.expectActive);
    EXPECT_EQ(mirror.log, c.expectLog);
    EXPECT_EQ(Captions(), c.expectNames);
    ExpectInStep();
}

// Deleting the selected tab first selects its left neighbour, or the right one for tab 0, and
// reports the deletion afterwards. Deleting 0 of three thus logs "change:1" while "Blatt 2" still
// has index 1, and the index ends at 0. Deleting a tab before the selected one lowers the index
// from 2 to 1 without a "change", as the selected tab is the same. Indexes 3 and -1 do nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabLeisteDeleteTest,
    ::testing::Values(DeleteCase{1, 1, 0, {"change:0", "delete:1"}, {"Blatt 1", "Blatt 3"}},
                      DeleteCase{0, 0, 0, {"change:1", "delete:0"}, {"Blatt 2", "Blatt 3"}},
                      DeleteCase{2, 2, 1, {"change:1", "delete:2"}, {"Blatt 1", "Blatt 2"}},
                      DeleteCase{2, 0, 1, {"delete:0"}, {"Blatt 2", "Blatt 3"}},
                      DeleteCase{0, 2, 0, {"delete:2"}, {"Blatt 1", "Blatt 2"}},
                      DeleteCase{1, 3, 1, {}, {"Blatt 1", "Blatt 2", "Blatt 3"}},
                      DeleteCase{1, -1, 1, {}, {"Blatt 1", "Blatt 2", "Blatt 3"}}),
    [](const auto &info) {
        const DeleteCase &c = info.param;
        // GoogleTest allows no minus sign in a test name, so -1 is written as "Minus1".
        return "Active" + std::to_string(c.active) + "Delete" +
               (c.deleted < 0 ? std::string("Minus1") : std::to_string(c.deleted));
    });

TEST_F(TabLeisteTest, TheOnlyTabIsNeverDeleted)
{
    strip->DeleteTab(0);
    EXPECT_EQ(strip->Count(), 1);
    EXPECT_TRUE(mirror.log.empty());
}

TEST_F(TabLeisteTest, NewTabAfterADeleteRepeatsANumber)
{
    AddTabs(2);
    // Two tabs remain, so the next one is named for being the third and "Blatt 3" exists twice.
    // Captions therefore cannot serve to identify a sheet.
    strip->DeleteTab(1);
    strip->AddTab();
    EXPECT_EQ(Captions(), (Names{"Blatt 1", "Blatt 3", "Blatt 3"}));
}

// tab is the tab to move and active the one selected before. expectActive is where the selected
// tab ends up.
struct MoveCase
{
    bool right;
    int tab;
    int active;
    int expectActive;
    Log expectLog;
    Names expectNames;
};

class TabLeisteMoveTest : public TabLeisteTest, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(TabLeisteMoveTest, KeepsSelectionOnTheSameTab)
{
    const MoveCase &c = GetParam();
    AddTabs(2);
    strip->SelectTab(c.active);
    mirror.log.clear();
    if (c.right)
        strip->MoveRight(c.tab);
    else
        strip->MoveLeft(c.tab);
    EXPECT_EQ(strip->ActiveIndex(), c.expectActive);
    EXPECT_EQ(mirror.log, c.expectLog);
    EXPECT_EQ(Captions(), c.expectNames);
    ExpectInStep();
}

// The signal names the lower index first in both directions, so moving tab 1 right and moving tab
// 2 left both log "move:1,2". Moving tab 0 right while tab 1 is selected pushes the selected tab
// to index 0. No "change" is sent, since the same tab stays selected. Moves past either end and
// the index -1 do nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabLeisteMoveTest,
    ::testing::Values(MoveCase{true, 1, 1, 2, {"move:1,2"}, {"Blatt 1", "Blatt 3", "Blatt 2"}},
                      MoveCase{true, 0, 1, 0, {"move:0,1"}, {"Blatt 2", "Blatt 1", "Blatt 3"}},
                      MoveCase{true, 0, 2, 2, {"move:0,1"}, {"Blatt 2", "Blatt 1", "Blatt 3"}},
                      MoveCase{false, 2, 2, 1, {"move:1,2"}, {"Blatt 1", "Blatt 3", "Blatt 2"}},
                      MoveCase{false, 1, 0, 1, {"move:0,1"}, {"Blatt 2", "Blatt 1", "Blatt 3"}},
                      MoveCase{true, 2, 0, 0, {}, {"Blatt 1", "Blatt 2", "Blatt 3"}},
                      MoveCase{false, 0, 0, 0, {}, {"Blatt 1", "Blatt 2", "Blatt 3"}},
                      MoveCase{true, -1, 0, 0, {}, {"Blatt 1", "Blatt 2", "Blatt 3"}}),
    [](const auto &info) {
        const MoveCase &c = info.param;
        return std::string(c.right ? "Right" : "Left") +
               (c.tab < 0 ? std::string("Minus1") : std::to_string(c.tab)) + "Active" +
               std::to_string(c.active);
    });

TEST_F(TabLeisteTest, MenuOffersTheCommandsInOrder)
{
    QStringList texts;
    for (QAction *a : strip->Menu()->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, QStringList({"Neues Blatt", "Blatt Löschen", "-", "Nach Links", "Nach Rechts",
                                  "-", "Umbenennen"}));
}

// offset is the way from press to release, and counts tells whether this still is a click.
struct DragCase
{
    Qt::MouseButton button;
    QPoint offset;
    bool counts;
};

class TabLeisteDragTest : public TabLeisteTest, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(TabLeisteDragTest, ClickCountsOnlyWithinTenPixels)
{
    const DragCase &c = GetParam();
    AddTabs(2);
    // Tab 2 is pressed while tab 0 is selected, so a selection can be told from no reaction.
    TTab *tab = strip->Tab(2);
    const QPoint start = TabCentre(2);
    Press(tab, start, c.button);
    MoveHeld(tab, start + c.offset, c.button);
    Release(tab, start + c.offset, c.button);
    EXPECT_EQ(tab->Moved(), !c.counts);
    // A left click selects and opens no menu. A right click opens the menu for the tab and leaves
    // the selection alone.
    if (c.button == Qt::LeftButton) {
        EXPECT_EQ(strip->ActiveIndex(), c.counts ? 2 : 0);
        EXPECT_FALSE(strip->Menu()->isVisible());
    } else {
        EXPECT_EQ(strip->Menu()->isVisible(), c.counts);
        // MenuTab() is -1 as long as the menu has not been opened on a tab.
        EXPECT_EQ(strip->MenuTab(), c.counts ? 2 : -1);
        EXPECT_EQ(strip->ActiveIndex(), 0);
    }
    strip->Menu()->hide();
}

// Each axis is measured by itself: 10 in both directions is still a click although the diagonal is
// longer than 10, while 11 on one axis is a drag.
INSTANTIATE_TEST_SUITE_P(Cases, TabLeisteDragTest,
                         ::testing::Values(DragCase{Qt::LeftButton, {0, 0}, true},
                                           DragCase{Qt::LeftButton, {10, -10}, true},
                                           DragCase{Qt::LeftButton, {11, 0}, false},
                                           DragCase{Qt::LeftButton, {0, -11}, false},
                                           DragCase{Qt::RightButton, {3, 2}, true},
                                           DragCase{Qt::RightButton, {-10, 10}, true},
                                           DragCase{Qt::RightButton, {-11, 0}, false},
                                           DragCase{Qt::RightButton, {0, 11}, false}),
                         [](const auto &info) {
                             const DragCase &c = info.param;
                             // Writes the sign as a letter to get a valid test name: an offset of
                             // 10, -10 with the left button becomes "LeftP10_M10".
                             auto n = [](int v) {
                                 return (v < 0 ? "M" : "P") + std::to_string(std::abs(v));
                             };
                             return std::string(c.button == Qt::LeftButton ? "Left" : "Right") +
                                    n(c.offset.x()) + "_" + n(c.offset.y());
                         });

TEST_F(TabLeisteTest, ReleaseOfAnotherButtonIsNoClick)
{
    AddTabs(1);
    TTab *tab = strip->Tab(1);
    // Press and release must come from the same button. The mixed pair neither selects the tab nor
    // opens the menu.
    Press(tab, TabCentre(1), Qt::RightButton);
    Release(tab, TabCentre(1), Qt::LeftButton);
    EXPECT_EQ(strip->ActiveIndex(), 0);
    EXPECT_FALSE(strip->Menu()->isVisible());
}

TEST_F(TabLeisteTest, MenuCommandsApplyToTheTabTheMenuWasOpenedOn)
{
    AddTabs(2);
    auto action = [&](const QString &text) {
        for (QAction *a : strip->Menu()->actions())
            if (a->text() == text)
                return a;
        // The cast gives both return statements the same type, which the lambda's return type
        // deduction needs.
        return static_cast<QAction *>(nullptr);
    };
    Click(strip->Tab(1), TabCentre(1), Qt::RightButton);
    ASSERT_EQ(strip->MenuTab(), 1);
    action("Nach Rechts")->trigger();
    EXPECT_EQ(Captions(), (Names{"Blatt 1", "Blatt 3", "Blatt 2"}));
    // The menu tab is the tab, not the index: it moved along.
    EXPECT_EQ(strip->MenuTab(), 2);
    // Deletes "Blatt 2" at its new index 2. Had the menu kept index 1, "Blatt 3" would be gone
    // instead.
    action("Blatt Löschen")->trigger();
    EXPECT_EQ(Captions(), (Names{"Blatt 1", "Blatt 3"}));
    EXPECT_EQ(strip->MenuTab(), -1);
    action("Blatt Löschen")->trigger(); // the menu tab is gone: nothing to delete
    EXPECT_EQ(strip->Count(), 2);
    // Adding needs no menu tab, so it works although MenuTab() is -1.
    action("Neues Blatt")->trigger();
    EXPECT_EQ(Captions(), (Names{"Blatt 1", "Blatt 3", "Blatt 3"}));
    // A single "delete" entry confirms that the second deletion had no effect.
    EXPECT_EQ(mirror.log, (Log{"move:1,2", "delete:2", "add"}));
    ExpectInStep();
    strip->Menu()->hide();
}

TEST_F(TabLeisteTest, RenameEditsInPlaceAndTheWidthFollows)
{
    AddTabs(2);
    strip->Rename(1);
    QLineEdit *edit = strip->RenameEdit();
    ASSERT_TRUE(edit->isVisible());
    // The field covers the tab exactly and starts with its present caption.
    EXPECT_EQ(edit->geometry(), strip->Tab(1)->geometry());
    EXPECT_EQ(edit->text(), "Blatt 2");

    // Wide enough to exceed the maximum, so the width must stop at MaxTabWidth.
    const QString longName(60, QLatin1Char('W'));
    edit->setText(longName);
    Key(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(strip->Caption(1), longName);
    EXPECT_EQ(strip->TabWidth(1), TTabLeiste::MaxTabWidth);
    EXPECT_EQ(strip->Tab(1)->width(), TTabLeiste::MaxTabWidth);
    // The following tab moves along with the new width. Neither tab is selected, so no HalfHeight
    // enters the sum.
    EXPECT_EQ(strip->Tab(2)->x(), strip->Tab(1)->x() + TTabLeiste::MaxTabWidth);
    // Renaming sends none of the four signals that the mirror follows.
    EXPECT_TRUE(mirror.log.empty());
}

TEST_F(TabLeisteTest, PressingATabEndsARename)
{
    AddTabs(1);
    strip->Rename(0);
    strip->RenameEdit()->setText("Motor");
    // One click does two things: it takes over the text typed for tab 0 and selects tab 1.
    Click(strip->Tab(1), TabCentre(1));
    EXPECT_FALSE(strip->RenameEdit()->isVisible());
    EXPECT_EQ(strip->Caption(0), "Motor");
    EXPECT_EQ(strip->ActiveIndex(), 1);
}

TEST_F(TabLeisteTest, DeletingTheTabBeingRenamedDropsTheRename)
{
    AddTabs(2);
    strip->Rename(2);
    strip->RenameEdit()->setText("weg");
    strip->DeleteTab(2);
    EXPECT_FALSE(strip->RenameEdit()->isVisible());
    // Return in the hidden field must not put "weg" on another tab, now that the renamed one is
    // gone.
    Key(strip->RenameEdit(), Qt::Key_Return);
    EXPECT_EQ(Captions(), (Names{"Blatt 1", "Blatt 2"}));
}

TEST_F(TabLeisteTest, TabWidthIsBoldCaptionPlusSlantWithinLimits)
{
    QFont bold = strip->font();
    // Widths are measured in bold for each tab, so the font is made bold here to get the same
    // numbers.
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int hh = strip->HalfHeight();
    for (const QString &caption :
         {QString("A"), QString("Drehzahl Messung"), QString("Drehzahl und Temperaturen"),
          QString(80, QLatin1Char('M'))}) {
        strip->SetCaption(0, caption);
        const int raw = fm.horizontalAdvance(caption) + hh + 6;
        // The captions cover both limits: "A" is raised to 80 and eighty letters are cut to 200.
        EXPECT_EQ(strip->TabWidth(0), std::clamp(raw, 80, 200)) << caption.toStdString();
        // Selected: HalfHeight wider.
        EXPECT_EQ(strip->Tab(0)->width(), strip->TabWidth(0) + hh);
    }
    strip->SetCaption(5, "x"); // no such tab
    EXPECT_EQ(strip->Caption(5), "-");
}

// 400 pixels leave room for four 80-pixel tabs beside the arrows and Home.
class TabLeisteScrollTest : public TabLeisteTest
{
protected:
    void SetUp() override
    {
        // The base class has to create the strip before it can be made narrower.
        TabLeisteTest::SetUp();
        strip->setGeometry(0, 0, 400, 20);
        AddTabs(9);
        // The expected ranges hold only for tabs exactly 80 wide. If the fonts differ, the test
        // stops here instead of failing later with misleading indexes.
        for (int i = 0; i < strip->Count(); ++i)
            ASSERT_EQ(strip->TabWidth(i), 80) << "fonts too wide for this layout";
    }

    std::vector<int> Shown() const
    {
        std::vector<int> out;
        for (int i = 0; i < strip->Count(); ++i)
            if (!strip->Tab(i)->isHidden())
                out.push_back(i);
        return out;
    }

    void ExpectRange(int first, int last)
    {
        EXPECT_EQ(strip->FirstVisible(), first);
        EXPECT_EQ(strip->LastVisible(), last);
        std::vector<int> want;
        for (int i = first; i <= last; ++i)
            want.push_back(i);
        EXPECT_EQ(Shown(), want);
        // An arrow is usable exactly when tabs are hidden on its side, and Home follows the same
        // condition as the left arrow.
        EXPECT_EQ(strip->LeftArrow()->Usable(), first > 0);
        EXPECT_EQ(strip->Home()->HiddenLeft(), first > 0);
        EXPECT_EQ(strip->RightArrow()->Usable(), last < strip->Count() - 1);
    }
};

// With ten tabs and four to a page, the first step goes from 0-3 to 4-7. A further full page would
// show only 8 and 9, so the range stops at 6-9. Going back gives 2-5, and the next step is cut off
// at 0-3.
TEST_F(TabLeisteScrollTest, ArrowsPageThroughTheTabs)
{
    ExpectRange(0, 3);
    strip->ScrollLeft(); // nothing hidden on the left
    ExpectRange(0, 3);
    Click(strip->RightArrow(), QPoint(10, 10));
    ExpectRange(4, 7);
    strip->ScrollRight(); // the rest fits: as many as fit up to the last
    ExpectRange(6, 9);
    strip->ScrollRight();
    ExpectRange(6, 9);
    Click(strip->LeftArrow(), QPoint(10, 10));
    ExpectRange(2, 5);
    strip->ScrollLeft();
    ExpectRange(0, 3);
    // Scrolling changes only what is shown and leaves the selection alone.
    EXPECT_TRUE(mirror.log.empty());
}

TEST_F(TabLeisteScrollTest, SelectingAHiddenTabScrollsItToTheEnd)
{
    strip->SelectTab(8);
    // The selected tab becomes the last one shown, with the three before it filling the row.
    ExpectRange(5, 8);
    EXPECT_EQ(mirror.log, (Log{"change:8"}));
    // After the three tabs before it, reaching left over tab 7 by HalfHeight.
    const int x = TTabArrow::ArrowWidth + strip->HalfHeight() + 10 + 3 * 80;
    EXPECT_EQ(strip->Tab(8)->geometry(),
              QRect(x - strip->HalfHeight(), 0, 80 + strip->HalfHeight(), 20));
}

TEST_F(TabLeisteScrollTest, HomeSelectsTheTabBeforeTheFirstShown)
{
    strip->ScrollRight();
    ExpectRange(4, 7);
    Click(strip->Home(), QPoint(5, 5));
    EXPECT_EQ(strip->ActiveIndex(), 3);
    // A hidden tab on the left comes in as the first one shown, whereas one on the right comes in
    // as the last.
    ExpectRange(3, 6);
    EXPECT_EQ(mirror.log, (Log{"change:3"}));
}

TEST_F(TabLeisteScrollTest, DeletingWhileScrolledKeepsAValidRange)
{
    strip->ScrollRight();
    strip->ScrollRight();
    ExpectRange(6, 9);
    // Deleting from the end keeps each remaining index valid. Tabs 0 and 1 survive, and neither
    // was in the range 6-9 shown before, so the strip has to find a new range.
    for (int i = 9; i >= 2; --i)
        strip->DeleteTab(i);
    EXPECT_EQ(strip->Count(), 2);
    EXPECT_LT(strip->FirstVisible(), strip->Count());
    EXPECT_FALSE(Shown().empty());
    ExpectInStep();
}

TEST_F(TabLeisteScrollTest, ResetLeavesOneTabAndFiresNothing)
{
    strip->SelectTab(9);
    strip->SetCaption(0, "Anders");
    mirror.log.clear();
    strip->Reset();
    EXPECT_EQ(Captions(), (Names{"Blatt 1"}));
    EXPECT_EQ(strip->ActiveIndex(), 0);
    EXPECT_TRUE(strip->Tab(0)->Active());
    // A listener is not told about the reset and has to empty its own list. The mirror still holds
    // ten names here, which is why ExpectInStep() is not called.
    EXPECT_TRUE(mirror.log.empty());
    ExpectRange(0, 0);
}

TEST_F(TabLeisteTest, ResizeGivesTabsTheStripHeight)
{
    strip->resize(800, 30);
    EXPECT_EQ(strip->HalfHeight(), 15);
    EXPECT_EQ(strip->Tab(0)->height(), 30);
    // Home is HalfHeight + 10 wide, so 25 at a height of 30.
    EXPECT_EQ(strip->Home()->width(), 25);
    EXPECT_EQ(strip->RightArrow()->x(), 800 - 21);
}

TEST_F(TabLeisteTest, PaintsSelectedFaceInStripColourOthersSilverOnGreyStrip)
{
    AddTabs(1);
    // The rectangles are taken once. They remain usable after the selection changes, because only
    // a tab's left edge moves then.
    const QRect t0 = strip->Tab(0)->geometry();
    const QRect t1 = strip->Tab(1)->geometry();
    QImage img = strip->grab().toImage();
    EXPECT_EQ(PixelAt(img, t0.right() - 3, 3), 0xD2EAECu);
    EXPECT_EQ(PixelAt(img, t1.right() - 3, 3), 0xC0C0C0u);
    // This point lies beyond the last of the two tabs, on the empty strip.
    EXPECT_EQ(PixelAt(img, 600, 10), 0xE4E4E4u);
    // The slant of an unselected tab lets the strip show through at its lower left.
    EXPECT_EQ(PixelAt(img, t1.left() + 2, 17), 0xE4E4E4u);

    strip->SetStripColour(0x00345678);
    img = strip->grab().toImage();
    EXPECT_EQ(PixelAt(img, t0.right() - 3, 3), 0x00345678u);
    EXPECT_EQ(PixelAt(img, t1.right() - 3, 3), 0xC0C0C0u);

    strip->SelectTab(1);
    img = strip->grab().toImage();
    EXPECT_EQ(PixelAt(img, t1.right() - 3, 3), 0x00345678u);
    // Tab 1 is now selected and reaches HalfHeight over tab 0's right end. The point is taken 30
    // inside the edge to stay clear of that overlap.
    EXPECT_EQ(PixelAt(img, t0.right() - 30, 3), 0xC0C0C0u);
}

} // namespace
