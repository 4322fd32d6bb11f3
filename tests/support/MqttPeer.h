#pragma once
// A plain MQTT client on the other side of the broker: a device that publishes, or a screen
// that subscribes. Runs the library's network loop on a thread of its own; records what arrives.
#include <QByteArray>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

struct mosquitto;
struct mosquitto_message;

class TMqttPeer
{
public:
    struct TReceived
    {
        QByteArray Topic;
        QByteArray Payload;
    };

    // keepSession: the broker keeps what QoS 1 owes across a lost connection.
    explicit TMqttPeer(const QByteArray &clientId, bool keepSession = false);
    ~TMqttPeer();
    TMqttPeer(const TMqttPeer &) = delete;
    TMqttPeer &operator=(const TMqttPeer &) = delete;

    // Connects and waits for the broker's answer; reconnects by itself afterwards.
    bool Connect(int port, const QByteArray &host = "127.0.0.1");
    bool Subscribe(const QByteArray &topic, int qos = 0);
    // Hands the message to the client; false when it refused it at once.
    bool Publish(const QByteArray &topic, const QByteArray &payload, int qos = 0);
    // Messages the broker acknowledged (QoS 1) or that were written (QoS 0).
    int Published() const { return m_published.load(); }
    int ReceivedCount() const { return m_receivedCount.load(); }
    std::vector<TReceived> Received() const;
    bool IsConnected() const { return m_connected.load(); }

private:
    static void OnConnect(mosquitto *, void *self, int rc);
    static void OnDisconnect(mosquitto *, void *self, int rc);
    static void OnPublish(mosquitto *, void *self, int mid);
    static void OnMessage(mosquitto *, void *self, const mosquitto_message *m);

    mosquitto *m_client = nullptr;
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_connack{-1};
    std::atomic<int> m_published{0};
    std::atomic<int> m_receivedCount{0};
    mutable std::mutex m_lock; // guards m_received
    std::vector<TReceived> m_received;
    // The library's own loop thread would be started inside the uninstrumented library, which
    // ThreadSanitizer cannot follow; this one is ours and only calls into it.
    std::atomic<bool> m_stop{false};
    std::thread m_loop;
};
