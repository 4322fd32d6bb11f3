#pragma once
// Whether the project holds changes that are not saved. The edit history records every edit of
// the sheets and instruments: while it is not at its clean state, there are. What it does not
// record (the ports, the general settings, the text a text sender keeps) is found by comparing
// the project's text with its text when it was last saved, opened or made new; that compare
// runs only while the history is clean, after the user's clicks and keys. User-interface
// thread only.
#include <QByteArray>
#include <QObject>
#include <functional>

class QUndoStack;

class TProjectChanges : public QObject
{
    Q_OBJECT
public:
    // projectText: the project as it would be written.
    TProjectChanges(QUndoStack &history, std::function<QByteArray()> projectText,
                    QObject *parent = nullptr);
    ~TProjectChanges() override;

    // Exact at the moment of asking.
    bool Modified() const;
    // The project as it is counts as saved: after a save, an open, a new project.
    void MarkSaved();
    // Looks again; ModifiedChanged tells when the answer differs from the last one.
    void Recheck();
    bool ModifiedShown() const { return m_shown; }

signals:
    void ModifiedChanged(bool modified);

protected:
    // A click or a key may have changed what the history does not record: looked at once the
    // event has been handled.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QUndoStack &m_history;
    std::function<QByteArray()> m_projectText;
    QByteArray m_savedText;
    bool m_shown = false;
    bool m_recheckQueued = false;
};
