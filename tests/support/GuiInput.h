#pragma once
// Typing into widgets the way a user does, by sending key events (header-only; GUI suites).
#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace testsupport {
inline void PressKey(QWidget *w, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

inline void TypeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        const int key = c.isLetterOrNumber() ? QChar(c).toUpper().unicode() : c.unicode();
        PressKey(w, key, QString(c));
    }
}

inline void PressEnter(QWidget *w)
{
    PressKey(w, Qt::Key_Return, QStringLiteral("\r"));
}

// Selects all, deletes it, types the text and presses Enter.
inline void Retype(QWidget *w, const QString &text)
{
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(w, &selectAll);
    PressKey(w, Qt::Key_Backspace);
    TypeText(w, text);
    PressEnter(w);
}
} // namespace testsupport
