// The chart widget: gestures, crosshair, context menu and saving, on the offscreen platform.
#include "ControlEvents.h"
#include "uChartWidget.h"
#include "uQVConvert.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test starts with a fresh two-curve widget showing times 0 to 20 and values 0 to 10. The
// tests speak in axis units: At turns a time and a value into a pixel, the helpers send Qt events
// there, and the result is read from the widget's state or picture.
class ChartWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The separator is set outside the widget and so outlives a test. Setting it each time
        // fixes the decimal commas that the saved table is compared with.
        SetDecimalSeparator(u',');
        Chart.resize(300, 200);
        Chart.SetAxisRange({0, 20}, {0, 10}, true);
        Plot = Chart.PlotRect();
    }

    // The widget position of time t and value v.
    QPoint At(double t, double v)
    {
        // The position follows the current view, so the same time lands on another pixel once the
        // chart is zoomed. Rounding moves it by up to half a pixel, hence the tolerances of about
        // one pixel in the tests.
        return QPoint(int(std::lround(TimeToPixel(Plot, Chart.View().ViewX(), t))),
                      int(std::lround(ValueToPixel(Plot, Chart.View().ViewY(), v))));
    }

    void Wheel(QPoint pos, int delta)
    {
        // Only the angle delta is filled in, the pixel delta stays null. Qt counts 120 for one
        // notch of an ordinary wheel; a negative delta turns the other way.
        QWheelEvent e(QPointF(pos), QPointF(Chart.mapToGlobal(pos)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Chart, &e);
    }

    void ShiftClick(QPoint pos)
    {
        // Qt reports the buttons still held after the event, so the press carries the left button
        // in that set and the release carries none.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(pos), QPointF(Chart.mapToGlobal(pos)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::ShiftModifier);
            QApplication::sendEvent(&Chart, &e);
        }
    }

    void Drag(QPoint from, QPoint to, Qt::MouseButton b)
    {
        // Both points were computed before the press, so a pan that shifts the view during the
        // drag does not shift the target.
        ctlevents::Press(&Chart, from, b);
        ctlevents::MoveHeld(&Chart, (from + to) / 2, b);
        ctlevents::MoveHeld(&Chart, to, b);
        ctlevents::Release(&Chart, to, b);
    }

    // The menu's entry with this text; fails the test where there is none.
    static QAction *Entry(QMenu *menu, const QString &text)
    {
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a;
        // The failure is not fatal and callers use the result at once, so they get an unconnected
        // action instead of null. The menu owns it as its parent.
        ADD_FAILURE() << "no entry " << text.toStdString();
        return new QAction(menu);
    }

    TChartWidget Chart{2};
    QRect Plot;
};

TEST_F(ChartWidgetTest, ARectangleDraggedDownRightZoomsIntoIt)
{
    // Values grow upwards, so going from value 8 to 2 is a drag down, and from 4 to 12 s one to
    // the right. The rectangle's edges become the view: 4 to 12 and 2 to 8.
    Drag(At(4, 8), At(12, 2), Qt::LeftButton);
    ASSERT_TRUE(Chart.IsZoomed());
    const double px = 20.0 / (Plot.width() - 1);  // one pixel in seconds
    const double py = 10.0 / (Plot.height() - 1); // one pixel in values
    EXPECT_NEAR(Chart.View().ViewX().Min, 4, px);
    EXPECT_NEAR(Chart.View().ViewX().Max, 12, px);
    EXPECT_NEAR(Chart.View().ViewY().Min, 2, py);
    EXPECT_NEAR(Chart.View().ViewY().Max, 8, py);
    EXPECT_EQ(Chart.AxisX(), (TRange{0, 20})); // the set range is untouched
}

TEST_F(ChartWidgetTest, DoubleClickOrARectangleDraggedLeftReturnsToTheSetRange)
{
    Drag(At(4, 8), At(12, 2), Qt::LeftButton);
    ASSERT_TRUE(Chart.IsZoomed());
    ctlevents::Mouse(&Chart, QEvent::MouseButtonDblClick, At(10, 5), Qt::LeftButton,
                     Qt::LeftButton);
    EXPECT_FALSE(Chart.IsZoomed());

    Drag(At(4, 8), At(12, 2), Qt::LeftButton);
    ASSERT_TRUE(Chart.IsZoomed());
    Plot = Chart.PlotRect();
    // Time 11 to 5 runs leftwards. Such a drag takes the zoom back instead of narrowing it further
    // to 5 to 11.
    Drag(At(11, 3), At(5, 7), Qt::LeftButton);
    EXPECT_FALSE(Chart.IsZoomed());
    EXPECT_EQ(Chart.View().ViewX(), (TRange{0, 20}));
}

TEST_F(ChartWidgetTest, AClickWithoutDraggingDoesNotZoom)
{
    ctlevents::Click(&Chart, At(10, 5));
    EXPECT_FALSE(Chart.IsZoomed());
}

TEST_F(ChartWidgetTest, TheWheelZoomsTheTimeAxisAroundThePointer)
{
    const QPoint pos = At(15, 5);
    // The time is read back from the whole pixel instead of taken as 15. The rounding then drops
    // out, and the point under the pointer can be checked to 1e-9.
    const double before = PixelToTime(Plot, Chart.View().ViewX(), pos.x());
    Wheel(pos, 120);
    ASSERT_TRUE(Chart.IsZoomed());
    EXPECT_NEAR(Chart.View().ViewX().Span(), 16, 1e-9);
    EXPECT_EQ(Chart.View().ViewY(), (TRange{0, 10}));
    EXPECT_NEAR(PixelToTime(Plot, Chart.View().ViewX(), pos.x()), before, 1e-9);
    // One notch scaled the span by 0.8, from 20 to 16. Two notches back divide by 0.8 twice: 16 /
    // 0.64 is 25, which is wider than the set range, so zooming out does not stop there.
    Wheel(pos, -240);
    EXPECT_NEAR(Chart.View().ViewX().Span(), 16 / 0.64, 1e-9);
}

TEST_F(ChartWidgetTest, DraggingWithTheRightButtonPansAndAPlainRightClickOpensTheMenu)
{
    // Pulling the picture 5 s to the left brings later times into view: 0 to 20 becomes 5 to 25,
    // with the span unchanged. The shifted view counts as zoomed.
    Drag(At(10, 5), At(5, 5), Qt::RightButton);
    ASSERT_TRUE(Chart.IsZoomed());
    EXPECT_NEAR(Chart.View().ViewX().Min, 5, 20.0 / Plot.width());
    EXPECT_NEAR(Chart.View().ViewX().Span(), 20, 1e-9);
    // The right button has two uses, told apart by movement: the release that ends a pan must not
    // open the menu.
    EXPECT_TRUE(Chart.findChildren<QMenu *>().isEmpty());

    ctlevents::Click(&Chart, At(10, 5), Qt::RightButton);
    const QList<QMenu *> menus = Chart.findChildren<QMenu *>();
    ASSERT_EQ(menus.size(), 1);
    QStringList texts;
    for (QAction *a : menus.front()->actions())
        texts << a->text();
    // The empty text is the separator. With no markers set, the entry for removing them is not
    // there.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Anhalten"), QStringLiteral("Automatisch skalieren"),
                                  QString(), QStringLiteral("Als Bild speichern..."),
                                  QStringLiteral("Daten speichern...")}));
    menus.front()->close();
}

TEST_F(ChartWidgetTest, TheAxisRangeMovesUnderneathAZoomWithoutDisturbingIt)
{
    Chart.ZoomTo({2, 3}, {4, 5});
    Chart.SetAxisRange({20, 40}, {0, 10}, false);
    EXPECT_TRUE(Chart.IsZoomed());
    EXPECT_EQ(Chart.View().ViewX(), (TRange{2, 3}));
    // Unzooming goes to the set range as it is now, 20 to 40, not to the 0 to 20 that held when
    // the zoom began.
    Chart.Unzoom();
    EXPECT_EQ(Chart.View().ViewX(), (TRange{20, 40}));
    Chart.ZoomTo({2, 3}, {4, 5});
    Chart.SetAxisRange({0, 20}, {0, 10}, true);
    EXPECT_FALSE(Chart.IsZoomed());
}

TEST_F(ChartWidgetTest, HoveringShowsTheNearestSampleOfEachCurve)
{
    // One row per second, so sample i lies at time i: 7.3 is nearest to sample 7 and 7.7 to sample
    // 8.
    for (int i = 0; i <= 20; ++i) {
        const double v[2] = {double(i % 10), 9.0 - i % 10};
        Chart.AppendRow(i, v);
    }
    ctlevents::Mouse(&Chart, QEvent::MouseMove, At(7.3, 1), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(Chart.HoverSample().has_value());
    EXPECT_EQ(*Chart.HoverSample(), 7);
    ctlevents::Mouse(&Chart, QEvent::MouseMove, At(7.7, 1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(*Chart.HoverSample(), 8);
    // A sample out of view is never the one shown.
    Chart.ZoomTo({30, 40}, {0, 10});
    ctlevents::Mouse(&Chart, QEvent::MouseMove, At(35, 1), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(Chart.HoverSample().has_value());
    Chart.ZoomTo({3.5, 40}, {0, 10});
    ctlevents::Mouse(&Chart, QEvent::MouseMove, At(3.6, 1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(*Chart.HoverSample(), 4);
    Chart.Unzoom();
    ctlevents::Mouse(&Chart, QEvent::MouseMove, At(7.7, 1), Qt::NoButton, Qt::NoButton);
    // The crosshair is drawn over the chart, not into its picture.
    const QImage shown = Chart.grab().toImage();
    // Images of different formats are never equal in Qt, so without the conversion this check
    // could hold even if nothing were drawn on top.
    EXPECT_NE(shown, Chart.Picture().convertToFormat(shown.format()));
    ctlevents::Leave(&Chart);
    EXPECT_FALSE(Chart.HoverSample().has_value());
    EXPECT_EQ(Chart.grab().toImage(), Chart.Picture().convertToFormat(shown.format()));
}

TEST_F(ChartWidgetTest, DataAreSavedAsATableWithTheProgramsSeparator)
{
    Chart.SetCurveName(0, QStringLiteral("max(#1;#2)"));
    Chart.SetCurveName(1, QStringLiteral("Druck"));
    const double a[2] = {1.5, -2};
    const double b[2] = {NAN, 3.25};
    Chart.AppendRow(0.2, a);
    Chart.AppendRow(0.4, b);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("daten.csv"));
    QString askedFolder;
    Chart.StartFolder = [&] { return dir.path(); };
    // This stands in for the file dialog: the menu entry asks StartFolder, hands the folder on and
    // writes to the path returned here.
    Chart.PickSaveFile = [&](const QString &, const QString &folder, const QString &filter) {
        askedFolder = folder;
        EXPECT_TRUE(filter.contains(QStringLiteral("*.csv")));
        return std::optional<QString>(path);
    };
    QMenu *menu = Chart.CreateContextMenu(&Chart);
    Entry(menu, QStringLiteral("Daten speichern..."))->trigger();
    EXPECT_EQ(askedFolder, dir.path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first name contains a semicolon and is quoted, the second is written as it is. The NaN
    // of the second row becomes an empty field between two semicolons, so later columns keep their
    // place.
    EXPECT_EQ(f.readAll().toStdString(),
              "Zeit/s;\"max(#1;#2)\";Druck\r\n0,2;1,5;-2\r\n0,4;;3,25\r\n");
}

TEST_F(ChartWidgetTest, APictureIsSavedAsPngOfTheChart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bild.png"));
    Chart.PickSaveFile = [&](const QString &, const QString &, const QString &filter) {
        EXPECT_TRUE(filter.contains(QStringLiteral("*.png")));
        return std::optional<QString>(path);
    };
    Entry(Chart.CreateContextMenu(&Chart), QStringLiteral("Als Bild speichern..."))->trigger();
    QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(300, 200));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              Chart.Picture().convertToFormat(QImage::Format_RGB32));
}

TEST_F(ChartWidgetTest, AFailedSaveSaysSoOnTheChart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fehlt/daten.csv"));
    EXPECT_FALSE(Chart.SaveData(path));
    EXPECT_FALSE(Chart.Notice().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(Chart.SaveImage(dir.filePath(QStringLiteral("fehlt/bild.png"))));
}

TEST_F(ChartWidgetTest, ACancelledDialogSavesNothing)
{
    struct Case
    {
        const char *entry;
        const char *title;
        const char *filter;
    };
    const Case cases[] = {
        {"Als Bild speichern...", "Als Bild speichern", "*.png"},
        {"Daten speichern...", "Daten speichern", "*.csv"},
    };
    QTemporaryDir dir;
    Chart.StartFolder = [&] { return dir.path(); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        QStringList asked;
        Chart.PickSaveFile = [&](const QString &title, const QString &, const QString &filter) {
            asked << title;
            EXPECT_TRUE(filter.contains(QLatin1String(c.filter))) << filter.toStdString();
            // An empty optional means that the user cancelled. This is no failure, so neither a
            // notice nor a file may follow.
            return std::optional<QString>();
        };
        Entry(Chart.CreateContextMenu(&Chart), QString::fromLatin1(c.entry))->trigger();
        EXPECT_EQ(asked, QStringList{QString::fromLatin1(c.title)});
        EXPECT_TRUE(Chart.Notice().isEmpty());
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
    }
}

TEST_F(ChartWidgetTest, SpaceOrTheMenuPausesTheViewWhilePointsAreStillStored)
{
    auto wave = [](int i) { return 5 + 4 * std::sin(i * 0.01); };
    for (int i = 0; i < 1000; ++i) {
        const double v[2] = {wave(i), 1};
        Chart.AppendRow(i * 0.01, v);
    }
    const QImage before = Chart.Picture();
    ctlevents::Key(&Chart, Qt::Key_Space);
    ASSERT_TRUE(Chart.IsPaused());
    EXPECT_TRUE(Chart.HoldsView());
    EXPECT_FALSE(Chart.IsZoomed());
    for (int i = 1000; i < 2000; ++i) { // still inside the view, but it keeps still
        // The new values are far from the first ones: the wave drops by 3 and the flat curve jumps
        // from 1 to 9. Had the view gone on, the picture would have to change.
        const double v[2] = {wave(i) - 3, 9};
        Chart.AppendRow(i * 0.01, v);
    }
    EXPECT_EQ(Chart.Data().Count(0), 2000);
    EXPECT_EQ(Chart.Data().Count(1), 2000);
    EXPECT_EQ(Chart.Picture(), before);
    // Zooming and measuring go on within the paused view.
    ASSERT_TRUE(Chart.ZoomTo({2, 4}, {0, 10}));
    QMenu *menu = Chart.CreateContextMenu(&Chart);
    Entry(menu, QStringLiteral("Weiter"))->trigger();
    EXPECT_FALSE(Chart.IsPaused());
    EXPECT_FALSE(Chart.IsZoomed()); // back to the live view
    EXPECT_NE(Chart.Picture(), before);
    // The menu is built anew because its entry reads Anhalten or Weiter according to the state at
    // that moment.
    Entry(Chart.CreateContextMenu(&Chart), QStringLiteral("Anhalten"))->trigger();
    EXPECT_TRUE(Chart.IsPaused());
    ctlevents::Key(&Chart, Qt::Key_Space);
    EXPECT_FALSE(Chart.IsPaused());
}

TEST_F(ChartWidgetTest, ShiftClicksPlaceTwoMarkersAndEscapeRemovesThem)
{
    for (int i = 0; i <= 2000; ++i) {
        const double v[2] = {i * 0.01 * 0.5, 7}; // curve 1 rises by 0.5 a second
        Chart.AppendRow(i * 0.01, v);
    }
    ShiftClick(At(4, 5));
    EXPECT_FALSE(Chart.IsZoomed()); // a marker, not a zoom
    ASSERT_TRUE(Chart.Markers().First().has_value());
    EXPECT_FALSE(Chart.Measurement().has_value());
    ShiftClick(At(14, 5));
    const std::optional<TMeasurement> m = Chart.Measurement();
    ASSERT_TRUE(m.has_value());
    const double px = 20.0 / (Plot.width() - 1);
    EXPECT_NEAR(m->First, 4, px);
    EXPECT_NEAR(m->Second, 14, px);
    ASSERT_EQ(m->Curves.size(), 2u);
    EXPECT_NEAR(m->Curves[0].Slope, 0.5, 0.01);
    // Over 10 s a slope of 0.5 gives 5. Each marker may be half a pixel off, together one pixel of
    // time or 0.5 * px in value; 0.01 more allows for the spacing of the samples.
    EXPECT_NEAR(m->Curves[0].Difference, 5, 0.5 * px + 0.01);
    EXPECT_EQ(m->Curves[1].Stats.Min, 7);
    EXPECT_EQ(m->Curves[1].Stats.Max, 7);
    // A third click moves the nearer marker.
    ShiftClick(At(12, 5));
    // 12 is 2 s from the marker at 14 and 8 s from the one at 4, so the second one moves.
    EXPECT_NEAR(*Chart.Markers().Second(), 12, px);
    EXPECT_NEAR(*Chart.Markers().First(), 4, px);
    EXPECT_NE(Chart.grab().toImage(), Chart.Picture().convertToFormat(QImage::Format_RGB32));
    QStringList texts;
    for (QAction *a : Chart.CreateContextMenu(&Chart)->actions())
        texts << a->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Marken entfernen")));
    ctlevents::Key(&Chart, Qt::Key_Escape);
    EXPECT_TRUE(Chart.Markers().Empty());
    EXPECT_FALSE(Chart.Measurement().has_value());
}

TEST_F(ChartWidgetTest, AutomaticScalingFollowsTheDataInViewUntilSwitchedOff)
{
    for (int i = 0; i <= 200; ++i) {
        const double v[2] = {100 + i * 0.5, 150};
        Chart.AppendRow(i * 0.1, v);
    }
    EXPECT_EQ(Chart.ShownY(), (TRange{0, 10}));
    Entry(Chart.CreateContextMenu(&Chart), QStringLiteral("Automatisch skalieren"))->trigger();
    ASSERT_TRUE(Chart.AutoScale());
    TRange y = Chart.ShownY();
    EXPECT_LT(y.Min, 100);
    EXPECT_GT(y.Min, 90);
    EXPECT_GT(y.Max, 200);
    EXPECT_LT(y.Max, 210);
    EXPECT_EQ(Chart.AxisY(), (TRange{0, 10})); // the set range stays
    Chart.ZoomTo({0, 5}, {0, 10}); // only what is in view counts
    y = Chart.ShownY();
    EXPECT_LT(y.Max, 160);
    Chart.SetCurveVisible(0, false);
    // Only the flat curve at 150 is left. If the hidden one still counted, 100 to 150 alone would
    // make a span of 50.
    EXPECT_LT(Chart.ShownY().Span(), 40);
    EXPECT_TRUE(Entry(Chart.CreateContextMenu(&Chart), QStringLiteral("Automatisch skalieren"))
                    ->isChecked());
    Chart.SetAutoScale(false);
    EXPECT_EQ(Chart.ShownY(), (TRange{0, 10}));
}

TEST_F(ChartWidgetTest, DroppedPointsAreNotedWithTheirCountInTheTooltip)
{
    // The capacity counts the points of both curves together: 1500 rows make 3000 points, of which
    // 1000 stay and 2000 are dropped.
    Chart.SetCapacity(1000);
    for (int i = 0; i < 1500; ++i) {
        const double v[2] = {1, 2};
        Chart.AppendRow(i * 0.01, v);
    }
    EXPECT_EQ(Chart.Data().Total(), 1000);
    EXPECT_EQ(Chart.Data().Dropped(), 2000);
    EXPECT_TRUE(Chart.DroppedText().startsWith(QStringLiteral("2000 ältere Punkte verworfen")));
    const QImage shown = Chart.grab().toImage(); // draws the note
    ASSERT_FALSE(Chart.DroppedNoteBox().isNull());
    const QPoint at = Chart.DroppedNoteBox().center();
    QHelpEvent help(QEvent::ToolTip, at, Chart.mapToGlobal(at));
    QApplication::sendEvent(&Chart, &help);
    EXPECT_EQ(QToolTip::text(), Chart.DroppedText());
    QToolTip::hideText();
    Chart.Clear();
    EXPECT_TRUE(Chart.DroppedText().isEmpty());
    // The box is renewed by drawing, so the chart is drawn once more before it is asked for.
    Chart.grab();
    EXPECT_TRUE(Chart.DroppedNoteBox().isNull());
}

TEST_F(ChartWidgetTest, TheLegendNamesTheShownCurvesInTheirColours)
{
    const uint32_t blue = 0x00926221;
    Chart.SetCurveColor(1, blue);
    Chart.SetCurveName(0, QStringLiteral("#1"));
    Chart.SetCurveName(1, QStringLiteral("#2/10-5"));
    // Counts the pixels of exactly this colour in the 40 by 40 corner at the plot's upper left,
    // where the legend is expected. No samples were added, so the curve itself cannot contribute.
    auto bluePixels = [&] {
        const QImage img = Chart.Picture();
        int n = 0;
        for (int y = Plot.top(); y < Plot.top() + 40; ++y)
            for (int x = Plot.left(); x < Plot.left() + 40; ++x)
                n += ctlevents::PixelAt(img, x, y) == blue;
        return n;
    };
    EXPECT_EQ(bluePixels(), 0);
    Chart.SetLegendVisible(true);
    EXPECT_GT(bluePixels(), 10);
    Chart.SetCurveVisible(1, false);
    EXPECT_EQ(bluePixels(), 0);
}

} // namespace
