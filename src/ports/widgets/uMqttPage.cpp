/*
 * Edits the settings of one MQTT port. Show stores the port and loads the controls from it; later
 * edits go the other way through Apply, which writes the whole form and emits Changed so that the
 * owner can refresh its display. The password takes its own path into a store keyed by the port's
 * account, and the range edits of the channel filter are handled by eventFilter and ApplyRange.
 * m_port is not owned: Show(nullptr) has to detach it before the port is deleted. While m_filling
 * is set, nothing is written back.
 */
#include "uMqttPage.h"

#include "uInterfaceSheet.h"
#include "uMqttPasswords.h"
#include "uMqttPort.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
QString U8(const char *text) { return QString::fromUtf8(text); }

QLabel *Title(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

// The controls are built and connected with m_port still null, so a signal during construction
// writes nothing. An empty keyFilter is allowed and lets keys through.
TMqttPage::TMqttPage(TKeyFilter keyFilter, QWidget *parent)
    : QFrame(parent), m_keyFilter(std::move(keyFilter))
{
    setFrameShape(QFrame::StyledPanel);
    auto *form = new QFormLayout(this);
    form->addRow(Title(QStringLiteral("MQTT-Broker"), this));
    EditHost = new QLineEdit(this);
    form->addRow(QStringLiteral("Rechner"), EditHost);
    EditPort = new QLineEdit(this);
    // Restrains typing, but the text can still be unfinished, for instance empty, when another
    // control triggers Apply; Apply therefore checks the number again.
    EditPort->setValidator(new QIntValidator(1, 65535, EditPort));
    EditPort->setMaximumWidth(80);
    form->addRow(QStringLiteral("Port"), EditPort);
    CheckTls = new QCheckBox(U8("verschlüsselt (TLS)"), this);
    form->addRow(QString(), CheckTls);
    auto *caRow = new QHBoxLayout;
    EditCaFile = new QLineEdit(this);
    EditCaFile->setPlaceholderText(U8("Zertifikate des Systems"));
    ButtonCaFile = new QPushButton(QStringLiteral("…"), this);
    ButtonCaFile->setMaximumWidth(30);
    caRow->addWidget(EditCaFile);
    caRow->addWidget(ButtonCaFile);
    form->addRow(QStringLiteral("CA-Datei"), caRow);

    form->addRow(Title(QStringLiteral("Anmeldung"), this));
    EditUser = new QLineEdit(this);
    EditUser->setPlaceholderText(QStringLiteral("ohne"));
    form->addRow(QStringLiteral("Benutzer"), EditUser);
    EditPassword = new QLineEdit(this);
    EditPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Passwort"), EditPassword);
    PasswordNote = new QLabel(this);
    PasswordNote->setWordWrap(true);
    form->addRow(PasswordNote);
    EditClientId = new QLineEdit(this);
    form->addRow(QStringLiteral("Client-ID"), EditClientId);

    form->addRow(Title(QStringLiteral("Themen"), this));
    ComboPayload = new QComboBox(this);
    ComboPayload->addItems({QStringLiteral("Rahmen"), QStringLiteral("Kanal-Themen")});
    ComboPayload->setToolTip(
        U8("Rahmen: jede Nachricht trägt einen oder mehrere Befehle wie „#1F10;“.\n"
           "Kanal-Themen: eine Nachricht auf „<Thema>/<n>“ mit einer Zahl oder einem Text "
           "setzt Kanal n; Senden geht an „<Senden an>/<n>“."));
    form->addRow(QStringLiteral("Nutzlast"), ComboPayload);
    EditSubscribe = new QLineEdit(this);
    EditSubscribe->setToolTip(U8("Platzhalter erlaubt: „+“ für eine Ebene, „#“ am Ende für alle "
                                 "darunter."));
    form->addRow(QStringLiteral("Abonnieren"), EditSubscribe);
    EditPublish = new QLineEdit(this);
    form->addRow(QStringLiteral("Senden an"), EditPublish);
    ComboQos = new QComboBox(this);
    ComboQos->addItems({QStringLiteral("0"), QStringLiteral("1")});
    ComboQos->setToolTip(U8("0: höchstens einmal. 1: mindestens einmal; der Broker hält "
                            "Nachrichten auch über einen kurzen Ausfall fest."));
    form->addRow(QStringLiteral("QoS"), ComboQos);
    EditKeepAlive = new QLineEdit(this);
    EditKeepAlive->setValidator(new QIntValidator(5, 65535, EditKeepAlive));
    EditKeepAlive->setMaximumWidth(80);
    form->addRow(QStringLiteral("Keep-Alive (s)"), EditKeepAlive);

    form->addRow(Title(QStringLiteral("Kanalfilter"), this));
    CheckFilter = new QCheckBox(QStringLiteral("aktiv"), this);
    form->addRow(QString(), CheckFilter);
    // low and high are references, so the same code fills the members for the editable range and
    // throwaway locals for the fixed one, whose edits are never read.
    auto rangeRow = [&](const QString &caption, QLineEdit *&low, QLineEdit *&high, bool fixed) {
        auto *row = new QWidget(this);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        low = new QLineEdit(row);
        high = new QLineEdit(row);
        for (QLineEdit *e : {low, high})
            e->setMaximumWidth(60);
        h->addWidget(low);
        h->addWidget(new QLabel(QStringLiteral("bis"), row));
        h->addWidget(high);
        h->addStretch();
        auto *label = new QLabel(caption, this);
        form->addRow(label, row);
        // Caption and fields are listed together, so both vanish when the filter is off.
        m_filterRows << label << row;
        if (fixed) {
            low->setText(QStringLiteral("#0"));
            high->setText(QStringLiteral("#49"));
            low->setEnabled(false);
            high->setEnabled(false);
        }
    };
    QLineEdit *fixedLow = nullptr;
    QLineEdit *fixedHigh = nullptr;
    rangeRow(QStringLiteral("Bereich 1"), fixedLow, fixedHigh, true);
    rangeRow(QStringLiteral("Bereich 2"), EditFilterLow, EditFilterHigh, false);

    // The two filter edits are left out on purpose of this list's rule: they need the "#" handling
    // of ApplyRange instead of a plain Apply.
    for (QLineEdit *e : {EditHost, EditPort, EditCaFile, EditUser, EditClientId, EditSubscribe,
                         EditPublish, EditKeepAlive})
        connect(e, &QLineEdit::editingFinished, this, &TMqttPage::Apply);
    connect(EditPassword, &QLineEdit::editingFinished, this, &TMqttPage::ApplyPassword);
    for (QComboBox *c : {ComboPayload, ComboQos})
        connect(c, &QComboBox::activated, this, &TMqttPage::Apply);
    connect(CheckTls, &QCheckBox::toggled, this, [this] {
        // Apply has to run first: Show reloads the controls from the port and would otherwise
        // discard the new state. Show blocks this signal, so the reload does not come back here.
        Apply();
        Show(m_port); // the broker port may have moved to the other usual value
    });
    connect(CheckFilter, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget *w : m_filterRows)
            w->setVisible(on);
        Apply();
    });
    connect(ButtonCaFile, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("CA-Datei"),
                                                          EditCaFile->text());
        // A cancelled dialog returns an empty name and leaves the present file in place.
        if (file.isEmpty())
            return;
        EditCaFile->setText(file);
        // setText does not emit editingFinished, so the chosen file has to be applied explicitly.
        Apply();
    });
    for (QLineEdit *e : {EditFilterLow, EditFilterHigh}) {
        e->installEventFilter(this);
        // Return keeps the focus in the field, so the "#" stays off until FocusOut.
        connect(e, &QLineEdit::returnPressed, this, [this, e] { ApplyRange(e, false); });
    }
    for (QWidget *w : m_filterRows)
        w->setVisible(false);
}

void TMqttPage::Show(TMqttPort *port)
{
    // With null the old texts remain in the controls, but Apply and ApplyPassword do nothing until
    // another port is shown.
    m_port = port;
    if (!port)
        return;
    m_filling = true;
    // toggled fires on setChecked too, and its handlers do more than Apply: the one for TLS calls
    // Show again. The blockers last until the end of this method.
    const QSignalBlocker b1(CheckTls), b2(CheckFilter);
    EditHost->setText(port->GetHost());
    EditPort->setText(QString::number(port->GetBrokerPort()));
    CheckTls->setChecked(port->GetTls());
    EditCaFile->setText(port->GetCaFile());
    EditUser->setText(port->GetUser());
    EditClientId->setText(port->GetClientId());
    // Visible only while the field is empty, where it shows the identifier the port generates by
    // itself.
    EditClientId->setPlaceholderText(port->AutomaticClientId() + U8(" (für jeden Start neu)"));
    EditSubscribe->setText(port->GetSubscribe());
    EditPublish->setText(port->GetPublish());
    ComboPayload->setCurrentIndex(port->GetFormIndex());
    ComboQos->setCurrentIndex(port->GetQos());
    EditKeepAlive->setText(QString::number(port->GetKeepAlive()));
    CheckFilter->setChecked(port->GetFilterActive());
    // The toggled handler that normally does this is blocked here.
    for (QWidget *w : m_filterRows)
        w->setVisible(port->GetFilterActive());
    EditFilterLow->setText(QLatin1Char('#') + QString::number(port->GetFilterLow()));
    EditFilterHigh->setText(QLatin1Char('#') + QString::number(port->GetFilterHigh()));
    ShowPasswordState();
    m_filling = false;
}

void TMqttPage::ShowPasswordState()
{
    // A password from the environment takes precedence: the field is disabled and emptied, so that
    // value is not copied into the control. Otherwise the field shows, masked, what is remembered
    // for this port's account.
    const bool fromEnvironment = MqttPasswordFromEnvironment();
    EditPassword->setEnabled(!fromEnvironment);
    EditPassword->setPlaceholderText(fromEnvironment ? U8("aus QUELVI_MQTT_PASSWORD") : QString());
    if (m_port)
        EditPassword->setText(fromEnvironment ? QString() : MqttPassword(m_port->Account()));
    PasswordNote->setText(
        U8("Das Passwort wird nie in die Projektdatei geschrieben und nirgends angezeigt. Es kommt "
           "aus der Umgebungsvariable QUELVI_MQTT_PASSWORD oder aus diesem Feld; fehlt es bei "
           "einem Benutzernamen, fragt Quelvi beim Verbinden danach. Es bleibt nur bis zum "
           "Programmende im Speicher."));
}

void TMqttPage::Apply()
{
    if (!m_port || m_filling)
        return;
    // The whole form is written whichever field changed, which relies on Show having loaded the
    // other fields from the same port.
    m_port->SetHost(EditHost->text().trimmed());
    bool ok = false;
    const int brokerPort = EditPort->text().toInt(&ok);
    // "70000" or an empty field leaves the port's present value; the field itself is not corrected
    // here.
    if (ok && brokerPort > 0 && brokerPort <= 65535)
        m_port->SetBrokerPort(brokerPort);
    // Comes after SetBrokerPort because switching TLS may move the broker port; written
    // afterwards, the old number in the field would undo that move.
    m_port->SetTls(CheckTls->isChecked());
    m_port->SetCaFile(EditCaFile->text().trimmed());
    // Passed without trimming, unlike the texts around it, so blanks count as part of the name.
    m_port->SetUser(EditUser->text());
    m_port->SetClientId(EditClientId->text().trimmed());
    m_port->SetSubscribe(EditSubscribe->text().trimmed());
    m_port->SetPublish(EditPublish->text().trimmed());
    m_port->SetFormIndex(ComboPayload->currentIndex());
    m_port->SetQos(ComboQos->currentIndex());
    // ok is set afresh by this call; text that is no number keeps the previous interval.
    const int keepAlive = EditKeepAlive->text().toInt(&ok);
    if (ok)
        m_port->SetKeepAlive(keepAlive);
    m_port->SetFilterActive(CheckFilter->isChecked());
    // Runs after the setters, so Account() already reflects whatever they changed.
    ApplyPassword();
    emit Changed();
}

void TMqttPage::ApplyPassword()
{
    // With the password coming from the environment the field is empty, and storing it would
    // replace a remembered password with nothing.
    if (!m_port || m_filling || MqttPasswordFromEnvironment())
        return;
    RememberMqttPassword(m_port->Account(), EditPassword->text());
}

void TMqttPage::ApplyRange(QLineEdit *edit, bool withHash)
{
    // Uses the sheet's rule so that both pages treat input alike: "#0075" gives 75, an empty field
    // 1, "5000" 999. The result is written back into the field.
    const int v = TInterfaceSheet::RangeValue(edit->text());
    edit->setText(withHash ? QLatin1Char('#') + QString::number(v) : QString::number(v));
    if (!m_port)
        return;
    // The callers pass one of the two filter edits, so anything but the low one is the high one.
    if (edit == EditFilterLow)
        m_port->SetFilterLow(v);
    else
        m_port->SetFilterHigh(v);
    emit Changed();
}

bool TMqttPage::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    // The null test comes first because watched may be no line edit at all.
    if (edit && (edit == EditFilterLow || edit == EditFilterHigh)) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // True swallows the key. The focus cases below fall through to the base class, so the
            // edit still handles its own focus change.
            if (m_keyFilter && m_keyFilter(edit, static_cast<QKeyEvent *>(event)))
                return true;
            break;
        case QEvent::FocusIn:
            // Bare digits while editing; FocusOut applies the value and restores the "#".
            if (edit->text().startsWith(u'#'))
                edit->setText(edit->text().mid(1));
            break;
        case QEvent::FocusOut:
            ApplyRange(edit, true);
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}
