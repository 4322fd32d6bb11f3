#include "uQVKinds.h"

#include "uQVAnalogDisp.h"
#include "uQVBargraph.h"
#include "uQVButton.h"
#include "uQVFileRec.h"
#include "uQVInOut.h"
#include "uQVMultiTimeChart.h"
#include "uQVNumericDisp.h"
#include "uQVNumericOut.h"
#include "uQVPicture.h"
#include "uQVRemoteLabel.h"
#include "uQVStringSend.h"
#include "uQVSwitch.h"
#include "uQVTimeChart.h"
#include "uQVled.h"

#include <algorithm>

namespace {
template <class T> TQVElement *Create()
{
    return T::CreateNew();
}

template <class T>
TInstrumentKind Row(TKindId id, const char *tag, TKindMenu menu, int order, const char *caption)
{
    return {id, tag, menu, order, caption, &Create<T>, &T::EEInit, &T::FLInit};
}

using M = TKindMenu;
using K = TKindId;

std::vector<TInstrumentKind> MakeTable()
{
    return {
        Row<TQVAnalogDisp>(K::AnalogDisp, "TQVAnalogDisp", M::AnalogDigital, 2,
                           "Analogeanzeige/-schieber"),
        Row<TQVNumericDisp>(K::NumericDisp, "TQVNumericDisp", M::AnalogDigital, 0,
                            "Numerische Anzeige"),
        Row<TQVTimeChart>(K::TimeChart, "TQVTimeChart", M::Diagramme, 0, "Zeitdiagramm"),
        Row<TQVMultiTimeChart>(K::MultiTimeChart, "TQVMultiTimeChart", M::Diagramme, 1,
                               "Mehrfachzeitdiagramm"),
        Row<TQVRemoteLabel>(K::RemoteLabel, "TQVRemoteLabel", M::Textinstrum, 0, "Fernanzeige"),
        Row<TQVStringSend>(K::StringSend, "TQVStringSend", M::Textinstrum, 1, "Zeichenausgabe"),
        Row<TQVButton>(K::Button, "TQVButton", M::Schaltinstrum, 0, "Taster"),
        Row<TQVled>(K::Led, "TQVled", M::Optische, 0, "LED-Anzeige"),
        Row<TQVFileRec>(K::FileRec, "TQVFileRec", M::Erweitert, 1, "Dateirekorder"),
        Row<TQVPicture>(K::Picture, "TQVPicture", M::Optische, 1, "Bildanzeige"),
        Row<TQVSwitch>(K::Switch, "TQVSwitch", M::Schaltinstrum, 1, "Schaltleiste"),
        Row<TQVInOut>(K::InOut, "TQVInOut", M::Erweitert, 0, "E/A-Kanal"),
        Row<TQVBargraph>(K::Bargraph, "TQVBargraph", M::AnalogDigital, 3, "Balkenanzeige"),
        Row<TQVNumericOut>(K::NumericOut, "TQVNumericOut", M::AnalogDigital, 1,
                           "Numerische Ausgabe"),
    };
}
} // namespace

const std::vector<TInstrumentKind> &InstrumentKinds()
{
    static const std::vector<TInstrumentKind> table = MakeTable();
    return table;
}

const TInstrumentKind &Kind(TKindId id)
{
    const auto &table = InstrumentKinds();
    return *std::find_if(table.begin(), table.end(),
                         [id](const TInstrumentKind &k) { return k.Id == id; });
}

std::vector<const TInstrumentKind *> KindsOfMenu(TKindMenu menu)
{
    std::vector<const TInstrumentKind *> kinds;
    for (const TInstrumentKind &k : InstrumentKinds())
        if (k.Menu == menu && k.Built())
            kinds.push_back(&k);
    std::sort(kinds.begin(), kinds.end(), [](const TInstrumentKind *a, const TInstrumentKind *b) {
        return a->MenuOrder < b->MenuOrder;
    });
    return kinds;
}

void InitInstrumentKinds(TFileLoad &loader)
{
    for (const TInstrumentKind &k : InstrumentKinds())
        if (k.Built())
            k.EEInit();
    for (const TInstrumentKind &k : InstrumentKinds())
        if (k.Built())
            k.FLInit(loader);
}

TQVElement *CreateInstrument(TKindId id)
{
    const TInstrumentKind &k = Kind(id);
    return k.Built() ? k.CreateNew() : nullptr;
}
