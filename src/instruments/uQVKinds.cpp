/*
 * Keeps one table of the instrument kinds and answers lookups, menus, set-up and creation from it.
 * A row joins a kind's id, menu place and captions with pointers to its class's static functions,
 * so callers need only the id. InitInstrumentKinds has to run before the first instrument is made:
 * the TQVKind constructor copies the section pointer, which is null until FLInit has set it.
 */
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
// CreateNew returns a pointer to its own class, a different function type for each kind; this
// wrapper gives them all one signature.
template <class T> TQVElement *Create()
{
    return T::CreateNew();
}

// The class name comes from the meta object, the same source TQVKind uses for TypeTag, so the two
// agree.
template <class T>
TInstrumentKind Row(TKindId id, TKindMenu menu, int order, const char *caption, const char *handler)
{
    return {id,         T::staticMetaObject.className(),
            menu,       order,
            caption,    handler,
            &Create<T>, &T::EEInit,
            &T::FLInit};
}

using M = TKindMenu;
using K = TKindId;

// The row order does not decide the menu order; the number does. In AnalogDigital the numbers put
// the numeric display first (0), then the numeric output (1), the analog display (2) and the bar
// graph (3).
std::vector<TInstrumentKind> MakeTable()
{
    return {
        Row<TQVAnalogDisp>(K::AnalogDisp, M::AnalogDigital, 2, "Analogeanzeige/-schieber",
                           "ButtonAddGraphClick"),
        Row<TQVNumericDisp>(K::NumericDisp, M::AnalogDigital, 0, "Numerische Anzeige",
                            "ButtonAddDigitalClick"),
        Row<TQVTimeChart>(K::TimeChart, M::Diagramme, 0, "Zeitdiagramm", "ButtonAddTimeChartClick"),
        Row<TQVMultiTimeChart>(K::MultiTimeChart, M::Diagramme, 1, "Mehrfachzeitdiagramm",
                               "ButtonAddMultiTimeChartClick"),
        Row<TQVRemoteLabel>(K::RemoteLabel, M::Textinstrum, 0, "Fernanzeige",
                            "ButtonAddRemoteLabelClick"),
        Row<TQVStringSend>(K::StringSend, M::Textinstrum, 1, "Zeichenausgabe",
                           "ButtonAddStringSendClick"),
        Row<TQVButton>(K::Button, M::Schaltinstrum, 0, "Taster", "ButtonAddButtonClick"),
        Row<TQVled>(K::Led, M::Optische, 0, "LED-Anzeige", "ButtonAddLedClick"),
        Row<TQVFileRec>(K::FileRec, M::Erweitert, 1, "Dateirekorder", "ButtonAddFileRecClick"),
        Row<TQVPicture>(K::Picture, M::Optische, 1, "Bildanzeige", "ButtonAddPictureClick"),
        Row<TQVSwitch>(K::Switch, M::Schaltinstrum, 1, "Schaltleiste", "ButtonAddSwitchClick"),
        Row<TQVInOut>(K::InOut, M::Erweitert, 0, "E/A-Kanal", "ButtonAddInOutClick"),
        Row<TQVBargraph>(K::Bargraph, M::AnalogDigital, 3, "Balkenanzeige",
                         "ButtonAddBargraphClick"),
        Row<TQVNumericOut>(K::NumericOut, M::AnalogDigital, 1, "Numerische Ausgabe",
                           "MenuItem1Click"),
    };
}
} // namespace

const std::vector<TInstrumentKind> &InstrumentKinds()
{
    // Built at the first call and constant from then on, so references and pointers to its rows
    // stay valid.
    static const std::vector<TInstrumentKind> table = MakeTable();
    return table;
}

const TInstrumentKind &Kind(TKindId id)
{
    const auto &table = InstrumentKinds();
    // The result is dereferenced without a check: every id passed in must have a row in the table.
    return *std::find_if(table.begin(), table.end(),
                         [id](const TInstrumentKind &k) { return k.Id == id; });
}

std::vector<const TInstrumentKind *> KindsOfMenu(TKindMenu menu)
{
    std::vector<const TInstrumentKind *> kinds;
    for (const TInstrumentKind &k : InstrumentKinds())
        if (k.Menu == menu && k.Built())
            kinds.push_back(&k);
    // std::sort does not keep the order of equal elements, so the numbers within one menu must
    // differ.
    std::sort(kinds.begin(), kinds.end(), [](const TInstrumentKind *a, const TInstrumentKind *b) {
        return a->MenuOrder < b->MenuOrder;
    });
    return kinds;
}

void InitInstrumentKinds(TFileLoad &loader)
{
    // Two passes: all property listings are built before the first file section is registered.
    // Sections are registered in row order.
    for (const TInstrumentKind &k : InstrumentKinds())
        if (k.Built())
            k.EEInit();
    for (const TInstrumentKind &k : InstrumentKinds())
        if (k.Built())
            k.FLInit(loader);
}

// Null for a kind that is not built, and also when there is no current sheet to put the instrument
// on.
TQVElement *CreateInstrument(TKindId id)
{
    const TInstrumentKind &k = Kind(id);
    return k.Built() ? k.CreateNew() : nullptr;
}
