#pragma once
// TQVAnalogDisp: a linear scale that shows its formula's result with a needle (mode "Eingang"),
// a slider that sends the chosen value to a channel when released (mode "Ausgang"), or both.
// Captions and numeric values above the scale, labels along it; horizontal or vertical.
#include "uAnalogDisp.h"
#include "uEEEintrag.h"
#include "uQVCaptioned.h"
#include "uQVFont.h"
#include "uQVKind.h"

#include <QLabel>
#include <QPointer>
#include <vector>

class TQVAnalogDisp : public TQVKind<TQVAnalogDisp, TQVCaptioned>
{
    Q_OBJECT
public:
    explicit TQVAnalogDisp(QWidget *owner);

    static constexpr char SectionName[] = "QVANALOGDISP";
    static void Describe(TKindSettings<TQVAnalogDisp> &s);

    TAnalogDisp *Gauge;
    // Carries the output formula (InputKind 3), the output name and the last sent value.
    TQVElement *OutLine;
    QLabel *NameLabel;
    QLabel *OutNameLabel;
    QLabel *ValueLabel;
    QLabel *OutValueLabel;
    // One per main tick; children of the instrument.
    std::vector<QLabel *> ScaleLabels;

    void UpdateDisplay() override;
    void ResetValue() override;
    void UpdateCaption() override;
    void SourceChanged() override;
    void Relayout() override;
    void ShowCompileState() override;

    double ValueToFraction(double v) const;
    double FractionToValue(double f) const;
    // Sends the knob's value on the output channel; returns the activity shown.
    TActivity SendSlider();

    // Layout results.
    int CaptionHeight() const { return m_captionHeight; }
    int ScaleLabelHeight() const { return m_scaleLabelHeight; }
    int ScaleLabelTop() const { return m_scaleLabelTop; }
    int ScaleLabelLeft() const { return m_scaleLabelLeft; }
    int MaxLabelWidth() const { return m_maxLabelWidth; }
    int ScaleLabelCount() const { return int(ScaleLabels.size()); }

    // --- settings ---
    QString OutDenom() const { return OutLine->Denom(); }
    void SetOutDenom(const QString &s);
    QString OutSource() const { return OutLine->Source; }
    void SetOutSource(const QString &s);
    bool ShowOutName() const { return m_showOutName; }
    void SetShowOutName(bool b);
    bool ShowOutSource() const { return m_showOutSource; }
    void SetShowOutSource(bool b);
    bool ShowNumeric() const { return m_showNumeric; }
    void SetShowNumeric(bool b);
    bool ScaleLabeling() const { return m_scaleLabeling; }
    void SetScaleLabeling(bool b);
    int Decimals() const { return m_decimals; }
    void SetDecimals(int n);
    double MinScale() const { return m_minScale; }
    void SetMinScale(double v);
    double MaxScale() const { return m_maxScale; }
    void SetMaxScale(double v);
    int Spacing() const { return Gauge->Spacing(); }
    void SetSpacing(int n);
    int SubSpacing() const { return Gauge->SubSpacing(); }
    void SetSubSpacing(int n);
    double Thickness() const { return Gauge->Thickness(); }
    void SetThickness(double t);
    double SubThickness() const { return Gauge->SubThickness(); }
    void SetSubThickness(double t);
    int SlideSteps() const { return Gauge->SlideSteps(); }
    void SetSlideSteps(int n) { Gauge->SetSlideSteps(n); }
    uint32_t ScaleBckGndColor() const { return Gauge->ScaleBckGndColor(); }
    void SetScaleBckGndColor(uint32_t c);
    uint32_t ScaleColor() const { return Gauge->ScaleColor(); }
    void SetScaleColor(uint32_t c);
    uint32_t NeedleColor() const { return Gauge->NeedleColor(); }
    void SetNeedleColor(uint32_t c);
    // 0 "Eingang", 1 "Ausgang", 2 "Ein- und Ausgang".
    int Mode() const { return Gauge->Mode(); }
    void SetMode(int mode);
    // 0 horizontal, 1 vertical.
    int Orientation() const { return Gauge->Vertical() ? 1 : 0; }
    void SetOrientation(int o);

protected:
    void SwitchCaption(bool &member, bool b) override { SetCaptionSwitch(member, b); }
    void UnitChanged() override;
    QFont CaptionFont() const override { return NameLabel->font(); }
    void ApplyFont(const TFontValue &f) override;

private:
    void UpdateLabels();
    void BuildCaptions();
    // Captions and numbers above the scale; a number keeps the room its text needs.
    void PlaceCaptionRows();
    void RebuildScaleLabels();
    void PlaceScaleLabels(int gaugeTop);
    void SetCaptionSwitch(bool &member, bool b, bool rebuildScale = false);
    // After a change of the scale's range: lay out the labels, redraw the needle at the next
    // refresh.
    void ScaleChanged();
    void StoreGaugeSize();
    void KeepGaugeSize();
    void ShowOutValue();
    QString NumberText(double v) const;
    // Shows the rows that fit the mode (in: input rows, out: output rows, in/out: both).
    static void ApplyRowVisibility(int mode);

    double m_minScale = 0;
    double m_maxScale = 100;
    bool m_scaleLabeling = false;
    bool m_showNumeric = false;
    bool m_showOutName = false;
    bool m_showOutSource = false;
    int m_decimals = 2;
    int m_captionHeight = 0;
    int m_scaleLabelTop = 0;
    int m_scaleLabelLeft = 0;
    int m_maxLabelWidth = 0;
    int m_scaleLabelHeight = 0;
    int m_targetGaugeWidth = 0;
    int m_targetGaugeHeight = 0;

    struct TModeRows
    {
        QPointer<TEEEintrag> Name, OutName, Input, Output, Steps;
    };
    static inline TModeRows s_rows;
};
