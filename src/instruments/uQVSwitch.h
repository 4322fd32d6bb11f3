#pragma once
// TQVSwitch: a bar of 1 to 10 switches side by side or stacked. As a radio bar one switch is
// pressed and its index sent; as a switch array each switch toggles and sends its index and
// state; as a DIP switch each switch toggles and the bar sends the sum of 2 to the power of
// every pressed switch's index.
#include "uPropertyEditor.h"
#include "uQVControls.h"
#include "uQVFont.h"

#include <QLabel>
#include <QPointer>
#include <array>

class TEEEZeichenfeld;
class TFileLoad;
class TSwitch;

class TQVSwitch : public TQVElement
{
    Q_OBJECT
public:
    static constexpr int MaxSwitches = 10;
    enum TMode : int { ModeXor = 0, ModeSwitchBar = 1, ModeDip = 2 };

    explicit TQVSwitch(QWidget *owner);

    static TQVSwitch *CreateNew();
    static void EEInit();
    // Registers the project-file section with the loader.
    static void FLInit(TFileLoad &loader);
    static TFLSet *Section() { return s_section; }
    static TEEListing *Listing() { return s_listing; }

    std::array<TSwitch *, MaxSwitches> Switches{};
    QLabel *CaptionLabel;

    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void Relayout() override { PanelResize(); }
    TEEListing *GetListing() const override { return s_listing; }
    TQVElement *Duplicate() override;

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
    bool ShowName() const { return m_showName; }
    void SetShowName(bool b);
    bool ShowSource() const { return m_showSource; }
    void SetShowSource(bool b);
    int CaptionHeight() const { return m_captionHeight; }
    QString CaptionAt(int p) const;
    // Positions outside the switches in use are ignored.
    void SetCaption(int p, const QString &text);
    TFontValue Font() const;
    void SetFont(const TFontValue &f);

private:
    void Send(const QString &v);
    static void BringIndexedInStep(int n);

    int m_switchCount = 2;
    int m_selectedIndex = 0;
    bool m_isVert = false;
    int m_switchMode = ModeXor;
    bool m_showName = false;
    bool m_showSource = false;
    int m_captionHeight = 0;
    uint32_t m_fontColor = clDefault;

    static inline QPointer<TEEListing> s_listing;
    static inline TFLSet *s_section = nullptr; // owned by the file loader
    static inline std::array<QPointer<TEEEZeichenfeld>, MaxSwitches> s_captionRows{};
};
