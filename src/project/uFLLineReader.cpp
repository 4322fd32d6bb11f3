#include "uFLLineReader.h"

#include <QIODevice>

namespace {
constexpr qint64 ChunkBytes = 16 * 1024;
}

TFLLineReader::TFLLineReader(QIODevice *device) : m_device(device) {}

void TFLLineReader::PushBack(const QString &line)
{
    m_pushed = line;
    m_hasPushed = true;
}

bool TFLLineReader::FillBuffer()
{
    if (m_atEnd || !m_device)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + ChunkBytes);
    const qint64 got = m_device->read(m_buffer.data() + old, ChunkBytes);
    if (got <= 0) {
        // A device that reports no data right now (a pipe still open) is treated as ended:
        // the reader must never wait.
        m_buffer.resize(old);
        m_atEnd = true;
        return false;
    }
    m_buffer.resize(old + qsizetype(got));
    return true;
}

bool TFLLineReader::ReadLine(QString &line)
{
    if (m_hasPushed) {
        m_hasPushed = false;
        line = std::move(m_pushed);
        m_pushed.clear();
        return true;
    }
    if (!m_started) {
        m_started = true;
        while (m_buffer.size() < 3 && FillBuffer()) {
        }
        if (m_buffer.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
    }
    bool tooLong = false;
    for (;;) {
        const qsizetype nl = m_buffer.indexOf('\n', m_pos);
        if (nl >= 0) {
            qsizetype end = nl;
            if (end > m_pos && m_buffer[end - 1] == '\r')
                --end;
            line = tooLong ? QString()
                           : QString::fromUtf8(m_buffer.constData() + m_pos, end - m_pos);
            m_pos = nl + 1;
            return true;
        }
        if (m_buffer.size() - m_pos > MaxLineBytes) {
            // Keep the last byte: it may be the CR of a CR LF split across reads.
            tooLong = true;
            m_pos = m_buffer.size() - 1;
        }
        if (!FillBuffer()) {
            if (m_pos >= m_buffer.size())
                return false; // no characters after the last line end
            qsizetype end = m_buffer.size();
            line = tooLong ? QString()
                           : QString::fromUtf8(m_buffer.constData() + m_pos, end - m_pos);
            m_pos = m_buffer.size();
            return true;
        }
    }
}
