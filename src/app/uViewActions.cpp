/*
 * Lays out the group of check box, outline and clear button and works out the outline's colour.
 * StatusFrameColour turns the view's state into a packed colour, SetOutline stores it and requests
 * a repaint, and paintEvent draws it. Nothing here reacts to the controls; the view connects their
 * signals.
 */
#include "uViewActions.h"

#include "uTerminal.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Red is the low byte and blue the third: 0x00FFFF gives 255, 255, 0, which is yellow.
QColor ToColour(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
} // namespace

uint32_t StatusFrameColour(bool active, bool connected)
{
    if (!active)
        return StatusFrameGrey;
    return connected ? StatusFrameLime : StatusFrameYellow;
}

bool TerminalConnected()
{
    const TTerminal *t = Terminal();
    return t && t->Connected;
}

TStatusFrame::TStatusFrame(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setContentsMargins(4, 4, 4, 4);
}

void TStatusFrame::SetOutline(uint32_t colour)
{
    if (colour == m_outline)
        return;
    m_outline = colour;
    update();
}

void TStatusFrame::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(QPen(ToColour(m_outline), 2));
    p.setBrush(Qt::NoBrush);
    // The pen is 2 pixels wide and centred on the line, so moving the rectangle in by 1 keeps the
    // stroke inside the widget.
    p.drawRect(rect().adjusted(1, 1, -1, -1));
}

TViewActions::TViewActions(const QString &checkCaption, QWidget *parent) : QWidget(parent)
{
    StatusFrame = new TStatusFrame(this);
    CheckBox = new QCheckBox(checkCaption, StatusFrame);
    auto *frameLayout = new QHBoxLayout(StatusFrame);
    frameLayout->setContentsMargins(6, 4, 6, 4);
    frameLayout->addWidget(CheckBox);

    ButtonClear = new QPushButton(QStringLiteral("Anzeige Löschen"), this);

    // One above the other: the group stays narrow and leaves the ribbon's width to the help text.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(StatusFrame);
    layout->addWidget(ButtonClear);
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}
