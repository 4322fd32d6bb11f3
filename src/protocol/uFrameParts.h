#pragma once
// The parts of one frame "#<channel><type><payload>;": the channel (one to three digits, fixed
// by the first type letter "F" or "S" among positions 3 to 5) and the payload between the type
// letter and the ";". Inline: Decode reads every frame through it.
#include "uChannelFilter.h"

#include <QByteArrayView>

struct TFrameParts
{
    int Channel = 0;
    char Type = 0; // 'F' or 'S'
    QByteArrayView Payload;
};

// False when f is not one frame by these rules (a payload may still hold anything but ";" at
// its end, which the caller judges).
inline bool SplitFrame(QByteArrayView f, TFrameParts &parts)
{
    const qsizetype n = f.size();
    if (n < 2 || n > MaxFrameLength || f[0] != '#' || f[n - 1] != ';')
        return false;
    qsizetype typePos = 0;
    for (qsizetype i = 2; i <= 4 && i < n; ++i)
        if (f[i] == 'F' || f[i] == 'S') {
            typePos = i;
            break;
        }
    if (typePos == 0)
        return false;
    int channel = 0;
    for (qsizetype i = 1; i < typePos; ++i) {
        const char c = f[i];
        if (c < '0' || c > '9')
            return false;
        channel = channel * 10 + (c - '0');
    }
    parts.Channel = channel;
    parts.Type = f[typePos];
    parts.Payload = f.sliced(typePos + 1, n - typePos - 2);
    return true;
}
