#pragma once
// TQVChartBase: what the time chart and the multiple time chart share. A timing thread takes
// the current value of each input once per sampling period; or, with "Jeder Wert", every value
// an input's formula produces becomes a point at the time its frame was received. Samples and
// points wait in queues that the display refresh empties into the chart, which then pages its
// time axis on. The user's zoom or pause holds the axis still; the postponed pages follow once
// the view is live again.
#include "uChartClock.h"
#include "uChartInlet.h"
#include "uChartWidget.h"
#include "uCompareTimer.h"
#include "uQVCaptioned.h"
#include "uQVSettings.h"
#include "uSampleQueue.h"

#include <QLabel>
#include <array>
#include <atomic>
#include <memory>

constexpr int MaxChartInputs = 4;
constexpr double MinSamplePeriod = 0.01;
constexpr double MaxSamplePeriod = 60;
constexpr int MaxUnitBytes = 10;
// Stored points of a chart, all curves together. A point costs about 16.6 bytes (its time, its
// value and its share of the min/max reduction), so the default keeps a chart near 330 MB.
constexpr int MinChartPoints = 1000;
constexpr int DefaultChartPoints = 20'000'000;
constexpr int MaxChartPoints = 100'000'000;

struct TChartSample
{
    double Time = 0; // seconds
    std::array<double, MaxChartInputs> Values{};
    uint64_t Resets = 0; // of the timing thread when the time was taken
};

class TQVChartBase : public TQVCaptioned
{
    Q_OBJECT
public:
    TQVChartBase(QWidget *owner, int inputs);
    ~TQVChartBase() override;

    QLabel *CaptionLabel;
    TChartWidget *Chart;
    std::unique_ptr<TCompareTimer> Timer;

    void SetValue(double v) override;
    void UpdateDisplay() override;
    void ResetValue() override;
    void StreamStart() override;
    void StreamStop() override;
    // The device was lost: no value until it is back, so the curve leaves a gap.
    void ValueGap() override;
    void UpdateCaption() override { BuildCaption(); }
    void SourceChanged() override { BuildCaption(); }
    void Relayout() override;
    void SetBckGndColor(uint32_t c) override;

    // The timing thread's callback: one sample of every input at the elapsed time.
    void TakeSample(int64_t elapsedMs, uint64_t resets);

    double SamplePeriod() const { return m_samplePeriod.load(std::memory_order_relaxed); }
    void SetSamplePeriod(double p);
    // "Jeder Wert": every value of every input becomes a point, instead of one sample per
    // period. Switching empties the chart: the two ways keep time differently.
    bool EveryValue() const { return m_everyValue; }
    void SetEveryValue(bool on);
    // The most points the chart stores, all curves together; beyond it the oldest go.
    int MaxPoints() const { return m_maxPoints; }
    void SetMaxPoints(int n);
    double ScaleTMin() const { return m_scaleTMin; }
    void SetScaleTMin(double m);
    double ScaleTMax() const { return m_scaleTMax; }
    void SetScaleTMax(double m);
    double ScaleYMin() const { return m_scaleYMin; }
    void SetScaleYMin(double m);
    double ScaleYMax() const { return m_scaleYMax; }
    void SetScaleYMax(double m);
    double TimeSpan() const { return m_scaleTMax - m_scaleTMin; }
    double ValueSpan() const { return m_scaleYMax - m_scaleYMin; }
    int TickCountX() const { return Chart->Style().TickCountX; }
    void SetTickCountX(int n);
    int TickCountY() const { return Chart->Style().TickCountY; }
    void SetTickCountY(int n);
    uint32_t CurveBackColor() const { return Chart->Style().PlotColor; }
    void SetCurveBackColor(uint32_t c);
    uint32_t CurveColor(int curve) const;
    void SetCurveColor(int curve, uint32_t c);

    // The chart time of the latest sample: the sampling periods summed since the last reset;
    // with "Jeder Wert" the time of the latest point. User-interface thread.
    double CurrentTime() const;
    double PendingShift() const { return m_pendingShift; }
    int CaptionHeight() const { return m_captionHeight; }
    // The timer interval for the current period: milliseconds, a half rounded to even.
    int IntervalMs() const;

protected:
    // The caption's text; empty when no part of it is switched on.
    virtual QString CaptionLine() const { return NameUnitText(); }
    // The name, then " in " and the unit, as far as they are switched on.
    QString NameUnitText() const;
    virtual bool CaptionShown() const { return ShowName() || ShowUnit(); }
    void BuildCaption();
    // The caption line is all a switch or the unit changes; the unit is cut to its bytes.
    void SwitchCaption(bool &member, bool b) override;
    void UnitChanged() override { BuildCaption(); }
    QString CutUnit(const QString &s) const override;
    // What the decoding side feeds for input n (0: the chart's own formula).
    TChartInlet &Inlet(int n) { return m_inlets[std::size_t(n)]; }

private:
    void ApplyAxisRange();
    // Moves the waiting samples or points into the chart; false when none waited.
    bool TakeWaiting();
    // Moves the set time axis on by whole pages until it shows the latest sample.
    void PageOn();

    const int m_inputCount;
    std::array<TChartInlet, MaxChartInputs> m_inlets;
    std::atomic<double> m_samplePeriod{0.2};
    bool m_everyValue = false;
    int m_maxPoints = DefaultChartPoints;
    bool m_streaming = false; // between StreamStart and StreamStop
    // Samples taken since the chart was made; the only count the timing thread writes.
    int64_t m_taken = 0;   // samples shown since the chart was made
    uint64_t m_resets = 0; // of the timing thread, at the last "Werte löschen"
    // The chart time as the sum of whole periods: the time and the count where the current
    // period took over (a reset or a new period). A product, not a running sum, so that 2000
    // periods of 0.01 s make exactly 20 s. User-interface thread.
    double m_timeBase = 0;
    int64_t m_countBase = 0;
    // Grows while samples wait: a late refresh takes them all.
    TSampleQueue<TChartSample> m_queue;
    // "Jeder Wert": the chart's clock, the time of the latest point, and of each curve's latest
    // point (no point is stored before an earlier one). User-interface thread.
    TChartClock m_clock;
    double m_latestTime = 0;
    std::array<double, MaxChartInputs> m_curveTimes{};

    double m_scaleTMin = 0;
    double m_scaleTMax = 20;
    double m_scaleYMin = 0;
    double m_scaleYMax = 10;
    double m_pendingShift = 0;
    int m_captionHeight = 0;
};

// An input of a chart carried by a sub-element: the recalculation hands it values, and it
// passes each to the chart's inlet.
class TQVChartInput : public TQVElement
{
    Q_OBJECT
public:
    TQVChartInput(TQVElement *chart, TChartInlet &inlet);
    void SetValue(double v) override;
    void ValueGap() override;

private:
    TChartInlet &m_inlet;
};

// The sampling and scale settings every chart kind C shows and writes.
template <class C> void ChartScaleSettings(TKindSettings<C> &s)
{
    using S = TKindSettings<C>;
    s.Real(QStringLiteral("Abtastperiode/Sek"), "dutycycle", &C::SamplePeriod, &C::SetSamplePeriod);
    s.Custom(
        [] {
            return TEEEAuswahlFeld::Add(QStringLiteral("Abtastung"), QStringLiteral("Jeder Wert"),
                                        EEBind<C>(&C::EveryValue, &C::SetEveryValue));
        },
        {S::NewerKey(S::BoolKey("everyValue", &C::EveryValue, &C::SetEveryValue), &C::EveryValue,
                     false)});
    s.Custom(
        [] {
            return TEEEIntFeld::Add(QStringLiteral("Max. Punkte"),
                                    EEBind<C>(&C::MaxPoints, &C::SetMaxPoints));
        },
        {S::NewerKey(S::IntKey("maxPoints", &C::MaxPoints, &C::SetMaxPoints), &C::MaxPoints,
                     DefaultChartPoints)});
    s.Line();
    s.RealPair(QStringLiteral("Zeitskala X"), QStringLiteral("Min"), QStringLiteral("Max"),
               "scaleTMin", &C::ScaleTMin, &C::SetScaleTMin, "scaleTMax", &C::ScaleTMax,
               &C::SetScaleTMax);
    s.RealPair(QStringLiteral("Werteskala Y"), QStringLiteral("Min"), QStringLiteral("Max"),
               "scaleYMin", &C::ScaleYMin, &C::SetScaleYMin, "scaleYMax", &C::ScaleYMax,
               &C::SetScaleYMax);
    s.Line();
    s.IntPairXY(QStringLiteral("Skalenteilung"), QStringLiteral("Zeit X"), QStringLiteral("Wert Y"),
                "spacing", &C::TickCountX, &C::SetTickCountX, &C::TickCountY, &C::SetTickCountY);
}

// s cut to at most n bytes of UTF-8, never inside a character.
QString CutToBytes(const QString &s, int n);
