#pragma once
// devsim's link to an MQTT broker: it publishes the device's frames to one topic and hands
// every message that arrives on another to the main thread. The client's network loop runs on a
// thread of ours (one the library starts is invisible to thread checkers); publishing from the
// main thread is safe with it.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <thread>

struct mosquitto;
struct mosquitto_message;

class TSimMqtt : public QObject
{
    Q_OBJECT
public:
    TSimMqtt();
    ~TSimMqtt() override;

    // Connects to host:port and subscribes to listen (empty: nothing); false with a reason.
    bool Open(const QString &host, int port, const QByteArray &listen, QString &error);
    bool Publish(const QByteArray &topic, const QByteArray &payload);

signals:
    // A message's payload, in arrival order; emitted on the client's thread, so a receiver on
    // the main thread connects with the default (queued across threads) connection.
    void Received(const QByteArray &payload);

private:
    static void OnMessage(mosquitto *, void *self, const mosquitto_message *message);

    mosquitto *m_client = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_loop;
};
