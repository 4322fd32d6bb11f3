#include "uQVTimeChart.h"

#include "uEENumberRows.h"
#include "uEEPickerRows.h"
#include "uEERows.h"
#include "uFLBind.h"
#include "uFileLoader.h"
#include "uPropertyEditor.h"
#include "uQVSharedSettings.h"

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
    return CreateOnCurrentSheet<TQVTimeChart>();
}

QString TQVTimeChart::CaptionLine() const
{
    QString t = NameUnitText();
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
    return DuplicateInto(CreateNew());
}

void TQVTimeChart::EEInit()
{
    using C = TQVTimeChart;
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
    AddBckGndColorRow();
    TEEEFarbe::Add(QStringLiteral("Kurvenhintergrund"),
                   EEBind<C>(&C::CurveBackColor, &C::SetCurveBackColor));
    TEEEFarbe::Add(QStringLiteral("Farbe Messkurve"),
                   EEBind<C>(&C::SeriesColor, &C::SetSeriesColor));
    AddFrameLineRows();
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
    BindBckGndColorKey(b);
    b.Color(QStringLiteral("curveBackColor"), &C::CurveBackColor, &C::SetCurveBackColor);
    b.Color(QStringLiteral("curveColor"), &C::SeriesColor, &C::SetSeriesColor);
    BindFrameLineKeys(b);
}
