#pragma once
// TQVTimeChart: records its formula's value once per sampling period and draws it as one curve
// over seconds.
#include "uQVChartBase.h"
#include "uQVKind.h"

class TQVTimeChart : public TQVKind<TQVTimeChart, TQVChartBase>
{
    Q_OBJECT
public:
    explicit TQVTimeChart(QWidget *owner);

    static constexpr char SectionName[] = "QVTIMECHART";
    static void Describe(TKindSettings<TQVTimeChart> &s);

    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }

    uint32_t SeriesColor() const { return CurveColor(0); }
    void SetSeriesColor(uint32_t c) { SetCurveColor(0, c); }

protected:
    QString CaptionLine() const override;
    bool CaptionShown() const override { return ShowName() || ShowUnit() || ShowSource(); }
};
