#pragma once
// The edit history: every change made in edit mode (moves, deletes, pastes, new instruments,
// stacking order, property changes) and every change of the sheets (new, deleted, moved,
// renamed, in any mode) is a step on its undo stack. The stack's clean state tells whether those
// changes are saved. Undo and redo run in edit mode only, where no values arrive while
// instruments are rebuilt. One instance, owned by TRunSheet; user-interface thread only.
#include <QObject>
#include <QUndoStack>
#include <functional>

class TRunSheet;

class TEditHistory : public QObject
{
    Q_OBJECT
public:
    explicit TEditHistory(TRunSheet *host);
    ~TEditHistory() override;

    QUndoStack &Stack() { return m_stack; }
    // Finishes what is being typed in the property panel (itself a step), then runs the
    // command's redo and keeps it.
    void Perform(QUndoCommand *command);
    // False outside edit mode or with nothing to undo or redo.
    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // New project or opened project: the history starts empty and clean.
    void Clear();
    // A step is being done, undone or redone: what it sets is not recorded again.
    bool Replaying() const { return m_replaying; }
    // Edit mode began or ended (undo and redo run only in it).
    void ModeChanged() { emit Changed(); }

    // The property panel's change recorder: runs change and keeps it as a step when it changed
    // a setting of an instrument or of a sheet background.
    void RecordChange(QObject *object, const std::function<void()> &change);

signals:
    // Edit mode began or ended, or the stack changed: undo and redo may have become possible.
    void Changed();

private:
    bool Step(bool undo);

    TRunSheet *m_host;
    QUndoStack m_stack;
    bool m_replaying = false;
};
