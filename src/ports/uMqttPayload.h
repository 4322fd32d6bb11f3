#pragma once
// What an MQTT message means to the channels, in the two payload forms a port may use:
// "Rahmen" (the payload holds frames, read as a UDP datagram is) and "Kanal-Themen" (a message
// on <prefix>/<n> sets channel n to its payload, a number or a text).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

enum class TMqttPayloadForm : int { Frames = 0, ChannelTopics = 1 };

struct TMqttMessage
{
    QByteArray Topic;
    QByteArray Payload;
};

// The channel a topic's last level names: one to three digits, as in a frame; -1 otherwise.
int ChannelOfTopic(QByteArrayView topic);
// The frame a channel topic's payload stands for: "#<n>F<number>;" when the payload (blanks
// around it aside) is a number by the frame rule, else "#<n>S<text>;". Control characters are
// not cleaned here; the receive path cleans every frame alike. A text ends at a ";", as in any
// frame.
QByteArray ChannelFrame(int channel, QByteArrayView payload);
// One frame "#<n>F...;" or "#<n>S...;" as a message on <prefix>/<n>. A number goes out with a
// decimal point, whatever the locale wrote into the frame: that is what other MQTT clients
// parse. False when frame is not one well-formed frame.
bool ChannelMessage(QByteArrayView frame, const QByteArray &prefix, TMqttMessage &message);
// The subscription of a channel-topic port: every channel under the prefix.
QByteArray ChannelSubscription(const QByteArray &prefix);
