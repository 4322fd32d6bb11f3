#pragma once
// A filled shape with a colour ($00BBGGRR): the rounded connection status field and the small
// square "alive" indicator of the title row.
#include <QWidget>
#include <cstdint>

class TStatusShape : public QWidget
{
    Q_OBJECT
public:
    TStatusShape(QWidget *parent, bool rounded);
    uint32_t Colour() const { return m_colour; }
    void SetColour(uint32_t colour);
    // A red outline: something needs the user's attention (the tooltip says what).
    bool Alert() const { return m_alert; }
    void SetAlert(bool alert);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_rounded;
    uint32_t m_colour = 0xC0C0C0;
    bool m_alert = false;
};
