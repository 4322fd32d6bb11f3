#pragma once
// Line source of the project reader: CR LF or LF line ends, one line of push-back, and a cap on
// the length of a line so that a file without line ends cannot make it grow without bound.
// A UTF-8 byte-order mark that an editor put before the first line is passed over.
#include <QByteArray>
#include <QString>

class QIODevice;

class TFLLineReader
{
public:
    // Lines longer than this are not project lines; they are skipped and read back as empty.
    static constexpr qsizetype MaxLineBytes = 64 * 1024;

    explicit TFLLineReader(QIODevice *device);

    // The pushed-back line if there is one, else the next line without its line end. False
    // when no line is left.
    bool ReadLine(QString &line);
    void PushBack(const QString &line);

private:
    bool FillBuffer();

    QIODevice *m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atEnd = false;
    bool m_started = false;
    QString m_pushed;
    bool m_hasPushed = false;
};
