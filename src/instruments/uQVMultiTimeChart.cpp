#include "uQVMultiTimeChart.h"

#include "uEENumberRows.h"
#include "uEEPickerRows.h"
#include "uEERows.h"
#include "uFLBind.h"
#include "uFileLoader.h"
#include "uPropertyEditor.h"
#include "uQVSharedSettings.h"

namespace {
constexpr std::array<uint32_t, TQVMultiTimeChart::Inputs> DefaultColors{
    0x001C46F0, 0x00926221, 0x000F8815, 0x004E34A7};
const std::array<QString, TQVMultiTimeChart::Inputs> DefaultSources{
    QStringLiteral("#5"), QStringLiteral("#5+2"), QStringLiteral("#5+4"), QStringLiteral("#5+6")};

bool Valid(int n)
{
    return n >= 1 && n <= TQVMultiTimeChart::Inputs;
}

using C = TQVMultiTimeChart;

// Accessors of input n for rows (C&) and for file keys (TQVElement*).
template <class V> auto RowGet(V (C::*get)(int) const, int n)
{
    return [get, n](C &c) { return (c.*get)(n); };
}
template <class V> auto RowSet(void (C::*set)(int, V), int n)
{
    return [set, n](C &c, const std::decay_t<V> &v) { (c.*set)(n, v); };
}
template <class V> auto KeyGet(V (C::*get)(int) const, int n)
{
    return [get, n](TQVElement *e) {
        auto *c = dynamic_cast<C *>(e);
        return c ? (c->*get)(n) : std::decay_t<V>{};
    };
}
template <class V> auto KeySet(void (C::*set)(int, V), int n)
{
    return [set, n](TQVElement *e, const std::decay_t<V> &v) {
        if (auto *c = dynamic_cast<C *>(e))
            (c->*set)(n, v);
    };
}
} // namespace

TQVMultiTimeChart::TQVMultiTimeChart(QWidget *owner) : TQVChartBase(owner, Inputs)
{
    TypeTag = QStringLiteral("TQVMultiTimeChart");
    QVFileLoadSet = s_section;
    for (int i = 0; i < Inputs - 1; ++i) {
        auto *input = new TQVChartInput(this, InputSlot(i + 1));
        input->TypeTag = QStringLiteral("QVMulTimeChrtCH%1").arg(i + 2);
        InputElements[std::size_t(i)] = input;
    }
    for (int n = 1; n <= Inputs; ++n) {
        SetCurveColor(n - 1, DefaultColors[std::size_t(n - 1)]);
        Chart->SetCurveName(n - 1, QStringLiteral("Kanal %1").arg(n));
        SetInputSource(n, DefaultSources[std::size_t(n - 1)]);
    }
    BuildCaption();
    CreateEditComp();
}

TQVMultiTimeChart *TQVMultiTimeChart::CreateNew()
{
    return CreateOnCurrentSheet<TQVMultiTimeChart>();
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
    InputElements[std::size_t(n - 2)]->Source = s.left(MaxSourceLength);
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
    Chart->SetCurveVisible(n - 1, b);
    SyncEditComp();
}

void TQVMultiTimeChart::ShowCompileState()
{
    if (!IsSubElement)
        SetFramePenColor(
            CompileStateColor({this, InputElements[0], InputElements[1], InputElements[2]}));
}

TQVElement *TQVMultiTimeChart::Duplicate()
{
    return DuplicateInto(CreateNew());
}

void TQVMultiTimeChart::EEInit()
{
    s_listing = TPropertyEditor::CreateListing();
    if (!s_listing)
        return;
    TEEETitel::Add(QStringLiteral("Mehrfach-Zeitdiagramm"));
    TEEELinie::Add();
    TEEEZeichenUAuswahl::Add(QStringLiteral("Name"), QStringLiteral("Zeigen"),
                             EEBind<C>(&C::Denom, &C::SetDenom),
                             EEBind<C>(&C::ShowName, &C::SetShowName));
    for (int n = 1; n <= Inputs; ++n)
        TEEEEingangUAuswahl::Add(QStringLiteral("Eingang Kanal %1").arg(n),
                                 QStringLiteral("Aktiv"),
                                 EEBind<C>(RowGet(&C::InputSource, n),
                                           RowSet(&C::SetInputSource, n)),
                                 EEBind<C>(RowGet(&C::InputActive, n),
                                           RowSet(&C::SetInputActive, n)));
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
    for (int n = 1; n <= Inputs; ++n)
        TEEEFarbe::Add(QStringLiteral("Farbe Messkurve %1").arg(n),
                       EEBind<C>(RowGet(&C::InputColor, n), RowSet(&C::SetInputColor, n)));
    AddFrameLineRows();
    TEEELinie::Add();
    TEEEBeschreibung::Add(
        160, QStringLiteral("Aufzeichnung in gleicher Weise wie Zeitdiagramm, jedoch mit vier "
                            "Kurven, die sich aus der jeweiligen Formel bestimmen. Die "
                            "Aufzeichnung erfolgt in Intervallen definiert in \"Abtastperiode\" "
                            "(in Sekunden).\r\nBsp: Eingang \"#5\" führt mit Befehl \"#5F12,3;\" "
                            "zur Aufzeichnung von \"12,3\""));
    TEEELinie::Add();
    TPropertyEditor::ArrangeRows();
}

void TQVMultiTimeChart::FLInit(TFileLoad &loader)
{
    s_section = loader.AddSet(QStringLiteral("QVMULTITIMECHART"),
                              [] { return TFLItem::Of<TQVElement>(CreateNew()); });
    TFLBinder<TQVElement> b(s_section);
    b.String(QStringLiteral("denom"), &C::Denom, &C::SetDenom);
    for (int n = 1; n <= Inputs; ++n)
        b.String(QStringLiteral("source%1").arg(n), KeyGet(&C::InputSource, n),
                 KeySet(&C::SetInputSource, n));
    b.String(QStringLiteral("unit"), &C::UnitText, &C::SetUnitText);
    BindGeometryKeys(b);
    b.Bool(QStringLiteral("showName"), &C::ShowName, &C::SetShowName);
    b.Bool(QStringLiteral("showUnit"), &C::ShowUnit, &C::SetShowUnit);
    for (int n = 1; n <= Inputs; ++n)
        b.Bool(QStringLiteral("source%1Active").arg(n), KeyGet(&C::InputActive, n),
               KeySet(&C::SetInputActive, n));
    BindChartScaleKeys(b);
    BindBckGndColorKey(b);
    b.Color(QStringLiteral("curveBackColor"), &C::CurveBackColor, &C::SetCurveBackColor);
    for (int n = 1; n <= Inputs; ++n)
        b.Color(QStringLiteral("curve%1Color").arg(n), KeyGet(&C::InputColor, n),
                KeySet(&C::SetInputColor, n));
    BindFrameLineKeys(b);
}
