#pragma once
// What brings a removed instrument back as it was: every value of its kind's section, its
// identifier, its sheet and its place in that sheet's stacking order. Values that are not
// settings (the last value received, the points of a chart) do not come back.
#include "uFileLoader.h"

#include <cstdint>
#include <vector>

class TQVElement;

struct TInstrumentRecord
{
    const TFLSet *Section = nullptr;
    TFLSnapshot Values;
    uint32_t Id = 0;
    int SheetIndex = -1;
    int StackIndex = -1; // among the sheet's instruments, sub-elements not counted
};

// The record of a living instrument on a sheet of the sheet list.
TInstrumentRecord RecordInstrument(TQVElement *e);
// Makes the instrument again on its sheet at its place and gives it its identifier; in edit
// mode its snapshot is taken. Null when the sheet or the file loader is missing.
TQVElement *RestoreInstrument(const TInstrumentRecord &record);
// Records of the instruments, in the order they are to be restored: by sheet, then by place.
std::vector<TInstrumentRecord> RecordInstruments(const std::vector<TQVElement *> &instruments);
