#pragma once
// TQVBargraph: a segmented bar that lights a number of segments in proportion to its formula's
// result (mode "Eingang"), that the user drags to send a value to a channel (mode "Ausgang"), or
// both. Optional caption above the bar and labels for the scale's ends.
#include "uBargraph.h"
#include "uQVCaptioned.h"
#include "uQVKind.h"

#include <QLabel>
#include <atomic>

class TQVBargraph : public TQVKind<TQVBargraph, TQVCaptioned>
{
    Q_OBJECT
public:
    explicit TQVBargraph(QWidget *owner);

    // The one section name in mixed case; files compare it exactly.
    static constexpr char SectionName[] = "QVBarGraph";
    static void Describe(TKindSettings<TQVBargraph> &s);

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

protected:
    // The caption line comes or goes with the first of the name and formula switches.
    void SwitchCaption(bool &member, bool b) override;

private:
    void UpdateMarks();
    // Grows (or, with a negative step, shrinks) the instrument.
    void Grow(int dw, int dh);

    double m_minScale = 0;
    double m_maxScale = 100;
    bool m_showMarks = false;
    int m_captionHeight = 0;
    int m_markAreaHeight = 0;
    int m_markAreaWidth = 0;
    int m_markTextHeight = 0;
    int m_markWidth = 0;
    // The mode as the decoding thread reads it.
    std::atomic<bool> m_outputOnly{false};
};
