#include "uCaptureFile.h"

#include "uCaptureFormat.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

bool LoadCapture(const QString &path, TCapture &out, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Der Mitschnitt kann nicht gelesen werden: %1 (%2)")
                    .arg(path, file.errorString());
        return false;
    }
    return ParseCapture(file.readAll(), QFileInfo(path).fileName(), out, error);
}

bool ParseCapture(QByteArrayView data, const QString &name, TCapture &out, QString &error)
{
    const QByteArrayView header(Capture::Header, qsizetype(std::strlen(Capture::Header)));
    const qsizetype headerEnd = data.indexOf('\n');
    if (headerEnd < 0 || data.first(headerEnd) != header) {
        error = QStringLiteral("%1 ist kein Mitschnitt von Quelvi.").arg(name);
        return false;
    }
    TCapture capture;
    capture.Bytes.reserve(data.size() / 2);
    Capture::TLine line;
    qsizetype at = headerEnd + 1;
    int lineNumber = 1;
    while (at < data.size()) {
        ++lineNumber;
        const qsizetype end = data.indexOf('\n', at);
        if (end < 0) {
            // Cut by a crash or a pulled plug while this line was written.
            capture.CutLine = true;
            break;
        }
        const QByteArrayView text = data.sliced(at, end - at);
        at = end + 1;
        if (text.isEmpty() || text[0] == '#')
            continue;
        if (!Capture::ParseLine(text, line)) {
            error = QStringLiteral("%1, Zeile %2: keine Zeile eines Mitschnitts.")
                        .arg(name)
                        .arg(lineNumber);
            return false;
        }
        capture.EndUs = std::max(capture.EndUs, line.Us);
        if (line.Direction == Capture::Sent) {
            ++capture.SentFrames;
            continue;
        }
        int port = 0;
        while (port < int(capture.Ports.size()) && capture.Ports[size_t(port)] != line.Port)
            ++port;
        if (port == int(capture.Ports.size()))
            capture.Ports.push_back(line.Port);
        capture.Frames.push_back(
            {line.Us, port, capture.Bytes.size(), line.Frame.size()});
        capture.Bytes.append(line.Frame);
    }
    // Frames are in the order they were decoded. Two ports' threads may decode in the other
    // order than they received, a few microseconds apart: such a frame is replayed with the
    // frame before it, so the replay keeps the decoding order.
    for (size_t i = 1; i < capture.Frames.size(); ++i)
        capture.Frames[i].Us = std::max(capture.Frames[i].Us, capture.Frames[i - 1].Us);
    out = std::move(capture);
    return true;
}
