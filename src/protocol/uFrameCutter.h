#pragma once
// Cutting received bytes into frames "#...;" and handing each to a decoder, with the echo to the
// terminal view. A serial stream is fed in pieces of any size (a frame may span reads); a UDP
// datagram is framed on its own (no frame spans two datagrams).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class TFrameOrigin;

// What the terminal view receives from a port whose TerminalEcho is set. Called on that port's
// receive thread, outside DecodeLock: the implementation must not touch widgets directly (it
// stages the data under its own lock and lets the user-interface thread show it).
class TEchoSink
{
public:
    virtual ~TEchoSink() = default;
    // Received characters, already cleaned, in arrival order.
    virtual void AddChars(QByteArrayView chars) = 0;
    // A decoded frame between two apostrophes; forwarded gives its "x" mark.
    virtual void AddCommand(const QString &text, bool forwarded) = 0;
    // A decoded frame as received. By default its text goes to AddCommand; a view that shows
    // only some of the frames keeps the bytes and makes text of those it shows.
    virtual void AddFrame(QByteArrayView frame, bool forwarded);
};

// The terminal view's sink; installed once by the user interface before any port connects.
TEchoSink *EchoSink();
void SetEchoSink(TEchoSink *sink);

// Takes the terminal's DecodeLock and decodes one frame received at receivedNs (0: now), then
// sends what it relayed; returns Forwarded (false without a terminal).
bool DecodeLocked(QByteArrayView frame, const TFrameOrigin *origin, int64_t receivedNs = 0);
// Takes DecodeLock once and decodes the frames in order, all received at receivedNs, then sends
// what they relayed; forwarded[i] receives frame i's Forwarded (all false without a terminal).
void DecodeAllLocked(std::span<const QByteArrayView> frames, const TFrameOrigin *origin,
                     std::span<bool> forwarded, int64_t receivedNs = 0);

// The frames of one or more datagrams, collected first and then decoded together: a wake-up
// of the UDP receive thread takes every waiting datagram and decodes them under one lock. No
// frame spans two datagrams; a frame without ";" before its datagram's end is dropped, and a
// frame longer than MaxFrameLength is cut to that length without splitting a UTF-8 character.
class TDatagramFrames
{
public:
    using TDecodeAllFn =
        std::function<void(std::span<const QByteArrayView> frames, std::span<bool> forwarded)>;

    // datagram must be cleaned already (CleanInPlace) and stay unchanged until Finish returns.
    void Add(QByteArrayView datagram);
    std::span<const QByteArrayView> Frames() const { return m_frames; }
    bool IsEmpty() const { return m_datagrams.empty(); }
    // Decodes every frame collected, then echoes each datagram (its characters, each frame's
    // command, a "\" after it) when echo is given, and starts a new collection.
    void Finish(const TDecodeAllFn &decodeAll, TEchoSink *echo);

private:
    struct TDatagram
    {
        QByteArrayView Bytes;
        size_t FirstFrame;
        size_t FrameCount;
    };
    std::vector<TDatagram> m_datagrams;
    std::vector<QByteArrayView> m_frames;
    std::vector<qsizetype> m_frameEnds; // where each frame's ";" ends in its datagram
    std::unique_ptr<bool[]> m_forwarded;
    size_t m_forwardedSize = 0;
};

class TFrameCutter
{
public:
    // Decodes one finished frame and returns Forwarded.
    using TDecodeFn = std::function<bool(QByteArrayView frame)>;

    explicit TFrameCutter(TDecodeFn decode);

    // A piece of a byte stream. A frame ends at ";" or when it holds MaxFrameLength bytes (it
    // is then decoded without ";" and so rejected; the rest up to the next "#" is skipped). A cut
    // never splits a UTF-8 character: one the cut would split is left out.
    void FeedStream(QByteArrayView bytes, TEchoSink *echo);
    // One whole datagram, framed as TDatagramFrames does, each frame decoded on its own: a frame
    // without ";" before the datagram's end is dropped; a frame longer than MaxFrameLength is cut
    // to that length, a split UTF-8 character left out. A "\" is echoed after the datagram.
    void FeedDatagram(QByteArrayView datagram, TEchoSink *echo);
    // Forgets a partly collected frame (the thread stops: a cut-off frame is never decoded,
    // since it would carry a truncated value).
    void Reset();

    bool InFrame() const { return m_inFrame; }
    QByteArrayView PartialFrame() const { return m_frame; }

private:
    void Finish(QByteArrayView frame, TEchoSink *echo);

    TDecodeFn m_decode;
    QByteArray m_frame;   // reused; never longer than MaxFrameLength
    QByteArray m_cleaned; // reused scratch for one piece of input
    TDatagramFrames m_datagram;
    bool m_inFrame = false;
};

// The frames a datagram holds by the datagram rule (a "#" and, later, a ";"), without decoding
// them: what is lost when a datagram is dropped unread.
qsizetype CountFrames(QByteArrayView datagram);

// Replaces every byte below 32 by a blank.
inline char CleanChar(char c) { return static_cast<unsigned char>(c) < 32 ? ' ' : c; }
void CleanInPlace(char *data, qsizetype length);
