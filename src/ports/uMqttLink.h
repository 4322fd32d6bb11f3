#pragma once
// The connection of one MQTT port to its broker, run by the port's own input/output thread:
// the MQTT client is created, driven and destroyed there and nowhere else. The thread connects
// at once and counts as open once the broker has acknowledged its subscription, so nothing
// published after the port shows connected passes it by. It decodes what arrives through the
// same receive path as a UDP datagram, publishes what the outbox holds, and rides out a short broker outage by
// reconnecting (the session, and at QoS 1 what the broker accepted, survives it).
#include "uFrameCutter.h"
#include "uMqttOutbox.h"
#include "uMqttSettings.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct mosquitto;
struct mosquitto_message;
class TQVPort;

class TMqttLink
{
public:
    enum class TState { Opening, Open, Failed, Lost };

    // Longest wait for the broker's answer to a connect.
    static constexpr std::chrono::milliseconds ConnectTimeout{5000};
    // How long a lost broker is tried again, by default, before the port counts as lost.
    static constexpr std::chrono::milliseconds DefaultReconnectGrace{10000};
    // Messages handed to the client and not yet written (QoS 0) or acknowledged (QoS 1).
    static constexpr int InflightWindow = 64;
    // Messages kept between the subscription and StartReceive, as a socket keeps datagrams.
    static constexpr size_t HeldBeforeStart = 65536;

    // Starts the thread, which connects at once. port is the frames' origin and counts.
    TMqttLink(TQVPort *port, TMqttSettings settings, QString clientId, QString password,
              std::chrono::milliseconds reconnectGrace = DefaultReconnectGrace);
    ~TMqttLink(); // Close
    TMqttLink(const TMqttLink &) = delete;
    TMqttLink &operator=(const TMqttLink &) = delete;

    TState State() const { return m_state.load(); }
    // Why it failed or was lost, in German.
    QString Why() const;

    // Received messages, those held since the subscription included, are decoded from now on.
    void StartReceive();
    // Waits until nothing is being decoded any more, and decodes nothing after.
    void StopReceive();
    // Leaves the broker (what waits in the outbox is counted as refused) and joins the thread.
    void Close();

    TMqttOutbox &Outbox() { return m_outbox; }

private:
    void Run();
    bool Open();
    // Runs the client until answered() says yes or no; false with m_why set when it says no,
    // the connection fails, deadline passes (m_why: silence) or a stop is asked for.
    bool RunUntilAnswered(std::chrono::steady_clock::time_point deadline,
                          const std::function<std::optional<bool>()> &answered,
                          const QString &silence);
    // Runs the client until the broker answered the connect; false with m_why set otherwise.
    bool Handshake(std::chrono::steady_clock::time_point deadline);
    // Subscribes and runs the client until the broker acknowledged it; false with m_why set.
    bool SubscribeAndWait(std::chrono::steady_clock::time_point deadline);
    bool Reconnect();
    void Serve();
    void Subscribe();
    void PublishWaiting();
    void DecodeInbox();
    void Leave();
    // Waits for the wake-up descriptor at most ms; true when asked to stop.
    bool Pause(std::chrono::milliseconds ms);
    void SetWhy(const QString &why);
    QString ErrorText(int rc, int err) const;

    static void OnConnect(mosquitto *, void *self, int rc);
    static void OnMessage(mosquitto *, void *self, const mosquitto_message *message);
    static void OnPublish(mosquitto *, void *self, int mid);
    static void OnSubscribe(mosquitto *, void *self, int mid, int count, const int *granted);

    TQVPort *const m_port;
    const TMqttSettings m_settings;
    const QByteArray m_clientId;
    const QByteArray m_password;
    const std::chrono::milliseconds m_reconnectGrace;

    std::atomic<TState> m_state{TState::Opening};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_receive{false};
    std::atomic<bool> m_receiveEnded{false}; // StopReceive came: nothing more is held
    // Held by the thread while it decodes; StopReceive passes through it once.
    std::mutex m_decodeGate;
    mutable std::mutex m_whyLock; // guards m_why
    QString m_why;
    TMqttOutbox m_outbox;

    // The thread's own; created and destroyed in Run.
    mosquitto *m_client = nullptr;
    int m_connack = -1;       // the broker's answer to the last connect, -1 before it
    bool m_subscribed = false;
    bool m_subscribeAcked = false;
    bool m_subscribeRefused = false;
    int m_inflight = 0;
    std::vector<QByteArray> m_inbox; // payloads (frames form) or frames (channel form)
    TDatagramFrames m_frames;

    std::thread m_thread;
};
