// The time chart: settings and their bounds, the caption, sampling with injected time, paging
// of the time axis, zoom, reset, and the way from a received frame to a drawn point.
#include "../ports/PortTestSupport.h"
#include "InstrumentEnv.h"
#include "TestSupport.h"
#include "uComPort.h"
#include "uDependencies.h"
#include "uQVNumericDisp.h"
#include "uQVTimeChart.h"
#include "uReceiveClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class TimeChartTest : public ::testing::Test
{
protected:
    TInstrumentEnv Env;
    TQVTimeChart *Chart = TQVTimeChart::CreateNew();

    // n samples as the timing thread takes them, elapsed time from the chart's period.
    void Sample(int n)
    {
        for (int i = 0; i < n; ++i) {
            ++m_taken;
            Chart->TakeSample(std::llround(m_taken * Chart->SamplePeriod() * 1000),
                              Chart->Timer->Resets());
        }
    }
    TRange Axis() const { return Chart->Chart->AxisX(); }
    // The value as Decode hands it over.
    void Feed(double v)
    {
        std::lock_guard lock(Env.Term.DecodeLock);
        Chart->SetValue(v);
    }

private:
    int64_t m_taken = 0;
};

TEST_F(TimeChartTest, ANewChartHasItsDefaults)
{
    EXPECT_EQ(Chart->size(), QSize(300, 200));
    EXPECT_EQ(Chart->GetBckGndColor(), 0x00F0F0F0u);
    EXPECT_EQ(Chart->Chart->Style().SurroundColor, 0x00F0F0F0u);
    EXPECT_EQ(Chart->CurveBackColor(), 0x00FFFFFFu);
    EXPECT_EQ(Chart->SeriesColor(), 0x001C46F0u);
    EXPECT_EQ(Chart->SamplePeriod(), 0.2);
    EXPECT_EQ(Axis(), (TRange{0, 20}));
    EXPECT_EQ(Chart->Chart->AxisY(), (TRange{0, 10}));
    EXPECT_EQ(Chart->TickCountX(), 5);
    EXPECT_EQ(Chart->TickCountY(), 5);
    EXPECT_TRUE(Chart->TimerRefresh);
    EXPECT_TRUE(Chart->RunNotify);
    EXPECT_EQ(Chart->InputKind, 1);
    EXPECT_FALSE(Chart->Timer->Enabled());
    EXPECT_EQ(Chart->Chart->Data().Count(0), 0);
    // No caption: the chart fills the frame.
    EXPECT_TRUE(Chart->CaptionLabel->isHidden());
    EXPECT_EQ(Chart->Chart->geometry(), QRect(6, 6, 288, 188));
}

TEST_F(TimeChartTest, ThePeriodIsHeldToItsRangeAndGivesTheTimerInterval)
{
    struct Case
    {
        double set, stored;
        int interval;
    };
    for (const Case &c : {Case{0.001, 0.01, 10}, Case{120, 60, 60000}, Case{0.2, 0.2, 200},
                          Case{0.0625, 0.0625, 62}, Case{0.0635, 0.0635, 64}}) {
        SCOPED_TRACE(c.set);
        Chart->SetSamplePeriod(c.set);
        EXPECT_EQ(Chart->SamplePeriod(), c.stored);
        EXPECT_EQ(Chart->IntervalMs(), c.interval);
    }
    Chart->SetSamplePeriod(NAN);
    EXPECT_EQ(Chart->SamplePeriod(), 0.0635);
    // The interval follows at the next start.
    Chart->StreamStart();
    EXPECT_EQ(Chart->Timer->Interval(), 64);
    EXPECT_TRUE(Chart->Timer->Enabled());
    Chart->StreamStop();
    EXPECT_FALSE(Chart->Timer->Enabled());
}

TEST_F(TimeChartTest, ScaleEndsKeepTheirSpanWhenTheyPassEachOther)
{
    Chart->SetScaleTMin(25);
    EXPECT_EQ(Axis(), (TRange{25, 45}));
    EXPECT_EQ(Chart->TimeSpan(), 20);
    Chart->SetScaleTMin(0);
    Chart->SetScaleTMax(20);
    Chart->SetScaleTMax(-5);
    EXPECT_EQ(Axis(), (TRange{-25, -5}));
    Chart->SetScaleYMax(-1);
    EXPECT_EQ(Chart->Chart->AxisY(), (TRange{-11, -1}));
    Chart->SetScaleYMin(4);
    EXPECT_EQ(Chart->Chart->AxisY(), (TRange{4, 14}));
    EXPECT_EQ(Chart->ValueSpan(), 10);
    // A file's absurd number is held to what can be drawn; a broken one is ignored.
    Chart->SetScaleYMax(1e300);
    EXPECT_EQ(Chart->ScaleYMax(), MaxScaleMagnitude);
    Chart->SetScaleYMin(NAN);
    EXPECT_EQ(Chart->ScaleYMin(), 4);
    Chart->SetScaleTMin(-20);
    Chart->SetScaleTMax(-20 + 1e-12); // no span left: the smallest drawable one instead
    EXPECT_GT(Chart->TimeSpan(), 0);
    EXPECT_GE(Chart->TimeSpan(), MinimumSpan(Chart->ScaleTMax()) * 0.999);
}

TEST_F(TimeChartTest, TickCountsAreHeldToWhatCanBeDrawn)
{
    Chart->SetTickCountX(0);
    EXPECT_EQ(Chart->TickCountX(), 1);
    Chart->SetTickCountY(2000000000);
    EXPECT_EQ(Chart->TickCountY(), MaxTickIntervals);
    Chart->SetTickCountX(8);
    EXPECT_EQ(Chart->TickCountX(), 8);
    EXPECT_EQ(Chart->TickCountY(), MaxTickIntervals);
}

TEST_F(TimeChartTest, TheCaptionShowsTheChosenParts)
{
    struct Case
    {
        bool name, unit, source;
        const char *unitText, *caption;
    };
    Chart->SetDenom(QStringLiteral("Druck"));
    Chart->SetSource(QStringLiteral("#3*2"));
    for (const Case &c : {Case{true, true, true, "bar", "Druck in bar =#3*2"},
                          Case{true, true, false, "", "Druck"}, Case{false, false, true, "bar", " =#3*2"},
                          Case{false, true, false, "bar", " in bar"}}) {
        SCOPED_TRACE(c.caption);
        Chart->SetUnitText(QString::fromUtf8(c.unitText));
        Chart->SetShowName(c.name);
        Chart->SetShowUnit(c.unit);
        Chart->SetShowSource(c.source);
        EXPECT_FALSE(Chart->CaptionLabel->isHidden());
        EXPECT_EQ(Chart->CaptionLabel->text(), QString::fromUtf8(c.caption));
        const int h = Chart->CaptionHeight();
        EXPECT_EQ(h, TextHeightOf(Chart->CaptionLabel->font()));
        EXPECT_EQ(Chart->Chart->geometry(), QRect(6, 6 + h + 5, 288, 200 - 12 - h - 6));
        EXPECT_EQ(Chart->CaptionLabel->geometry(), QRect(12, 9, 282, h));
    }
    Chart->SetShowName(false);
    Chart->SetShowUnit(false);
    Chart->SetShowSource(false);
    EXPECT_TRUE(Chart->CaptionLabel->isHidden());
    EXPECT_EQ(Chart->CaptionHeight(), 0);
    EXPECT_EQ(Chart->Chart->geometry(), QRect(6, 6, 288, 188));
    Chart->SetFrameWidth(20);
    EXPECT_EQ(Chart->Chart->geometry(), QRect(20, 20, 260, 160));
}

TEST_F(TimeChartTest, TheUnitIsCutToTenBytesBetweenCharacters)
{
    Chart->SetUnitText(QStringLiteral("Kilopascals"));
    EXPECT_EQ(Chart->UnitText(), QStringLiteral("Kilopascal"));
    Chart->SetUnitText(QStringLiteral("°C°C°C°C")); // 3 bytes each
    EXPECT_EQ(Chart->UnitText(), QStringLiteral("°C°C°C"));
    Chart->SetUnitText(QStringLiteral("mm²/s²x")); // ² is 2 bytes: 9 bytes, then x makes 10
    EXPECT_EQ(Chart->UnitText(), QStringLiteral("mm²/s²x"));
}

TEST_F(TimeChartTest, AnHourAtTheShortestPeriodLosesNoSampleAndPagesTheAxis)
{
    // The timing rules fed with simulated ticks (5 ms passes), the display refresh every
    // 400 ms: one hour, no real waiting.
    Chart->SetSamplePeriod(0.01);
    Feed(0);
    TCompareClock clock;
    const int interval = Chart->IntervalMs();
    const int64_t start = 1'000'000;
    const int64_t hour = 3'600'000;
    int pages = 0;
    double expectedMin = 0;
    for (int64_t now = start; now <= start + hour; now += TCompareTimer::RunningPoll) {
        while (auto e = clock.Pass(now, true, interval)) {
            Feed(std::sin(double(*e) * 1e-3));
            Chart->TakeSample(*e, Chart->Timer->Resets());
        }
        if ((now - start) % 400 == 0) {
            const TRange before = Axis();
            Chart->UpdateDisplay();
            const TRange after = Axis();
            if (after != before) {
                // One page at a time, and only once the curve has passed the right end.
                ++pages;
                expectedMin += 20;
                ASSERT_EQ(after.Min, expectedMin);
                ASSERT_EQ(after.Span(), 20);
                ASSERT_GT(Chart->CurrentTime(), before.Max);
            }
            ASSERT_GE(after.Max, Chart->CurrentTime() - 1e-6) << "axis behind at " << now;
        }
    }
    const TChartData &d = Chart->Chart->Data();
    EXPECT_EQ(d.Count(0), 360'000);
    for (int64_t i = 0; i < d.Count(0); i += 997)
        ASSERT_DOUBLE_EQ(d.Time(0, i), double(i + 1) * 0.01);
    EXPECT_EQ(Chart->CurrentTime(), 3600);
    EXPECT_EQ(pages, 179);
    EXPECT_EQ(Axis(), (TRange{3580, 3600}));
}

TEST_F(TimeChartTest, TheAxisMovesAPageAtTheFirstRefreshPastItsEnd)
{
    Sample(100); // 20 s exactly: still inside
    Chart->UpdateDisplay();
    EXPECT_EQ(Axis(), (TRange{0, 20}));
    Sample(1);
    Chart->UpdateDisplay();
    EXPECT_EQ(Axis(), (TRange{20, 40}));
    Sample(100);
    Chart->UpdateDisplay();
    EXPECT_EQ(Axis(), (TRange{40, 60}));
}

// A refresh that comes late (a busy user-interface thread, the shortest period) still takes
// every sample that waited, in order: block edges of the hand-over included.
TEST_F(TimeChartTest, EverySampleWaitingForALateRefreshIsKept)
{
    const TChartData &d = Chart->Chart->Data();
    int64_t total = 0;
    for (int n : {150, 106, 256, 1, 5000}) {
        Sample(n);
        total += n;
        Chart->UpdateDisplay();
        ASSERT_EQ(d.Count(0), total) << "after " << n;
    }
    for (int64_t i = 0; i < d.Count(0); ++i)
        ASSERT_NEAR(d.Time(0, i), double(i + 1) * 0.2, 1e-9) << i;
    EXPECT_NEAR(Chart->CurrentTime(), double(total) * 0.2, 1e-9);
    // The axis moves by whole pages, as many as it takes to show the latest sample: one page
    // per refresh would leave it ever further behind a curve that outruns it.
    EXPECT_EQ(Axis(), (TRange{1100, 1120}));
}

TEST_F(TimeChartTest, WhileZoomedTheAxisWaitsAndCatchesUpAfterwards)
{
    Sample(90);
    Chart->UpdateDisplay();
    ASSERT_TRUE(Chart->Chart->ZoomTo({5, 10}, {0, 10}));
    Sample(20); // 22 s
    Chart->UpdateDisplay();
    EXPECT_EQ(Axis(), (TRange{0, 20}));
    EXPECT_EQ(Chart->PendingShift(), 20);
    EXPECT_EQ(Chart->Chart->View().ViewX(), (TRange{5, 10})); // the user's view stays
    Sample(100); // 42 s: past the postponed page too
    Chart->UpdateDisplay();
    EXPECT_EQ(Chart->PendingShift(), 40);
    Sample(5);
    Chart->UpdateDisplay(); // nothing more to postpone yet
    EXPECT_EQ(Chart->PendingShift(), 40);

    Chart->Chart->Unzoom();
    Chart->UpdateDisplay(); // no sample waiting: nothing happens, not even the catching up
    EXPECT_EQ(Axis(), (TRange{0, 20}));
    Sample(1);
    Chart->UpdateDisplay(); // the whole postponed shift at once
    EXPECT_EQ(Axis(), (TRange{40, 60}));
    EXPECT_EQ(Chart->PendingShift(), 0);
}

TEST_F(TimeChartTest, ResetEmptiesTheCurveAndRestoresTheAxis)
{
    Feed(3);
    Sample(130);
    Chart->UpdateDisplay();
    ASSERT_EQ(Axis(), (TRange{20, 40}));
    Chart->Chart->ZoomTo({1, 2}, {0, 1});
    Sample(10); // waiting when the reset comes
    Chart->ResetValue();
    EXPECT_EQ(Chart->Chart->Data().Count(0), 0);
    EXPECT_EQ(Chart->CurrentTime(), 0);
    EXPECT_EQ(Axis(), (TRange{0, 20}));
    EXPECT_FALSE(Chart->Chart->IsZoomed());
    EXPECT_EQ(Chart->PendingShift(), 0);
    EXPECT_EQ(Chart->TakeValue().Value, 3); // the value itself stays
    Chart->UpdateDisplay();
    EXPECT_EQ(Chart->Chart->Data().Count(0), 0); // nothing survived the reset
}

// A sample the timing thread took just before "Werte löschen" and delivers after it: left out,
// so the times after the reset start afresh and never go back.
TEST_F(TimeChartTest, ASampleTakenBeforeAResetIsLeftOut)
{
    Feed(3);
    Sample(50);
    Chart->UpdateDisplay();
    const uint64_t before = Chart->Timer->Resets();
    Chart->ResetValue();
    Chart->TakeSample(10200, before); // in flight across the reset
    Chart->TakeSample(200, Chart->Timer->Resets());
    Chart->TakeSample(400, Chart->Timer->Resets());
    Chart->UpdateDisplay();
    const TChartData &d = Chart->Chart->Data();
    ASSERT_EQ(d.Count(0), 2);
    EXPECT_EQ(d.Time(0, 0), 0.2);
    EXPECT_EQ(d.Time(0, 1), 0.4);
    EXPECT_TRUE(d.TimesSorted(0));
    EXPECT_DOUBLE_EQ(Chart->CurrentTime(), 2 * Chart->SamplePeriod());
}

// With the real timing thread: a frame through Decode, the sampling on the timing thread and
// the refresh of the terminal put the value into the chart.
TEST_F(TimeChartTest, AReceivedValueReachesTheChartThroughTheTimingThread)
{
    Chart->SetSource(QStringLiteral("#5*2"));
    Chart->SetSamplePeriod(0.01);
    CompileAll();
    ASSERT_TRUE(Chart->CompiledOk);
    Chart->StreamStart();
    {
        std::lock_guard lock(Env.Term.DecodeLock);
        Env.Term.Decode(QStringLiteral("#5F1,5;"), nullptr);
    }
    const TChartData &d = Chart->Chart->Data();
    auto hasThree = [&] {
        Env.Term.OnTimer();
        for (int64_t i = 0; i < d.Count(0); ++i)
            if (d.Value(0, i) == 3.0)
                return true;
        return false;
    };
    EXPECT_TRUE(testsupport::WaitFor(hasThree));
    // Times never go back (a late thread catches up with samples of one time).
    EXPECT_TRUE(d.TimesSorted(0));
    Chart->StreamStop();
}

TEST_F(TimeChartTest, ResetWhileRunningStartsTheTimeAgain)
{
    Chart->SetSamplePeriod(0.01);
    Chart->StreamStart();
    const TChartData &d = Chart->Chart->Data();
    ASSERT_TRUE(testsupport::WaitFor([&] {
        Chart->UpdateDisplay();
        return d.Count(0) > 0 && d.Time(0, d.Count(0) - 1) >= 1.0;
    }));
    const double before = d.Time(0, d.Count(0) - 1);
    Chart->ResetValue();
    ASSERT_TRUE(testsupport::WaitFor([&] {
        Chart->UpdateDisplay();
        return d.Count(0) > 0;
    }));
    // The first sample after the reset counts from the reset (about one period; a busy
    // machine may add some polls), not from the start.
    EXPECT_LT(d.Time(0, 0), before / 2);
    EXPECT_EQ(Axis(), (TRange{0, 20}));
    Chart->StreamStop();
}

// --- "Jeder Wert": every value a point ---------------------------------------------------

class EveryValueTest : public TimeChartTest
{
protected:
    void SetUp() override
    {
        Chart->SetSource(QStringLiteral("#5*2"));
        CompileAll();
        ASSERT_TRUE(Chart->CompiledOk);
        Chart->SetEveryValue(true);
        Chart->StreamStart();
        // The chart's clock started at or before this.
        Start = ReceiveClockNs();
    }
    void TearDown() override { Chart->StreamStop(); }
    // Frame "#5F<value>;" as a port hands it over, received at Start + ns.
    void Receive(int value, int64_t ns)
    {
        std::lock_guard lock(Env.Term.DecodeLock);
        Env.Term.Decode(QStringLiteral("#5F%1;").arg(value), nullptr, Start + ns);
    }
    int64_t Start = 0;
};

TEST_F(EveryValueTest, EachDecodedValueIsAPointAtItsReceiveTime)
{
    EXPECT_FALSE(Chart->Timer->Enabled()); // no periodic samples beside the points
    // Far more values than refreshes, and far denser than the shortest period: one refresh
    // takes them all.
    for (int k = 0; k < 5000; ++k)
        Receive(k, int64_t(k) * 100'000); // 10 kHz
    const TChartData &d = Chart->Chart->Data();
    EXPECT_EQ(d.Count(0), 0); // waiting for the refresh
    Chart->UpdateDisplay();
    ASSERT_EQ(d.Count(0), 5000);
    const double t0 = d.Time(0, 0);
    EXPECT_GE(t0, 0);
    EXPECT_LT(t0, 1); // the clock started just before Start
    for (int64_t k = 0; k < d.Count(0); ++k) {
        ASSERT_EQ(d.Value(0, k), 2.0 * double(k)) << k;
        ASSERT_NEAR(d.Time(0, k) - t0, double(k) * 1e-4, 1e-9) << k;
    }
    EXPECT_EQ(Chart->CurrentTime(), d.Time(0, 4999));
    EXPECT_EQ(Axis(), (TRange{0, 20}));
}

TEST_F(EveryValueTest, AFormulaOverSeveralChannelsMakesAPointWheneverOneChanges)
{
    Chart->SetSource(QStringLiteral("#1+#2"));
    CompileAll();
    ASSERT_TRUE(Chart->CompiledOk);
    for (const char *frame : {"#1F1;", "#2F10;", "#1F2;", "#7F99;", "#2F20;"}) {
        std::lock_guard lock(Env.Term.DecodeLock);
        Env.Term.Decode(QString::fromLatin1(frame), nullptr);
    }
    Chart->UpdateDisplay();
    const TChartData &d = Chart->Chart->Data();
    // Channel 7 is not in the formula: no point for it.
    ASSERT_EQ(d.Count(0), 4);
    const double expected[] = {1, 11, 12, 22};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(d.Value(0, k), expected[k]) << k;
    EXPECT_TRUE(d.TimesSorted(0));
}

// Paused, the view stays while 100,000 values arrive over many refreshes; each of them is
// stored, and going on shows the latest.
TEST_F(EveryValueTest, APausedChartStoresEveryValueThatArrives)
{
    Receive(0, 0);
    Chart->UpdateDisplay();
    Chart->Chart->SetPaused(true);
    const TChartData &d = Chart->Chart->Data();
    for (int k = 1; k <= 100'000; ++k) {
        Receive(k, int64_t(k) * 500'000); // 50 s in all at 2 kHz
        if (k % 800 == 0)
            Chart->UpdateDisplay();
    }
    Chart->UpdateDisplay();
    ASSERT_EQ(d.Count(0), 100'001);
    for (int64_t k = 0; k < d.Count(0); ++k)
        ASSERT_EQ(d.Value(0, k), 2.0 * double(k)) << k;
    EXPECT_EQ(Axis(), (TRange{0, 20})); // the view held still
    EXPECT_GT(Chart->PendingShift(), 0);
    Chart->Chart->SetPaused(false);
    Receive(1, 50'000'000'000);
    Chart->UpdateDisplay();
    EXPECT_EQ(Axis(), (TRange{40, 60}));
    EXPECT_EQ(Chart->PendingShift(), 0);
}

TEST_F(EveryValueTest, AtTheBoundTheOldestPointsGoAndTheChartSaysHowMany)
{
    Chart->SetMaxPoints(1000);
    for (int k = 0; k < 2500; ++k) {
        Receive(k, int64_t(k) * 1'000'000);
        if (k % 700 == 0)
            Chart->UpdateDisplay();
    }
    Chart->UpdateDisplay();
    const TChartData &d = Chart->Chart->Data();
    ASSERT_EQ(d.Count(0), 1000);
    EXPECT_EQ(d.Value(0, 0), 2 * 1500);
    EXPECT_EQ(d.Value(0, 999), 2 * 2499);
    EXPECT_EQ(d.Dropped(), 1500);
    EXPECT_TRUE(Chart->Chart->DroppedText().contains(QStringLiteral("1500 ältere Punkte verworfen")))
        << Chart->Chart->DroppedText().toStdString();
    // A reset starts a new count.
    Chart->ResetValue();
    EXPECT_EQ(d.Dropped(), 0);
    EXPECT_TRUE(Chart->Chart->DroppedText().isEmpty());
}

TEST_F(EveryValueTest, NothingReceivedBeforeAResetOrASwitchOfModeSurvivesIt)
{
    Receive(1, 0);
    Chart->ResetValue();
    Receive(2, -1'000'000); // read before the reset, decoded after it
    Receive(3, 1'000'000'000);
    Chart->UpdateDisplay();
    const TChartData &d = Chart->Chart->Data();
    ASSERT_EQ(d.Count(0), 1);
    EXPECT_EQ(d.Value(0, 0), 6);

    Receive(4, 2'000'000'000);
    Chart->SetEveryValue(false);
    EXPECT_EQ(d.Count(0), 0);
    EXPECT_TRUE(Chart->Timer->Enabled()); // still streaming: the periodic sampling took over
    Chart->SetEveryValue(true);
    EXPECT_FALSE(Chart->Timer->Enabled());
    Chart->UpdateDisplay();
    EXPECT_EQ(d.Count(0), 0);
}

// A device sends a 1 kHz sine sampled at 10 kHz over a serial line: every value it sent is a
// point, in order, so that each period shows its peak; one sample per period (at most 100 a
// second) would miss most of them.
TEST_F(EveryValueTest, AOneKilohertzSineFromASerialDeviceKeepsEveryPeak)
{
    porttest::TPty pty;
    auto *port = new TComPort;
    port->Port = pty.SlavePath();
    TQVPort::ConnectAll();
    ASSERT_TRUE(TQVPort::AllConnected);
    Env.Term.Connected = true;
    TQVPort::StartAll();

    constexpr int Values = 10'000; // one second
    std::vector<int> sent;
    QByteArray bytes;
    for (int k = 0; k < Values; ++k) {
        sent.push_back(int(std::lround(1000 * std::sin(2 * M_PI * 1000 * k / 10'000.0))));
        bytes += "#5F" + QByteArray::number(sent.back()) + ";";
    }
    ASSERT_TRUE(pty.Write(bytes));
    const TChartData &d = Chart->Chart->Data();
    const bool arrived = testsupport::WaitFor([&] {
        Chart->UpdateDisplay();
        return d.Count(0) >= Values;
    });
    TQVPort::DisconnectAll();
    Env.Term.Connected = false;
    TQVPort::DeleteAll();
    ASSERT_TRUE(arrived) << d.Count(0);
    ASSERT_EQ(d.Count(0), Values);
    for (int k = 0; k < Values; ++k)
        ASSERT_EQ(d.Value(0, k), 2.0 * sent[std::size_t(k)]) << k;
    EXPECT_TRUE(d.TimesSorted(0));
    // Every period of ten points reaches both peaks.
    for (int64_t p = 0; p < Values; p += 10) {
        const TMinMax mm = d.RangeMinMax(0, p, p + 10);
        ASSERT_EQ(mm.Max, 2 * 951) << p;
        ASSERT_EQ(mm.Min, -2 * 951) << p;
    }
}

// Charts die while their timing threads sample at the shortest period: deleted one by one, with
// "Neu" (the sheet cleared) and with the program's sheets going away. Each chart's thread ends.
TEST_F(TimeChartTest, AChartGoesWhileItsTimingThreadSamples)
{
    // Timing threads running now; a new one counts once it has named itself.
    const auto timing = [] { return testsupport::ThreadsNamed(TCompareTimer::ThreadName); };
    const auto reaches = [&](int n) { return testsupport::WaitFor([&] { return timing() == n; }); };
    ASSERT_TRUE(reaches(1)) << "the fixture's chart: " << timing();
    for (int round = 0; round < 3; ++round) {
        auto *chart = TQVTimeChart::CreateNew();
        chart->SetSamplePeriod(0.01);
        chart->StreamStart();
        ASSERT_TRUE(testsupport::WaitFor([&] {
            chart->UpdateDisplay(); // the refresh shows what the timing thread sampled
            return chart->CurrentTime() > 0.02;
        }));
        EXPECT_TRUE(reaches(2)) << timing();
        delete chart;
        EXPECT_TRUE(reaches(1)) << timing();
    }
    for (int i = 0; i < 3; ++i) {
        auto *chart = TQVTimeChart::CreateNew();
        chart->SetSamplePeriod(0.01);
        chart->StreamStart();
    }
    EXPECT_TRUE(reaches(4)) << timing();
    Env.Sheet->Clear(); // the fixture's chart too
    Chart = nullptr;
    EXPECT_TRUE(reaches(0)) << timing();
    auto *chart = TQVTimeChart::CreateNew();
    chart->SetSamplePeriod(0.01);
    chart->StreamStart(); // and at once
    Env.Host.reset();     // the window with its sheet and everything on it
    EXPECT_TRUE(reaches(0)) << timing();
}

} // namespace
