#pragma once
// The activity marker: a short coloured bar that runs across the top of its host for six
// 25 ms ticks and then removes itself. Several may run on one host at once.
#include <QTimer>
#include <QWidget>
#include <cstdint>

constexpr uint32_t AnimGreen = 0x00008000;  // sent / forwarded
constexpr uint32_t AnimYellow = 0x0000FFFF; // not sent
constexpr uint32_t AnimRed = 0x000000FF;    // refused / not forwarded

// The bar itself; a child of the host, so it dies with the host.
class TAnimBar : public QWidget
{
    Q_OBJECT
public:
    TAnimBar(QWidget *host, uint32_t colour);
    uint32_t Colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    uint32_t m_colour;
};

class TAnim : public QObject
{
    Q_OBJECT
public:
    static constexpr int BarWidth = 40;
    static constexpr int BarHeight = 6;
    static constexpr int TickMs = 25;
    static constexpr int TickCount = 6;

    // outcome 1 green, 2 yellow, anything else red. The caller does not keep the object: it
    // belongs to its bar, which belongs to the host, and it deletes both when done.
    TAnim(QWidget *host, int outcome);

    static uint32_t OutcomeColour(int outcome);

private:
    void OnTick();

    TAnimBar *Bar;
    QTimer AnimTimer;
    int Ticks = 0;
    int Step;
};
