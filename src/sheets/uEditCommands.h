#pragma once
// The steps of the edit history, one class per kind of change. Steps name instruments by their
// identifier and sheets by their index: every change to the sheets and instruments goes through
// the history, so when a step is undone or redone everything is as it was right after or right
// before it, and the identifiers and indices it keeps still hold.
#include "uInstrumentRecord.h"

#include <QPoint>
#include <QPointer>
#include <QUndoCommand>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QObject;
class TRunSheet;

// Instruments moved by a drag or by the arrow keys.
struct TMove
{
    uint32_t Id = 0;
    QPoint From;
    QPoint To;
};

class TMoveCommand : public QUndoCommand
{
public:
    // continues: an arrow key held down; it merges with the step before it when that one
    // moved the same instruments, so holding the key is one step.
    TMoveCommand(std::vector<TMove> moves, bool continues);
    void redo() override;
    void undo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

private:
    void Place(bool to);

    std::vector<TMove> m_moves;
    bool m_continues;
};

// The object whose settings a property step changed: an instrument by its identifier, or the
// background of a sheet by the sheet's index.
struct TSettingsTarget
{
    uint32_t Instrument = 0;
    int SheetIndex = -1;

    // Null for an object the history does not keep settings of.
    static std::optional<TSettingsTarget> Of(QObject *object);
    TFLSnapshot Snapshot() const;
    // Sets back what differs and retakes the instrument's snapshot.
    void Restore(const TFLSnapshot &values) const;
};

// A change made in the property panel: the object's values before and after it.
class TPropertyCommand : public QUndoCommand
{
public:
    // The change has happened already: the first redo does nothing.
    TPropertyCommand(TSettingsTarget target, TFLSnapshot before, TFLSnapshot after);
    void redo() override;
    void undo() override;

private:
    TSettingsTarget m_target;
    TFLSnapshot m_before;
    TFLSnapshot m_after;
    bool m_done = true;
};

// Instruments that come or go in one step.
class TInstrumentsCommand : public QUndoCommand
{
public:
    // Deleting: redo removes them, undo brings them back.
    TInstrumentsCommand(const std::vector<TQVElement *> &doomed, const QString &text);
    // Adding (a new instrument, a paste): the first redo runs make; undo removes what it made
    // and a later redo brings that back from its record. Nothing made: the step is dropped.
    TInstrumentsCommand(std::function<TQVElement *()> make, const QString &text);
    void redo() override;
    void undo() override;
    // What the first redo made (null once it is gone again).
    TQVElement *Made() const { return m_made; }

private:
    void Remove();
    void BringBack();

    bool m_adding;
    std::function<TQVElement *()> m_make;
    std::vector<uint32_t> m_ids;
    std::vector<TInstrumentRecord> m_records;
    QPointer<TQVElement> m_made;
};

// An instrument moved in the stacking order ("Nach Vorne", "Nach Hinten").
class TStackCommand : public QUndoCommand
{
public:
    TStackCommand(TQVElement *e, int to, const QString &text);
    void redo() override;
    void undo() override;

private:
    void Place(int index);

    uint32_t m_id;
    int m_from;
    int m_to;
};

// "Neues Blatt": a sheet at the end.
class TAddSheetCommand : public QUndoCommand
{
public:
    explicit TAddSheetCommand(TRunSheet *host);
    void redo() override;
    void undo() override;

private:
    TRunSheet *m_host;
};

// "Blatt Löschen": the sheet with its background and its instruments; undo puts it back at its
// place, selected if it was.
class TDeleteSheetCommand : public QUndoCommand
{
public:
    TDeleteSheetCommand(TRunSheet *host, int index);
    void redo() override;
    void undo() override;

private:
    TRunSheet *m_host;
    int m_index;
    bool m_wasSelected = false;
    TFLSnapshot m_background; // its name too
    QString m_caption;
    std::vector<TInstrumentRecord> m_instruments;
};

// "Nach Links", "Nach Rechts": a sheet swaps places with its neighbour.
class TMoveSheetCommand : public QUndoCommand
{
public:
    TMoveSheetCommand(TRunSheet *host, int index, bool right);
    void redo() override;
    void undo() override;

private:
    TRunSheet *m_host;
    int m_index;
    bool m_right;
};

// "Umbenennen".
class TRenameSheetCommand : public QUndoCommand
{
public:
    TRenameSheetCommand(TRunSheet *host, int index, const QString &caption);
    void redo() override;
    void undo() override;

private:
    TRunSheet *m_host;
    int m_index;
    QString m_old;
    QString m_new;
};
