#pragma once
// TQVCaptioned: the caption part that most kinds share, between the instrument base and the
// kind: whether the name, the formula and the unit are shown, the unit text, and the font with
// the colour that QFont does not carry. Each setter stores, lets the kind redraw through its
// hook, and aligns the edit handle.
#include "uQVControls.h"
#include "uQVFont.h"
#include "uQVConvert.h"

constexpr int MaxUnitLength = 10;

class TQVCaptioned : public TQVElement
{
    Q_OBJECT
public:
    explicit TQVCaptioned(QWidget *owner, bool showName = false, bool showSource = false);

    bool ShowName() const { return m_showName; }
    void SetShowName(bool b);
    bool ShowSource() const { return m_showSource; }
    void SetShowSource(bool b);
    bool ShowUnit() const { return m_showUnit; }
    void SetShowUnit(bool b);
    QString UnitText() const { return m_unitText; }
    void SetUnitText(const QString &s);
    TFontValue Font() const { return FromQFont(CaptionFont(), m_fontColor); }
    void SetFont(const TFontValue &f);

protected:
    // Sets one of the switches above and redraws; by default through UpdateCaption.
    virtual void SwitchCaption(bool &member, bool b);
    // The unit as it is kept: cut to its greatest length.
    virtual QString CutUnit(const QString &s) const { return CutText(s, MaxUnitLength); }
    // The unit text changed; by default the caption is redrawn.
    virtual void UnitChanged() { UpdateCaption(); }
    // The font the kind's texts are drawn in, and how a new one reaches them.
    virtual QFont CaptionFont() const { return font(); }
    virtual void ApplyFont(const TFontValue &) {}
    uint32_t FontColor() const { return m_fontColor; }
    // A kind whose texts start in a colour of their own.
    void InitFontColor(uint32_t c) { m_fontColor = c; }

private:
    bool m_showName;
    bool m_showSource;
    bool m_showUnit = false;
    QString m_unitText;
    uint32_t m_fontColor = clDefault;
};

// "Name=" and "Formel=" as shown in front of values.
QString CaptionText(const TQVElement &e, bool showName, bool showSource);
