// The project-file sections of the two charts: keys in order, what a new chart writes, reading
// back through the same setters (with their bounds), duplication, and the ribbon's menu.
#include "InstrumentEnv.h"
#include "uFileLoader.h"
#include "uQVKinds.h"
#include "uQVMultiTimeChart.h"
#include "uQVTimeChart.h"

#include <QBuffer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Write and Read share one Loader and one sheet, so a chart that is read back stands on the sheet
// beside the one it was written from, and a test can compare the two. Loader is declared after Env
// and is therefore destroyed before it.
class ChartSectionsTest : public ::testing::Test
{
protected:
    TInstrumentEnv Env;
    TFileLoad Loader;

    void SetUp() override
    {
        SetFileLoad(&Loader);
        TQVTimeChart::FLInit(Loader);
        TQVMultiTimeChart::FLInit(Loader);
    }
    // Takes back the pointer set in SetUp while Loader still exists; the member is destroyed only
    // after TearDown, and the pointer would otherwise outlive it.
    void TearDown() override { SetFileLoad(nullptr); }

    // Saves one element through the section it carries itself, so the same helper serves both
    // charts. The text is cut at CRLF and empty lines are dropped, which lets tests compare whole
    // lines.
    QStringList Write(TQVElement *e)
    {
        // The writer stays set after Write returns and holds the bare pointer, so the element must
        // still exist at any later save that has not set a writer of its own.
        Loader.SetProjectWriter(
            [e](TFileLoad &l) { l.SaveSet(e->QVFileLoadSet, TFLItem::Of<TQVElement>(e)); });
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        // EXPECT instead of ASSERT here and in Read: a fatal assertion returns without a value,
        // which a function with a result does not allow.
        EXPECT_TRUE(Loader.SaveTo(buf));
        return QString::fromUtf8(buf.data()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // Reads the lines and returns the instrument they made.
    template <class T> T *Read(const QStringList &lines)
    {
        // The last line gets its line end too, as in a written file. The buffer works on these
        // bytes without copying them, so they have to outlive it.
        QByteArray bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        EXPECT_TRUE(Loader.LoadFrom(buf));
        const auto &elements = Env.Sheet->Elements();
        // Searches from the end for the last element that is no sub-element, since the inputs of a
        // multiple chart are on the sheet as well. If a load made nothing, an older chart would be
        // found, so a test with an earlier chart also compares the pointers. An element of another
        // type gives null.
        for (auto it = elements.rbegin(); it != elements.rend(); ++it)
            if (!(*it)->IsSubElement)
                return dynamic_cast<T *>(*it);
        return nullptr;
    }
};

QStringList Keys(const TFLSet *set)
{
    QStringList keys;
    for (int i = 0; i < set->Count(); ++i)
        keys << set->Entry(i)->Name();
    return keys;
}

TEST_F(ChartSectionsTest, KeysInOrder)
{
    EXPECT_EQ(TQVTimeChart::Section()->Name(), QStringLiteral("QVTIMECHART"));
    // The order counts, not just the set of keys. Each piece of the literal but the last needs its
    // closing blank, or two keys would run together; a double blank would give an empty key.
    EXPECT_EQ(Keys(TQVTimeChart::Section()),
              QString("denom source unit position size showName showSource showUnit dutycycle "
                      "scaleTMin scaleTMax scaleYMin scaleYMax spacing bckGndColor curveBackColor "
                      "curveColor frameColor framewidth everyValue maxPoints")
                  .split(u' '));
    EXPECT_EQ(TQVMultiTimeChart::Section()->Name(), QStringLiteral("QVMULTITIMECHART"));
    EXPECT_EQ(Keys(TQVMultiTimeChart::Section()),
              QString("denom source1 source2 source3 source4 unit position size showName showUnit "
                      "source1Active source2Active source3Active source4Active dutycycle "
                      "scaleTMin scaleTMax scaleYMin scaleYMax spacing bckGndColor curveBackColor "
                      "curve1Color curve2Color curve3Color curve4Color frameColor framewidth "
                      "everyValue maxPoints showLegend")
                  .split(u' '));
    EXPECT_EQ(TQVTimeChart::CreateNew()->QVFileLoadSet, TQVTimeChart::Section());
}

TEST_F(ChartSectionsTest, ANewTimeChartWritesItsDefaults)
{
    // Each line is looked for by itself, so this list fixes the values while KeysInOrder fixes the
    // order. Additional lines would not fail here.
    const QStringList expected{
        "QVTIMECHART",           "denom \"\"",          "source \"\"",
        "unit \"\"",             "position x=0 y=0",    "size x=300 y=200",
        "showName false",        "showSource false",    "showUnit false",
        "dutycycle 0,2",         "scaleTMin 0",         "scaleTMax 20",
        "scaleYMin 0",           "scaleYMax 10",        "spacing x=5 y=5",
        "bckGndColor $00F0F0F0", "curveBackColor $00FFFFFF", "curveColor $001C46F0",
        "frameColor $00C0C0C0",  "framewidth 6"};
    const QStringList lines = Write(TQVTimeChart::CreateNew());
    for (const QString &line : expected)
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
}

TEST_F(ChartSectionsTest, ATimeChartComesBackFromItsFile)
{
    auto *a = TQVTimeChart::CreateNew();
    a->SetDenom(QStringLiteral("Druck"));
    a->SetSource(QStringLiteral("#3*2"));
    a->SetUnitText(QStringLiteral("bar"));
    a->SetShowName(true);
    a->SetShowSource(true);
    a->SetShowUnit(true);
    a->SetWidth(420);
    a->SetSamplePeriod(0.05);
    // The minimum passes the default maximum of 20, so the span is kept and the axis becomes 30 to
    // 50; the next call then gives 30 to 90. Reading the file takes the same path, as scaleTMin
    // comes before scaleTMax.
    a->SetScaleTMin(30);
    a->SetScaleTMax(90);
    a->SetScaleYMin(-5);
    a->SetScaleYMax(5);
    a->SetTickCountX(6);
    a->SetTickCountY(4);
    a->SetBckGndColor(0x00102030);
    a->SetCurveBackColor(0x00EEEEEE);
    a->SetSeriesColor(0x000000FF);
    a->SetFrameColor(0x00808080);
    a->SetFrameWidth(3);
    auto *b = Read<TQVTimeChart>(Write(a));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b, a);
    // Either call may run first: each sets its own writer before it saves.
    EXPECT_EQ(Write(b), Write(a));
    EXPECT_EQ(b->CaptionLabel->text(), QStringLiteral("Druck in bar =#3*2"));
    EXPECT_EQ(b->Chart->AxisX(), (TRange{30, 90}));
    EXPECT_EQ(b->Chart->AxisY(), (TRange{-5, 5}));
    EXPECT_EQ(b->Chart->Style().SurroundColor, 0x00102030u);
    EXPECT_EQ(b->Chart->Style().Curves[0].Color, 0x000000FFu);
}

TEST_F(ChartSectionsTest, NumbersFromAFileAreHeldToWhatCanBeDrawn)
{
    // Each number can be read but lies outside its range: 2000000000 still fits a 32-bit int, so
    // it is the setter's bound that is tested and not the parsing.
    auto *c = Read<TQVTimeChart>({"QVTIMECHART", "dutycycle 0", "scaleTMin 25",
                                  "scaleYMax 1E300", "spacing x=2000000000 y=0"});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->SamplePeriod(), 0.01);
    EXPECT_EQ(c->Chart->AxisX(), (TRange{25, 45})); // min past max: the span is kept
    EXPECT_EQ(c->ScaleYMax(), MaxScaleMagnitude);
    EXPECT_EQ(c->TickCountX(), MaxTickIntervals);
    EXPECT_EQ(c->TickCountY(), 1);
    c = Read<TQVTimeChart>({"QVTIMECHART", "dutycycle 1000"});
    EXPECT_EQ(c->SamplePeriod(), 60);
}

TEST_F(ChartSectionsTest, AMultipleTimeChartComesBackFromItsFile)
{
    auto *a = TQVMultiTimeChart::CreateNew();
    // Inputs count from 1 here, and arg replaces both marks: n = 3 gives "#3*3" and the colour
    // 0x00030303. With a value of its own per input, a mix-up between them would show.
    for (int n = 1; n <= 4; ++n) {
        a->SetInputSource(n, QStringLiteral("#%1*%1").arg(n));
        a->SetInputColor(n, 0x00010101u * uint32_t(n));
    }
    a->SetInputActive(2, false);
    a->SetInputActive(4, false);
    a->SetDenom(QStringLiteral("Vier"));
    a->SetShowName(true);
    a->SetSamplePeriod(1.5);
    a->SetScaleTMax(100);
    const QStringList lines = Write(a);
    EXPECT_TRUE(lines.contains(QStringLiteral("source3 \"#3*3\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("source2Active false")));
    EXPECT_TRUE(lines.contains(QStringLiteral("curve4Color $00040404")));
    EXPECT_FALSE(lines.contains(QStringLiteral("QVMulTimeChrtCH2"))); // sub-elements stay out
    auto *b = Read<TQVMultiTimeChart>(lines);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Write(b), lines);
    // InputElements starts with input 2, so input n is at n - 2 and index 1 is input 3. The curves
    // hold all four inputs and use n - 1: Curves[1] is input 2, switched off above.
    EXPECT_EQ(b->InputElements[1]->Source, QStringLiteral("#3*3"));
    EXPECT_FALSE(b->Chart->Style().Curves[1].Visible);
    EXPECT_TRUE(b->Chart->Style().Curves[2].Visible);
    EXPECT_EQ(b->CaptionLabel->text(), QStringLiteral("Vier"));
}

// The sampling choice, the point bound and the legend are newer than many files: left at
// their defaults they are not written, so such a file keeps its bytes through a save; set,
// they come back.
TEST_F(ChartSectionsTest, NewerKeysAreWrittenOnlyAwayFromTheirDefaults)
{
    const QStringList newer{"everyValue", "maxPoints", "showLegend"};
    // Compares only the first word of a line, so one of these names inside a quoted text would not
    // count as a key.
    auto hasNewer = [&](const QStringList &lines) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString &l) {
            return newer.contains(l.section(u' ', 0, 0));
        });
    };
    EXPECT_FALSE(hasNewer(Write(TQVTimeChart::CreateNew())));
    EXPECT_FALSE(hasNewer(Write(TQVMultiTimeChart::CreateNew())));

    auto *t = TQVTimeChart::CreateNew();
    t->SetEveryValue(true);
    // Has to lie between MinChartPoints and MaxChartPoints, or the setter would change it and the
    // written line would differ.
    t->SetMaxPoints(5'000'000);
    const QStringList lines = Write(t);
    EXPECT_TRUE(lines.contains(QStringLiteral("everyValue true")));
    EXPECT_TRUE(lines.contains(QStringLiteral("maxPoints 5000000")));
    auto *back = Read<TQVTimeChart>(lines);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->EveryValue());
    EXPECT_EQ(back->MaxPoints(), 5'000'000);
    EXPECT_EQ(back->Chart->Data().Capacity(), 5'000'000);

    auto *m = TQVMultiTimeChart::CreateNew();
    // The legend is on by default, so only false puts the key into the file.
    m->SetShowLegend(false);
    const QStringList mlines = Write(m);
    EXPECT_TRUE(mlines.contains(QStringLiteral("showLegend false")));
    auto *mback = Read<TQVMultiTimeChart>(mlines);
    ASSERT_NE(mback, nullptr);
    EXPECT_FALSE(mback->ShowLegend());
    EXPECT_FALSE(mback->Chart->Style().Legend);

    // A bound beyond what a chart may hold is held to the limits.
    auto *c = Read<TQVTimeChart>({"QVTIMECHART", "maxPoints 5"});
    EXPECT_EQ(c->MaxPoints(), MinChartPoints);
    c = Read<TQVTimeChart>({"QVTIMECHART", "maxPoints 2000000000"});
    EXPECT_EQ(c->MaxPoints(), MaxChartPoints);
}

TEST_F(ChartSectionsTest, DuplicatesCarryEverySettingAndStartEmpty)
{
    auto *t = TQVTimeChart::CreateNew();
    t->SetSource(QStringLiteral("#9"));
    t->SetScaleYMin(-100);
    t->SetLeft(50);
    // The sample carries the timer's present reset count, which marks it as taken after the last
    // reset. With a value given to the source chart first, the empty copy below says something
    // about duplication.
    t->TakeSample(200, t->Timer->Resets());
    t->UpdateDisplay();
    auto *tc = dynamic_cast<TQVTimeChart *>(t->Duplicate());
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->Source, QStringLiteral("#9"));
    EXPECT_EQ(tc->ScaleYMin(), -100);
    EXPECT_EQ(tc->pos(), QPoint(0, 0));
    EXPECT_EQ(tc->Chart->Data().Count(0), 0);

    auto *m = TQVMultiTimeChart::CreateNew();
    m->SetInputSource(4, QStringLiteral("#44"));
    m->SetInputActive(1, false);
    auto *mc = dynamic_cast<TQVMultiTimeChart *>(m->Duplicate());
    ASSERT_NE(mc, nullptr);
    EXPECT_EQ(mc->InputElements[2]->Source, QStringLiteral("#44"));
    // The copy has input objects of its own, so a later change to one chart's inputs does not
    // reach the other's.
    EXPECT_NE(mc->InputElements[2], m->InputElements[2]);
    EXPECT_FALSE(mc->InputActive(1));
}

TEST_F(ChartSectionsTest, TheDiagramMenuOffersBothCharts)
{
    const auto kinds = KindsOfMenu(TKindMenu::Diagramme);
    // Fatal, because the next lines index both entries.
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_STREQ(kinds[0]->MenuCaption, "Zeitdiagramm");
    EXPECT_STREQ(kinds[1]->MenuCaption, "Mehrfachzeitdiagramm");
    TQVElement *t = CreateInstrument(TKindId::TimeChart);
    TQVElement *m = CreateInstrument(TKindId::MultiTimeChart);
    EXPECT_NE(dynamic_cast<TQVTimeChart *>(t), nullptr);
    EXPECT_NE(dynamic_cast<TQVMultiTimeChart *>(m), nullptr);
    EXPECT_EQ(t->TypeTag, QStringLiteral("TQVTimeChart"));
    EXPECT_EQ(m->TypeTag, QStringLiteral("TQVMultiTimeChart"));
}

} // namespace
