#pragma once
// What passes the receive and the send path, for a capture of the traffic. The terminal hands
// over every frame it decodes; the port list hands over every frame a port takes for sending.
#include <QByteArrayView>
#include <cstdint>
#include <span>

class TFrameOrigin;

class TFrameTap
{
public:
    virtual ~TFrameTap() = default;
    // Decoding thread, DecodeLock held: frames about to be decoded, received at receivedNs
    // (ReceiveClockNs) through origin (null: typed into "Eingang").
    virtual void Received(const TFrameOrigin *origin, std::span<const QByteArrayView> frames,
                          int64_t receivedNs) = 0;
    // Any thread, no lock held: frames a port took for sending, in their wire form.
    virtual void Sent(const TFrameOrigin *port, std::span<const QByteArray> frames) = 0;
};
