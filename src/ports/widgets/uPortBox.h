#pragma once
// A port's box in the list of the interface page: icon, title, main settings, filter range and
// the connection indicator along the right edge. The port owns its box; the page only lists it.
#include "uPorts.h"

#include <QFrame>
#include <QPointer>
#include <cstdint>

class QLabel;
class TInterfaceSheet;

inline constexpr int PortBoxHeight = 55;
// The settings line of a lost port that waits for its device.
inline constexpr char PortWaitingText[] = "Verbindung verloren - warte auf Gerät";
inline constexpr uint32_t PortBoxColour = 0xDEDEDE;         // $00BBGGRR
inline constexpr uint32_t PortBoxSelectedColour = 0xE1DEC4; // $00BBGGRR

class TPortBoxPanel : public QFrame, public TPortBox
{
    Q_OBJECT
public:
    enum { KindCom = 1, KindUDP = 2, KindMqtt = 3 };

    ~TPortBoxPanel() override;

    // TPortBox
    void ShowIndicator(uint32_t colour) override;
    void HideIndicator() override;
    void Refresh() override { UpdateBox(); }
    // "Verloren: n" in red at the right of the settings line while n > 0; the settings text
    // gives way (it is cut) so that the count is shown whole. The box's tooltip says what
    // was lost.
    void ShowLost(uint64_t lost) override;
    uint64_t LostShown() const { return m_lost; }
    void ShowRefused(uint64_t refused, const QString &reason) override;
    uint64_t RefusedShown() const { return m_refused; }
    // "Verbindung verloren - warte auf Gerät" in place of the settings line while waiting.
    void ShowWaiting(bool waiting) override;
    bool WaitingShown() const { return m_waiting; }

    // Rewrites the settings and filter lines from the port.
    virtual void UpdateBox();
    // Only the settings line; a new box still shows the default range "50 - 999".
    void ShowSettings();
    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }
    // The background in $00BBGGRR.
    uint32_t Background() const { return m_selected ? PortBoxSelectedColour : PortBoxColour; }
    bool IndicatorShown() const;
    uint32_t IndicatorColour() const { return m_indicatorColour; }

    const int Kind;
    QLabel *TitleLabel;
    QLabel *SettingsLabel;
    QLabel *FilterLabel;
    QLabel *LostLabel;
    TQVPort *const Port;
    QFrame *Indicator;
    QLabel *Picture;
    // While the box is red: why, in red, in place of the settings line.
    QLabel *ReasonLabel;

signals:
    void Clicked(TPortBoxPanel *box);
    void DeleteRequested(TPortBoxPanel *box);

protected:
    // What the lost count means for this kind, for the tooltip.
    virtual QString LostText(uint64_t lost) const = 0;
    TPortBoxPanel(int kind, const QString &title, const QString &icon, TQVPort *port,
                  TInterfaceSheet *sheet, QWidget *parent);
    virtual QString SettingsText() const = 0;

    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Fill(uint32_t colour);
    void PlaceSettings();
    void PlaceReason();
    void UpdateToolTip();

    QPointer<TInterfaceSheet> m_sheet;
    void ShowCounts();

    uint64_t m_lost = 0;
    uint64_t m_refused = 0;
    QString m_refusal; // why the last frame was refused
    bool m_selected = false;
    bool m_waiting = false;
    uint32_t m_indicatorColour = 0;
};

class TComPort;
class TUDPPort;
class TMqttPort;

// Serial port box: "Serielle Schnittstelle", settings "COM5 | 115200 |".
class TPBCom : public TPortBoxPanel
{
    Q_OBJECT
public:
    TPBCom(TComPort *port, TInterfaceSheet *sheet, QWidget *parent);

protected:
    QString SettingsText() const override;
    QString LostText(uint64_t lost) const override;
};

// UDP port box: "IP/UDP Socket", settings "192.168.2.8 /15005 | 192.168.2.7 /15005 |".
class TPBUDP : public TPortBoxPanel
{
    Q_OBJECT
public:
    TPBUDP(TUDPPort *port, TInterfaceSheet *sheet, QWidget *parent);

protected:
    QString SettingsText() const override;
    QString LostText(uint64_t lost) const override;
};

// MQTT port box: "MQTT-Broker", settings "localhost /1883 | quelvi/geraet |".
class TPBMqtt : public TPortBoxPanel
{
    Q_OBJECT
public:
    TPBMqtt(TMqttPort *port, TInterfaceSheet *sheet, QWidget *parent);

protected:
    QString SettingsText() const override;
    QString LostText(uint64_t lost) const override;
};

// $00BBGGRR to a colour for drawing.
QColor BgrColour(uint32_t bgr);
