/*
 * Builds input events on the stack and delivers them with sendEvent, which runs the widget's
 * handlers before it returns, so a test can check the result at once without an event loop. The
 * pixel helpers then read back what the widget paints.
 */
#pragma once
// Synthetic input for widget tests: mouse presses, moves, releases, enter/leave and keys, sent
// straight to a widget.
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <cstdint>

namespace ctlevents {

inline void Mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                  Qt::MouseButtons held)
{
    QMouseEvent e{type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier};
    QApplication::sendEvent(w, &e);
}

inline void Press(QWidget *w, QPoint pos, Qt::MouseButton b = Qt::LeftButton)
{
    // The held buttons of a press already include the button going down, while a release reports
    // none left; handlers that look at buttons() depend on this.
    Mouse(w, QEvent::MouseButtonPress, pos, b, b);
}

inline void MoveHeld(QWidget *w, QPoint pos, Qt::MouseButton held = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}

inline void Release(QWidget *w, QPoint pos, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseButtonRelease, pos, b, Qt::NoButton);
}

inline void Click(QWidget *w, QPoint pos, Qt::MouseButton b = Qt::LeftButton)
{
    Press(w, pos, b);
    Release(w, pos, b);
}

inline void Enter(QWidget *w, QPoint pos = QPoint(1, 1))
{
    QEnterEvent e{QPointF(pos), QPointF(pos), QPointF(w->mapToGlobal(pos))};
    QApplication::sendEvent(w, &e);
}

inline void Leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

inline void Key(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The colour of a pixel as $00BBGGRR.
inline uint32_t PixelAt(const QImage &img, int x, int y)
{
    // QRgb keeps red in the higher byte, so the channels are repacked with red lowest: red 255,
    // green 128, blue 0 gives 0x000080FF.
    const QRgb c = img.pixel(x, y);
    return uint32_t(qRed(c)) | (uint32_t(qGreen(c)) << 8) | (uint32_t(qBlue(c)) << 16);
}

inline uint32_t GrabPixel(QWidget *w, int x, int y)
{
    // Renders the widget afresh, so it need not be visible on screen.
    return PixelAt(w->grab().toImage(), x, y);
}

} // namespace ctlevents
