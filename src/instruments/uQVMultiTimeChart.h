#pragma once
// TQVMultiTimeChart: records four formulas at once and draws them as four curves over one
// time axis. Input 1 is the chart's own formula; inputs 2 to 4 live in sub-elements so that
// the normal compile and recalculation fill their values.
#include "uQVChartBase.h"
#include "uQVKind.h"

#include <array>

class TQVMultiTimeChart : public TQVKind<TQVMultiTimeChart, TQVChartBase>
{
    Q_OBJECT
public:
    static constexpr int Inputs = 4;

    explicit TQVMultiTimeChart(QWidget *owner);

    static constexpr char SectionName[] = "QVMULTITIMECHART";
    static void Describe(TKindSettings<TQVMultiTimeChart> &s);

    // Inputs 2 to 4 (index 0 holds input 2).
    std::array<TQVChartInput *, Inputs - 1> InputElements{};

    void ShowCompileState() override;
    void SourceChanged() override;

    // Input n (1 to 4): its formula, whether its curve is shown, its curve colour.
    QString InputSource(int n) const;
    void SetInputSource(int n, const QString &s);
    bool InputActive(int n) const;
    void SetInputActive(int n, bool b);
    uint32_t InputColor(int n) const { return CurveColor(n - 1); }
    void SetInputColor(int n, uint32_t c) { SetCurveColor(n - 1, c); }
    // A small box naming each shown curve in its colour.
    bool ShowLegend() const { return m_showLegend; }
    void SetShowLegend(bool b);

private:
    std::array<bool, Inputs> m_active{true, true, true, true};
    bool m_showLegend = true;
};
