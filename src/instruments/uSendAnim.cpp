/*
 * Shows a coloured bar over a host widget, moves it on each timer tick and removes it after the
 * last.
 */
#include "uSendAnim.h"

#include "uQVColor.h"

#include <QPainter>

TAnimBar::TAnimBar(QWidget *host, uint32_t colour) : QWidget(host), m_colour(colour)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TAnimBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(m_colour));
}

uint32_t TAnim::OutcomeColour(int outcome)
{
    switch (outcome) {
    case 1:
        return AnimGreen;
    case 2:
        return AnimYellow;
    default:
        return AnimRed;
    }
}

TAnim::TAnim(QWidget *host, int outcome)
    : QObject(nullptr), Bar(new TAnimBar(host, OutcomeColour(outcome))), Step(host->width() / 3)
{
    // The bar had to exist before it could be the parent. From here on, deleting it or its host
    // also deletes this object and its timer.
    setParent(Bar);
    Bar->setGeometry(host->width() - 80, 0, BarWidth, BarHeight);
    Bar->raise();
    Bar->show();
    AnimTimer.setInterval(TickMs);
    connect(&AnimTimer, &QTimer::timeout, this, &TAnim::OnTick);
    AnimTimer.start();
}

void TAnim::OnTick()
{
    Bar->move(Bar->x() + Step, Bar->y());
    if (++Ticks >= TickCount) {
        AnimTimer.stop();
        // Not deleted at once, since this runs inside the signal of the object's own timer.
        Bar->deleteLater(); // takes this object with it
    }
}
