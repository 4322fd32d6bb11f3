/*
 * Cuts received bytes into "#...;" frames, hands them to a decoder and, given a sink, echoes the
 * bytes with each frame's result. Stream input keeps a partial frame between calls, while
 * datagrams are collected by Add and decoded together by Finish, which then empties the
 * collection. Collected frames are views into the caller's bytes, not copies. Control characters
 * become blanks before framing: TFrameCutter does this itself, whereas callers of Add do it
 * beforehand.
 */
#include "uFrameCutter.h"

#include "uTerminal.h"
#include "uWireText.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {
// Not owned here. The release store and acquire load let a thread that sees the pointer also see
// everything written to the sink before it was installed.
std::atomic<TEchoSink *> g_echoSink{nullptr};

void CleanInto(QByteArrayView in, QByteArray &out)
{
    out.resize(in.size());
    char *d = out.data();
    for (qsizetype i = 0; i < in.size(); ++i)
        d[i] = CleanChar(in[i]);
}

qsizetype IndexOf(QByteArrayView s, char c, qsizetype from)
{
    // Covers a search that starts just past the last byte, as after a final ";".
    if (from >= s.size())
        return -1;
    const void *hit = std::memchr(s.data() + from, c, size_t(s.size() - from));
    return hit ? static_cast<const char *>(hit) - s.data() : -1;
}
} // namespace

TEchoSink *EchoSink() { return g_echoSink.load(std::memory_order_acquire); }
void SetEchoSink(TEchoSink *sink) { g_echoSink.store(sink, std::memory_order_release); }

void TEchoSink::AddFrame(QByteArrayView frame, bool forwarded)
{
    AddCommand(u'\'' + WireToText(frame) + u'\'', forwarded);
}

void CleanInPlace(char *data, qsizetype length)
{
    // Control characters are rare: eight bytes at a time are tested for one (a byte below 32
    // has its top three bits clear), and only a word that holds one is rewritten.
    constexpr uint64_t Ones = 0x0101010101010101ULL;
    constexpr uint64_t Highs = 0x8080808080808080ULL;
    qsizetype i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        // Copied because data + i need not be aligned for a 64-bit read.
        std::memcpy(&word, data + i, 8);
        const uint64_t top = word & (0xE0 * Ones);
        // Nonzero exactly when some byte of top is zero: a line feed 0x0A masks to 0x00 and wraps
        // to 0xFF, setting its high bit, while a blank 0x20 becomes 0x1F. ~top discards bytes from
        // 0x80 up, whose high bit was set already.
        if (((top - Ones) & ~top & Highs) == 0)
            continue;
        for (qsizetype k = i; k < i + 8; ++k)
            data[k] = CleanChar(data[k]);
    }
    for (; i < length; ++i)
        data[i] = CleanChar(data[i]);
}

qsizetype CountFrames(QByteArrayView d)
{
    qsizetype frames = 0;
    qsizetype p = 0;
    for (;;) {
        const qsizetype hash = IndexOf(d, '#', p);
        if (hash < 0)
            return frames;
        // A second "#" before the ";" belongs to the same frame, so "#1F5#2F6;" counts as one.
        const qsizetype end = IndexOf(d, ';', hash + 1);
        if (end < 0)
            return frames;
        ++frames;
        p = end + 1;
    }
}

bool DecodeLocked(QByteArrayView frame, const TFrameOrigin *origin, int64_t receivedNs)
{
    TTerminal *t = Terminal();
    return t && t->DecodeAndRelay(frame, origin, receivedNs);
}

void DecodeAllLocked(std::span<const QByteArrayView> frames, const TFrameOrigin *origin,
                     std::span<bool> forwarded, int64_t receivedNs)
{
    TTerminal *t = Terminal();
    if (!t) {
        // The caller's flags may still hold earlier results, so they are overwritten although
        // nothing is decoded.
        std::fill(forwarded.begin(), forwarded.end(), false);
        return;
    }
    t->DecodeAndRelay(frames, origin, forwarded, receivedNs);
}

// ---- TDatagramFrames ----

void TDatagramFrames::Add(QByteArrayView s)
{
    const size_t first = m_frames.size();
    const char *const begin = s.data();
    const char *const end = begin + s.size();
    const char *p = begin;
    while (p < end) {
        // Frames mostly follow each other directly, and they are short: memchr is kept for the
        // gaps between frames, the ";" is found by a plain scan.
        const char *hash =
            *p == '#' ? p : static_cast<const char *>(std::memchr(p, '#', size_t(end - p)));
        if (!hash)
            break;
        const char *semi = hash + 1;
        while (semi < end && *semi != ';')
            ++semi;
        if (semi == end)
            break; // a partial frame at the datagram's end is dropped
        QByteArrayView frame(hash, semi + 1 - hash);
        if (frame.size() > MaxFrameLength) // cut: a character split by the cut is left out whole
            frame = frame.first(CompleteUtf8Length(frame.first(MaxFrameLength)));
        m_frames.push_back(frame);
        // Taken from the real ";" even when the frame was cut, so the echo still shows every
        // received character.
        m_frameEnds.push_back(semi + 1 - begin);
        p = semi + 1;
    }
    m_datagrams.push_back({s, first, m_frames.size() - first});
}

void TDatagramFrames::Finish(const TDecodeAllFn &decodeAll, TEchoSink *echo)
{
    // The array only grows, at least doubling: with room for 10 flags, 11 frames make it 20. Old
    // flags stay in it, so decodeAll must write one for each frame.
    if (m_forwardedSize < m_frames.size()) {
        m_forwardedSize = std::max(m_frames.size(), 2 * m_forwardedSize);
        m_forwarded = std::make_unique<bool[]>(m_forwardedSize);
    }
    const std::span<bool> forwarded(m_forwarded.get(), m_frames.size());
    if (!m_frames.empty() && decodeAll)
        decodeAll(m_frames, forwarded);
    else
        std::fill(forwarded.begin(), forwarded.end(), false);
    if (echo) {
        for (const TDatagram &d : m_datagrams) {
            qsizetype p = 0;
            for (size_t i = d.FirstFrame; i < d.FirstFrame + d.FrameCount; ++i) {
                const qsizetype end = m_frameEnds[i];
                // For "ab#1F5;c" the end is 7: "ab#1F5;" goes out, then the frame with its flag,
                // and after the loop "c" and the backslash.
                echo->AddChars(d.Bytes.sliced(p, end - p));
                p = end;
                echo->AddFrame(m_frames[i], forwarded[i]);
            }
            if (p < d.Bytes.size())
                echo->AddChars(d.Bytes.sliced(p));
            echo->AddChars("\\");
        }
    }
    m_datagrams.clear();
    m_frames.clear();
    m_frameEnds.clear();
}

TFrameCutter::TFrameCutter(TDecodeFn decode) : m_decode(std::move(decode))
{
    m_frame.reserve(MaxFrameLength);
}

void TFrameCutter::Reset()
{
    m_frame.clear();
    m_inFrame = false;
}

void TFrameCutter::Finish(QByteArrayView frame, TEchoSink *echo)
{
    const bool forwarded = m_decode ? m_decode(frame) : false;
    if (echo)
        echo->AddFrame(frame, forwarded);
}

void TFrameCutter::FeedStream(QByteArrayView bytes, TEchoSink *echo)
{
    CleanInto(bytes, m_cleaned);
    const QByteArrayView s(m_cleaned);
    qsizetype echoFrom = 0; // first character not yet echoed
    qsizetype p = 0;
    while (p < s.size()) {
        if (!m_inFrame) {
            const qsizetype hash = IndexOf(s, '#', p);
            if (hash < 0)
                break;
            m_frame.clear();
            m_frame.append('#');
            m_inFrame = true;
            p = hash + 1;
            continue;
        }
        // Take characters up to ";" or until the frame is full, whichever comes first.
        const qsizetype room = MaxFrameLength - m_frame.size();
        // The search stops where the frame would be full: with 250 bytes held, room is 5, and a
        // ";" in the sixth byte is not seen. Room is at least 1 here, because a full frame has
        // already left the collecting state.
        const qsizetype semi = IndexOf(s.first(std::min(s.size(), p + room)), ';', p);
        const qsizetype end = semi >= 0 ? semi + 1 : std::min(s.size(), p + room);
        m_frame.append(s.data() + p, end - p);
        p = end;
        if (semi >= 0 || m_frame.size() >= MaxFrameLength) {
            // Echoed before decoding, so the view gets the raw characters ahead of the frame's
            // command.
            if (echo) {
                echo->AddChars(s.sliced(echoFrom, p - echoFrom));
                echoFrom = p;
            }
            m_inFrame = false;
            if (semi < 0) // cut: a character split by the cut is left out whole
                m_frame.truncate(CompleteUtf8Length(m_frame));
            Finish(m_frame, echo);
        }
    }
    if (echo && echoFrom < s.size())
        echo->AddChars(s.sliced(echoFrom));
}

void TFrameCutter::FeedDatagram(QByteArrayView datagram, TEchoSink *echo)
{
    Reset(); // nothing carries over between datagrams
    CleanInto(datagram, m_cleaned);
    // The collected views point into m_cleaned, which must not change until Finish below returns.
    m_datagram.Add(m_cleaned);
    m_datagram.Finish(
        [this](std::span<const QByteArrayView> frames, std::span<bool> forwarded) {
            for (size_t i = 0; i < frames.size(); ++i)
                forwarded[i] = m_decode ? m_decode(frames[i]) : false;
        },
        echo);
}
