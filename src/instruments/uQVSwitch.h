#pragma once
// TQVSwitch: a bar of 1 to 10 switches side by side or stacked. As a radio bar one switch is
// pressed and its index sent; as a switch array each switch toggles and sends its index and
// state; as a DIP switch each switch toggles and the bar sends the sum of 2 to the power of
// every pressed switch's index.
#include "uQVCaptioned.h"
#include "uQVFont.h"
#include "uQVKind.h"

#include <QLabel>
#include <QPointer>
#include <array>

class TEEEZeichenfeld;
class TSwitch;

class TQVSwitch : public TQVKind<TQVSwitch, TQVCaptioned>
{
    Q_OBJECT
public:
    static constexpr int MaxSwitches = 10;
    enum TMode : int { ModeXor = 0, ModeSwitchBar = 1, ModeDip = 2 };

    explicit TQVSwitch(QWidget *owner);

    static constexpr char SectionName[] = "QVSWITCH";
    static void Describe(TKindSettings<TQVSwitch> &s);

    std::array<TSwitch *, MaxSwitches> Switches{};
    QLabel *CaptionLabel;

    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void Relayout() override { PanelResize(); }

    // A click on switch i.
    void ButtonClick(int i);
    // Places the caption and the switches; a caption shown or hidden grows or shrinks the bar.
    void PanelResize();

    // Reading the count also shows the caption rows and writes the caption keys of exactly
    // the positions in use.
    int SwitchCount() const;
    void SetSwitchCount(int n);
    int SelectedIndex() const { return m_selectedIndex; }
    int IsVert() const { return m_isVert ? 1 : 0; }
    // 0 horizontal, 1 vertical; the switches keep their size and the bar is re-formed around
    // them. Other values change nothing.
    void SetIsVert(int v);
    int SwitchMode() const { return m_switchMode; }
    void SetSwitchMode(int mode) { m_switchMode = mode; }
    int CaptionHeight() const { return m_captionHeight; }
    QString CaptionAt(int p) const;
    // Positions outside the switches in use are ignored.
    void SetCaption(int p, const QString &text);

protected:
    QFont CaptionFont() const override;
    void ApplyFont(const TFontValue &f) override;

private:
    void Send(const QString &v);
    static void BringIndexedInStep(int n);

    int m_switchCount = 2;
    int m_selectedIndex = 0;
    bool m_isVert = false;
    int m_switchMode = ModeXor;
    int m_captionHeight = 0;

    static inline std::array<QPointer<TEEEZeichenfeld>, MaxSwitches> s_captionRows{};
};
