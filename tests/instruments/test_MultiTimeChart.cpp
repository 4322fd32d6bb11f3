// The multiple time chart: four inputs, their sub-elements, curves shown and hidden, the
// compile-state colour of four formulas, and sampling that does not wait for input 1.
#include "InstrumentEnv.h"
#include "TestSupport.h"
#include "uDependencies.h"
#include "uQVMultiTimeChart.h"
#include "uReceiveClock.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Gives each test a fresh environment with one chart on its sheet. The helpers stop short of
// drawing: a test feeds frames with Receive, takes samples or lets the stream run, and calls
// UpdateDisplay or the timer before it reads the chart's data.
class MultiTimeChartTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so Env has to stay above Chart: CreateNew already
    // runs while the fixture is being constructed. The fixture never deletes the chart; one test
    // below does so itself, and a delete added here would then free it twice.
    TInstrumentEnv Env;
    TQVMultiTimeChart *Chart = TQVMultiTimeChart::CreateNew();

    // Decodes one frame on the test's own thread under DecodeLock, and gives the lock back on
    // return. Refreshes called afterwards therefore run without this thread holding it.
    void Receive(const QString &frame)
    {
        std::lock_guard lock(Env.Term.DecodeLock);
        Env.Term.Decode(frame, nullptr);
    }
    // Inputs count from 1 and the list from 0, so the list needs at least four entries; an empty
    // string stands for an input without a formula. Nothing is compiled here, so tests that feed
    // values call CompileAll next.
    void SetSources(const QStringList &sources)
    {
        for (int n = 1; n <= 4; ++n)
            Chart->SetInputSource(n, sources[n - 1]);
    }
};

TEST_F(MultiTimeChartTest, ANewChartHasItsDefaults)
{
    EXPECT_EQ(Chart->size(), QSize(300, 200));
    EXPECT_EQ(Chart->GetBckGndColor(), 0x00F0F0F0u);
    const QStringList sources{"#5", "#5+2", "#5+4", "#5+6"};
    const uint32_t colours[4] = {0x001C46F0, 0x00926221, 0x000F8815, 0x004E34A7};
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(Chart->InputSource(n), sources[n - 1]);
        EXPECT_EQ(Chart->InputColor(n), colours[n - 1]);
        EXPECT_TRUE(Chart->InputActive(n));
    }
    EXPECT_EQ(Chart->Source, QStringLiteral("#5"));
    // The chart itself is input 1, which is why its own Source reads "#5". The three elements are
    // inputs 2 to 4, so index 0 carries the tag ending in CH2, and one chart plus three elements
    // make the four curves.
    for (int i = 0; i < 3; ++i) {
        const TQVElement *input = Chart->InputElements[std::size_t(i)];
        EXPECT_TRUE(input->IsSubElement);
        EXPECT_FALSE(input->TimerRefresh);
        EXPECT_EQ(input->InputKind, 1);
        EXPECT_EQ(input->TypeTag, QStringLiteral("QVMulTimeChrtCH%1").arg(i + 2));
        EXPECT_EQ(input->parentWidget(), Chart);
        EXPECT_TRUE(Env.Sheet->Contains(input));
    }
    EXPECT_EQ(Chart->Chart->CurveCount(), 4);
}

TEST_F(MultiTimeChartTest, InputsAreCutAndTheCaptionHasNoFormula)
{
    Chart->SetInputSource(3, QString(300, u'1'));
    EXPECT_EQ(Chart->InputSource(3).size(), MaxSourceLength);
    Chart->SetDenom(QStringLiteral("Druck"));
    Chart->SetUnitText(QStringLiteral("bar"));
    Chart->SetShowName(true);
    Chart->SetShowUnit(true);
    EXPECT_EQ(Chart->CaptionLabel->text(), QStringLiteral("Druck in bar"));
    // The unit is still switched on here; with an empty text the joining " in " has to go as well,
    // not just the unit.
    Chart->SetUnitText(QString());
    EXPECT_EQ(Chart->CaptionLabel->text(), QStringLiteral("Druck"));
}

TEST_F(MultiTimeChartTest, TheFrameShowsTheCompileStateOfAllFourFormulas)
{
    struct Case
    {
        QStringList sources;
        uint32_t colour;
    };
    // One bad formula outweighs the rest: the first row mixes good, empty and bad and shows the
    // error. Empty inputs do not spoil a good one, wherever it stands, and the empty colour needs
    // all four empty. The last row puts the error in input 2 while the chart's own input is empty.
    const Case cases[] = {
        {{"#5", "", "#5+", "#7"}, CompileErrorColor},
        {{"#5", "", "", ""}, CompiledOkColor},
        {{"", "", "", "#7"}, CompiledOkColor},
        {{"", "", "", ""}, SourceEmptyColor},
        {{"", "#1+", "", ""}, CompileErrorColor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sources.join(u'|').toStdString());
        SetSources(c.sources);
        CompileAll();
        Chart->ShowCompileState();
        EXPECT_EQ(Chart->FramePenColor(), c.colour);
    }
    Chart->HideCompileState();
    EXPECT_EQ(Chart->FramePenColor(), Chart->FrameColor());
}

TEST_F(MultiTimeChartTest, AHiddenCurveKeepsItsSamples)
{
    // Input 3 is curve index 2, since inputs count from 1 and curves from 0.
    Chart->SetInputActive(3, false);
    EXPECT_FALSE(Chart->Chart->Style().Curves[2].Visible);
    // Samples are handed in directly, at 200 to 2000 ms, so the count is exactly ten and does not
    // depend on a running timing thread.
    for (int i = 1; i <= 10; ++i)
        Chart->TakeSample(i * 200, Chart->Timer->Resets());
    Chart->UpdateDisplay();
    EXPECT_EQ(Chart->Chart->Data().Count(0), 10);
    Chart->SetInputActive(3, true);
    EXPECT_TRUE(Chart->Chart->Style().Curves[2].Visible);
    EXPECT_EQ(Chart->Chart->Data().Count(0), 10);
}

TEST_F(MultiTimeChartTest, EachSampleCarriesTheValueOfEveryInput)
{
    SetSources({"#1", "#2", "#3*10", "#4"});
    CompileAll();
    Receive(QStringLiteral("#1F1;"));
    Receive(QStringLiteral("#2F2;"));
    Receive(QStringLiteral("#3F3;"));
    Receive(QStringLiteral("#4F4;"));
    Chart->TakeSample(200, Chart->Timer->Resets());
    Chart->UpdateDisplay();
    const TChartData &d = Chart->Chart->Data();
    ASSERT_EQ(d.Count(0), 1);
    // TakeSample is given milliseconds while the chart stores seconds: 200 becomes 0.2. The third
    // value is the formula's result, 3*10 = 30, not the received 3.
    EXPECT_EQ(d.Time(0, 0), 0.2);
    EXPECT_EQ(d.Value(0, 0), 1);
    EXPECT_EQ(d.Value(1, 0), 2);
    EXPECT_EQ(d.Value(2, 0), 30);
    EXPECT_EQ(d.Value(3, 0), 4);
}

// A lost device's channels: their curves show no value until a value comes again, the others
// go on; the first input (the chart itself) and the others alike.
TEST_F(MultiTimeChartTest, CurvesOfALostDeviceLeaveAGapUntilItSendsAgain)
{
    SetSources({"#1", "#2", "#3*10", "#4"});
    CompileAll();
    const auto sample = [&](int64_t ms) { Chart->TakeSample(ms, Chart->Timer->Resets()); };
    Receive(QStringLiteral("#1F1;"));
    Receive(QStringLiteral("#2F2;"));
    Receive(QStringLiteral("#3F3;"));
    Receive(QStringLiteral("#4F4;"));
    sample(200);
    // Channel 1 feeds the chart's own input and channel 3 a sub-element, so both kinds of input
    // lose their value here.
    const std::vector<int> lost{1, 3};
    Env.Term.InterruptChannels(lost);
    sample(400);
    Receive(QStringLiteral("#2F5;"));
    sample(600);
    Receive(QStringLiteral("#1F7;")); // back: curve 1 goes on, curve 3 waits for its next value
    sample(800);
    Chart->UpdateDisplay();
    const TChartData &d = Chart->Chart->Data();
    ASSERT_EQ(d.Count(0), 4);
    // Rows are samples, columns are curves. At 400 ms curves 1 and 3 have no value while 2 and 4
    // hold their last one. At 600 ms curve 2 has taken the new 5. At 800 ms curve 1 is back with
    // 7, but curve 3 stays empty because nothing has arrived on channel 3.
    const double expected[4][4] = {
        {1, 2, 30, 4}, {NAN, 2, NAN, 4}, {NAN, 5, NAN, 4}, {7, 5, NAN, 4}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c) {
            // NaN compares unequal even to itself, so a plain equality check would fail on each
            // expected gap; the gaps are tested with isnan instead.
            const double want = expected[i][c];
            const double got = d.Value(c, i);
            EXPECT_TRUE(std::isnan(want) ? std::isnan(got) : got == want)
                << "sample " << i << " curve " << c << ": " << got;
        }
}

TEST_F(MultiTimeChartTest, InEveryValueModeTheGapIsAPointOfItsOwnBetweenTheValues)
{
    SetSources({"#1", "#2", "", ""});
    CompileAll();
    Chart->SetEveryValue(true);
    Chart->StreamStart();
    Receive(QStringLiteral("#1F1;"));
    Receive(QStringLiteral("#2F2;"));
    // Just channel 2 is lost, so curve 1 must come out with its two values and no gap, while curve
    // 2 gets three points: 2, the gap, 4. The interruption stores a point itself, without a frame.
    const std::vector<int> lost{2};
    Env.Term.InterruptChannels(lost);
    Receive(QStringLiteral("#1F3;"));
    Receive(QStringLiteral("#2F4;"));
    Chart->UpdateDisplay();
    Chart->StreamStop();
    const TChartData &d = Chart->Chart->Data();
    ASSERT_EQ(d.Count(0), 2);
    EXPECT_EQ(d.Value(0, 1), 3);
    ASSERT_EQ(d.Count(1), 3);
    EXPECT_EQ(d.Value(1, 0), 2);
    EXPECT_TRUE(std::isnan(d.Value(1, 1)));
    EXPECT_EQ(d.Value(1, 2), 4);
    // The times may be equal, but must not run backwards: the gap lies between the value before it
    // and the one after it.
    EXPECT_LE(d.Time(1, 0), d.Time(1, 1));
    EXPECT_LE(d.Time(1, 1), d.Time(1, 2));
}

// Input 1 silent, inputs 2 to 4 busy: the chart still takes its samples at every refresh, so
// that none is stranded: every sample the timing thread took reaches the chart.
TEST_F(MultiTimeChartTest, SamplesAreTakenAtEveryRefreshWhateverInputOneDoes)
{
    SetSources({"#1", "#2", "#3", "#4"});
    CompileAll();
    Chart->SetSamplePeriod(0.01);
    Chart->StreamStart();
    const TChartData &d = Chart->Chart->Data();
    int refreshes = 0;
    // The condition does the work as well as the waiting: each pass sends a value on channel 2 and
    // fires one refresh. At 0.01 s per sample, 300 points stand for about three seconds of stream.
    ASSERT_TRUE(testsupport::WaitFor([&] {
        Receive(QStringLiteral("#2F%1;").arg(refreshes));
        Env.Term.OnTimer();
        ++refreshes;
        return d.Count(0) >= 300;
    }));
    Chart->StreamStop();
    // After the stop, refreshes go on until the chart holds as many points as its time calls for,
    // for example 305 points at 3.05 s. The quotient is rounded because 0.01 has no exact binary
    // form.
    EXPECT_TRUE(testsupport::WaitFor([&] {
        Chart->UpdateDisplay();
        return std::llround(Chart->CurrentTime() / 0.01) == d.Count(0);
    }));
    EXPECT_GT(d.Value(1, d.Count(0) - 1), 0); // input 2's values arrived
    EXPECT_EQ(d.Value(0, d.Count(0) - 1), 0); // input 1 never sent
}

TEST_F(MultiTimeChartTest, CurvesAreCalledByTheirFormulasInTheLegendAndTheCrosshair)
{
    // The blanks around "#4" are there to show that a curve's name is trimmed. The empty third
    // input falls back to a name numbered from 1.
    SetSources({"#1", "#2/10-5", "", " #4 "});
    const auto &curves = Chart->Chart->Style().Curves;
    EXPECT_EQ(curves[0].Name, QStringLiteral("#1"));
    EXPECT_EQ(curves[1].Name, QStringLiteral("#2/10-5"));
    EXPECT_EQ(curves[2].Name, QStringLiteral("Kurve 3")); // no formula to name it by
    EXPECT_EQ(curves[3].Name, QStringLiteral("#4"));
    EXPECT_TRUE(Chart->ShowLegend());
    EXPECT_TRUE(Chart->Chart->Style().Legend);
    Chart->SetShowLegend(false);
    EXPECT_FALSE(Chart->Chart->Style().Legend);
}

// "Jeder Wert": each input keeps its own values at their own receive times; a hidden curve
// keeps storing.
TEST_F(MultiTimeChartTest, EveryValueGivesEachCurveItsOwnPoints)
{
    SetSources({"#1", "#2", "#3*10", "#4"});
    CompileAll();
    Chart->SetInputActive(4, false);
    Chart->SetEveryValue(true);
    Chart->StreamStart();
    // Read after StreamStart, so that the receive times built from it lie within the running
    // stream.
    const int64_t start = ReceiveClockNs();
    const struct
    {
        int channel;
        int value;
    } frames[] = {{1, 1}, {2, 2}, {1, 3}, {3, 4}, {4, 5}, {2, 6}, {9, 7}, {1, 8}};
    int64_t ns = 0;
    // Frame k is stamped k milliseconds after start, whatever the real pace of the loop. The frame
    // on channel 9 belongs to no formula: it uses up its millisecond but adds no point, so eight
    // frames give a total of seven.
    for (const auto &f : frames) {
        std::lock_guard lock(Env.Term.DecodeLock);
        Env.Term.Decode(QStringLiteral("#%1F%2;").arg(f.channel).arg(f.value), nullptr,
                        start + (ns += 1'000'000));
    }
    Chart->UpdateDisplay();
    Chart->StreamStop();
    const TChartData &d = Chart->Chart->Data();
    const std::vector<std::vector<double>> expected{{1, 3, 8}, {2, 6}, {40}, {5}};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        ASSERT_EQ(d.Count(c), int64_t(expected[std::size_t(c)].size()));
        for (int64_t i = 0; i < d.Count(c); ++i)
            EXPECT_EQ(d.Value(c, i), expected[std::size_t(c)][std::size_t(i)]);
    }
    // Input 1's second point came two frames after input 2's first: 2 ms apart.
    EXPECT_NEAR(d.Time(0, 1) - d.Time(1, 0), 0.001, 1e-9);
    // Input 1's first and third points come from frames 1 and 8, hence 7 ms.
    EXPECT_NEAR(d.Time(0, 2) - d.Time(0, 0), 0.007, 1e-9);
    EXPECT_EQ(d.Total(), 7);
}

// Deleted while it samples and while a receive thread decodes values for its inputs: neither
// thread reaches the chart's slots afterwards.
TEST_F(MultiTimeChartTest, DeletingTheChartWhileSamplingTakesItsInputsAlong)
{
    SetSources({"#1", "#2", "#3", "#4"});
    CompileAll();
    Chart->SetSamplePeriod(0.01);
    Chart->StreamStart();
    std::atomic<bool> stop{false};
    std::atomic<int> decoded{0};
    // Cycles through channels 2, 3 and 4, the inputs of the sub-elements. The lock is taken anew
    // on each pass, which lets other threads in between two frames.
    std::thread receiver([&] {
        for (int i = 0; !stop; ++i) {
            std::lock_guard lock(Env.Term.DecodeLock);
            Env.Term.Decode(QStringLiteral("#%1F%2;").arg(2 + i % 3).arg(i), nullptr);
            ++decoded;
        }
    });
    // The refresh shows what the timing thread sampled.
    ASSERT_TRUE(testsupport::WaitFor([&] {
        Chart->UpdateDisplay();
        // Both threads must be shown to be at work before the delete, otherwise the test could
        // pass without any overlap.
        return Chart->CurrentTime() > 0.05 && decoded.load() > 100;
    }));
    const std::size_t before = Env.Sheet->Elements().size();
    delete Chart;
    // Read after the delete: a hundred further frames show that the receiver keeps decoding for
    // the removed inputs' channels.
    const int after = decoded.load();
    ASSERT_TRUE(testsupport::WaitFor([&] { return decoded.load() > after + 100; }));
    // Must come before join, as the receiver's loop has no other way to end.
    stop = true;
    receiver.join();
    // Four elements leave the sheet: the chart and its three inputs.
    EXPECT_EQ(Env.Sheet->Elements().size(), before - 4);
}

} // namespace
