#pragma once
// TQVTimeChart: records its formula's value once per sampling period and draws it as one curve
// over seconds.
#include "uPropertyEditor.h"
#include "uQVChartBase.h"

#include <QPointer>

class TFLSet;
class TFileLoad;

class TQVTimeChart : public TQVChartBase
{
    Q_OBJECT
public:
    explicit TQVTimeChart(QWidget *owner);

    static TQVTimeChart *CreateNew();
    static void EEInit();
    static void FLInit(TFileLoad &loader);
    static TFLSet *Section() { return s_section; }
    static TEEListing *Listing() { return s_listing; }

    TEEListing *GetListing() const override { return s_listing; }
    TQVElement *Duplicate() override;
    void UpdateCaption() override;

    bool ShowSource() const { return m_showSource; }
    void SetShowSource(bool b);
    uint32_t SeriesColor() const { return CurveColor(0); }
    void SetSeriesColor(uint32_t c) { SetCurveColor(0, c); }

protected:
    QString CaptionLine() const override;
    bool CaptionShown() const override { return ShowName() || ShowUnit() || m_showSource; }

private:
    bool m_showSource = false;

    static inline QPointer<TEEListing> s_listing;
    static inline TFLSet *s_section = nullptr; // owned by the file loader
};
