// Sheets scroll: instruments beyond the visible area are reached with the scroll bars in run and
// edit mode, and scrolling never changes where an instrument is stored.
#include "SheetEnv.h"
#include "uMain.h"
#include "uSheetScrollBox.h"

#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The work area of the main window at its designed size.
const QSize WorkArea(TMainForm::DesignWidth,
                     TMainForm::DesignHeight - TMainForm::TitleHeight - TMainForm::RibbonHeight);

// Red sits in the lowest byte, the reverse of the usual RGB notation, which is why the screen
// checks compare with QColor(255, 0, 0).
constexpr uint32_t Red = 0x000000FF; // $00BBGGRR

// Each test starts with one red instrument at 2000, 1500, outside the visible part of the sheet.
// Most tests then scroll to it, move it or drag it, and compare its stored position with what the
// box shows.
class SheetScroll : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.Host->resize(WorkArea);
        far = env.NewDisp(2000, 1500);
        far->SetBckGndColor(Red);
        env.Settle();
    }
    // The box is looked up on every call, so it follows the selected tab. After SelectTab() the
    // same expression means another sheet's box.
    TSheetScrollBox *Box() const { return env.Current()->ScrollBox(); }
    // Scrolls as far right and down as the bars go.
    void ScrollToEnd()
    {
        // The maximum is read at this moment, so the page must already have grown to its
        // instruments when this is called.
        Box()->horizontalScrollBar()->setValue(Box()->horizontalScrollBar()->maximum());
        Box()->verticalScrollBar()->setValue(Box()->verticalScrollBar()->maximum());
        env.Settle();
    }
    // The colour on screen at a point of the sheet, as the box shows it.
    QColor OnScreen(QPoint sheetPos) const
    {
        // mapTo() takes the scroll position into account: with the horizontal bar at 100, sheet x
        // 120 is viewport x 20. The point has to be scrolled into view first, or it lies outside
        // the grabbed image.
        const QPoint at = env.Current()->mapTo(Box()->viewport(), sheetPos);
        return QColor(Box()->viewport()->grab().toImage().pixel(at));
    }
    // The whole project as text, so that a test can look for the position line that would be
    // written to the file.
    QString Saved() { return QString::fromUtf8(env.Save()); }

    TSheetEnv env;
    // The sheet owns the instrument. After Clear() or NewProject() this pointer must not be used.
    TQVNumericDisp *far = nullptr;
};

TEST_F(SheetScroll, AnInstrumentBeyondTheEdgeBringsScrollBarsAndIsReachedInRunMode)
{
    // The page size expected below adds 1 to right() and bottom(), because QRect returns the last
    // pixel inside the rectangle and not the edge behind it.
    env.Host->LeaveEditMode();
    ASSERT_TRUE(Box()->isVisible());
    EXPECT_TRUE(Box()->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(Box()->verticalScrollBar()->isVisible());
    // The page reaches exactly to the instrument's lower right corner.
    EXPECT_EQ(env.Current()->size(),
              QSize(far->geometry().right() + 1, far->geometry().bottom() + 1));
    // ShownRect() is the visible part in sheet coordinates, so it can be compared with an
    // instrument's geometry without converting.
    EXPECT_FALSE(env.Current()->ShownRect().intersects(far->geometry()));

    ScrollToEnd();
    EXPECT_TRUE(env.Current()->ShownRect().contains(far->geometry()));
    EXPECT_EQ(OnScreen(far->geometry().center()), QColor(255, 0, 0));
    // Scrolling moved the page, not the instrument.
    EXPECT_EQ(far->pos(), QPoint(2000, 1500));
    EXPECT_TRUE(Saved().contains(QStringLiteral("position x=2000 y=1500")));
}

TEST_F(SheetScroll, WithNothingBeyondTheEdgeThereAreNoScrollBars)
{
    far->SetLeft(100);
    far->SetTop(100);
    env.Settle();
    EXPECT_FALSE(Box()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(Box()->verticalScrollBar()->isVisible());
    // The page does not shrink to its instruments: when they all fit, it fills the viewport. With
    // both bars hidden the viewport is as large as the box.
    EXPECT_EQ(env.Current()->size(), Box()->viewport()->size());
    EXPECT_EQ(env.Current()->geometry(), QRect(QPoint(0, 0), Box()->size()));

    // Back beyond the edge, then gone: the page follows both ways.
    far->SetLeft(1800);
    env.Settle();
    EXPECT_TRUE(Box()->horizontalScrollBar()->isVisible());
    // Only the left edge went beyond the view while the top stayed at 100, so the vertical bar
    // must stay away.
    EXPECT_FALSE(Box()->verticalScrollBar()->isVisible());
    env.Current()->Clear();
    env.Settle();
    EXPECT_FALSE(Box()->horizontalScrollBar()->isVisible());
    EXPECT_EQ(env.Current()->size(), Box()->viewport()->size());
}

TEST_F(SheetScroll, TheOverlayCoversTheWholePageAndAScrolledInstrumentIsSelected)
{
    env.Host->EnterEditMode();
    env.Settle();
    // The overlay spans the page and not just the visible part. Otherwise the scrolled instrument
    // could not be clicked below.
    EXPECT_EQ(env.Current()->EditPanel()->geometry(), env.Current()->rect());
    TEditCompView *v = EditCompOf(far);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->Picture().isNull()) << "out of sight: nothing taken yet";

    ScrollToEnd();
    // The snapshot is taken once it can be seen; it shows the instrument.
    ASSERT_FALSE(v->Picture().isNull());
    EXPECT_EQ(OnScreen(far->geometry().center()), QColor(255, 0, 0));
    // The mouse helpers take sheet coordinates, so the point stays the same wherever the page is
    // scrolled.
    const QPoint inside = far->pos() + QPoint(10, 10);
    env.Press(v, inside);
    env.Release(v, inside);
    EXPECT_EQ(env.Edit().QtyMarked(), 1);
    EXPECT_EQ(TPropertyEditor::CurrentObject(), far);
    EXPECT_EQ(far->pos(), QPoint(2000, 1500));
    EXPECT_TRUE(Saved().contains(QStringLiteral("position x=2000 y=1500")));
}

TEST_F(SheetScroll, ADragAtAScrolledPositionStoresSheetCoordinates)
{
    env.Host->EnterEditMode();
    ScrollToEnd();
    const int scrolledX = Box()->horizontalScrollBar()->value();
    ASSERT_GT(scrolledX, 0);
    TEditCompView *v = EditCompOf(far);
    // The press is 10, 10 inside the instrument. The pointer ends 40 further left and 30 further
    // up, which takes 2000, 1500 to 1960, 1470. An added scroll offset would show up in these
    // numbers.
    env.Press(v, {2010, 1510});
    env.Move(v, {1990, 1500});
    env.Move(v, {1970, 1480});
    env.Release(v, {1970, 1480});
    EXPECT_EQ(far->pos(), QPoint(1960, 1470));
    // The edit view must move together with the instrument it stands for.
    EXPECT_EQ(v->geometry(), far->geometry());
    EXPECT_TRUE(Saved().contains(QStringLiteral("position x=1960 y=1470")));
    // The page shrank to the moved instrument; the view did not jump back.
    EXPECT_EQ(env.Current()->size(),
              QSize(far->geometry().right() + 1, far->geometry().bottom() + 1));
    EXPECT_GT(Box()->horizontalScrollBar()->value(), 0);
}

TEST_F(SheetScroll, DraggingPastTheVisibleEdgeScrollsAndGrowsThePage)
{
    far->SetLeft(100);
    far->SetTop(100);
    env.Host->EnterEditMode();
    env.Settle();
    ASSERT_FALSE(Box()->horizontalScrollBar()->isVisible());
    TEditCompView *v = EditCompOf(far);
    // Taken before the drag, because scrolling changes ShownRect() and the expected positions
    // count from the original edge.
    const int edge = env.Current()->ShownRect().right();
    env.Press(v, {110, 110});
    env.Move(v, {edge + 200, 110}); // the pointer left the window on the right
    env.Settle();
    // The scrolling happens during the move, while the button is still held.
    EXPECT_GT(Box()->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(env.Current()->ShownRect().contains(QPoint(edge + 200, 110)));
    env.Release(v, {edge + 200, 110});
    env.Settle();
    // The instrument was gripped 10 from its left side, at 110 with its left at 100. A pointer at
    // edge + 200 therefore puts it at edge + 190.
    EXPECT_EQ(far->pos(), QPoint(edge + 190, 100));
    EXPECT_EQ(env.Current()->width(), far->geometry().right() + 1);
    // The moved instrument is taken again where it now shows.
    EXPECT_FALSE(EditCompOf(far)->Picture().isNull());
}

TEST_F(SheetScroll, ArrowKeysNudgeInEditModeAndScrollInRunMode)
{
    env.Host->EnterEditMode();
    env.Edit().SelectElement(far);
    // The key reaches the focused sheet first and passes the scroll box on its way up.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(env.Current(), &right);
    // One key press moves the marked instrument by 10. The scroll box must not use up the key in
    // edit mode.
    EXPECT_EQ(far->pos(), QPoint(2010, 1500));
    env.Settle();
    EXPECT_TRUE(env.Current()->ShownRect().contains(far->geometry().topLeft()))
        << "the nudged instrument is kept in sight";

    env.Host->LeaveEditMode();
    // Starting from the top leaves room to scroll down, so a value above 0 can only come from the
    // key.
    Box()->verticalScrollBar()->setValue(0);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // In run mode the sheet has no use for the key, and it goes up to the scroll box.
    QApplication::sendEvent(env.Current(), &down);
    EXPECT_GT(Box()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(far->pos(), QPoint(2010, 1500));
}

TEST_F(SheetScroll, APasteWhileScrolledShowsTheCopyAtTheOrigin)
{
    env.Host->EnterEditMode();
    ScrollToEnd();
    env.Edit().SelectElement(far);
    env.Key(Qt::Key_C, Qt::ControlModifier);
    env.Key(Qt::Key_V, Qt::ControlModifier);
    env.Settle();
    ASSERT_EQ(env.Current()->Elements().size(), 2u);
    // The pasted instrument is appended to the list, so it is the last element. The size check
    // before this also guards back().
    TQVElement *copy = env.Current()->Elements().back();
    EXPECT_EQ(copy->pos(), QPoint(0, 0));
    EXPECT_EQ(far->pos(), QPoint(2000, 1500));
    // The paste brings the view back to the origin, since the copy would otherwise lie outside the
    // scrolled view.
    EXPECT_EQ(Box()->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(Box()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(OnScreen({copy->width() / 2, 7}), QColor(255, 0, 0)) << "the copy's snapshot";
}

TEST_F(SheetScroll, TheBackgroundPictureScrollsWithThePage)
{
    QTemporaryDir dir;
    const QString path =
        TSheetEnv::WritePicture(dir.filePath("bild.png"), QSize(300, 200), QColor(10, 200, 30));
    ASSERT_FALSE(path.isEmpty());
    TSheetBckgnd *bg = env.Current()->Background();
    bg->SetPicMode(pmOrig);
    bg->SetPicFile(path);
    bg->SetBckColor(0x00FFFF00);  // cyan
    bg->SetEditColor(0x0000FFFF); // yellow
    const QColor picture(10, 200, 30), cyan(0, 255, 255), yellow(255, 255, 0);
    for (bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "edit" : "run");
        edit ? env.Host->EnterEditMode() : env.Host->LeaveEditMode();
        // This works only because the fixture's instrument at 2000 makes the page wide enough to
        // scroll by 100.
        Box()->horizontalScrollBar()->setValue(100);
        Box()->verticalScrollBar()->setValue(0);
        env.Settle();
        // The picture lies at the page's top left corner, 300 wide.
        EXPECT_EQ(OnScreen({120, 20}), picture);
        // The last pixel of the 300 by 200 picture. The two points after it lie to its right and
        // below it, where the colour of the current mode must show.
        EXPECT_EQ(OnScreen({299, 199}), picture);
        EXPECT_EQ(OnScreen({320, 20}), edit ? yellow : cyan);
        EXPECT_EQ(OnScreen({120, 220}), edit ? yellow : cyan);
    }
}

TEST_F(SheetScroll, EverySheetHasItsOwnBoxThatGoesWithIt)
{
    env.Strip()->AddTab();
    TSheet *second = env.SheetAt(1);
    // QPointer becomes null when the box is destroyed, which later proves that deleting the tab
    // also removed the box.
    QPointer<TSheetScrollBox> secondBox = second->ScrollBox();
    ASSERT_NE(secondBox, nullptr);
    EXPECT_NE(secondBox.data(), env.SheetAt(0)->ScrollBox());
    EXPECT_FALSE(secondBox->isVisible());
    ScrollToEnd();
    const int scrolled = Box()->horizontalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    env.Strip()->SelectTab(1);
    env.Settle();
    EXPECT_TRUE(secondBox->isVisible());
    EXPECT_FALSE(env.SheetAt(0)->ScrollBox()->isVisible());
    EXPECT_FALSE(secondBox->horizontalScrollBar()->isVisible());
    EXPECT_EQ(secondBox->geometry(), env.SheetAt(0)->ScrollBox()->geometry());

    env.Strip()->SelectTab(0);
    EXPECT_EQ(Box()->horizontalScrollBar()->value(), scrolled) << "each sheet keeps its place";
    env.Strip()->SelectTab(1);
    env.Strip()->DeleteTab(1);
    EXPECT_TRUE(secondBox.isNull());
    EXPECT_TRUE(Box()->isVisible());
    env.Host->NewProject();
    env.Settle();
    EXPECT_FALSE(Box()->horizontalScrollBar()->isVisible());
    EXPECT_EQ(Box()->horizontalScrollBar()->value(), 0);
}

TEST_F(SheetScroll, AReadProjectShowsScrollBarsForFarInstrumentsOnEverySheet)
{
    env.Strip()->AddTab();
    env.Strip()->SelectTab(1);
    env.NewDisp(3000, 40)->SetDenom(QStringLiteral("weit"));
    // Saving with sheet 0 selected means the wide sheet is not the one in view.
    env.Strip()->SelectTab(0);
    const QByteArray saved = env.Save();
    env.Load(saved);
    env.Settle();
    ASSERT_EQ(env.Host->Sheets().Count(), 2);
    env.Strip()->SelectTab(1);
    env.Settle();
    EXPECT_EQ(env.Current(), env.SheetAt(1));
    EXPECT_TRUE(Box()->horizontalScrollBar()->isVisible());
    EXPECT_GE(env.Current()->width(), 3000);
    // Neither the loading nor the scroll bars may alter the project: saving again gives the same
    // bytes.
    EXPECT_EQ(env.Save(), saved);
}

} // namespace
