// The chart widget: gestures, crosshair, context menu and saving, on the offscreen platform.
#include "ControlEvents.h"
#include "uChartWidget.h"
#include "uQVConvert.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class ChartWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDecimalSeparator(u',');
        Chart.resize(300, 200);
        Chart.SetAxisRange({0, 20}, {0, 10}, true);
        Plot = Chart.PlotRect();
    }

    // The widget position of time t and value v.
    QPoint At(double t, double v)
    {
        return QPoint(int(std::lround(TimeToPixel(Plot, Chart.View().ViewX(), t))),
                      int(std::lround(ValueToPixel(Plot, Chart.View().ViewY(), v))));
    }

    void Wheel(QPoint pos, int delta)
    {
        QWheelEvent e(QPointF(pos), QPointF(Chart.mapToGlobal(pos)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Chart, &e);
    }

    void Drag(QPoint from, QPoint to, Qt::MouseButton b)
    {
        ctlevents::Press(&Chart, from, b);
        ctlevents::MoveHeld(&Chart, (from + to) / 2, b);
        ctlevents::MoveHeld(&Chart, to, b);
        ctlevents::Release(&Chart, to, b);
    }

    TChartWidget Chart{2};
    QRect Plot;
};

TEST_F(ChartWidgetTest, ARectangleDraggedDownRightZoomsIntoIt)
{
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
    const double before = PixelToTime(Plot, Chart.View().ViewX(), pos.x());
    Wheel(pos, 120);
    ASSERT_TRUE(Chart.IsZoomed());
    EXPECT_NEAR(Chart.View().ViewX().Span(), 16, 1e-9);
    EXPECT_EQ(Chart.View().ViewY(), (TRange{0, 10}));
    EXPECT_NEAR(PixelToTime(Plot, Chart.View().ViewX(), pos.x()), before, 1e-9);
    Wheel(pos, -240);
    EXPECT_NEAR(Chart.View().ViewX().Span(), 16 / 0.64, 1e-9);
}

TEST_F(ChartWidgetTest, DraggingWithTheRightButtonPansAndAPlainRightClickOpensTheMenu)
{
    Drag(At(10, 5), At(5, 5), Qt::RightButton);
    ASSERT_TRUE(Chart.IsZoomed());
    EXPECT_NEAR(Chart.View().ViewX().Min, 5, 20.0 / Plot.width());
    EXPECT_NEAR(Chart.View().ViewX().Span(), 20, 1e-9);
    EXPECT_TRUE(Chart.findChildren<QMenu *>().isEmpty());

    ctlevents::Click(&Chart, At(10, 5), Qt::RightButton);
    const QList<QMenu *> menus = Chart.findChildren<QMenu *>();
    ASSERT_EQ(menus.size(), 1);
    QStringList texts;
    for (QAction *a : menus.front()->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Als Bild speichern..."),
                                  QStringLiteral("Daten speichern...")}));
    menus.front()->close();
}

TEST_F(ChartWidgetTest, TheAxisRangeMovesUnderneathAZoomWithoutDisturbingIt)
{
    Chart.ZoomTo({2, 3}, {4, 5});
    Chart.SetAxisRange({20, 40}, {0, 10}, false);
    EXPECT_TRUE(Chart.IsZoomed());
    EXPECT_EQ(Chart.View().ViewX(), (TRange{2, 3}));
    Chart.Unzoom();
    EXPECT_EQ(Chart.View().ViewX(), (TRange{20, 40}));
    Chart.ZoomTo({2, 3}, {4, 5});
    Chart.SetAxisRange({0, 20}, {0, 10}, true);
    EXPECT_FALSE(Chart.IsZoomed());
}

TEST_F(ChartWidgetTest, HoveringShowsTheNearestSampleOfEachCurve)
{
    for (int i = 0; i <= 20; ++i) {
        const double v[2] = {double(i % 10), 9.0 - i % 10};
        Chart.Append(i, v);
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
    Chart.Append(0.2, a);
    Chart.Append(0.4, b);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("daten.csv"));
    QString askedFolder;
    Chart.StartFolder = [&] { return dir.path(); };
    Chart.PickSaveFile = [&](const QString &, const QString &folder, const QString &filter) {
        askedFolder = folder;
        EXPECT_TRUE(filter.contains(QStringLiteral("*.csv")));
        return std::optional<QString>(path);
    };
    QMenu *menu = Chart.CreateContextMenu(&Chart);
    menu->actions().at(1)->trigger();
    EXPECT_EQ(askedFolder, dir.path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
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
    Chart.CreateContextMenu(&Chart)->actions().at(0)->trigger();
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
        int action;
        const char *title;
        const char *filter;
    };
    const Case cases[] = {{0, "Als Bild speichern", "*.png"}, {1, "Daten speichern", "*.csv"}};
    QTemporaryDir dir;
    Chart.StartFolder = [&] { return dir.path(); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        QStringList asked;
        Chart.PickSaveFile = [&](const QString &title, const QString &, const QString &filter) {
            asked << title;
            EXPECT_TRUE(filter.contains(QLatin1String(c.filter))) << filter.toStdString();
            return std::optional<QString>();
        };
        Chart.CreateContextMenu(&Chart)->actions().at(c.action)->trigger();
        EXPECT_EQ(asked, QStringList{QString::fromLatin1(c.title)});
        EXPECT_TRUE(Chart.Notice().isEmpty());
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
    }
}

} // namespace
