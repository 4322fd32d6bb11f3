/*
 * Drives the property panel through TPropertyEditor's static calls with four rows of different
 * kinds. Rows are added without naming a listing and join the one created last, so the fixture
 * creates its listing first and stacks the rows at the end. Show then ties the listing to an
 * object: row accessors fill the edit fields, and committed text travels back through the setters.
 * The tests check both ends of that path, along with stacking, scrolling, hiding and the limit on
 * listings.
 */
#include "GuiInput.h"
#include "PanelEnv.h"
#include "uEENumberRows.h"
#include "uEERows.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using testsupport::Retype;
using testsupport::TypeText;

namespace {

class PanelTest : public ::testing::Test
{
protected:
    TPanelEnv Env;
    TEEListing *Listing = nullptr;
    TEEETitel *Title = nullptr;
    TEEEIntFeld *IntRow = nullptr;
    TEEEZeichenfeld *TextRow = nullptr;
    TEEELinie *Line = nullptr;

    void SetUp() override
    {
        Listing = TPropertyEditor::CreateListing();
        Title = TEEETitel::Add(QStringLiteral("Test"));
        // The accessor pair is the row's only link to data: it holds no object itself and gets the
        // shown one at each read or write.
        IntRow = TEEEIntFeld::Add(QStringLiteral("Zahl"), TARGET_ACC(GetInt, SetInt));
        TextRow = TEEEZeichenfeld::Add(QStringLiteral("Text"), TARGET_ACC(GetText, SetText));
        Line = TEEELinie::Add();
        TPropertyEditor::ArrangeRows();
    }
};

TEST_F(PanelTest, ListingStacksRowsAndStartsHidden)
{
    ASSERT_NE(Listing, nullptr);
    // The title is 40 high and sits at 0, so the next rows start at 40, 80 and 120.
    EXPECT_EQ(Listing->Rows.size(), 4u);
    EXPECT_EQ(IntRow->y(), 40);
    EXPECT_EQ(TextRow->y(), 80);
    EXPECT_EQ(Line->y(), 120);
    EXPECT_TRUE(Listing->Panel->isHidden());
    EXPECT_EQ(Listing->Panel->palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
    ASSERT_NE(TPropertyEditor::SparePanel(), nullptr);
    EXPECT_TRUE(TPropertyEditor::SparePanel()->isHidden());
}

TEST_F(PanelTest, ShowReadsEveryRowFromTheObject)
{
    TTarget a, b;
    a.Int = 1;
    a.Text = QStringLiteral("a");
    b.Int = 2;
    b.Text = QStringLiteral("b");
    TextRow->hide(); // hidden rows are read too
    TPropertyEditor::Show(Listing, &a);
    EXPECT_FALSE(Env.Area->isHidden());
    EXPECT_FALSE(Listing->Panel->isHidden());
    EXPECT_EQ(TPropertyEditor::CurrentObject(), &a);
    EXPECT_EQ(IntRow->Edit->text(), QStringLiteral("1"));
    EXPECT_EQ(TextRow->Edit->text(), QStringLiteral("a"));
    TPropertyEditor::Show(Listing, &b);
    EXPECT_EQ(IntRow->Edit->text(), QStringLiteral("2"));
    EXPECT_EQ(TextRow->Edit->text(), QStringLiteral("b"));
    // Only the object shown last may receive the edit, which is why a.Int has to stay 1.
    Retype(IntRow->Edit, QStringLiteral("5"));
    EXPECT_EQ(b.Int, 5);
    EXPECT_EQ(a.Int, 1);
}

TEST_F(PanelTest, ShowingAnotherListingHidesTheFirst)
{
    // Creating a listing also makes it the current one, so the title added next lands in it and
    // not in the fixture's listing.
    TEEListing *other = TPropertyEditor::CreateListing();
    TEEETitel::Add(QStringLiteral("Andere"));
    TTarget t;
    TPropertyEditor::Show(Listing, &t);
    TPropertyEditor::Show(other, &t);
    EXPECT_TRUE(Listing->Panel->isHidden());
    EXPECT_FALSE(other->Panel->isHidden());
    EXPECT_EQ(TPropertyEditor::CurrentListing(), other);
}

TEST_F(PanelTest, MissingListingReportsAndShowsNothing)
{
    TPropertyEditor::Show(nullptr, nullptr);
    // A fatal check, because the next line indexes the first message.
    ASSERT_EQ(Env.Messages.size(), 1u);
    EXPECT_EQ(Env.Messages[0],
              QStringLiteral("EEList nicht initialisiert! Fehlender Aufruf von EEInit in uInit?"));
    EXPECT_TRUE(Env.Area->isHidden());
}

TEST_F(PanelTest, HideAppliesAFieldStillBeingEdited)
{
    Env.Area->show();
    TTarget t;
    t.Int = 1;
    TPropertyEditor::Show(Listing, &t);
    IntRow->Edit->setFocus();
    IntRow->Edit->selectAll();
    // TypeText leaves the edit uncommitted, so Hide has to apply the pending text itself.
    TypeText(IntRow->Edit, QStringLiteral("77"));
    EXPECT_EQ(t.Int, 1); // no Enter yet
    TPropertyEditor::Hide();
    EXPECT_EQ(t.Int, 77);
    EXPECT_EQ(t.Sets, 1); // applied once, not again by the focus change
    EXPECT_TRUE(Env.Area->isHidden());
}

TEST_F(PanelTest, RefreshReReadsOnlyWhileShown)
{
    TTarget t;
    TPropertyEditor::Show(Listing, &t);
    t.Int = 42;
    TPropertyEditor::Refresh();
    EXPECT_EQ(IntRow->Edit->text(), QStringLiteral("42"));
    TPropertyEditor::Hide();
    t.Int = 43;
    TPropertyEditor::Refresh();
    EXPECT_EQ(IntRow->Edit->text(), QStringLiteral("42"));
    EXPECT_EQ(TPropertyEditor::CurrentObject(), &t); // kept while hidden
}

TEST_F(PanelTest, ArrangeRowsClosesGapsOfHiddenRows)
{
    IntRow->hide();
    TPropertyEditor::ArrangeRows();
    // With the 40 high number row hidden, the text row moves up from 80 to 40 and the line from
    // 120 to 80.
    EXPECT_EQ(Title->y(), 0);
    EXPECT_EQ(TextRow->y(), 40);
    EXPECT_EQ(Line->y(), 80);
    IntRow->show();
    TextRow->hide();
    TPropertyEditor::ArrangeRows();
    EXPECT_EQ(IntRow->y(), 40);
    EXPECT_EQ(Line->y(), 80);
}

TEST_F(PanelTest, ArrangingOneListingLeavesTheCurrentOneAlone)
{
    // An object may hide rows of its own listing while another listing is shown.
    TEEListing *other = TPropertyEditor::CreateListing();
    auto *otherTitle = TEEETitel::Add(QStringLiteral("Andere"));
    auto *otherInt = TEEEIntFeld::Add(QStringLiteral("Zahl"), TARGET_ACC(GetInt, SetInt));
    TPropertyEditor::ArrangeRows();
    ASSERT_EQ(TPropertyEditor::CurrentListing(), other);
    // Hiding a row does not move the others by itself. If the next call stacked this listing too,
    // otherInt would jump from 40 to 0.
    otherTitle->hide();
    IntRow->hide();
    TPropertyEditor::ArrangeRows(Listing);
    EXPECT_EQ(TextRow->y(), 40);
    EXPECT_EQ(Line->y(), 80);
    EXPECT_EQ(otherInt->y(), 40);          // not re-stacked
    TPropertyEditor::ArrangeRows(nullptr); // nothing to do
    EXPECT_EQ(TextRow->y(), 40);
}

TEST_F(PanelTest, ListingsTallerThanTheAreaScroll)
{
    // Three rows of 40 and the line of 1 make 121.
    EXPECT_EQ(Listing->Panel->minimumHeight(), 40 + 40 + 40 + 1);
    TEEListing *tall = TPropertyEditor::CreateListing();
    for (int i = 0; i < 40; ++i)
        TEEEIntFeld::Add(QStringLiteral("Zahl"), TARGET_ACC(GetInt, SetInt));
    TPropertyEditor::ArrangeRows();
    TTarget t;
    Env.Area->resize(400, 300);
    Env.Area->show();
    TPropertyEditor::Show(tall, &t);
    QScrollArea *scroll = nullptr;
    // Climbs the parent chain from the panel and stops at the first scroll area, or at null when
    // there is none.
    for (QWidget *w = tall->Panel; w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea *>(w);
    ASSERT_NE(scroll, nullptr);
    // Runs the pending layout events, so that the panel height and the scroll range are up to date
    // before they are read.
    QApplication::processEvents();
    EXPECT_EQ(tall->Panel->height(), 40 * 40);
    // The rows need 1600 and the viewport is at most 300 high, so the range is at least 1300; a
    // frame around it can only enlarge the range.
    EXPECT_GE(scroll->verticalScrollBar()->maximum(), 40 * 40 - 300);
    // The last row can be scrolled into view.
    scroll->ensureWidgetVisible(tall->Rows.back());
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
}

TEST_F(PanelTest, AccessorsIgnoreObjectsOfAnotherClass)
{
    QObject stranger;
    // A plain QObject is not a TTarget: the getter yields 0 for it and the setter drops the value,
    // so the field returns to 0 after the edit.
    TPropertyEditor::Show(Listing, &stranger);
    EXPECT_EQ(IntRow->Edit->text(), QStringLiteral("0"));
    Retype(IntRow->Edit, QStringLiteral("5")); // must not touch the stranger
    EXPECT_EQ(IntRow->Edit->text(), QStringLiteral("0"));
}

TEST(PanelLimitTest, AtMostOneHundredListings)
{
    TPanelEnv env;
    for (int i = 0; i < TPropertyEditor::MaxListings; ++i)
        ASSERT_NE(TPropertyEditor::CreateListing(), nullptr);
    EXPECT_EQ(TPropertyEditor::CreateListing(), nullptr);
    // The failed creation leaves the last valid listing current, so adding rows still works.
    EXPECT_EQ(TEEETitel::Add(QStringLiteral("x")) != nullptr, true); // goes to the last one
    EXPECT_EQ(TPropertyEditor::ListingCount(), 100);
}

} // namespace
