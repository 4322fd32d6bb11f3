/*
 * Turns an instrument into values and back by way of the file loader: the section that saves it to
 * a project also yields the snapshot, and Recreate() builds a new object from that. Recording
 * needs the instrument still on its sheet. The new object has another address, so it is handed the
 * old identifier.
 */
#include "uInstrumentRecord.h"

#include "uEditPanel.h"
#include "uInstrumentId.h"
#include "uQVControls.h"
#include "uSheetList.h"

#include <algorithm>

namespace {
// New instruments join the current sheet: for a while it is another one, unseen.
class TCreationSheet
{
public:
    // Remembers the current sheet; the destructor puts it back however the scope is left.
    TCreationSheet(TSheetList &list, TSheet *sheet) : m_list(list), m_was(list.CurrentSheet())
    {
        m_list.SetCurrentSheet(sheet);
    }
    ~TCreationSheet() { m_list.SetCurrentSheet(m_was); }
    TCreationSheet(const TCreationSheet &) = delete;
    TCreationSheet &operator=(const TCreationSheet &) = delete;

private:
    TSheetList &m_list;
    TSheet *m_was;
};
} // namespace

TInstrumentRecord RecordInstrument(TQVElement *e)
{
    TInstrumentRecord r;
    TSheet *sheet = SheetOf(e);
    TFileLoad *loader = FileLoad();
    // Section stays null here, and RestoreInstrument() answers such a record with null.
    if (!sheet || !SheetList() || !loader || !e->QVFileLoadSet)
        return r;
    r.Section = e->QVFileLoadSet;
    r.Values = loader->Snapshot(*r.Section, TFLItem::Of<TQVElement>(e));
    r.Id = InstrumentId(e);
    r.SheetIndex = SheetList()->IndexOf(sheet);
    r.StackIndex = sheet->StackIndexOf(e);
    return r;
}

std::vector<TInstrumentRecord> RecordInstruments(const std::vector<TQVElement *> &instruments)
{
    std::vector<TInstrumentRecord> records;
    for (TQVElement *e : instruments)
        records.push_back(RecordInstrument(e));
    // Each comes back at its place among those already back.
    std::sort(records.begin(), records.end(), [](const auto &a, const auto &b) {
        // Places count from the full stack, so lower ones go first: of places 4 and 1, 1 is back
        // before 4 is counted.
        return std::pair(a.SheetIndex, a.StackIndex) < std::pair(b.SheetIndex, b.StackIndex);
    });
    return records;
}

TQVElement *RestoreInstrument(const TInstrumentRecord &record)
{
    TSheetList *list = SheetList();
    TFileLoad *loader = FileLoad();
    TSheet *sheet = list ? list->Sheet(record.SheetIndex) : nullptr;
    if (!sheet || !loader || !record.Section)
        return nullptr;
    TQVElement *e = nullptr;
    {
        TCreationSheet on(*list, sheet);
        e = loader->Recreate(*record.Section, record.Values).As<TQVElement>();
    }
    if (!e)
        return nullptr;
    SetInstrumentId(e, record.Id);
    sheet->MoveElementToStackIndex(e, record.StackIndex);
    if (TEditCompView *view = EditCompOf(e); view && e->EditMode())
        view->Refresh();
    return e;
}
