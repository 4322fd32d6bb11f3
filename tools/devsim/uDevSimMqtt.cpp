#include "uDevSimMqtt.h"

#include <chrono>
#include <mosquitto.h>

TSimMqtt::TSimMqtt()
{
    mosquitto_lib_init();
    m_client = mosquitto_new(nullptr, true, this);
    if (m_client) {
        mosquitto_message_callback_set(m_client, &TSimMqtt::OnMessage);
        mosquitto_threaded_set(m_client, true);
    }
}

TSimMqtt::~TSimMqtt()
{
    if (!m_client)
        return;
    m_stop.store(true);
    mosquitto_disconnect(m_client);
    if (m_loop.joinable())
        m_loop.join();
    mosquitto_destroy(m_client);
}

bool TSimMqtt::Open(const QString &host, int port, const QByteArray &listen, QString &error)
{
    if (!m_client) {
        error = QStringLiteral("cannot create an MQTT client");
        return false;
    }
    // A blocking connect: devsim has nothing else to do before it is connected.
    int rc = mosquitto_connect(m_client, host.toUtf8().constData(), port, 30);
    if (rc == MOSQ_ERR_SUCCESS && !listen.isEmpty())
        rc = mosquitto_subscribe(m_client, nullptr, listen.constData(), 0);
    if (rc != MOSQ_ERR_SUCCESS) {
        error = QString::fromUtf8(mosquitto_strerror(rc));
        return false;
    }
    m_loop = std::thread([this] {
        while (!m_stop.load()) {
            if (mosquitto_loop(m_client, 100, 1) == MOSQ_ERR_SUCCESS || m_stop.load())
                continue;
            // The broker went away: try again after a pause, as a device would.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (!m_stop.load())
                mosquitto_reconnect(m_client);
        }
    });
    return true;
}

bool TSimMqtt::Publish(const QByteArray &topic, const QByteArray &payload)
{
    const int rc = mosquitto_publish(m_client, nullptr, topic.constData(), int(payload.size()),
                                     payload.constData(), 0, false);
    // While the client reconnects by itself a message is dropped, as a device would drop it.
    return rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_NO_CONN;
}

void TSimMqtt::OnMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *sim = static_cast<TSimMqtt *>(self);
    const QByteArray payload(static_cast<const char *>(message->payload), message->payloadlen);
    // Emitted on the client's thread: a receiver on the main thread is called there, queued.
    emit sim->Received(payload);
}
