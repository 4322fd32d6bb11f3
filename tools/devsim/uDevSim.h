#pragma once
// The simulated device: channels with their signal, the frames they produce, and the receive
// side that cuts incoming bytes into frames.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <random>

struct TSimChannel
{
    enum class TKind { Sine, Ramp, Random, Text, Count };
    int Channel = 1;
    TKind Kind = TKind::Sine;
    double A = 10;     // sine amplitude, ramp top, random low
    double B = 2;      // sine/ramp period in seconds, random high
    QStringList Texts; // text kind: sent in turn
    int NextText = 0;
    qint64 Sent = 0; // count kind: frames sent so far
};

// Parses "5:sine[:amp[:period]]", "6:ramp[:top[:period]]", "7:random[:low:high]",
// "25:text:Eins,Zwei", "9:count" (1, 2, 3, ...: a receiver can tell a gap). Returns false with a reason in error.
bool ParseChannelSpec(const QString &chanSpec, TSimChannel &out, QString &error);

// The frame of one channel at time t (seconds since start).
QByteArray MakeFrame(TSimChannel &ch, double t, QChar decimal, std::mt19937 &rng);

// Collects "#...;" frames from a byte stream (frames may span pieces; 255 characters at most).
class TSimReceiver
{
public:
    explicit TSimReceiver(std::function<void(const QByteArray &)> onFrame)
        : m_onFrame(std::move(onFrame))
    {
    }
    void Feed(const QByteArray &bytes);
    void Reset() { m_inFrame = false; } // a datagram ended: no frame spans two

private:
    std::function<void(const QByteArray &)> m_onFrame;
    QByteArray m_frame;
    bool m_inFrame = false;
};
