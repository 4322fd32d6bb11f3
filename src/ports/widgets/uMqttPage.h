#pragma once
// The settings of an MQTT port on the interface page: broker, login, topics, payload form and
// the channel filter. Like the other pages, an edit goes into the port when it is done and
// takes effect at the next connect. The password is typed here but never stored in the port.
#include <QFrame>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMqttPort;

class TMqttPage : public QFrame
{
    Q_OBJECT
public:
    // keyFilter: the interface page's filter for the range edits (true swallows the key).
    using TKeyFilter = std::function<bool(QLineEdit *, QKeyEvent *)>;
    explicit TMqttPage(TKeyFilter keyFilter, QWidget *parent = nullptr);

    // The port whose settings are shown and edited (nullptr: none); fills the controls.
    void Show(TMqttPort *port);
    TMqttPort *Port() const { return m_port; }
    // Writes every control into the port (what a finished edit does).
    void Apply();

    QLineEdit *EditHost = nullptr;
    QLineEdit *EditPort = nullptr;
    QCheckBox *CheckTls = nullptr;
    QLineEdit *EditCaFile = nullptr;
    QPushButton *ButtonCaFile = nullptr;
    QLineEdit *EditUser = nullptr;
    QLineEdit *EditPassword = nullptr;
    QLabel *PasswordNote = nullptr;
    QLineEdit *EditClientId = nullptr;
    QLineEdit *EditSubscribe = nullptr;
    QLineEdit *EditPublish = nullptr;
    QComboBox *ComboPayload = nullptr;
    QComboBox *ComboQos = nullptr;
    QLineEdit *EditKeepAlive = nullptr;
    QCheckBox *CheckFilter = nullptr;
    QLineEdit *EditFilterLow = nullptr;
    QLineEdit *EditFilterHigh = nullptr;

signals:
    // A setting of the shown port changed: its box hides the indicator and rewrites its lines.
    void Changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyPassword();
    void ApplyRange(QLineEdit *edit, bool withHash);
    void ShowPasswordState();

    TKeyFilter m_keyFilter;
    TMqttPort *m_port = nullptr;
    bool m_filling = false;
    QList<QWidget *> m_filterRows;
};
