#pragma once
// The identifier of an instrument. The edit history and the clipboard name instruments by it,
// never by address, and an instrument that undo brings back gets its old identifier again, so
// that later steps of the history and a copy on the clipboard find it.
#include <cstdint>

class TQVElement;
class TSheetList;

// Assigned on first use; unique among the instruments of this run and never 0. The first one
// is random, so that a number from another program instance is unlikely to name one of ours.
uint32_t InstrumentId(TQVElement *e);
void SetInstrumentId(TQVElement *e, uint32_t id);
// The living instrument (not a sub-element) with the identifier, in any sheet; null if none.
TQVElement *FindInstrument(const TSheetList &sheets, uint32_t id);
