#include "uQVNumericDisp.h"
#include "uQVCaptionRow.h"
#include "uQVSharedSettings.h"

#include "uEENumberRows.h"
#include "uEEPickerRows.h"
#include "uEERows.h"
#include "uFLBind.h"
#include "uFileLoader.h"
#include "uQVConvert.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <vector>

void ApplyFontValue(QWidget *w, const TFontValue &f)
{
    w->setFont(ToQFont(f));
    QPalette pal = w->palette();
    const QColor c = ToQColorOr(f.Color, Qt::black);
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    w->setPalette(pal);
}

QString CaptionText(const TQVElement &e, bool showName, bool showSource)
{
    QString t;
    if (showName && !e.Denom().isEmpty())
        t = e.Denom() + u'=';
    if (showSource && !e.Source.isEmpty())
        t += e.Source + u'=';
    return t;
}

namespace {
TFontValue DefaultFont(int size)
{
    TFontValue f;
    f.Size = size;
    return f;
}
} // namespace

TQVNumericDisp::TQVNumericDisp(QWidget *owner) : TQVElement(owner)
{
    TypeTag = QStringLiteral("TQVNumericDisp");
    InputKind = 1;
    QVFileLoadSet = s_section;
    resize(200, 50);
    ValueLabel = new QLabel(QStringLiteral("0,00"), this);
    ValueLabel->setGeometry(8, 8, width() - 16, height() - 16);
    ValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    NameLabel = new QLabel(this);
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

TQVNumericDisp *TQVNumericDisp::CreateNew()
{
    return CreateOnCurrentSheet<TQVNumericDisp>();
}

void TQVNumericDisp::UpdateDisplay()
{
    // The pending flag stays set: from the first value on, every refresh tick redraws.
    const TValueSnapshot v = TakeValue();
    if (!v.ValueIsNumber)
        return;
    QString t;
    if (!FloatToTextCheck(v.Value, t))
        return;
    QString shown = FormatDecimals(t, m_decimals, m_fixedDecimal);
    if (m_showUnit)
        shown += m_unitText;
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
    NameLabel->setText(CaptionText(*this, m_showName, m_showSource));
    Relayout();
}

void TQVNumericDisp::Relayout()
{
    // The name from w + 3, the value up to W - w - 3, their labels overlapping by 6 pixels.
    const int w = FrameWidth();
    const int W = width(), H = height();
    TCaptionRow row;
    row.CaptionLeft = w + 3;
    row.ValueRight = W - w - 3;
    row.Gap = -6;
    row.ValueLeftAlone = w - 3;
    row.CaptionTop = row.ValueTop = w;
    row.CaptionHeight = row.ValueHeight = std::max(0, H - 2 * w);
    PlaceCaptionRow(row, NameLabel, ValueLabel, NameLabel->text(), ValueLabel->text());
}

void TQVNumericDisp::SetDecimals(int n)
{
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

void TQVNumericDisp::SetUnitText(const QString &s)
{
    m_unitText = s.left(MaxUnitLength);
    UpdateDisplay();
    SyncEditComp();
}

void TQVNumericDisp::SetShowName(bool b)
{
    m_showName = b;
    UpdateCaption();
    SyncEditComp();
}

void TQVNumericDisp::SetShowSource(bool b)
{
    m_showSource = b;
    UpdateCaption();
    SyncEditComp();
}

void TQVNumericDisp::SetShowUnit(bool b)
{
    m_showUnit = b;
    UpdateDisplay();
    SyncEditComp();
}

TFontValue TQVNumericDisp::Font() const
{
    return FromQFont(ValueLabel->font(), m_fontColor);
}

void TQVNumericDisp::SetFont(const TFontValue &f)
{
    m_fontColor = f.Color;
    ApplyFontValue(ValueLabel, f);
    ApplyFontValue(NameLabel, f);
    Relayout();
    SyncEditComp();
}

void TQVNumericDisp::EEInit()
{
    using C = TQVNumericDisp;
    s_listing = TPropertyEditor::CreateListing();
    if (!s_listing)
        return;
    TEEETitel::Add(QStringLiteral("Numerische Digitalanzeige"));
    TEEELinie::Add();
    TEEEZeichenUAuswahl::Add(QStringLiteral("Name"), QStringLiteral("Zeigen"),
                             EEBind<C>(&C::Denom, &C::SetDenom),
                             EEBind<C>(&C::ShowName, &C::SetShowName));
    TEEEEingangUAuswahl::Add(EEBind<C>(&C::GetSource, &C::SetSource),
                             EEBind<C>(&C::ShowSource, &C::SetShowSource));
    TEEEZeichenUAuswahl::Add(QStringLiteral("Einheit"), QStringLiteral("Zeigen"),
                             EEBind<C>(&C::UnitText, &C::SetUnitText),
                             EEBind<C>(&C::ShowUnit, &C::SetShowUnit));
    TEEELinie::Add();
    AddGeometryRows();
    TEEELinie::Add();
    TEEEIntFeld::Add(QStringLiteral("Nachkommastellen"), EEBind<C>(&C::Decimals, &C::SetDecimals));
    TEEEAuswahlFeld::Add(QStringLiteral("Feste Kommastellen"), QString(),
                         EEBind<C>(&C::FixedDecimal, &C::SetFixedDecimal));
    TEEELinie::Add();
    TEEEFont::Add(QStringLiteral("Schriftart"), EEBind<C>(&C::Font, &C::SetFont));
    AddFrameRows();
    TEEELinie::Add();
    TEEEBeschreibung::Add(
        140, QStringLiteral("Zeigt Zahlenwert numerisch an, der sich aus der in Eingang "
                            "definierten Berechnungsvorschrift bestimmt. Eingangswerte müssen "
                            "als Zahlenwert (\"F\") formatiert sein \r\nBsp: Eingang \"#5+1\" "
                            "führt mit Befehl \"#5F12,3;\" zur Anzeige \"13,3\""));
    TEEELinie::Add();
    TPropertyEditor::ArrangeRows();
}

TQVElement *TQVNumericDisp::Duplicate()
{
    return DuplicateInto(CreateNew());
}

void TQVNumericDisp::FLInit(TFileLoad &loader)
{
    using C = TQVNumericDisp;
    s_section = loader.AddSet(QStringLiteral("QVNUMERICDISP"),
                              [] { return TFLItem::Of<TQVElement>(CreateNew()); });
    TFLBinder<TQVElement> b(s_section);
    BindNameKeys(b);
    b.String(QStringLiteral("unit"), &C::UnitText, &C::SetUnitText);
    BindGeometryKeys(b);
    b.Bool(QStringLiteral("showName"), &C::ShowName, &C::SetShowName);
    b.Bool(QStringLiteral("showSource"), &C::ShowSource, &C::SetShowSource);
    b.Bool(QStringLiteral("showUnit"), &C::ShowUnit, &C::SetShowUnit);
    b.Integer(QStringLiteral("decimal"), &C::Decimals, &C::SetDecimals);
    b.Bool(QStringLiteral("fixedDecimal"), &C::FixedDecimal, &C::SetFixedDecimal);
    BindFontKey<C>(b);
    BindFrameKeys(b);
}
