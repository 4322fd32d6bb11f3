#include "uEditHistory.h"

#include "uEditCommands.h"
#include "uEditMode.h"
#include "uPropertyEditor.h"
#include "uRunSheet.h"

#include <QtDebug>
#include <utility>

TEditHistory::TEditHistory(TRunSheet *host) : QObject(host), m_host(host)
{
    connect(&m_stack, &QUndoStack::indexChanged, this, &TEditHistory::Changed);
    connect(&m_stack, &QUndoStack::cleanChanged, this, &TEditHistory::Changed);
}

TEditHistory::~TEditHistory()
{
    // The steps hold records only; none must run while the sheets go.
    m_stack.blockSignals(true);
    m_stack.clear();
}

void TEditHistory::Perform(QUndoCommand *command)
{
    if (m_replaying) {
        // A step that starts another one would break the order of the history.
        qWarning("TEditHistory: a step was started while another one ran");
        delete command;
        return;
    }
    TPropertyEditor::FinishEditing();
    m_replaying = true;
    m_stack.push(command);
    m_replaying = false;
}

bool TEditHistory::CanUndo() const
{
    return m_host->EditMode() && m_stack.canUndo();
}

bool TEditHistory::CanRedo() const
{
    return m_host->EditMode() && m_stack.canRedo();
}

bool TEditHistory::Undo()
{
    return Step(true);
}

bool TEditHistory::Redo()
{
    return Step(false);
}

bool TEditHistory::Step(bool undo)
{
    if (m_replaying || !(undo ? CanUndo() : CanRedo()))
        return false;
    TPropertyEditor::FinishEditing(); // a field still being edited is the newest step
    if (!(undo ? m_stack.canUndo() : m_stack.canRedo()))
        return false;
    m_replaying = true;
    if (undo)
        m_stack.undo();
    else
        m_stack.redo();
    m_replaying = false;
    m_host->Edit().KeepLivingSelection();
    // The panel shows what its object holds now, or goes with its object.
    if (TPropertyEditor::CurrentObject())
        TPropertyEditor::Refresh();
    else
        TPropertyEditor::Hide();
    return true;
}

void TEditHistory::Clear()
{
    m_stack.clear();
}

void TEditHistory::RecordChange(QObject *object, const std::function<void()> &change)
{
    std::optional<TSettingsTarget> target;
    if (!m_replaying)
        target = TSettingsTarget::Of(object);
    if (!target) {
        change();
        return;
    }
    const TFLSnapshot before = target->Snapshot();
    change();
    TFLSnapshot after = target->Snapshot();
    if (after == before)
        return;
    m_stack.push(new TPropertyCommand(*target, before, std::move(after)));
}
