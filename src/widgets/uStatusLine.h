#pragma once
// The short line in the main window's status area that says why the user's last action was
// refused (a text that cannot be sent, a port that did not open). It stays until the user's
// next action. Any floor may post; the main window shows it. User-interface thread only.
#include <QString>
#include <functional>

class TStatusLine
{
public:
    // Replaces the line; the listener learns of it.
    static void Show(const QString &text);
    // The next action has come: the line goes.
    static void Clear();
    static QString Text();
    static void SetListener(std::function<void(const QString &)> listener);
};
