#pragma once
// Problems an instrument finds while the terminal is connected and that the user must learn of
// without a message box, which would stop the program (a record file that cannot be written).
// The instrument shows its own state; the board collects one text per instrument for the main
// window's status area. User-interface thread only.
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

class TNoticeBoard
{
public:
    // Replaces the notice of source; the listener learns of it.
    static void Post(const QObject *source, const QString &text);
    static void Withdraw(const QObject *source);
    // The current notices, oldest first.
    static QStringList Texts();
    // The main window's status area; called with every change.
    static void SetListener(std::function<void(const QStringList &)> listener);
};
