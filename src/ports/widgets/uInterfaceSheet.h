#pragma once
// The interface page: the list of port boxes on the left and the settings of the selected port
// on the right. Settings go into the port as soon as a control's editing is done and take effect
// at the next connect. The ribbon page of the main window calls the public handlers below.
#include "uComPort.h"
#include "uPortBox.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class TMqttPage;

// Texts of the ribbon page "Schnittstelle" (built by the main window).
inline constexpr char CaptionEntfernen[] = "Entfernen";
inline constexpr char CaptionSerielle[] = "Serielle";
inline constexpr char CaptionUDPVerbindung[] = "UDP-Verbindung";
inline constexpr char CaptionMqtt[] = "MQTT";
inline constexpr char CaptionVerbindungstest[] = "Verbindungstest";
inline constexpr char CaptionAutoReconnect[] = "Automatisch neu verbinden";
inline constexpr char GroupBearbeiten[] = "Bearbeiten";
inline constexpr char GroupHinzufuegen[] = "Schnittstelle Hinzufügen";
inline constexpr char GroupHilfsmittel[] = "Hilfsmittel";
inline constexpr char GroupHilfe[] = "Hilfe";
inline constexpr char InterfaceHelpText[] =
    "Es können mehrere Schnittstellen eingerichtet werden. Bei aktiviertem Kanalfilter werden nur "
    "Befehle mit Kanälen innerhalb der angegebenen Bereiche entgegengenommen (Eingang) und gesendet "
    "(Ausgang). Kanal #0 bis #49 sind Broadcast-Kanäle (nicht filterbar).";
inline constexpr char NoDevicesText[] = "Keine Schnittstellen verfügbar";

inline constexpr int FilterPanelOpenHeight = 344;
inline constexpr int FilterPanelClosedHeight = 270;
inline constexpr int PortListWidth = 350;

class TInterfaceSheet : public QWidget
{
    Q_OBJECT
public:
    // Installs the port box factory; ports that exist already get their boxes now.
    explicit TInterfaceSheet(QWidget *parent = nullptr);
    // Releases the boxes it made and removes the factory.
    ~TInterfaceSheet() override;

    const QList<TPortBoxPanel *> &Boxes() const { return m_boxes; }
    TPortBoxPanel *Selected() const { return m_selected; }

    // Where the present serial devices come from (the machine's by default).
    using TDeviceSource = std::function<std::vector<TSerialDevice>()>;
    void SetDeviceListSource(TDeviceSource source) { m_deviceList = std::move(source); }
    std::vector<TSerialDevice> PresentDevices() const;
    // Devices come and go while the page is shown: it looks again this often, and only then.
    static constexpr int DeviceWatchMs = 1500;
    const QTimer &DeviceWatch() const { return *m_deviceWatch; }

    // Key filter of the range edits: true when the key is swallowed.
    bool EditKeyPress(QLineEdit *edit, QKeyEvent *event);
    // Digits of a range edit as a channel: empty, invalid or 0 give 1, 1000 or more give 999.
    static int RangeValue(const QString &text);

    QScrollArea *ListScroll = nullptr;
    QWidget *ListPanel = nullptr;
    QStackedWidget *Notebook1 = nullptr;
    QWidget *PageComPort = nullptr;
    QFrame *PanelCOM = nullptr;
    QComboBox *ComboBoxPort = nullptr;
    QComboBox *ComboBoxBaudrate = nullptr;
    QComboBox *ComboBoxDatenbit = nullptr;
    QComboBox *ComboBoxParity = nullptr;
    QComboBox *ComboBoxStoppbit = nullptr;
    QCheckBox *CheckBoxComFilter = nullptr;
    QLineEdit *EditComA = nullptr;
    QLineEdit *EditComB = nullptr;
    QFrame *PanelDevices = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *ButtonRefresh = nullptr;
    QWidget *PageUDPPort = nullptr;
    QFrame *UDPPanel = nullptr;
    QComboBox *ComboBoxUDPLocalIP = nullptr;
    QLineEdit *EditUDPLocalPort = nullptr;
    QComboBox *ComboBoxUDPClientIP = nullptr;
    QLineEdit *EditUDPClientPort = nullptr;
    QCheckBox *CheckBoxUDPFilter = nullptr;
    QLineEdit *EditUDPA = nullptr;
    QLineEdit *EditUDPB = nullptr;
    TMqttPage *PageMqtt = nullptr;

public slots:
    // Mode tab "Schnittstelle" chosen.
    void EnterPage();
    void SelectBox(TPortBoxPanel *box);
    void BackgroundClick();
    void ButtonRefreshClick() { UpdatePorts(); }
    void UpdatePorts();
    void CheckBoxFilterChange();
    void ComPortSettingUpdate();
    void ComboBoxEditingDone();
    void UDPSettingUpdate();
    void ParamsUDPPortEditingDone();
    void EditEnter(QLineEdit *edit);
    void EditExit(QLineEdit *edit);
    void EditEditingDone(QLineEdit *edit);
    void PanelCOMResize();

    // Ribbon buttons.
    void BitBtnEntfClick();
    void BitBtnComClick();
    void BitBtnUDPClick();
    void BitBtnMqttClick();
    void ButtonTestClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class TPortBoxPanel;
    std::unique_ptr<TPortBox> MakeBox(TQVPort *port);
    void BoxDestroyed(TPortBoxPanel *box);
    void Restack();
    bool IsRangeEdit(QObject *o) const;
    void ApplyRange(QLineEdit *edit, bool withHash);
    // A settings field still being edited applies its text before the selection changes.
    void CommitEditing();
    void ShowFilterRows(bool udp, bool open);
    void FillFilter(QCheckBox *check, QLineEdit *low, QLineEdit *high, bool udp);

    // Fills the list of available devices and the port drop-down.
    void ShowDevices(const std::vector<TSerialDevice> &devices);
    void WatchDevices();

    QList<TPortBoxPanel *> m_boxes; // creation order
    TPortBoxPanel *m_selected = nullptr;
    TDeviceSource m_deviceList;
    std::vector<TSerialDevice> m_shownDevices;
    QTimer *m_deviceWatch = nullptr;
    QList<QWidget *> m_comFilterRows;
    QList<QWidget *> m_udpFilterRows;
};
