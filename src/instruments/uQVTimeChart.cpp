#include "uQVTimeChart.h"

#include "uEENumberRows.h"
#include "uEEPickerRows.h"
#include "uEERows.h"
#include "uFLBind.h"
#include "uFileLoader.h"
#include "uPropertyEditor.h"
#include "uQVSharedSettings.h"
#include "uSheetList.h"

TQVTimeChart::TQVTimeChart(QWidget *owner) : TQVChartBase(owner, 1)
{
    TypeTag = QStringLiteral("TQVTimeChart");
    QVFileLoadSet = s_section;
    SetCurveColor(0, 0x001C46F0);
    UpdateCaption();
    CreateEditComp();
}

TQVTimeChart *TQVTimeChart::CreateNew()
{
    TSheet *sheet = CurrentSheet();
    if (!sheet)
        return nullptr;
    auto *e = new TQVTimeChart(sheet);
    e->show();
    return e;
}

QString TQVTimeChart::CaptionText() const
{
    QString t;
    if (ShowName())
        t += Denom();
    if (ShowUnit() && !UnitText().isEmpty())
        t += QStringLiteral(" in ") + UnitText();
    if (m_showSource)
        t += QStringLiteral(" =") + Source;
    return t;
}

void TQVTimeChart::UpdateCaption()
{
    Chart->SetCurveName(0, Denom().isEmpty() ? QStringLiteral("Wert") : Denom());
    BuildCaption();
}

void TQVTimeChart::SetShowSource(bool b)
{
    m_showSource = b;
    BuildCaption();
    SyncEditComp();
}

TQVElement *TQVTimeChart::Duplicate()
{
    auto *copy = CreateNew();
    if (!copy || !s_section || !FileLoad())
        return copy;
    FileLoad()->ValueCopy(*s_section, TFLItem::Of<TQVElement>(copy), TFLItem::Of<TQVElement>(this));
    copy->SetLeft(0);
    copy->SetTop(0);
    copy->SyncEditComp();
    return copy;
}

void TQVTimeChart::EEInit()
{
    using C = TQVTimeChart;
    using E = TQVElement;
    s_listing = TPropertyEditor::CreateListing();
    if (!s_listing)
        return;
    TEEETitel::Add(QStringLiteral("Zeitdiagramm"));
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
    AddChartScaleRows();
    TEEELinie::Add();
    TEEEFarbe::Add(QStringLiteral("Hintergrundfarbe"),
                   EEBind<E>(&E::GetBckGndColor, &E::SetBckGndColor));
    TEEEFarbe::Add(QStringLiteral("Kurvenhintergrund"),
                   EEBind<C>(&C::CurveBackColor, &C::SetCurveBackColor));
    TEEEFarbe::Add(QStringLiteral("Farbe Messkurve"),
                   EEBind<C>(&C::SeriesColor, &C::SetSeriesColor));
    TEEEFarbe::Add(QStringLiteral("Rahmenfarbe"), EEBind<E>(&E::FrameColor, &E::SetFrameColor));
    TEEEIntFeld::Add(QStringLiteral("Rahmenbreite"), EEBind<E>(&E::FrameWidth, &E::SetFrameWidth));
    TEEELinie::Add();
    TEEEBeschreibung::Add(
        180,
        QStringLiteral("Zeichnet Zahlenwerte (\"F\") auf, die sich aus der in Eingang definierten "
                       "Berechnungsvorschrift bestimmen. Die Aufzeichnung erfolgt in Intervallen "
                       "definiert in \"Abtastperiode\" (in Sekunden) aus dem internen Speicher, es "
                       "ist keine Aktualisierung über den Eingang in gleichem Maße "
                       "erforderlich.\r\nBsp: Eingang \"#5\" führt mit Befehl \"#5F12,3;\" zur "
                       "Aufzeichnung von \"12,3\""));
    TEEELinie::Add();
    TPropertyEditor::ArrangeRows();
}

void TQVTimeChart::FLInit(TFileLoad &loader)
{
    using C = TQVTimeChart;
    using E = TQVElement;
    s_section = loader.AddSet(QStringLiteral("QVTIMECHART"),
                              [] { return TFLItem::Of<TQVElement>(CreateNew()); });
    TFLBinder<TQVElement> b(s_section);
    b.String(QStringLiteral("denom"), &C::Denom, &C::SetDenom);
    b.String(QStringLiteral("source"), &C::GetSource, &C::SetSource);
    b.String(QStringLiteral("unit"), &C::UnitText, &C::SetUnitText);
    BindGeometryKeys(b);
    b.Bool(QStringLiteral("showName"), &C::ShowName, &C::SetShowName);
    b.Bool(QStringLiteral("showSource"), &C::ShowSource, &C::SetShowSource);
    b.Bool(QStringLiteral("showUnit"), &C::ShowUnit, &C::SetShowUnit);
    BindChartScaleKeys(b);
    b.Color(QStringLiteral("bckGndColor"), &E::GetBckGndColor, &E::SetBckGndColor);
    b.Color(QStringLiteral("curveBackColor"), &C::CurveBackColor, &C::SetCurveBackColor);
    b.Color(QStringLiteral("curveColor"), &C::SeriesColor, &C::SetSeriesColor);
    b.Color(QStringLiteral("frameColor"), &E::FrameColor, &E::SetFrameColor);
    b.Integer(QStringLiteral("framewidth"), &E::FrameWidth, &E::SetFrameWidth);
}
