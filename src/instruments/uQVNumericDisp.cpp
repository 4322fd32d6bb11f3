/*
 * Shows a calculated number on the right of a row and its caption on the left. UpdateDisplay turns
 * a snapshot of the value into text and appends the unit, while UpdateCaption composes the name
 * and formula. Both end in Relayout, which divides the width anew, because either text can take
 * room from the other.
 */
#include "uQVNumericDisp.h"
#include "uQVCaptionRow.h"

#include "uQVConvert.h"

#include <algorithm>

namespace {
TFontValue DefaultFont(int size)
{
    TFontValue f;
    f.Size = size;
    return f;
}
} // namespace

TQVNumericDisp::TQVNumericDisp(QWidget *owner) : TQVKind(owner)
{
    InputKind = 1;
    resize(200, 50);
    ValueLabel = new QLabel(QStringLiteral("0,00"), this);
    // Plain text, so that a unit containing < or & is shown as typed and not read as markup; the
    // same holds for the name below.
    ValueLabel->setTextFormat(Qt::PlainText);
    ValueLabel->setGeometry(8, 8, width() - 16, height() - 16);
    ValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    NameLabel = new QLabel(this);
    NameLabel->setTextFormat(Qt::PlainText);
    NameLabel->setGeometry(8, 8, width() - 16, height() - 16);
    NameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const TFontValue font = DefaultFont(16);
    ApplyFontValue(ValueLabel, font);
    ApplyFontValue(NameLabel, font);
    Relayout();
    CreateEditComp();
    Value = 0;
    ValueIsNumber = true;
    TimerRefresh = true;
    UpdateDisplay();
}

void TQVNumericDisp::UpdateDisplay()
{
    // The pending flag stays set: from the first value on, every refresh tick redraws.
    const TValueSnapshot v = TakeValue();
    // A text value, or a number that cannot be written as text, leaves the last shown number
    // standing.
    if (!v.ValueIsNumber)
        return;
    QString t;
    if (!FloatToTextCheck(v.Value, t))
        return;
    QString shown = FormatDecimals(t, m_decimals, m_fixedDecimal);
    if (ShowUnit())
        shown += UnitText();
    ValueLabel->setText(shown);
    Relayout(); // a longer number takes its room from the caption
}

void TQVNumericDisp::ResetValue()
{
    SetValueLocked(0);
    UpdateDisplay();
}

void TQVNumericDisp::UpdateCaption()
{
    NameLabel->setText(CaptionText(*this, ShowName(), ShowSource()));
    Relayout();
}

void TQVNumericDisp::Relayout()
{
    // The name from w + 3, the value up to W - w - 3, their labels overlapping by 6 pixels.
    const int w = FrameWidth();
    // With a frame of 2 in a box of 200 x 50, the caption starts at 5, the value ends at 195 and
    // both are 46 high.
    const int W = width(), H = height();
    TCaptionRow row;
    row.CaptionLeft = w + 3;
    row.ValueRight = W - w - 3;
    row.Gap = -6;
    // The same place the value would get after a caption of no width: w + 3 less the overlap of 6.
    row.ValueLeftAlone = w - 3;
    row.CaptionTop = row.ValueTop = w;
    // A frame thicker than half the height would otherwise give a negative height.
    row.CaptionHeight = row.ValueHeight = std::max(0, H - 2 * w);
    PlaceCaptionRow(row, NameLabel, ValueLabel, NameLabel->text(), ValueLabel->text());
}

void TQVNumericDisp::SetDecimals(int n)
{
    // Out-of-range counts from a row or a file are brought to the nearest limit, not refused.
    m_decimals = ClampTo(n, 0, MaxDecimals);
    SetValueLocked(TakeValue().Value);
    UpdateDisplay();
    SyncEditComp();
}

void TQVNumericDisp::SetFixedDecimal(bool b)
{
    m_fixedDecimal = b;
    UpdateDisplay();
    SyncEditComp();
}

void TQVNumericDisp::ApplyFont(const TFontValue &f)
{
    // Both labels carry the same font, which lets CaptionFont answer with that of the value label.
    ApplyFontValue(ValueLabel, f);
    ApplyFontValue(NameLabel, f);
    Relayout();
}

void TQVNumericDisp::Describe(TKindSettings<TQVNumericDisp> &s)
{
    using C = TQVNumericDisp;
    s.CaptionStart(QStringLiteral("Numerische Digitalanzeige"), "showName");
    s.UnitShow();
    s.Line();
    s.Geometry();
    s.Line();
    s.Int(QStringLiteral("Nachkommastellen"), "decimal", &C::Decimals, &C::SetDecimals);
    s.Bool(QStringLiteral("Feste Kommastellen"), QString(), "fixedDecimal", &C::FixedDecimal,
           &C::SetFixedDecimal);
    s.Line();
    s.Font();
    s.Frame();
    s.Line();
    s.Description(140,
                  QStringLiteral("Zeigt Zahlenwert numerisch an, der sich aus der in Eingang "
                                 "definierten Berechnungsvorschrift bestimmt. Eingangswerte müssen "
                                 "als Zahlenwert (\"F\") formatiert sein \r\nBsp: Eingang \"#5+1\" "
                                 "führt mit Befehl \"#5F12,3;\" zur Anzeige \"13,3\""));
    s.Line();
    s.FileOrder({"denom", "source", "unit", "position", "size", "showName", "showSource",
                 "showUnit", "decimal", "fixedDecimal", "font", "bckGndColor", "frameColor",
                 "framewidth"});
}
