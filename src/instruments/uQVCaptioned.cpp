/*
 * Keeps the caption settings behind virtual hooks. SwitchCaption gets the switch by reference, so
 * one override serves name, formula and unit alike.
 */
#include "uQVCaptioned.h"

TQVCaptioned::TQVCaptioned(QWidget *owner, bool showName, bool showSource)
    : TQVElement(owner), m_showName(showName), m_showSource(showSource)
{
}

void TQVCaptioned::SwitchCaption(bool &member, bool b)
{
    member = b;
    UpdateCaption();
}

void TQVCaptioned::SetShowName(bool b)
{
    SwitchCaption(m_showName, b);
    SyncEditComp();
}

void TQVCaptioned::SetShowSource(bool b)
{
    SwitchCaption(m_showSource, b);
    SyncEditComp();
}

void TQVCaptioned::SetShowUnit(bool b)
{
    SwitchCaption(m_showUnit, b);
    SyncEditComp();
}

void TQVCaptioned::SetUnitText(const QString &s)
{
    m_unitText = CutUnit(s);
    UnitChanged();
    SyncEditComp();
}

void TQVCaptioned::SetFont(const TFontValue &f)
{
    // Stored before ApplyFont, so an override that reads FontColor sees the new colour.
    m_fontColor = f.Color;
    ApplyFont(f);
    SyncEditComp();
}

// Name "T" and formula "#1" give "T=#1="; an empty part drops out together with its equals sign.
QString CaptionText(const TQVElement &e, bool showName, bool showSource)
{
    QString t;
    if (showName && !e.Denom().isEmpty())
        t = e.Denom() + u'=';
    if (showSource && !e.Source.isEmpty())
        t += e.Source + u'=';
    return t;
}
