#pragma once
// TQVBargraph: a segmented bar that lights a number of segments in proportion to its formula's
// result (mode "Eingang"), that the user drags to send a value to a channel (mode "Ausgang"), or
// both. Optional caption above the bar and labels for the scale's ends.
#include "uBargraph.h"
#include "uQVControls.h"

#include <QLabel>
#include <QPointer>
#include <atomic>

class TEEListing;
class TFileLoad;
class TFLSet;

class TQVBargraph : public TQVElement
{
    Q_OBJECT
public:
    explicit TQVBargraph(QWidget *owner);

    static TQVBargraph *CreateNew();
    static void EEInit();
    // Registers the project-file section with the loader.
    static void FLInit(TFileLoad &loader);
    static TFLSet *Section() { return s_section; }
    static TEEListing *Listing() { return s_listing; }

    TBargraph *Gauge;
    // Carries the output formula (InputKind 3).
    TQVElement *OutLine;
    QLabel *NameLabel;
    QLabel *MinLabel;
    QLabel *MaxLabel;

    // Decoding thread: values are ignored in mode "Ausgang".
    void SetValue(double v) override;
    void UpdateDisplay() override;
    void ResetValue() override;
    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void Relayout() override;
    void ShowCompileState() override;
    TEEListing *GetListing() const override { return s_listing; }
    TQVElement *Duplicate() override;

    double ValueToFraction(double v) const;
    // Takes the bar's value as the instrument's own and sends it; returns the activity shown.
    TActivity SendBar();

    int CaptionHeight() const { return m_captionHeight; }
    int MarkAreaWidth() const { return m_markAreaWidth; }
    int MarkAreaHeight() const { return m_markAreaHeight; }
    int MarkWidth() const { return m_markWidth; }
    int MarkTextHeight() const { return m_markTextHeight; }

    // --- settings ---
    QString OutSource() const { return OutLine->Source; }
    void SetOutSource(const QString &s);
    QString UnitText() const { return m_unitText; }
    void SetUnitText(const QString &s);
    bool ShowName() const { return m_showName; }
    void SetShowName(bool b);
    bool ShowSource() const { return m_showSource; }
    void SetShowSource(bool b);
    bool ShowUnit() const { return m_showUnit; }
    void SetShowUnit(bool b);
    bool ShowMarks() const { return m_showMarks; }
    void SetShowMarks(bool b);
    double MinScale() const { return m_minScale; }
    void SetMinScale(double v);
    double MaxScale() const { return m_maxScale; }
    void SetMaxScale(double v);
    int StepQty() const { return Gauge->StepQty(); }
    void SetStepQty(int n);
    int StepClearance() const { return Gauge->StepClearance(); }
    void SetStepClearance(int v);
    int ClearanceX() const { return Gauge->ClearanceX(); }
    void SetClearanceX(int v);
    int ClearanceY() const { return Gauge->ClearanceY(); }
    void SetClearanceY(int v);
    bool EffectA() const { return Gauge->EffectA(); }
    void SetEffectA(bool b);
    bool EffectB() const { return Gauge->EffectB(); }
    void SetEffectB(bool b);
    uint32_t LightColor() const { return Gauge->LightColor(); }
    void SetLightColor(uint32_t c);
    uint32_t DarkColor() const { return Gauge->DarkColor(); }
    void SetDarkColor(uint32_t c);
    uint32_t BarBckGndColor() const { return Gauge->BarBckGndColor(); }
    void SetBarBckGndColor(uint32_t c);
    // 0 "Eingang", 1 "Ausgang", 2 "Ein- und Ausgang".
    int Mode() const { return Gauge->Mode(); }
    void SetMode(int mode);
    // 0 horizontal, 1 vertical.
    int Orientation() const { return Gauge->Vertical() ? 1 : 0; }
    void SetOrientation(int o);

private:
    void UpdateMarks();
    // Grows (or, with a negative step, shrinks) the instrument.
    void Grow(int dw, int dh);
    void SetCaptionSwitch(bool &member, bool &other, bool b);

    double m_minScale = 0;
    double m_maxScale = 100;
    QString m_unitText;
    bool m_showName = false;
    bool m_showUnit = false;
    bool m_showSource = false;
    bool m_showMarks = false;
    int m_captionHeight = 0;
    int m_markAreaHeight = 0;
    int m_markAreaWidth = 0;
    int m_markTextHeight = 0;
    int m_markWidth = 0;
    // The mode as the decoding thread reads it.
    std::atomic<bool> m_outputOnly{false};

    static inline QPointer<TEEListing> s_listing;
    static inline TFLSet *s_section = nullptr; // owned by the file loader
};
