#pragma once
// A capture read back for a replay: the received frames in file order, each with its time and
// the port it came through.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct TCapturedFrame
{
    int64_t Us = 0;
    int Port = 0;          // index into TCapture::Ports
    qsizetype Offset = 0;  // into TCapture::Bytes
    qsizetype Length = 0;
};

struct TCapture
{
    std::vector<QByteArray> Ports; // names as the capture has them
    std::vector<TCapturedFrame> Frames;
    QByteArray Bytes;              // the frames, one after another
    uint64_t SentFrames = 0;       // in the file; a replay sends nothing
    bool CutLine = false;          // the file ended in the middle of a line, which was left out
    int64_t EndUs = 0;             // the time of the last frame of either direction

    QByteArrayView Frame(const TCapturedFrame &f) const
    {
        return QByteArrayView(Bytes.constData() + f.Offset, f.Length);
    }
};

// Reads path; on failure returns false, error says why in German and out is left as it was.
bool LoadCapture(const QString &path, TCapture &out, QString &error);
// The same from bytes already read; name is used in messages.
bool ParseCapture(QByteArrayView data, const QString &name, TCapture &out, QString &error);
