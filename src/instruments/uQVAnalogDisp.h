#pragma once
// TQVAnalogDisp: a linear scale that shows its formula's result with a needle (mode "Eingang"),
// a slider that sends the chosen value to a channel when released (mode "Ausgang"), or both.
// Captions and numeric values above the scale, labels along it; horizontal or vertical.
#include "uAnalogDisp.h"
#include "uEEEintrag.h"
#include "uQVControls.h"
#include "uQVFont.h"

#include <QLabel>
#include <QPointer>
#include <vector>

class TEEListing;
class TFileLoad;
class TFLSet;

class TQVAnalogDisp : public TQVElement
{
    Q_OBJECT
public:
    explicit TQVAnalogDisp(QWidget *owner);

    static TQVAnalogDisp *CreateNew();
    static void EEInit();
    // Registers the project-file section with the loader.
    static void FLInit(TFileLoad &loader);
    static TFLSet *Section() { return s_section; }
    static TEEListing *Listing() { return s_listing; }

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
    TEEListing *GetListing() const override { return s_listing; }
    TQVElement *Duplicate() override;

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
    QString UnitText() const { return m_unitText; }
    void SetUnitText(const QString &s);
    bool ShowName() const { return m_showName; }
    void SetShowName(bool b);
    bool ShowOutName() const { return m_showOutName; }
    void SetShowOutName(bool b);
    bool ShowSource() const { return m_showSource; }
    void SetShowSource(bool b);
    bool ShowOutSource() const { return m_showOutSource; }
    void SetShowOutSource(bool b);
    bool ShowUnit() const { return m_showUnit; }
    void SetShowUnit(bool b);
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
    TFontValue Font() const;
    void SetFont(const TFontValue &f);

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
    QString m_unitText;
    bool m_showName = false;
    bool m_showUnit = false;
    bool m_showSource = false;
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
    uint32_t m_fontColor = clDefault;

    struct TModeRows
    {
        QPointer<TEEEintrag> Name, OutName, Input, Output, Steps;
    };
    static inline TModeRows s_rows;
    static inline QPointer<TEEListing> s_listing;
    static inline TFLSet *s_section = nullptr; // owned by the file loader
};
