/*
 * Drives one MQTT connection from a single thread: Run opens it, serves it until a stop or a loss,
 * then takes leave and destroys the client. The mosquitto callbacks fire inside the client calls
 * made on that thread, so they set plain members without a lock. Arriving messages go from
 * OnMessage into m_inbox and from there through DecodeInbox to the frame decoder; outgoing ones
 * move from the outbox to the client in PublishWaiting. Other threads act only through the atomic
 * flags, the outbox and the two mutexes, and wake the thread's poll after changing something it
 * must notice.
 */
#include "uMqttLink.h"

#include "uDebugTrace.h"
#include "uPorts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mosquitto.h>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Longest poll while connected: the client's keep-alive is served at least this often.
constexpr int ServePollMs = 1000;
// The handshake runs the client's own loop (it completes a pending TCP connect and the TLS
// handshake); this bounds how late a stop is noticed there.
constexpr int HandshakePollMs = 20;

void InitLibrary()
{
    // The library's initialisation is process-wide, while links may be constructed several times
    // and on different threads; call_once also makes a second caller wait until the first has
    // finished.
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

} // namespace

TMqttLink::TMqttLink(TQVPort *port, TMqttSettings settings, QString clientId, QString password,
                     std::chrono::milliseconds reconnectGrace)
    : m_port(port), m_settings(std::move(settings)), m_clientId(clientId.toUtf8()),
      m_password(password.toUtf8()), m_reconnectGrace(reconnectGrace)
{
    InitLibrary();
    // Started last: Run uses the other members at once, and mosquitto_new needs the initialised
    // library.
    m_thread = std::thread([this] { Run(); });
}

TMqttLink::~TMqttLink() { Close(); }

QString TMqttLink::Why() const
{
    std::lock_guard<std::mutex> lock(m_whyLock);
    return m_why;
}

void TMqttLink::SetWhy(const QString &why)
{
    std::lock_guard<std::mutex> lock(m_whyLock);
    m_why = why;
}

void TMqttLink::StartReceive()
{
    // Cleared before m_receive is set. In the gap both flags are false, which means "hold", so a
    // message arriving just then is kept; the opposite order would let OnMessage drop it.
    m_receiveEnded.store(false);
    m_receive.store(true);
    m_outbox.Wake(); // decodes what was held
}

void TMqttLink::StopReceive()
{
    // Set before m_receive is cleared, so that the thread never sees both flags false, which would
    // look like the time before StartReceive and make it hold messages again.
    m_receiveEnded.store(true);
    m_receive.store(false);
    // Waits for a decoding pass that is under way. A later pass reads m_receive under the same
    // gate and finds it false. The mutex is not recursive, so this must not be called from within
    // decoding on the link's own thread.
    std::lock_guard<std::mutex> pass(m_decodeGate);
}

void TMqttLink::Close()
{
    StopReceive();
    // Set before the wake-up, so that the thread finds the flag when its poll returns.
    m_stop.store(true);
    m_outbox.Wake();
    if (m_thread.joinable())
        m_thread.join();
    // Only after the join, when the thread can no longer take a message or put one back. A second
    // Close, such as the destructor's after an explicit one, finds no thread to join and counts
    // only what was pushed in between.
    if (const uint64_t left = m_outbox.DropAll())
        m_port->CountRefused(TSendRefusal::Closed, left);
}

bool TMqttLink::Pause(std::chrono::milliseconds ms)
{
    // The end is fixed once because each Push cuts the poll short; the loop then waits only for
    // the remainder. A remainder below one millisecond is truncated to 0 and ends the pause.
    const auto until = Clock::now() + ms;
    while (!m_stop.load()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left <= 0ms)
            return false;
        pollfd wake{m_outbox.WakeFd(), POLLIN, 0};
        // Unless it is cleared, the descriptor stays readable and the loop would spin until the
        // time is up.
        if (::poll(&wake, 1, int(left.count())) > 0)
            m_outbox.ClearWake(); // a send woke it: the messages wait for the broker
    }
    return true;
}

void TMqttLink::Run()
{
    QV_TRACE(QStringLiteral("Thread started"));
    if (!Open()) {
        m_state.store(TState::Failed);
    } else {
        m_state.store(TState::Open);
        Serve();
        // Also reached after a loss; Leave returns at once when the client has no socket any more.
        Leave();
    }
    if (m_client) {
        mosquitto_destroy(m_client);
        m_client = nullptr;
    }
    QV_TRACE(QStringLiteral("Thread ended"));
}

bool TMqttLink::Open()
{
    // A session outlives a broker outage only when it is not clean; at QoS 0 nothing is owed.
    const bool keepSession = m_settings.Qos > 0;
    // The last argument comes back to every callback as self. With Qos 1 keepSession is true and
    // the clean-session flag therefore false.
    m_client = mosquitto_new(m_clientId.constData(), !keepSession, this);
    if (!m_client) {
        SetWhy(QString::fromUtf8("Der MQTT-Client konnte nicht angelegt werden (%1).")
                   .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    mosquitto_connect_callback_set(m_client, &TMqttLink::OnConnect);
    mosquitto_message_callback_set(m_client, &TMqttLink::OnMessage);
    mosquitto_publish_callback_set(m_client, &TMqttLink::OnPublish);
    mosquitto_subscribe_callback_set(m_client, &TMqttLink::OnSubscribe);
    mosquitto_max_inflight_messages_set(m_client, InflightWindow);
    if (!m_settings.User.isEmpty()) {
        const QByteArray user = m_settings.User.toUtf8();
        // A null password makes the client send the user name alone, which is not the same as
        // sending an empty password.
        mosquitto_username_pw_set(m_client, user.constData(),
                                  m_password.isEmpty() ? nullptr : m_password.constData());
    }
    if (m_settings.Tls) {
        int rc = MOSQ_ERR_SUCCESS;
        if (m_settings.CaFile.isEmpty()) {
            rc = mosquitto_int_option(m_client, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        } else {
            const QByteArray ca = m_settings.CaFile.toLocal8Bit();
            rc = mosquitto_tls_set(m_client, ca.constData(), nullptr, nullptr, nullptr, nullptr);
        }
        if (rc != MOSQ_ERR_SUCCESS) {
            SetWhy(QString::fromUtf8("TLS kann nicht eingerichtet werden: %1")
                       .arg(QString::fromUtf8(mosquitto_strerror(rc))));
            return false;
        }
    }
    const QByteArray host = m_settings.Host.trimmed().toUtf8();
    // ErrorText reads errno for MOSQ_ERR_ERRNO; a value left by an earlier call would name the
    // wrong cause.
    errno = 0;
    // The keep-alive is raised to at least 5 seconds: a setting of 2 is passed as 5, one of 60
    // stays.
    const int rc = mosquitto_connect_async(m_client, host.constData(), m_settings.Port,
                                           std::max(5, m_settings.KeepAlive));
    if (rc != MOSQ_ERR_SUCCESS) {
        SetWhy(ErrorText(rc, errno));
        return false;
    }
    // One deadline for both steps: when the handshake takes 4 of the 5 seconds, the subscription
    // has 1 left.
    const auto deadline = Clock::now() + ConnectTimeout;
    return Handshake(deadline) && SubscribeAndWait(deadline);
}

bool TMqttLink::RunUntilAnswered(Clock::time_point deadline,
                                 const std::function<std::optional<bool>()> &answered,
                                 const QString &silence)
{
    while (!m_stop.load()) {
        errno = 0;
        const int rc = mosquitto_loop(m_client, HandshakePollMs, 1);
        // Asked before rc is looked at: a broker that refuses usually answers and then closes, so
        // one loop call can deliver the answer and also fail. The broker's own answer explains
        // more than the broken connection.
        if (const std::optional<bool> answer = answered())
            return *answer;
        if (rc != MOSQ_ERR_SUCCESS) {
            SetWhy(ErrorText(rc, errno));
            return false;
        }
        if (Clock::now() > deadline) {
            SetWhy(silence);
            return false;
        }
    }
    SetWhy(QString::fromUtf8("Abgebrochen."));
    return false;
}

bool TMqttLink::Handshake(Clock::time_point deadline)
{
    // Back to "no answer yet"; the 0 of an earlier connection would otherwise pass as acceptance
    // of this one. While it is not 0, PublishWaiting sends nothing.
    m_connack = -1;
    return RunUntilAnswered(
        deadline,
        [this]() -> std::optional<bool> {
            // ErrorText picks its text by m_connack, so a 5 here becomes one of the login
            // messages.
            if (m_connack > 0)
                SetWhy(ErrorText(MOSQ_ERR_CONN_REFUSED, 0));
            if (m_connack < 0)
                return std::nullopt;
            return m_connack == 0;
        },
        QString::fromUtf8("Der Broker %1:%2 antwortet nicht (keine Antwort auf die Anmeldung "
                          "innerhalb von %3 s).")
            .arg(m_settings.Host)
            .arg(m_settings.Port)
            .arg(ConnectTimeout.count() / 1000));
}

bool TMqttLink::SubscribeAndWait(Clock::time_point deadline)
{
    m_subscribeAcked = false;
    Subscribe();
    // Subscribe reports a failure only by leaving the flag unset; without this check the wait
    // would run on for an answer to a request that was never sent.
    if (!m_subscribed) {
        SetWhy(ErrorText(MOSQ_ERR_NO_CONN, 0));
        return false;
    }
    return RunUntilAnswered(
        deadline,
        [this]() -> std::optional<bool> {
            // Tested before the acknowledgement, because OnSubscribe sets m_subscribeAcked for a
            // refusal too. Nothing resets m_subscribeRefused: one refusal is final for this link.
            if (m_subscribeRefused)
                return false; // the refusal set m_why
            if (m_subscribeAcked)
                return true;
            return std::nullopt;
        },
        QString::fromUtf8("Der Broker %1:%2 bestätigt das Abo „%3“ nicht (keine Antwort "
                          "innerhalb von %4 s).")
            .arg(m_settings.Host)
            .arg(m_settings.Port)
            .arg(QString::fromUtf8(m_settings.Subscription()))
            .arg(ConnectTimeout.count() / 1000));
}

// rc selects the text. err counts only for MOSQ_ERR_ERRNO, and a refused connection is explained
// by m_connack, which must be set before the call.
QString TMqttLink::ErrorText(int rc, int err) const
{
    const QString where = QStringLiteral("%1:%2").arg(m_settings.Host).arg(m_settings.Port);
    switch (rc) {
    case MOSQ_ERR_CONN_REFUSED:
        switch (m_connack) {
        case 4: // bad user name or password
        case 5: // not authorised
            if (m_settings.User.isEmpty())
                return QString::fromUtf8("Der Broker %1 lässt keine Anmeldung ohne Benutzername zu.")
                    .arg(where);
            if (m_password.isEmpty())
                return QString::fromUtf8("Anmeldung abgelehnt: Für Benutzer „%1“ am Broker %2 ist "
                                         "kein Passwort eingegeben (Feld „Passwort“ oder "
                                         "QUELVI_MQTT_PASSWORD).")
                    .arg(m_settings.User, where);
            return QString::fromUtf8("Anmeldung abgelehnt: Benutzername oder Passwort falsch "
                                     "(Benutzer „%1“ am Broker %2).")
                .arg(m_settings.User, where);
        case 2:
            return QString::fromUtf8("Der Broker %1 lehnt die Client-ID „%2“ ab.")
                .arg(where, QString::fromUtf8(m_clientId));
        default:
            return QString::fromUtf8("Der Broker %1 lehnt die Verbindung ab: %2")
                .arg(where, QString::fromUtf8(mosquitto_connack_string(m_connack)));
        }
    case MOSQ_ERR_ERRNO:
        if (err == ECONNREFUSED)
            return QString::fromUtf8("Broker nicht erreichbar: Auf %1 nimmt niemand Verbindungen "
                                     "an (läuft dort ein Broker?).")
                .arg(where);
        if (err == ETIMEDOUT || err == EHOSTUNREACH || err == ENETUNREACH)
            return QString::fromUtf8("Broker nicht erreichbar: %1 (%2).")
                .arg(where, QString::fromLocal8Bit(std::strerror(err)));
        // With no errno recorded, EIO stands in; strerror(0) would report success inside an error
        // text.
        return QString::fromUtf8("Verbindung zum Broker %1 gestört: %2")
            .arg(where, QString::fromLocal8Bit(std::strerror(err ? err : EIO)));
    case MOSQ_ERR_EAI:
    case MOSQ_ERR_LOOKUP:
        return QString::fromUtf8("Der Rechnername „%1“ ist unbekannt.").arg(m_settings.Host);
    case MOSQ_ERR_TLS:
    case MOSQ_ERR_TLS_HANDSHAKE:
        return QString::fromUtf8("TLS-Verbindung zu %1 fehlgeschlagen: Das Zertifikat des Brokers "
                                 "ist nicht vertrauenswürdig, passt nicht zum Namen „%2“, oder der "
                                 "Broker spricht dort kein TLS.")
            .arg(where, m_settings.Host);
    case MOSQ_ERR_CONN_LOST:
    case MOSQ_ERR_NO_CONN:
        return QString::fromUtf8("Der Broker %1 hat die Verbindung getrennt.").arg(where);
    case MOSQ_ERR_PROTOCOL:
    case MOSQ_ERR_MALFORMED_PACKET:
        return QString::fromUtf8("Unter %1 antwortet kein MQTT-Broker (Protokollfehler).").arg(where);
    default:
        return QString::fromUtf8("Verbindung zum Broker %1 fehlgeschlagen: %2")
            .arg(where, QString::fromUtf8(mosquitto_strerror(rc)));
    }
}

bool TMqttLink::Reconnect()
{
    QV_TRACE(QStringLiteral("MQTT: Broker verloren, neuer Versuch"));
    // Cleared whether or not the session is kept, so Serve subscribes again after each outage.
    m_subscribed = false;
    m_inflight = 0; // the client sends what QoS 1 still owes once the session is back
    const auto deadline = Clock::now() + m_reconnectGrace;
    auto delay = 50ms;
    while (Clock::now() < deadline) {
        if (Pause(delay))
            return false;
        // The pauses before the attempts are 50, 100, 200, 400 and 800 ms, then 1000 ms each.
        delay = std::min<std::chrono::milliseconds>(delay * 2, 1000ms);
        errno = 0;
        const int rc = mosquitto_reconnect_async(m_client);
        if (rc != MOSQ_ERR_SUCCESS) {
            SetWhy(ErrorText(rc, errno));
            continue;
        }
        // An attempt gets ConnectTimeout or what remains of the grace period, whichever is
        // shorter: starting 7 s into a grace of 10 s, it has 3 s.
        if (Handshake(std::min(deadline, Clock::now() + ConnectTimeout)))
            return true;
        if (m_stop.load() || m_connack > 0)
            return false; // refused by the broker: asking again changes nothing
    }
    return false;
}

void TMqttLink::Serve()
{
    for (;;) {
        if (m_stop.load())
            return;
        // The answer is not awaited here. A refusal arrives through OnSubscribe during a later
        // client call and ends the loop at the check below.
        if (!m_subscribed) // a clean session lost it with the broker
            Subscribe();
        if (m_receive.load() && !m_inbox.empty())
            DecodeInbox(); // held since the subscription
        if (m_subscribeRefused) {
            m_state.store(TState::Lost);
            return;
        }
        PublishWaiting();
        // Write readiness is asked for only while the client has data pending; a socket is
        // writable nearly all the time, and the poll would never sleep.
        pollfd fds[2] = {{mosquitto_socket(m_client), POLLIN, 0}, {m_outbox.WakeFd(), POLLIN, 0}};
        if (mosquitto_want_write(m_client))
            fds[0].events |= POLLOUT;
        ::poll(fds, 2, ServePollMs);
        // Cleared before the next pass runs PublishWaiting. A message pushed after that pass has
        // emptied the outbox makes the descriptor readable again, so the poll returns and the
        // message does not sit out the timeout.
        if (fds[1].revents & POLLIN)
            m_outbox.ClearWake();
        if (m_stop.load())
            return;
        errno = 0;
        int rc = MOSQ_ERR_SUCCESS;
        // Errors and hang-ups also go through the read, so that the client itself detects the
        // failure and returns its code.
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            rc = mosquitto_loop_read(m_client, 1);
            DecodeInbox();
        }
        if (rc == MOSQ_ERR_SUCCESS && mosquitto_want_write(m_client))
            rc = mosquitto_loop_write(m_client, 1);
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_loop_misc(m_client);
        if (rc == MOSQ_ERR_SUCCESS && mosquitto_socket(m_client) >= 0)
            continue;
        // The calls can succeed and still leave the client without a socket; that counts as a lost
        // connection.
        SetWhy(ErrorText(rc == MOSQ_ERR_SUCCESS ? MOSQ_ERR_CONN_LOST : rc, errno));
        if (!Reconnect()) {
            // Reconnect also fails when a stop was asked for, and a requested end is not a loss.
            if (!m_stop.load())
                m_state.store(TState::Lost);
            return;
        }
        // Failed attempts left their reason behind, which no longer holds.
        SetWhy(QString());
        // What a kept session delivered during the handshake.
        DecodeInbox();
    }
}

void TMqttLink::Subscribe()
{
    const QByteArray topic = m_settings.Subscription();
    const int rc = mosquitto_subscribe(m_client, nullptr, topic.constData(), m_settings.Qos);
    if (rc == MOSQ_ERR_SUCCESS)
        m_subscribed = true;
    // A failure here is a lost connection, which the next loop call reports.
}

void TMqttLink::PublishWaiting()
{
    if (m_client == nullptr || m_connack != 0)
        return;
    TMqttMessage message;
    // The window is tested before Take, so with 64 messages in flight the rest stay in the outbox,
    // where they count towards its capacity.
    while (m_inflight < InflightWindow && m_outbox.Take(message)) {
        int mid = 0;
        const int rc = mosquitto_publish(m_client, &mid, message.Topic.constData(),
                                         int(message.Payload.size()), message.Payload.constData(),
                                         m_settings.Qos, false);
        if (rc == MOSQ_ERR_SUCCESS) {
            ++m_inflight;
            continue;
        }
        if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_ERRNO) {
            // Waits for the broker to come back.
            m_outbox.PutBack(std::move(message));
            return;
        }
        // Other errors concern this message, not the connection: it is given up and counted, and
        // the loop goes on with the next.
        m_port->CountRefused(TSendRefusal::Failed);
    }
}

void TMqttLink::DecodeInbox()
{
    if (m_inbox.empty())
        return;
    std::lock_guard<std::mutex> gate(m_decodeGate);
    // Read under the gate StopReceive passes through. Neither flag set: the inbox is kept.
    // m_receive set: it is decoded. Only m_receiveEnded set: it is discarded below.
    if (!m_receive.load() && !m_receiveEnded.load())
        return; // held until StartReceive
    if (m_receive.load()) {
        for (QByteArray &data : m_inbox) {
            CleanInPlace(data.data(), data.size());
            m_frames.Add(data);
        }
        m_port->CountFrames(m_frames.Frames().size());
        const auto decodeAll = [this](std::span<const QByteArrayView> f, std::span<bool> forwarded) {
            DecodeAllLocked(f, m_port, forwarded);
        };
        m_frames.Finish(decodeAll, m_port->TerminalEcho.load() ? EchoSink() : nullptr);
    }
    m_inbox.clear();
}

void TMqttLink::Leave()
{
    if (mosquitto_socket(m_client) < 0)
        return;
    // A kept session would go on collecting messages for a client id that never returns.
    if (m_subscribed && m_settings.Qos > 0) {
        const QByteArray topic = m_settings.Subscription();
        mosquitto_unsubscribe(m_client, nullptr, topic.constData());
    }
    mosquitto_disconnect(m_client);
    // The client writes at once where the socket takes it; what is left goes with the socket.
    for (int i = 0; i < 10 && mosquitto_want_write(m_client); ++i) {
        // A wait that times out ends the loop, so a socket that takes nothing costs about 10 ms,
        // and ten slow rounds about 100 ms at most.
        pollfd out{mosquitto_socket(m_client), POLLOUT, 0};
        if (out.fd < 0 || ::poll(&out, 1, 10) <= 0 || mosquitto_loop_write(m_client, 1) != MOSQ_ERR_SUCCESS)
            break;
    }
}

void TMqttLink::OnConnect(mosquitto *, void *self, int rc)
{
    static_cast<TMqttLink *>(self)->m_connack = rc;
}

void TMqttLink::OnMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *link = static_cast<TMqttLink *>(self);
    if (message->payloadlen < 0 || link->m_receiveEnded.load())
        return;
    // The limit applies only until StartReceive: message 65537 is dropped. Afterwards Serve
    // empties the inbox after each read.
    if (!link->m_receive.load() && link->m_inbox.size() >= HeldBeforeStart)
        return;
    const QByteArrayView payload(static_cast<const char *>(message->payload), message->payloadlen);
    if (link->m_settings.Form == TMqttPayloadForm::Frames) {
        // Copied, because the client frees the message once the callback returns.
        link->m_inbox.emplace_back(payload.toByteArray());
        return;
    }
    // Channel form: topic "plant/12" with payload "3.5" becomes the frame "#12F3.5;". A topic
    // without a channel number at its end is ignored.
    const int channel = ChannelOfTopic(QByteArrayView(message->topic, qsizetype(std::strlen(message->topic))));
    if (channel >= 0)
        link->m_inbox.push_back(ChannelFrame(channel, payload));
}

void TMqttLink::OnPublish(mosquitto *, void *self, int)
{
    auto *link = static_cast<TMqttLink *>(self);
    // Stops at 0: after Reconnect has reset the count, acknowledgements still come in for messages
    // sent before the outage.
    link->m_inflight = std::max(0, link->m_inflight - 1);
}

void TMqttLink::OnSubscribe(mosquitto *, void *self, int, int count, const int *granted)
{
    auto *link = static_cast<TMqttLink *>(self);
    link->m_subscribeAcked = true;
    for (int i = 0; i < count; ++i) {
        // Granted levels are 0 to 2, so 0x80 (128) stands out.
        if (granted[i] > 2) { // 0x80: refused
            link->m_subscribeRefused = true;
            link->SetWhy(QString::fromUtf8("Der Broker verweigert das Abo „%1“ (keine Berechtigung "
                                           "oder ungültiges Thema).")
                             .arg(QString::fromUtf8(link->m_settings.Subscription())));
        }
    }
}
