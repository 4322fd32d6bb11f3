/*
 * Checks the mode bar's tab layout, selection rules and painting. Each test gets a new bar with
 * nothing selected, changes the selection by call or by mouse press, and compares the tabs'
 * rectangles and the indices recorded from OnChange. Tests that look at one step only select a tab
 * first and then clear that record.
 */
#include "uTabBar.h"
#include "ControlEvents.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ctlevents;

namespace {

class TabBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(954, 100);
        bar = TTabBar::CreateModeBar(host.get());
        bar->setGeometry(120, 0, 954 - 255, 30);
        host->show();
        QObject::connect(bar, &TTabBar::OnChange, [this](TTabBar *b) {
            ASSERT_EQ(b, bar);
            changes.push_back(b->SelectedIndex());
        });
    }

    void ExpectGeometry()
    {
        for (int i = 0; i < bar->Count(); ++i) {
            // Tabs are 100 wide with a gap of one pixel. The selected one grows to 104 by 30 and
            // starts 2 further left, so it covers the gaps and one column of each neighbour: tab 2
            // moves from x = 204 to 202, the last column of tab 1.
            const int x = 2 + i * 101;
            EXPECT_EQ(bar->TabX(i), x);
            const QRect want =
                i == bar->SelectedIndex() ? QRect(x - 2, 0, 104, 30) : QRect(x, 4, 100, 26);
            EXPECT_EQ(bar->Tab(i)->geometry(), want) << "tab " << i;
            EXPECT_EQ(bar->Tab(i)->Selected(), i == bar->SelectedIndex());
        }
    }

    std::unique_ptr<QWidget> host;
    TTabBar *bar = nullptr;
    std::vector<int> changes;
};

TEST_F(TabBarTest, FiveModeTabsSideBySide)
{
    ASSERT_EQ(bar->Count(), 5);
    const QStringList want = {"Ausführen", "Bearbeiten", "Konsole", "Terminal", "Schnittstelle"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bar->Tab(i)->Caption(), want[i]);
    // -1 means no selection, so the geometry check expects all five tabs in their small form.
    EXPECT_EQ(bar->SelectedIndex(), -1);
    ExpectGeometry();
}

TEST_F(TabBarTest, SelectingRaisesTheTabAndReportsOnce)
{
    bar->SelectTab(0);
    ExpectGeometry();
    bar->SelectTab(1);
    ExpectGeometry();
    EXPECT_EQ(changes, (std::vector<int>{0, 1}));
}

TEST_F(TabBarTest, CurrentOrMissingIndexDoesNothing)
{
    bar->SelectTab(1);
    changes.clear();
    // 1 is already current, 5 is just past the last tab, and -1 must not clear the selection.
    for (int i : {1, -1, 5, 42})
        bar->SelectTab(i);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(bar->SelectedIndex(), 1);
}

TEST_F(TabBarTest, PressingATabSwitchesTheMode)
{
    bar->SelectTab(1);
    changes.clear();
    Press(bar->Tab(3), QPoint(50, 10));
    Release(bar->Tab(3), QPoint(50, 10));
    EXPECT_EQ(bar->SelectedIndex(), 3);
    Press(bar->Tab(3), QPoint(50, 10)); // already selected
    Press(bar->Tab(4), QPoint(50, 10), Qt::RightButton);
    // One entry covers four mouse events: the release, the press on the selected tab and the right
    // button add nothing.
    EXPECT_EQ(changes, (std::vector<int>{3}));
    ExpectGeometry();
}

TEST_F(TabBarTest, SelectedTabCoversTheBarTopOthersLeaveItShowing)
{
    bar->SelectTab(2);
    const QImage img = bar->grab().toImage();
    // The last tab ends at x = 505, so 600 is bare bar. Unselected tabs start at row 4, which
    // leaves row 2 to the bar.
    EXPECT_EQ(PixelAt(img, 600, 15), TTabBar::BarColour); // beyond the tabs
    EXPECT_EQ(PixelAt(img, 50, 2), TTabBar::BarColour);   // above an unselected tab
    EXPECT_EQ(PixelAt(img, 2 + 101, 20), 0x808080u);      // frame of an unselected tab
    EXPECT_NE(PixelAt(img, 2 + 2 * 101 + 10, 2), TTabBar::BarColour);
    EXPECT_EQ(PixelAt(img, 2 + 2 * 101 - 2, 15), 0x808080u); // selected frame, 2 further left
}

} // namespace
