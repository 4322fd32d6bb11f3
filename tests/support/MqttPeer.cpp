/*
 * Wraps a libmosquitto client whose network traffic runs on one thread started by the first
 * Connect. Calls from the test hand work to the library, and the static callbacks turn its events
 * into counters and stored messages. The counters and flags are atomic and m_received is guarded
 * by m_lock, so a test can poll them while the thread runs. Connect comes first, then Subscribe,
 * which needs a live connection for its round trip.
 */
#include "MqttPeer.h"

#include "TestSupport.h"

#include <mosquitto.h>

#include <chrono>

TMqttPeer::TMqttPeer(const QByteArray &clientId, bool keepSession)
{
    mosquitto_lib_init();
    // The library asks for a clean session, the opposite of keepSession. It hands this back to the
    // callbacks as self, so the object must stay at its address.
    m_client = mosquitto_new(clientId.constData(), !keepSession, this);
    mosquitto_connect_callback_set(m_client, &TMqttPeer::OnConnect);
    mosquitto_disconnect_callback_set(m_client, &TMqttPeer::OnDisconnect);
    mosquitto_publish_callback_set(m_client, &TMqttPeer::OnPublish);
    mosquitto_message_callback_set(m_client, &TMqttPeer::OnMessage);
    mosquitto_reconnect_delay_set(m_client, 1, 1, false);
    // 0 lifts the limit on messages in flight.
    mosquitto_max_inflight_messages_set(m_client, 0);
    // Tells the library that the test thread calls it while another runs its loop.
    mosquitto_threaded_set(m_client, true);
}

TMqttPeer::~TMqttPeer()
{
    // The flag is set before the disconnect, or the loop would take it for a lost connection and
    // reconnect. The client is destroyed only after the join, as the thread uses it until then.
    m_stop.store(true);
    mosquitto_disconnect(m_client);
    if (m_loop.joinable())
        m_loop.join();
    mosquitto_destroy(m_client);
}

bool TMqttPeer::Connect(int port, const QByteArray &host)
{
    if (mosquitto_connect_async(m_client, host.constData(), port, 30) != MOSQ_ERR_SUCCESS)
        return false;
    // A later Connect reuses the running thread.
    if (!m_loop.joinable()) {
        m_loop = std::thread([this] {
            while (!m_stop.load()) {
                if (mosquitto_loop(m_client, 50, 1) == MOSQ_ERR_SUCCESS || m_stop.load())
                    continue;
                // Lost or not yet reached: try again after a pause, as a device would.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (!m_stop.load())
                    mosquitto_reconnect(m_client);
            }
        });
    }
    // m_connack starts at -1; OnConnect stores 0 for accepted or the refusal code.
    return testsupport::WaitFor([this] { return m_connack.load() >= 0; }) && m_connack.load() == 0;
}

bool TMqttPeer::Subscribe(const QByteArray &topic, int qos)
{
    // The subscription counts once the broker has it: a message published after this returns
    // reaches this peer. A round trip through the broker is the only way to know.
    const int before = ReceivedCount();
    if (mosquitto_subscribe(m_client, nullptr, topic.constData(), qos) != MOSQ_ERR_SUCCESS)
        return false;
    // The object's address keeps the probe topics of several peers apart.
    const QByteArray probe = "quelvi-test-probe/" + QByteArray::number(quintptr(this));
    mosquitto_subscribe(m_client, nullptr, probe.constData(), 0);
    mosquitto_publish(m_client, nullptr, probe.constData(), 1, "p", 0, false);
    const bool seen = testsupport::WaitFor([&] {
        std::lock_guard<std::mutex> lock(m_lock);
        // The lock is taken anew for each poll, so OnMessage can append in between.
        for (const TReceived &r : m_received)
            if (r.Topic == probe)
                return true;
        return false;
    });
    std::lock_guard<std::mutex> lock(m_lock);
    std::erase_if(m_received, [&](const TReceived &r) { return r.Topic == probe; });
    m_receivedCount.store(before);
    return seen;
}

bool TMqttPeer::Publish(const QByteArray &topic, const QByteArray &payload, int qos)
{
    return mosquitto_publish(m_client, nullptr, topic.constData(), int(payload.size()),
                             payload.constData(), qos, false)
        == MOSQ_ERR_SUCCESS;
}

std::vector<TMqttPeer::TReceived> TMqttPeer::Received() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_received;
}

void TMqttPeer::OnConnect(mosquitto *, void *self, int rc)
{
    auto *p = static_cast<TMqttPeer *>(self);
    p->m_connack.store(rc);
    p->m_connected.store(rc == 0);
}

void TMqttPeer::OnDisconnect(mosquitto *, void *self, int)
{
    static_cast<TMqttPeer *>(self)->m_connected.store(false);
}

void TMqttPeer::OnPublish(mosquitto *, void *self, int)
{
    static_cast<TMqttPeer *>(self)->m_published.fetch_add(1);
}

// The library's message is valid only during the callback, so its bytes are copied. The payload
// goes by length, since it may contain zero bytes.
void TMqttPeer::OnMessage(mosquitto *, void *self, const mosquitto_message *m)
{
    auto *p = static_cast<TMqttPeer *>(self);
    std::lock_guard<std::mutex> lock(p->m_lock);
    p->m_received.push_back({QByteArray(m->topic),
                             QByteArray(static_cast<const char *>(m->payload), m->payloadlen)});
    p->m_receivedCount.fetch_add(1);
}
