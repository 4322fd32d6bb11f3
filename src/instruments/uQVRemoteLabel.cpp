/*
 * Shows received text in a word-wrapping child label that fills the area inside the frame.
 * UpdateDisplay takes the current value and passes it on only when it is text, so a number leaves
 * the previous text standing. ResetValue puts the placeholder back through the same path.
 */
#include "uQVRemoteLabel.h"

#include "uQVWrapLabel.h"

QString EmptyRemoteText()
{
    return QStringLiteral("leer");
}

TQVRemoteLabel::TQVRemoteLabel(QWidget *owner) : TQVKind(owner)
{
    InputKind = 2;
    resize(200, 50);
    // Created before Relayout() and UpdateDisplay() run, as both use the label unchecked.
    ValueLabel = new TQVWrapLabel(EmptyRemoteText(), this);
    ValueLabel->setAlignment(Qt::AlignCenter);
    TFontValue font;
    font.Size = 12;
    ApplyFontValue(ValueLabel, font);
    Relayout();
    CreateEditComp();
    Text = EmptyRemoteText();
    // Has to be false before the closing UpdateDisplay(), which skips numbers.
    ValueIsNumber = false;
    TimerRefresh = true;
    UpdateDisplay();
}

void TQVRemoteLabel::UpdateDisplay()
{
    const TValueSnapshot v = TakeValue();
    if (!v.ValueIsNumber)
        ValueLabel->setText(v.Text);
}

void TQVRemoteLabel::ResetValue()
{
    SetTextLocked(EmptyRemoteText());
    UpdateDisplay();
}

void TQVRemoteLabel::Relayout()
{
    const int w = FrameWidth();
    // With a frame of 2, a 200 × 50 instrument gives a 196 × 46 label at (2, 2); one smaller than
    // its frame gives size 0, not a negative one.
    ValueLabel->setGeometry(w, w, std::max(0, width() - 2 * w), std::max(0, height() - 2 * w));
}

TFontValue TQVRemoteLabel::Font() const
{
    // A QFont carries no colour, so the colour last set is kept in m_fontColor and added here.
    return FromQFont(ValueLabel->font(), m_fontColor);
}

void TQVRemoteLabel::SetFont(const TFontValue &f)
{
    m_fontColor = f.Color;
    ApplyFontValue(ValueLabel, f);
    SyncEditComp();
}

void TQVRemoteLabel::Describe(TKindSettings<TQVRemoteLabel> &s)
{
    using C = TQVRemoteLabel;
    s.Title(QStringLiteral("Fernanzeige"));
    s.Line();
    s.Text(QStringLiteral("Name"), "denom", &C::Denom, &C::SetDenom);
    s.Input("source", &C::GetSource, &C::SetSource);
    s.Line();
    s.Geometry();
    s.Line();
    s.Font();
    s.Frame();
    s.Line();
    s.Description(100,
                  QStringLiteral("Zeigt Zeichenfolge (\"S\") an, die über den in Signaleingang "
                                 "definierten Kanal eingeht.\r\nBsp: Mit Eingang \"#5\" erscheint "
                                 "die Anzeige \"Eins\" beim Befehl \"#5SEins;\""));
    s.Line();
}
