#include "uQVChartBase.h"

#include "uDependencies.h"
#include "uFileLoader.h"
#include "uQVLimits.h"
#include "uQVNumericDisp.h"
#include "uReceiveClock.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr uint32_t ChartBackground = 0x00F0F0F0;

// A new end m for one end of a scale, keeping the old span where m passes the other end, and
// at least the smallest span that pixels can tell apart.
bool SetScaleEnd(double m, double &end, double &other, bool lower)
{
    if (!std::isfinite(m))
        return false;
    m = std::clamp(m, -MaxScaleMagnitude, MaxScaleMagnitude);
    const double span = std::max(other - end, end - other);
    if (lower ? !(other > m) : !(other < m))
        other = lower ? m + span : m - span;
    end = m;
    const double least = MinimumSpan(m);
    if (std::abs(other - end) < least)
        other = lower ? end + least : end - least;
    return true;
}
} // namespace

QString CutToBytes(const QString &s, int n)
{
    QString out;
    int bytes = 0;
    for (int i = 0; i < s.size();) {
        const int len = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        const int size = int(s.mid(i, len).toUtf8().size());
        if (bytes + size > n)
            break;
        out += s.mid(i, len);
        bytes += size;
        i += len;
    }
    return out;
}

TQVChartBase::TQVChartBase(QWidget *owner, int inputs)
    : TQVCaptioned(owner), m_inputCount(std::clamp(inputs, 1, MaxChartInputs))
{
    InputKind = 1;
    resize(300, 200);
    TQVElement::SetBckGndColor(ChartBackground);
    Chart = new TChartWidget(m_inputCount, this);
    Chart->SetSurroundColor(ChartBackground);
    Chart->SetAxisRange({m_scaleTMin, m_scaleTMax}, {m_scaleYMin, m_scaleYMax}, true);
    Chart->StartFolder = [] { return FileLoad() ? FileLoad()->ProjectDir() : QString(); };
    CaptionLabel = new QLabel(QStringLiteral("name"), this);
    CaptionLabel->setTextFormat(Qt::PlainText);
    CaptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CaptionLabel->hide();
    Timer = std::make_unique<TCompareTimer>(
        [this](int64_t e, uint64_t resets) { TakeSample(e, resets); }, 200);
    Chart->SetCapacity(m_maxPoints);
    Relayout();
    Value = 0;
    ValueIsNumber = true;
    TimerRefresh = true;
    RunNotify = true;
}

TQVChartBase::~TQVChartBase()
{
    // The chart and its input sub-elements write into the chart's slots when a value arrives:
    // no decoding may reach them once the slots go, however the chart is deleted.
    std::vector<TFormulaBase *> inputs{this};
    for (TQVChartInput *e : findChildren<TQVChartInput *>())
        inputs.push_back(e);
    ForgetElements(inputs);
    // The timing thread reads the slots too: it ends before anything of the chart goes.
    Timer->Stop();
}

void TQVChartBase::SetValue(double v)
{
    TQVElement::SetValue(v);
    m_inlets[0].Put(v, HandOverTime());
}

void TQVChartBase::ValueGap()
{
    PutGap(m_inlets[0]);
}

void TQVChartBase::TakeSample(int64_t elapsedMs, uint64_t resets)
{
    TChartSample s;
    s.Time = double(elapsedMs) / 1000.0;
    s.Resets = resets;
    for (int n = 0; n < m_inputCount; ++n)
        s.Values[std::size_t(n)] = m_inlets[std::size_t(n)].Latest();
    m_queue.Push(s);
}

bool TQVChartBase::TakeWaiting()
{
    Chart->BeginUpdate();
    // A sample the timing thread took as it was being switched off keeps no place among
    // the points of "Jeder Wert", nor one whose time was taken before the last reset.
    std::size_t taken = 0;
    m_queue.Drain([this, &taken](const TChartSample &s) {
        if (m_everyValue || s.Resets != m_resets)
            return;
        ++m_taken;
        ++taken;
        Chart->AppendRow(s.Time, s.Values.data());
    });
    for (int n = 0; n < m_inputCount; ++n) {
        double &last = m_curveTimes[std::size_t(n)];
        taken += m_inlets[std::size_t(n)].Drain([&](const TTimedValue &p) {
            const std::optional<double> t = m_clock.ChartTime(p.ReceivedNs);
            if (!t)
                return; // received before the last reset
            // Ports decode in turns: a frame read a moment earlier may come second.
            last = std::max(last, *t);
            Chart->Append(n, last, p.Value);
            m_latestTime = std::max(m_latestTime, last);
        });
    }
    Chart->EndUpdate();
    return taken > 0;
}

void TQVChartBase::UpdateDisplay()
{
    // The pending flag stays set: every refresh tick comes here and takes the samples. With
    // none waiting nothing else happens, not even the paging.
    if (TakeWaiting())
        PageOn();
}

void TQVChartBase::PageOn()
{
    const double now = CurrentTime();
    TRange axis = Chart->AxisX();
    const double span = TimeSpan();
    // Whole pages, as many as it takes: a short page must not fall behind a fast clock.
    auto pagesTo = [&](double end) {
        const double k = now > end ? std::ceil((now - end) / span) : 0.0;
        return std::isfinite(k) ? k : 0.0;
    };
    if (Chart->HoldsView()) {
        // The user is looking at something: the axis keeps still and the move waits.
        m_pendingShift += pagesTo(axis.Max + m_pendingShift) * span;
        return;
    }
    if (m_pendingShift > 0) {
        axis = {axis.Min + m_pendingShift, axis.Max + m_pendingShift};
        m_pendingShift = 0;
    }
    const double k = pagesTo(axis.Max);
    axis = {axis.Min + k * span, axis.Max + k * span};
    if (axis != Chart->AxisX())
        Chart->SetAxisRange(axis, Chart->AxisY(), false);
}

void TQVChartBase::ResetValue()
{
    // A sample being taken right now still carries the count before this reset: it is left
    // out whenever it arrives, so the times after the reset never go back. No value received
    // before the reset survives it either.
    m_resets = Timer->Reset();
    m_queue.Drain([](const TChartSample &) {});
    m_clock.Reset(ReceiveClockNs());
    Chart->Clear();
    Chart->SetPaused(false);
    m_timeBase = 0;
    m_countBase = m_taken;
    m_latestTime = 0;
    m_curveTimes.fill(0);
    m_pendingShift = 0;
    ApplyAxisRange();
    TakeWaiting();
}

double TQVChartBase::CurrentTime() const
{
    if (m_everyValue)
        return m_latestTime;
    return m_timeBase + double(m_taken - m_countBase) *
                            SamplePeriod();
}

int TQVChartBase::IntervalMs() const
{
    return int(std::nearbyint(SamplePeriod() * 1000)); // the default rounding: half to even
}

void TQVChartBase::StreamStart()
{
    m_streaming = true;
    if (m_everyValue) {
        m_clock.Start(ReceiveClockNs());
    } else {
        Timer->SetInterval(IntervalMs());
        Timer->SetEnabled(true);
    }
    // Refreshed from the connection on, not only from the formula's first value: samples do
    // not pile up while an input stays silent.
    ValuePending.store(true, std::memory_order_release);
}

void TQVChartBase::StreamStop()
{
    m_streaming = false;
    Timer->SetEnabled(false);
    // The values received so far get their times before the clock stops.
    UpdateDisplay();
    m_clock.Stop(ReceiveClockNs());
}

void TQVChartBase::SetEveryValue(bool on)
{
    if (on != m_everyValue) {
        const bool streaming = m_streaming;
        if (streaming)
            StreamStop();
        m_everyValue = on;
        for (TChartInlet &inlet : m_inlets)
            inlet.SetEveryValue(on);
        ResetValue();
        if (streaming)
            StreamStart();
    }
    SyncEditComp();
}

void TQVChartBase::SetMaxPoints(int n)
{
    m_maxPoints = ClampTo(n, MinChartPoints, MaxChartPoints);
    Chart->SetCapacity(m_maxPoints);
    SyncEditComp();
}

void TQVChartBase::ApplyAxisRange()
{
    Chart->SetAxisRange({m_scaleTMin, m_scaleTMax}, {m_scaleYMin, m_scaleYMax}, true);
}

void TQVChartBase::SetSamplePeriod(double p)
{
    if (std::isnan(p))
        return;
    // Samples so far count with the period they were taken with.
    m_timeBase = CurrentTime();
    m_countBase = m_taken;
    m_samplePeriod.store(std::clamp(p, MinSamplePeriod, MaxSamplePeriod),
                         std::memory_order_relaxed);
    SyncEditComp();
}

void TQVChartBase::SetScaleTMin(double m)
{
    if (SetScaleEnd(m, m_scaleTMin, m_scaleTMax, true))
        ApplyAxisRange();
    SyncEditComp();
}

void TQVChartBase::SetScaleTMax(double m)
{
    if (SetScaleEnd(m, m_scaleTMax, m_scaleTMin, false))
        ApplyAxisRange();
    SyncEditComp();
}

void TQVChartBase::SetScaleYMin(double m)
{
    if (SetScaleEnd(m, m_scaleYMin, m_scaleYMax, true))
        ApplyAxisRange();
    SyncEditComp();
}

void TQVChartBase::SetScaleYMax(double m)
{
    if (SetScaleEnd(m, m_scaleYMax, m_scaleYMin, false))
        ApplyAxisRange();
    SyncEditComp();
}

void TQVChartBase::SetTickCountX(int n)
{
    Chart->SetTickCounts(ClampTo(n, 1, MaxTickIntervals), TickCountY());
    SyncEditComp();
}

void TQVChartBase::SetTickCountY(int n)
{
    Chart->SetTickCounts(TickCountX(), ClampTo(n, 1, MaxTickIntervals));
    SyncEditComp();
}

void TQVChartBase::SetCurveBackColor(uint32_t c)
{
    Chart->SetPlotColor(c);
    SyncEditComp();
}

uint32_t TQVChartBase::CurveColor(int curve) const
{
    const auto &curves = Chart->Style().Curves;
    return curve >= 0 && std::size_t(curve) < curves.size() ? curves[std::size_t(curve)].Color : 0;
}

void TQVChartBase::SetCurveColor(int curve, uint32_t c)
{
    Chart->SetCurveColor(curve, c);
    SyncEditComp();
}

QString TQVChartBase::CutUnit(const QString &s) const
{
    return CutToBytes(s, MaxUnitBytes);
}

void TQVChartBase::SwitchCaption(bool &member, bool b)
{
    member = b;
    BuildCaption();
}

void TQVChartBase::SetBckGndColor(uint32_t c)
{
    Chart->SetSurroundColor(c);
    TQVElement::SetBckGndColor(c);
}

QString TQVChartBase::NameUnitText() const
{
    QString t;
    if (ShowName())
        t += Denom();
    if (ShowUnit() && !UnitText().isEmpty())
        t += QStringLiteral(" in ") + UnitText();
    return t;
}

void TQVChartBase::BuildCaption()
{
    if (!CaptionShown()) {
        m_captionHeight = 0;
        CaptionLabel->hide();
    } else {
        CaptionLabel->setText(CaptionLine());
        m_captionHeight = TextHeightOf(CaptionLabel->font());
        CaptionLabel->resize(CaptionLabel->width(), m_captionHeight);
        CaptionLabel->show();
    }
    Relayout();
}

void TQVChartBase::Relayout()
{
    const int fw = FrameWidth();
    const int W = width(), H = height(), h = m_captionHeight;
    const int cw = std::max(0, W - 2 * fw);
    if (h == 0)
        Chart->setGeometry(fw, fw, cw, std::max(0, H - 2 * fw));
    else
        Chart->setGeometry(fw, fw + h + 5, cw, std::max(0, H - 2 * fw - h - 6));
    CaptionLabel->setGeometry(fw + 6, fw + 3, std::max(0, W - 2 * fw - 6), h);
}

TQVChartInput::TQVChartInput(TQVElement *chart, TChartInlet &inlet)
    : TQVElement(chart), m_inlet(inlet)
{
    IsSubElement = true;
    TimerRefresh = false;
    InputKind = 1;
    setGeometry(0, 0, 0, 0);
    hide();
}

void TQVChartInput::SetValue(double v)
{
    TQVElement::SetValue(v);
    m_inlet.Put(v, HandOverTime());
}

void TQVChartInput::ValueGap()
{
    PutGap(m_inlet);
}
