#pragma once
// The table of instrument kinds: what start-up, the ribbon's instrument menus and the project
// reader know of each kind. A new kind brings its own files and fills in its one row here.
#include <vector>

class TFileLoad;
class TQVElement;

// The six instrument menus of the ribbon, in button order.
enum class TKindMenu { AnalogDigital, Diagramme, Textinstrum, Schaltinstrum, Optische, Erweitert };

enum class TKindId {
    AnalogDisp,
    NumericDisp,
    TimeChart,
    MultiTimeChart,
    RemoteLabel,
    StringSend,
    Button,
    Led,
    FileRec,
    Picture,
    Switch,
    InOut,
    Bargraph,
    NumericOut,
};

struct TInstrumentKind
{
    TKindId Id;
    const char *TypeTag; // the class name, as instruments report it in TypeTag
    TKindMenu Menu;
    int MenuOrder;           // position of the item within its menu
    const char *MenuCaption; // UTF-8
    // The main window's handler of the menu item, by name; null: the item creates the kind
    // itself.
    const char *Handler;
    // Null while the kind is not built: it then has no menu item, listing or section.
    TQVElement *(*CreateNew)();
    void (*EEInit)();
    void (*FLInit)(TFileLoad &loader);

    bool Built() const { return CreateNew != nullptr; }
};

// Every kind, in start-up order: the order in which listings and sections are built.
const std::vector<TInstrumentKind> &InstrumentKinds();
const TInstrumentKind &Kind(TKindId id);
// The built kinds of one menu, in menu order.
std::vector<const TInstrumentKind *> KindsOfMenu(TKindMenu menu);

// Builds the property listing of every built kind, then registers every section.
void InitInstrumentKinds(TFileLoad &loader);
// A new instrument of the kind on the current sheet, or null when there is none.
TQVElement *CreateInstrument(TKindId id);
