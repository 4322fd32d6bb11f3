/*
 * Sets up a chart with a single curve and describes its settings. A changed source leads through
 * SourceChanged to UpdateCaption, which renames the curve first and then calls BuildCaption. The
 * curve's name and the caption line are worked out apart from each other, so the curve keeps a
 * name even when the caption shows none.
 */
#include "uQVTimeChart.h"

TQVTimeChart::TQVTimeChart(QWidget *owner) : TQVKind(owner, 1)
{
    SetCurveColor(0, 0x001C46F0);
    UpdateCaption();
    CreateEditComp();
}

QString TQVTimeChart::CaptionLine() const
{
    // The source goes in as it was typed, not trimmed as in UpdateCaption: with "#5" the line ends
    // in " =#5".
    QString t = NameUnitText();
    if (ShowSource())
        t += QStringLiteral(" =") + Source;
    return t;
}

void TQVTimeChart::UpdateCaption()
{
    // The curve is called by the chart's name, or by its formula where it has none.
    const QString source = Source.trimmed();
    // Because the source is trimmed, one made of blanks alone counts as empty and the curve falls
    // back to "Wert".
    Chart->SetCurveName(0, !Denom().isEmpty() ? Denom()
                           : !source.isEmpty() ? source
                                               : QStringLiteral("Wert"));
    BuildCaption();
}

void TQVTimeChart::Describe(TKindSettings<TQVTimeChart> &s)
{
    using C = TQVTimeChart;
    s.CaptionStart(QStringLiteral("Zeitdiagramm"), "showName");
    s.UnitShow();
    s.Line();
    s.Geometry();
    s.Line();
    ChartScaleSettings(s);
    s.Line();
    s.BckGndColor();
    s.Color(QStringLiteral("Kurvenhintergrund"), "curveBackColor", &C::CurveBackColor,
            &C::SetCurveBackColor);
    s.Color(QStringLiteral("Farbe Messkurve"), "curveColor", &C::SeriesColor, &C::SetSeriesColor);
    s.FrameLine();
    s.Line();
    s.Description(
        180,
        QStringLiteral("Zeichnet Zahlenwerte (\"F\") auf, die sich aus der in Eingang definierten "
                       "Berechnungsvorschrift bestimmen. Die Aufzeichnung erfolgt in Intervallen "
                       "definiert in \"Abtastperiode\" (in Sekunden) aus dem internen Speicher, es "
                       "ist keine Aktualisierung über den Eingang in gleichem Maße "
                       "erforderlich.\r\nBsp: Eingang \"#5\" führt mit Befehl \"#5F12,3;\" zur "
                       "Aufzeichnung von \"12,3\""));
    s.Line();
    // The keys have an order of their own, apart from the rows above: "source" stands second here.
    s.FileOrder({"denom", "source", "unit", "position", "size", "showName", "showSource",
                 "showUnit", "dutycycle", "scaleTMin", "scaleTMax", "scaleYMin", "scaleYMax",
                 "spacing", "bckGndColor", "curveBackColor", "curveColor", "frameColor",
                 "framewidth", "everyValue", "maxPoints"});
}
