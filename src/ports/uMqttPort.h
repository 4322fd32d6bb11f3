#pragma once
// The MQTT port kind: a client of a message broker. It subscribes to a topic and decodes what
// arrives there, and publishes what is sent, in one of two payload forms (frames, or one topic
// per channel). Its connection runs on its own input/output thread (TMqttLink); connecting
// takes a round trip to the broker, so the port stays Opening until the broker has answered.
#include "uMqttLink.h"
#include "uMqttSettings.h"
#include "uPorts.h"

#include <memory>

class TMqttPort : public TQVPort
{
public:
    TMqttPort();
    ~TMqttPort() override;

    TPortKind Kind() const override { return TPortKind::Mqtt; }
    void Connect() override;
    bool Opening() const override;
    void FinishOpening() override;
    void Disconnect() override;
    void StartReceive() override;
    void StopReceive() override;
    bool IsLost() const override;
    QString LostReason() const override;
    QString Title() const override;
    bool Send(const QString &text) override;
    void SendWire(std::span<const QByteArray> frames) override;

    const TMqttSettings &Settings() const { return m_settings; }
    // How long a lost broker is tried again before the port counts as lost (next Connect).
    std::chrono::milliseconds ReconnectGrace = TMqttLink::DefaultReconnectGrace;
    // The client id a connect uses: the one set, else the one made for this program start.
    QString EffectiveClientId() const;
    QString AutomaticClientId() const { return m_automaticId; }
    // The account the password belongs to (user, broker and port).
    QString Account() const;

    // Settings take effect at the next Connect; each setter tells the box.
    QString GetHost() const { return m_settings.Host; }
    void SetHost(const QString &host);
    int GetBrokerPort() const { return m_settings.Port; }
    void SetBrokerPort(int port);
    QString GetClientId() const { return m_settings.ClientId; }
    void SetClientId(const QString &id);
    QString GetSubscribe() const { return m_settings.Subscribe; }
    void SetSubscribe(const QString &topic);
    QString GetPublish() const { return m_settings.Publish; }
    void SetPublish(const QString &topic);
    int GetQos() const { return m_settings.Qos; }
    void SetQos(int qos); // 0 or 1; anything else is ignored
    int GetKeepAlive() const { return m_settings.KeepAlive; }
    void SetKeepAlive(int seconds); // clamped to 5 .. 65535
    bool GetTls() const { return m_settings.Tls; }
    // Switching TLS moves a broker port left at its usual value to the other usual value.
    void SetTls(bool tls);
    QString GetCaFile() const { return m_settings.CaFile; }
    void SetCaFile(const QString &path);
    QString GetUser() const { return m_settings.User; }
    void SetUser(const QString &user);
    TMqttPayloadForm GetForm() const { return m_settings.Form; }
    void SetForm(TMqttPayloadForm form);
    int GetFormIndex() const { return int(m_settings.Form); }
    void SetFormIndex(int form); // 0 frames, 1 channel topics; anything else is ignored

private:
    template <class T>
    void Assign(T &field, const T &value);
    // The messages text stands for in this port's form; false when it stands for none.
    bool Messages(QByteArrayView wire, std::vector<TMqttMessage> &messages) const;
    void Refuse(TSendRefusal reason, uint64_t frames);

    TMqttSettings m_settings;
    QString m_automaticId;
    // Set on the user-interface thread while no receive thread runs; sends read it.
    QByteArray m_publishTopic;
    TMqttPayloadForm m_sendForm = TMqttPayloadForm::Frames;
    std::unique_ptr<TMqttLink> m_link;
};
