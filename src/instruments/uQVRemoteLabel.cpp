#include "uQVRemoteLabel.h"

#include "uEENumberRows.h"
#include "uEEPickerRows.h"
#include "uEERows.h"
#include "uFLBind.h"
#include "uFileLoader.h"
#include "uQVNumericDisp.h"
#include "uQVSharedSettings.h"
#include "uQVWrapLabel.h"

QString EmptyRemoteText()
{
    return QStringLiteral("leer");
}

TQVRemoteLabel::TQVRemoteLabel(QWidget *owner) : TQVElement(owner)
{
    TypeTag = QStringLiteral("TQVRemoteLabel");
    InputKind = 2;
    QVFileLoadSet = s_section;
    resize(200, 50);
    ValueLabel = new TQVWrapLabel(EmptyRemoteText(), this);
    ValueLabel->setAlignment(Qt::AlignCenter);
    TFontValue font;
    font.Size = 12;
    ApplyFontValue(ValueLabel, font);
    Relayout();
    CreateEditComp();
    Text = EmptyRemoteText();
    ValueIsNumber = false;
    TimerRefresh = true;
    UpdateDisplay();
}

TQVRemoteLabel *TQVRemoteLabel::CreateNew()
{
    return CreateOnCurrentSheet<TQVRemoteLabel>();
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
    ValueLabel->setGeometry(w, w, std::max(0, width() - 2 * w), std::max(0, height() - 2 * w));
}

TFontValue TQVRemoteLabel::Font() const
{
    return FromQFont(ValueLabel->font(), m_fontColor);
}

void TQVRemoteLabel::SetFont(const TFontValue &f)
{
    m_fontColor = f.Color;
    ApplyFontValue(ValueLabel, f);
    SyncEditComp();
}

TQVElement *TQVRemoteLabel::Duplicate()
{
    return DuplicateInto(CreateNew());
}

void TQVRemoteLabel::EEInit()
{
    using C = TQVRemoteLabel;
    s_listing = TPropertyEditor::CreateListing();
    if (!s_listing)
        return;
    TEEETitel::Add(QStringLiteral("Fernanzeige"));
    TEEELinie::Add();
    TEEEZeichenfeld::Add(QStringLiteral("Name"), EEBind<C>(&C::Denom, &C::SetDenom));
    TEEEEingang::Add(EEBind<C>(&C::GetSource, &C::SetSource));
    TEEELinie::Add();
    AddGeometryRows();
    TEEELinie::Add();
    TEEEFont::Add(QStringLiteral("Schriftart"), EEBind<C>(&C::Font, &C::SetFont));
    AddFrameRows();
    TEEELinie::Add();
    TEEEBeschreibung::Add(
        100, QStringLiteral("Zeigt Zeichenfolge (\"S\") an, die über den in Signaleingang "
                            "definierten Kanal eingeht.\r\nBsp: Mit Eingang \"#5\" erscheint "
                            "die Anzeige \"Eins\" beim Befehl \"#5SEins;\""));
    TEEELinie::Add();
    TPropertyEditor::ArrangeRows();
}

void TQVRemoteLabel::FLInit(TFileLoad &loader)
{
    using C = TQVRemoteLabel;
    s_section = loader.AddSet(QStringLiteral("QVREMOTELABEL"),
                              [] { return TFLItem::Of<TQVElement>(CreateNew()); });
    TFLBinder<TQVElement> b(s_section);
    BindNameKeys(b);
    BindGeometryKeys(b);
    BindFontKey<C>(b);
    BindFrameKeys(b);
}
