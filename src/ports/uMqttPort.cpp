/*
 * Turns the port interface into work for a broker link and keeps the editable settings apart from
 * the running connection. Setters change m_settings and refresh the box; Connect checks them,
 * obtains a password, copies what sends need and creates m_link. FinishOpening later turns the
 * link's state into Connected and the error text. Send and SendWire build messages and push them
 * to the link's outbox, counting refusals. A null m_link means that there is no connection to
 * close, start or send through.
 */
#include "uMqttPort.h"

#include "uDebugTrace.h"
#include "uFileLoader.h"
#include "uMqttPasswords.h"
#include "uPortSections.h"
#include "uWireText.h"

#include <QRandomGenerator>
#include <algorithm>

// The mask keeps 48 random bits, written as 12 hex digits with leading zeros: 0xAB gives
// "quelvi-0000000000ab".
TMqttPort::TMqttPort()
    : m_automaticId(QStringLiteral("quelvi-%1")
                        .arg(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFull, 12, 16,
                             QLatin1Char('0')))
{
    FileSet = FileLoad() ? FileLoad()->FindSet(QString::fromLatin1(MqttPortSection)) : nullptr;
    CreatePortBox();
    EnterList();
}

TMqttPort::~TMqttPort()
{
    // LeaveList waits for the list lock, so a SendToPorts or RelayToPorts round still using m_link
    // ends before the link goes.
    LeaveList();
    if (m_link)
        Disconnect();
}

template <class T>
void TMqttPort::Assign(T &field, const T &value)
{
    // Writing back the value already held ends here, without a box refresh.
    if (field == value)
        return;
    field = value;
    SettingsChanged();
}

void TMqttPort::SetHost(const QString &host) { Assign(m_settings.Host, host); }
void TMqttPort::SetBrokerPort(int port) { Assign(m_settings.Port, port); }
void TMqttPort::SetClientId(const QString &id) { Assign(m_settings.ClientId, id); }
void TMqttPort::SetSubscribe(const QString &topic) { Assign(m_settings.Subscribe, topic); }
void TMqttPort::SetPublish(const QString &topic) { Assign(m_settings.Publish, topic); }
void TMqttPort::SetCaFile(const QString &path) { Assign(m_settings.CaFile, path); }
void TMqttPort::SetUser(const QString &user) { Assign(m_settings.User, user); }
void TMqttPort::SetForm(TMqttPayloadForm form) { Assign(m_settings.Form, form); }

void TMqttPort::SetQos(int qos)
{
    if (qos == 0 || qos == 1)
        Assign(m_settings.Qos, qos);
}

// 65535 is the most MQTT's 16-bit keep-alive field holds; 0, which would switch keep-alive off,
// becomes 5.
void TMqttPort::SetKeepAlive(int seconds) { Assign(m_settings.KeepAlive, std::clamp(seconds, 5, 65535)); }

void TMqttPort::SetTls(bool tls)
{
    if (tls == m_settings.Tls)
        return;
    // The port is written directly because the Assign below refreshes the box for both changes.
    // 1883 becomes 8883 when TLS goes on, while 1884 stays.
    if (tls && m_settings.Port == TMqttSettings::PlainPort)
        m_settings.Port = TMqttSettings::TlsPort;
    else if (!tls && m_settings.Port == TMqttSettings::TlsPort)
        m_settings.Port = TMqttSettings::PlainPort;
    Assign(m_settings.Tls, tls);
}

void TMqttPort::SetFormIndex(int form)
{
    if (form == int(TMqttPayloadForm::Frames) || form == int(TMqttPayloadForm::ChannelTopics))
        SetForm(TMqttPayloadForm(form));
}

QString TMqttPort::EffectiveClientId() const
{
    return m_settings.ClientId.isEmpty() ? m_automaticId : m_settings.ClientId;
}

QString TMqttPort::Account() const
{
    return MqttAccount(m_settings.User, m_settings.Host, m_settings.Port);
}

QString TMqttPort::Title() const { return m_settings.Host + u':' + QString::number(m_settings.Port); }

void TMqttPort::Connect()
{
    // A lost or failed link still counts as present, so Disconnect has to come before a new
    // attempt.
    if (m_link) {
        QV_TRACE(QStringLiteral("MQTT: Verbindung ist bereits vorhanden"));
        return;
    }
    ResetCounts();
    Connected = false;
    const QString problem = m_settings.Problem();
    if (!problem.isEmpty()) {
        SetErrorText(problem);
        TQVPort::Connect();
        return;
    }
    QString password;
    if (!m_settings.User.isEmpty()) {
        password = MqttPassword(Account());
        // The user is asked when the lookup gave nothing, the environment does not supply the
        // password and a prompt is possible.
        if (password.isEmpty() && !MqttPasswordFromEnvironment() && CanAskMqttPassword()) {
            const std::optional<QString> typed = AskMqttPassword(Account());
            // Cancelling ends the attempt without a link. FinishOpening then returns early and
            // leaves this error text in place.
            if (!typed || typed->isEmpty()) {
                SetErrorText(QString::fromUtf8("Kein Passwort eingegeben: Die Anmeldung als „%1“ "
                                               "am Broker %2 unterbleibt.")
                                 .arg(m_settings.User, Title()));
                TQVPort::Connect();
                return;
            }
            password = *typed;
            RememberMqttPassword(Account(), password);
        }
    }
    // Copies for the sending threads: a setter called during the connection does not change where
    // or how sends go out.
    m_publishTopic = m_settings.Publish.toUtf8();
    m_sendForm = m_settings.Form;
    // The base Connect is not run here, since the result is still open; FinishOpening runs it.
    m_link = std::make_unique<TMqttLink>(this, m_settings, EffectiveClientId(), password,
                                         ReconnectGrace);
}

bool TMqttPort::Opening() const { return m_link && m_link->State() == TMqttLink::TState::Opening; }

void TMqttPort::FinishOpening()
{
    if (!m_link || Opening())
        return;
    Connected = m_link->State() == TMqttLink::TState::Open;
    SetErrorText(Connected ? QString() : m_link->Why());
    if (!Connected)
        QV_TRACE(QStringLiteral("MQTT:Connect fehlgeschlagen;"), m_link->Why());
    TQVPort::Connect();
}

void TMqttPort::Disconnect()
{
    if (!m_link)
        return;
    m_link->Close();
    m_link.reset();
    Connected = false;
}

void TMqttPort::StartReceive()
{
    if (m_link && Connected)
        m_link->StartReceive();
}

void TMqttPort::StopReceive()
{
    if (m_link)
        m_link->StopReceive();
}

bool TMqttPort::IsLost() const { return m_link && m_link->State() == TMqttLink::TState::Lost; }

QString TMqttPort::LostReason() const
{
    return m_link ? m_link->Why() : TQVPort::LostReason();
}

bool TMqttPort::Messages(QByteArrayView wire, std::vector<TMqttMessage> &messages) const
{
    if (m_sendForm == TMqttPayloadForm::Frames) {
        messages.push_back({m_publishTopic, wire.toByteArray()});
        return true;
    }
    // Each frame in the text is a message of its own; text outside frames has no channel.
    qsizetype from = 0;
    // Tells whether this call added a message; the caller's vector may already hold some from
    // earlier frames.
    bool any = false;
    // With prefix "p", "x#3F1.5;#4Sab;" gives pieces at 1 to 7 and 8 to 13, hence messages on p/3
    // and p/4. The "x" is skipped, as is a tail without ";".
    while (true) {
        const qsizetype start = wire.indexOf('#', from);
        if (start < 0)
            break;
        const qsizetype end = wire.indexOf(';', start + 1);
        if (end < 0)
            break;
        TMqttMessage m;
        if (ChannelMessage(wire.sliced(start, end - start + 1), m_publishTopic, m)) {
            messages.push_back(std::move(m));
            any = true;
        }
        // Moves on also after a rejected piece, so later frames still go out.
        from = end + 1;
    }
    return any;
}

void TMqttPort::Refuse(TSendRefusal reason, uint64_t frames)
{
    if (reason != TSendRefusal::None)
        CountRefused(reason, frames);
}

bool TMqttPort::Send(const QString &text)
{
    QV_TRACE(QStringLiteral("TMqttPort.Send"));
    if (!Connected || !m_link)
        return false;
    std::vector<TMqttMessage> messages;
    if (!Messages(TextToWire(text), messages)) {
        Refuse(TSendRefusal::NoChannel, 1);
        return false;
    }
    // All messages of one text go in one Push and count as one refusal.
    const TSendRefusal r = m_link->Outbox().Push(std::move(messages));
    Refuse(r, 1);
    return r == TSendRefusal::None;
}

void TMqttPort::SendWire(std::span<const QByteArray> frames)
{
    if (!Connected || !m_link || frames.empty())
        return;
    std::vector<TMqttMessage> messages;
    if (m_sendForm == TMqttPayloadForm::Frames) {
        // Several frames travel in one message, as they would in one datagram.
        QByteArray joined;
        for (const QByteArray &f : frames)
            joined += f;
        messages.push_back({m_publishTopic, joined});
    } else {
        for (const QByteArray &f : frames)
            Messages(f, messages);
    }
    // Push answers once for the batch, so a refusal of three joined frames counts three.
    Refuse(m_link->Outbox().Push(std::move(messages)), frames.size());
}
