/*
 * Records four formulas as four curves over one time axis. Input 1 is the chart's own Source,
 * inputs 2 to 4 are the Source of three sub-elements, and the accessors hide this split behind the
 * input numbers 1 to 4. The curves in Chart count from 0, so input n is curve n - 1 and, from 2
 * on, sub-element n - 2. Setting a formula of inputs 2 to 4 ends in SourceChanged, which names all
 * four curves anew.
 */
#include "uQVMultiTimeChart.h"

#include "uQVConvert.h"

namespace {
constexpr std::array<uint32_t, TQVMultiTimeChart::Inputs> DefaultColors{
    0x001C46F0, 0x00926221, 0x000F8815, 0x004E34A7};
const std::array<QString, TQVMultiTimeChart::Inputs> DefaultSources{
    QStringLiteral("#5"), QStringLiteral("#5+2"), QStringLiteral("#5+4"), QStringLiteral("#5+6")};

// Guards the array accesses below: with a number outside 1 to 4 the formula and activity getters
// return an empty text or false, and their setters do nothing.
bool Valid(int n)
{
    return n >= 1 && n <= TQVMultiTimeChart::Inputs;
}

using C = TQVMultiTimeChart;

// Accessors of input n.
template <class V> auto RowGet(V (C::*get)(int) const, int n)
{
    // Captured by value, because the accessor is used long after the loop in Describe that made it
    // has ended.
    return [get, n](C &c) { return (c.*get)(n); };
}
template <class V> auto RowSet(void (C::*set)(int, V), int n)
{
    // V may be a const reference, as for SetInputSource; decay_t strips it, so texts, colours and
    // flags all share this one form.
    return [set, n](C &c, const std::decay_t<V> &v) { (c.*set)(n, v); };
}
} // namespace

TQVMultiTimeChart::TQVMultiTimeChart(QWidget *owner) : TQVKind(owner, Inputs)
{
    // The sub-elements must exist before the formulas are set below, since SourceChanged reads all
    // three of them. Index i serves input i + 2: i = 0 gets the tag ending in CH2.
    for (int i = 0; i < Inputs - 1; ++i) {
        auto *input = new TQVChartInput(this, Inlet(i + 1));
        input->TypeTag = QStringLiteral("QVMulTimeChrtCH%1").arg(i + 2);
        InputElements[std::size_t(i)] = input;
    }
    for (int n = 1; n <= Inputs; ++n) {
        SetCurveColor(n - 1, DefaultColors[std::size_t(n - 1)]);
        SetInputSource(n, DefaultSources[std::size_t(n - 1)]);
    }
    Chart->SetLegendVisible(m_showLegend);
    BuildCaption();
    CreateEditComp();
}

QString TQVMultiTimeChart::InputSource(int n) const
{
    if (n == 1)
        return Source;
    return Valid(n) ? InputElements[std::size_t(n - 2)]->Source : QString();
}

void TQVMultiTimeChart::SetInputSource(int n, const QString &s)
{
    if (n == 1) {
        SetSource(s);
        return;
    }
    if (!Valid(n))
        return;
    // Source is written directly here, so the length limit, the renaming of the curves and the
    // refresh of the edit view have to follow by hand.
    InputElements[std::size_t(n - 2)]->Source = CutText(s, MaxSourceLength);
    SourceChanged();
    SyncEditComp();
}

bool TQVMultiTimeChart::InputActive(int n) const
{
    return Valid(n) && m_active[std::size_t(n - 1)];
}

void TQVMultiTimeChart::SetInputActive(int n, bool b)
{
    if (!Valid(n))
        return;
    m_active[std::size_t(n - 1)] = b;
    // Only the curve's visibility changes; the input keeps its formula and colour.
    Chart->SetCurveVisible(n - 1, b);
    SyncEditComp();
}

void TQVMultiTimeChart::SourceChanged()
{
    // A curve is called by its formula, in the crosshair, the legend and saved data.
    for (int n = 1; n <= Inputs; ++n) {
        // A formula of blanks counts as empty and gets the fallback name, for example "Kurve 2",
        // so that a curve does not go nameless.
        const QString source = InputSource(n).trimmed();
        Chart->SetCurveName(n - 1, source.isEmpty() ? QStringLiteral("Kurve %1").arg(n) : source);
    }
    TQVKind::SourceChanged();
}

void TQVMultiTimeChart::SetShowLegend(bool b)
{
    m_showLegend = b;
    Chart->SetLegendVisible(b);
    SyncEditComp();
}

void TQVMultiTimeChart::ShowCompileState()
{
    // One frame stands for four formulas, so the chart and its three sub-elements together decide
    // its colour. A chart that is itself a sub-element leaves its frame alone.
    if (!IsSubElement)
        SetFramePenColor(
            CompileStateColor({this, InputElements[0], InputElements[1], InputElements[2]}));
}

void TQVMultiTimeChart::Describe(TKindSettings<TQVMultiTimeChart> &s)
{
    s.Title(QStringLiteral("Mehrfach-Zeitdiagramm"));
    s.Line();
    s.NameShow("showName");
    for (int n = 1; n <= Inputs; ++n)
        s.InputShow(QStringLiteral("source%1").arg(n), RowGet(&C::InputSource, n),
                    RowSet(&C::SetInputSource, n), QStringLiteral("source%1Active").arg(n),
                    RowGet(&C::InputActive, n), RowSet(&C::SetInputActive, n),
                    QStringLiteral("Eingang Kanal %1").arg(n), QStringLiteral("Aktiv"));
    s.UnitShow();
    s.Line();
    s.Geometry();
    s.Line();
    ChartScaleSettings(s);
    s.Line();
    s.BckGndColor();
    s.Color(QStringLiteral("Kurvenhintergrund"), "curveBackColor", &C::CurveBackColor,
            &C::SetCurveBackColor);
    for (int n = 1; n <= Inputs; ++n)
        s.Color(QStringLiteral("Farbe Messkurve %1").arg(n), QStringLiteral("curve%1Color").arg(n),
                RowGet(&C::InputColor, n), RowSet(&C::SetInputColor, n));
    using S = TKindSettings<C>;
    s.Custom(
        [] {
            return TEEEAuswahlFeld::Add(QStringLiteral("Legende"), QStringLiteral("Zeigen"),
                                        EEBind<C>(&C::ShowLegend, &C::SetShowLegend));
        },
        {S::NewerKey(S::BoolKey("showLegend", &C::ShowLegend, &C::SetShowLegend), &C::ShowLegend,
                     true)});
    s.FrameLine();
    s.Line();
    s.Description(
        160, QStringLiteral("Aufzeichnung in gleicher Weise wie Zeitdiagramm, jedoch mit vier "
                            "Kurven, die sich aus der jeweiligen Formel bestimmen. Die "
                            "Aufzeichnung erfolgt in Intervallen definiert in \"Abtastperiode\" "
                            "(in Sekunden).\r\nBsp: Eingang \"#5\" führt mit Befehl \"#5F12,3;\" "
                            "zur Aufzeichnung von \"12,3\""));
    s.Line();
    // The names must match the keys given to the settings above. They are grouped by property, not
    // by input: source1 to source4 come first, source1Active to source4Active only after the
    // display switches.
    QStringList order{"denom"};
    for (int n = 1; n <= Inputs; ++n)
        order << QStringLiteral("source%1").arg(n);
    order << QStringList{"unit", "position", "size", "showName", "showUnit"};
    for (int n = 1; n <= Inputs; ++n)
        order << QStringLiteral("source%1Active").arg(n);
    order << QStringList{"dutycycle", "scaleTMin", "scaleTMax",   "scaleYMin",
                         "scaleYMax", "spacing",   "bckGndColor", "curveBackColor"};
    for (int n = 1; n <= Inputs; ++n)
        order << QStringLiteral("curve%1Color").arg(n);
    order << QStringList{"frameColor", "framewidth", "everyValue", "maxPoints", "showLegend"};
    s.FileOrder(order);
}
