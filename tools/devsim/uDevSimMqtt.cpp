#include "uDevSimMqtt.h"

#include <mosquitto.h>

TSimMqtt::TSimMqtt()
{
    mosquitto_lib_init();
    m_client = mosquitto_new(nullptr, true, this);
    if (m_client)
        mosquitto_message_callback_set(m_client, &TSimMqtt::OnMessage);
}

TSimMqtt::~TSimMqtt()
{
    if (!m_client)
        return;
    mosquitto_disconnect(m_client);
    mosquitto_loop_stop(m_client, false);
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
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_loop_start(m_client);
    if (rc != MOSQ_ERR_SUCCESS) {
        error = QString::fromUtf8(mosquitto_strerror(rc));
        return false;
    }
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
