/*
 * Translates between MQTT messages and frames, with the channel number as the last topic level.
 * ChannelOfTopic and ChannelFrame serve the receiving side, ChannelMessage the sending side.
 */
#include "uMqttPayload.h"

#include "uFrameParts.h"
#include "uQVConvert.h"

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

int ChannelOfTopic(QByteArrayView topic)
{
    // Without a slash the index is -1 and the whole topic is taken: "7" gives 7, "plant/12" gives
    // 12, while "plant/1000" gives -1 for its four digits.
    const qsizetype slash = topic.lastIndexOf('/');
    const QByteArrayView last = topic.sliced(slash + 1);
    if (last.isEmpty() || last.size() > 3)
        return -1;
    int channel = 0;
    for (char c : last) {
        if (!IsDigit(c))
            return -1;
        channel = channel * 10 + (c - '0');
    }
    return channel;
}

QByteArray ChannelFrame(int channel, QByteArrayView payload)
{
    const QByteArray number = payload.trimmed().toByteArray();
    double value = 0;
    const bool isNumber = ParseNumberPayload(number, value);
    QByteArray frame;
    // Six more bytes: "#", up to three digits, the type letter and ";".
    frame.reserve(payload.size() + 6);
    frame += '#';
    frame += QByteArray::number(channel);
    if (isNumber) {
        frame += 'F';
        // The trimmed text itself is sent on, not the parsed value, so no digits change.
        frame += number;
    } else {
        // A ";" would end the frame early and leave the rest outside any frame.
        const qsizetype semi = payload.indexOf(';');
        frame += 'S';
        frame += semi < 0 ? payload : payload.first(semi);
    }
    frame += ';';
    return frame;
}

bool ChannelMessage(QByteArrayView frame, const QByteArray &prefix, TMqttMessage &message)
{
    TFrameParts parts;
    if (!SplitFrame(frame, parts) || parts.Payload.contains(';'))
        return false; // not one frame: each must go out on its own
    message.Topic = prefix + '/' + QByteArray::number(parts.Channel);
    if (parts.Type == 'F') {
        QByteArray number = parts.Payload.trimmed().toByteArray();
        // A decimal comma becomes a point: "3,5" is published as "3.5".
        number.replace(',', '.');
        message.Payload = number;
    } else {
        message.Payload = parts.Payload.toByteArray();
    }
    return true;
}

QByteArray ChannelSubscription(const QByteArray &prefix) { return prefix + "/+"; }
