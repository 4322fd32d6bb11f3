#pragma once
// The "Aktion" group of the terminal and console ribbon pages: a status frame holding the view's
// "aktiv" check box, and below it the "Anzeige Löschen" button. The frame's outline tells whether the
// view is inactive, active while disconnected, or active while connected.
#include <QFrame>
#include <cstdint>

class QCheckBox;
class QPushButton;

constexpr uint32_t StatusFrameGrey = 8553090; // view inactive
constexpr uint32_t StatusFrameLime = 0x00FF00; // active and connected
constexpr uint32_t StatusFrameYellow = 0x00FFFF; // active, not connected

// Outline colour ($00BBGGRR) for a view's state.
uint32_t StatusFrameColour(bool active, bool connected);
// Whether the single terminal is connected (false without one).
bool TerminalConnected();

class TStatusFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TStatusFrame(QWidget *parent = nullptr);
    void SetOutline(uint32_t colour);
    uint32_t Outline() const { return m_outline; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    uint32_t m_outline = StatusFrameGrey;
};

class TViewActions : public QWidget
{
    Q_OBJECT
public:
    TViewActions(const QString &checkCaption, QWidget *parent = nullptr);

    TStatusFrame *StatusFrame;
    QCheckBox *CheckBox;
    QPushButton *ButtonClear; // "Anzeige Löschen"
};
