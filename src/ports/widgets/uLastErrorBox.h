#pragma once
// The "LastError:" message of the serial receive thread, shown on the user-interface thread.
#include <QString>
#include <functional>

// Installs the serial port's last-error handler. The receive thread hands the message to the
// user-interface thread and waits until it has been shown and closed, or until the thread is
// asked to stop (Disconnect joins it from the user-interface thread, which may be the one that
// would show the box). show defaults to a modal message box.
void InstallLastErrorBox(std::function<void(const QString &text)> show = {});
