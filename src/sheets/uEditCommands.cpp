/*
 * Undo steps for edit mode, covering moves, property changes, instruments added or removed,
 * stacking order and sheets. Commands find their targets again by instrument identifier or sheet
 * index at each redo() and undo(), because removing an instrument destroys the object and undo
 * builds another one. QUndoStack calls redo() as soon as a command is pushed, so most of the work
 * happens there the first time too. Sheet indexes hold only because the stack undoes and redoes
 * steps strictly in order.
 */
#include "uEditCommands.h"

#include "uEditPanel.h"
#include "uInstrumentId.h"
#include "uQVControls.h"
#include "uRunSheet.h"
#include "uSheetBckgnd.h"
#include "uSheetList.h"
#include "uTabLeiste.h"

#include <utility>

namespace {
constexpr int MoveStepId = 1;

TQVElement *Find(uint32_t id)
{
    // Null when there is no sheet list or no living instrument with this identifier, so callers
    // have to test the result.
    return SheetList() ? FindInstrument(*SheetList(), id) : nullptr;
}

TFLItem BackgroundItem(TSheet *sheet)
{
    return TFLItem::Of<TSheetBckgnd>(sheet->Background());
}
} // namespace

// --- moves

TMoveCommand::TMoveCommand(std::vector<TMove> moves, bool continues)
    : m_moves(std::move(moves)), m_continues(continues)
{
    setText(QStringLiteral("Verschieben"));
}

void TMoveCommand::Place(bool to)
{
    for (const TMove &m : m_moves) {
        // An instrument that is not found is skipped and the others still move.
        TQVElement *e = Find(m.Id);
        if (!e)
            continue;
        const QPoint p = to ? m.To : m.From;
        // One picture for the two setters.
        e->SetSyncSuspended(true);
        e->SetLeft(p.x());
        e->SetTop(p.y());
        e->SetSyncSuspended(false);
    }
}

void TMoveCommand::redo()
{
    Place(true);
}

void TMoveCommand::undo()
{
    Place(false);
}

int TMoveCommand::id() const
{
    // QUndoStack offers a new step to mergeWith() only when both ids are equal and not -1; the
    // static_cast there relies on that.
    return MoveStepId;
}

bool TMoveCommand::mergeWith(const QUndoCommand *other)
{
    const auto *next = static_cast<const TMoveCommand *>(other);
    // The sizes must match before the loops below index both lists with the same i.
    if (!next->m_continues || next->m_moves.size() != m_moves.size())
        return false;
    // Steps merge only if they move the same instruments in the same order and each starts where
    // the last one ended. A move from (10,10) to (12,10) followed by one to (15,10) becomes a
    // single step from (10,10) to (15,10).
    for (size_t i = 0; i < m_moves.size(); ++i)
        if (next->m_moves[i].Id != m_moves[i].Id || next->m_moves[i].From != m_moves[i].To)
            return false;
    // The targets change only after every pair has passed, so a refused merge leaves this step as
    // it was. From is kept, which lets one undo return to the very start.
    for (size_t i = 0; i < m_moves.size(); ++i)
        m_moves[i].To = next->m_moves[i].To;
    return true;
}

// --- property changes

std::optional<TSettingsTarget> TSettingsTarget::Of(QObject *object)
{
    TSheetList *list = SheetList();
    if (!list || !FileLoad())
        return std::nullopt;
    if (auto *e = qobject_cast<TQVElement *>(object)) {
        // Sub-elements, instruments without a section to load from and those on no sheet cannot be
        // addressed later, so they give no target.
        if (e->IsSubElement || !e->QVFileLoadSet || !list->ContainsElement(e))
            return std::nullopt;
        return TSettingsTarget{InstrumentId(e), -1};
    }
    if (auto *b = qobject_cast<TSheetBckgnd *>(object)) {
        const int index = list->IndexOf(b->Sheet());
        if (index < 0 || !TSheetBckgnd::Section())
            return std::nullopt;
        // Instrument 0 marks a sheet background; Snapshot() and Restore() branch on it and use the
        // index only then.
        return TSettingsTarget{0, index};
    }
    return std::nullopt;
}

TFLSnapshot TSettingsTarget::Snapshot() const
{
    if (Instrument != 0) {
        if (TQVElement *e = Find(Instrument))
            return FileLoad()->Snapshot(*e->QVFileLoadSet, TFLItem::Of<TQVElement>(e));
    } else if (TSheet *sheet = SheetList() ? SheetList()->Sheet(SheetIndex) : nullptr) {
        return FileLoad()->Snapshot(*TSheetBckgnd::Section(), BackgroundItem(sheet));
    }
    // A target that is gone gives an empty snapshot.
    return {};
}

void TSettingsTarget::Restore(const TFLSnapshot &values) const
{
    if (Instrument != 0) {
        TQVElement *e = Find(Instrument);
        if (!e)
            return;
        FileLoad()->Restore(*e->QVFileLoadSet, TFLItem::Of<TQVElement>(e), values);
        // The setters ran as for a file read, which leaves the picture to the caller.
        if (TEditCompView *view = EditCompOf(e); view && e->EditMode())
            view->Refresh();
    } else if (TSheet *sheet = SheetList() ? SheetList()->Sheet(SheetIndex) : nullptr) {
        FileLoad()->Restore(*TSheetBckgnd::Section(), BackgroundItem(sheet), values);
    }
}

TPropertyCommand::TPropertyCommand(TSettingsTarget target, TFLSnapshot before, TFLSnapshot after)
    : m_target(target), m_before(std::move(before)), m_after(std::move(after))
{
    setText(QStringLiteral("Eigenschaft ändern"));
}

void TPropertyCommand::redo()
{
    // The push itself calls redo(). While m_done is set, one call passes without writing the
    // values, and later calls restore m_after.
    if (std::exchange(m_done, false))
        return;
    m_target.Restore(m_after);
}

void TPropertyCommand::undo()
{
    m_target.Restore(m_before);
}

// --- instruments added and removed

TInstrumentsCommand::TInstrumentsCommand(const std::vector<TQVElement *> &doomed,
                                         const QString &text)
    : m_adding(false)
{
    // Only identifiers are kept here; the contents are recorded in Remove(), at each removal, so
    // they reflect the state at that moment.
    for (TQVElement *e : doomed)
        m_ids.push_back(InstrumentId(e));
    setText(text);
}

TInstrumentsCommand::TInstrumentsCommand(std::function<TQVElement *()> make, const QString &text)
    : m_adding(true), m_make(std::move(make))
{
    setText(text);
}

void TInstrumentsCommand::redo()
{
    if (!m_adding) {
        Remove();
        return;
    }
    if (m_make) {
        // The exchange empties m_make, so it runs once. The first redo() makes the instrument,
        // undo() records and destroys it, and the next redo() goes to BringBack() with that
        // record.
        TQVElement *e = std::exchange(m_make, nullptr)();
        if (!e) {
            // Nothing was made, so the step is marked obsolete and the undo stack discards it.
            setObsolete(true);
            return;
        }
        m_made = e;
        m_ids = {InstrumentId(e)};
        return;
    }
    BringBack();
}

void TInstrumentsCommand::undo()
{
    if (m_adding)
        Remove();
    else
        BringBack();
}

void TInstrumentsCommand::Remove()
{
    std::vector<TQVElement *> living;
    for (uint32_t id : m_ids)
        if (TQVElement *e = Find(id))
            living.push_back(e);
    // Recording has to come before the destruction, as BringBack() has nothing but these records
    // to work from.
    m_records = RecordInstruments(living);
    DestroyElements(living);
}

void TInstrumentsCommand::BringBack()
{
    // m_ids is not updated here: a restored instrument must answer to its old identifier, or the
    // next Remove() would miss it. m_made does change, because the object is a new one.
    for (const TInstrumentRecord &r : m_records)
        if (TQVElement *e = RestoreInstrument(r); e && m_adding)
            m_made = e;
}

// --- stacking order

TStackCommand::TStackCommand(TQVElement *e, int to, const QString &text)
    : m_id(InstrumentId(e)), m_from(SheetOf(e) ? SheetOf(e)->StackIndexOf(e) : -1), m_to(to)
{
    // m_from was read in the initialiser list, so the command must be built before the element
    // changes its place.
    setText(text);
}

void TStackCommand::Place(int index)
{
    TQVElement *e = Find(m_id);
    if (TSheet *sheet = e ? SheetOf(e) : nullptr)
        sheet->MoveElementToStackIndex(e, index);
}

void TStackCommand::redo()
{
    Place(m_to);
}

void TStackCommand::undo()
{
    Place(m_from);
}

// --- sheets

TAddSheetCommand::TAddSheetCommand(TRunSheet *host) : m_host(host)
{
    setText(QStringLiteral("Neues Blatt"));
}

void TAddSheetCommand::redo()
{
    // undo() deletes the last tab, so it counts on the new one being added at the end.
    m_host->TabLeiste()->AddTab();
}

void TAddSheetCommand::undo()
{
    // Whatever was done on the new sheet has been undone before: it is empty again.
    m_host->TabLeiste()->DeleteTab(m_host->TabLeiste()->Count() - 1);
}

TDeleteSheetCommand::TDeleteSheetCommand(TRunSheet *host, int index) : m_host(host), m_index(index)
{
    setText(QStringLiteral("Blatt löschen"));
}

void TDeleteSheetCommand::redo()
{
    TTabLeiste *strip = m_host->TabLeiste();
    TSheet *sheet = m_host->Sheets().Sheet(m_index);
    // A missing sheet or the only remaining one is not deleted, and the step is dropped from the
    // stack.
    if (!sheet || strip->Count() <= 1) {
        setObsolete(true);
        return;
    }
    // Selection, caption, background and instruments are all read before DeleteTab(), since undo()
    // rebuilds the sheet from them.
    m_wasSelected = strip->ActiveIndex() == m_index;
    m_caption = strip->Caption(m_index);
    m_background = FileLoad()->Snapshot(*TSheetBckgnd::Section(), BackgroundItem(sheet));
    std::vector<TQVElement *> instruments;
    // Sub-elements are left out because the instrument that owns them is recorded.
    for (TQVElement *e : sheet->Elements())
        if (!e->IsSubElement)
            instruments.push_back(e);
    m_instruments = RecordInstruments(instruments);
    strip->DeleteTab(m_index);
}

void TDeleteSheetCommand::undo()
{
    TTabLeiste *strip = m_host->TabLeiste();
    // The tab comes first: the background and the instruments need a sheet to go to.
    strip->InsertTab(m_index, m_caption);
    TSheet *sheet = m_host->Sheets().Sheet(m_index);
    if (!sheet)
        return;
    FileLoad()->Restore(*TSheetBckgnd::Section(), BackgroundItem(sheet), m_background);
    for (const TInstrumentRecord &r : m_instruments)
        RestoreInstrument(r);
    // The sheet is selected again only if it was the active one when it was deleted.
    if (m_wasSelected)
        strip->SelectTab(m_index);
}

TMoveSheetCommand::TMoveSheetCommand(TRunSheet *host, int index, bool right)
    : m_host(host), m_index(index), m_right(right)
{
    setText(QStringLiteral("Blatt verschieben"));
}

void TMoveSheetCommand::redo()
{
    if (m_right)
        m_host->TabLeiste()->MoveRight(m_index);
    else
        m_host->TabLeiste()->MoveLeft(m_index);
}

void TMoveSheetCommand::undo()
{
    // The sheet now sits one place further along, so the reverse move starts there: index 2 moved
    // right is at 3, and MoveLeft(3) returns it to 2.
    if (m_right)
        m_host->TabLeiste()->MoveLeft(m_index + 1);
    else
        m_host->TabLeiste()->MoveRight(m_index - 1);
}

TRenameSheetCommand::TRenameSheetCommand(TRunSheet *host, int index, const QString &caption)
    : m_host(host), m_index(index), m_old(host->TabLeiste()->Caption(index)), m_new(caption)
{
    // The old caption was read from the strip during construction, so the command has to be
    // created before the rename.
    setText(QStringLiteral("Blatt umbenennen"));
}

void TRenameSheetCommand::redo()
{
    m_host->TabLeiste()->SetCaption(m_index, m_new);
}

void TRenameSheetCommand::undo()
{
    m_host->TabLeiste()->SetCaption(m_index, m_old);
}
