#pragma once
// The settings of an MQTT port, as one value the port hands to its input/output thread.
#include "uMqttPayload.h"

#include <QString>

struct TMqttSettings
{
    static constexpr int PlainPort = 1883;
    static constexpr int TlsPort = 8883;

    QString Host = QStringLiteral("localhost");
    int Port = PlainPort;
    // Empty: an id made once per program start, so that two running programs never share one
    // (the broker would throw the first out).
    QString ClientId;
    // Frames: the topic (wildcards allowed) whose messages carry frames. Channel topics: the
    // prefix; <prefix>/<n> sets channel n, and the prefix may hold wildcards itself.
    QString Subscribe = QStringLiteral("quelvi/geraet");
    // Frames: the topic sends are published to. Channel topics: the prefix of <prefix>/<n>.
    QString Publish = QStringLiteral("quelvi/pc");
    int Qos = 0; // 0 or 1
    int KeepAlive = 60; // seconds
    bool Tls = false;
    QString CaFile; // empty: the system's certificates
    QString User;   // empty: no login
    TMqttPayloadForm Form = TMqttPayloadForm::Frames;

    // What is actually subscribed.
    QByteArray Subscription() const
    {
        const QByteArray topic = Subscribe.toUtf8();
        return Form == TMqttPayloadForm::ChannelTopics ? ChannelSubscription(topic) : topic;
    }
    // Why these settings cannot connect, in German; empty when they can.
    QString Problem() const;
};
