/*
 * Joins two tests, the undo history's clean flag and a text compare, into one answer and announces
 * only its flips. Recheck alone updates m_shown and emits; the history's signals, MarkSaved and an
 * event filter on the whole application lead to it.
 */
#include "uProjectChanges.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QUndoStack>

TProjectChanges::TProjectChanges(QUndoStack &history, std::function<QByteArray()> projectText,
                                 QObject *parent)
    : QObject(parent), m_history(history), m_projectText(std::move(projectText))
{
    // Called during construction already, so whatever projectText reads must exist by then.
    m_savedText = m_projectText();
    connect(&m_history, &QUndoStack::cleanChanged, this, &TProjectChanges::Recheck);
    connect(&m_history, &QUndoStack::indexChanged, this, &TProjectChanges::Recheck);
    qApp->installEventFilter(this);
}

TProjectChanges::~TProjectChanges()
{
    qApp->removeEventFilter(this);
}

bool TProjectChanges::Modified() const
{
    // The cheap test comes first: while the history is not clean, the project text is not built.
    return !m_history.isClean() || m_projectText() != m_savedText;
}

void TProjectChanges::MarkSaved()
{
    // This can emit cleanChanged and so run Recheck against the old text; the Recheck below
    // settles the answer once the new text is stored.
    m_history.setClean();
    m_savedText = m_projectText();
    Recheck();
}

void TProjectChanges::Recheck()
{
    const bool now = Modified();
    if (now == m_shown)
        return;
    m_shown = now;
    emit ModifiedChanged(now);
}

bool TProjectChanges::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if ((t == QEvent::MouseButtonRelease || t == QEvent::KeyRelease) && !m_recheckQueued &&
        m_history.isClean()) {
        // One release can pass this filter several times on its way from a widget to its parents;
        // the flag keeps that to one queued compare.
        m_recheckQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_recheckQueued = false;
            Recheck();
        });
    }
    return QObject::eventFilter(watched, event);
}
