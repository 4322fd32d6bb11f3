#pragma once
// The record file of a file recorder: one line per value, optionally with a running number
// and a time stamp in seconds, either separated by blanks or in the spreadsheet layout with
// ";" after every field; a dated header line per connection. Lines end with CR LF. User-
// interface thread only.
#include "uRecordBuffer.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QString>
#include <vector>

struct TRecordLayout
{
    bool Csv = false;
    bool Numbering = true;
    bool Timestamp = false;
};

class TRecordWriter
{
public:
    // Creates the file anew (an existing one is replaced) or opens it for appending. On
    // failure error says why, in the system's words.
    bool Open(const QString &path, bool create, QString &error);
    bool IsOpen() const { return m_file.isOpen(); }
    QString Path() const { return m_file.fileName(); }

    // Queue lines; Flush hands them to the system.
    void AddLine(const QByteArray &line);
    // One line per value, numbered from lineCount + 1 (lineCount counts them), stamped with
    // the seconds since startMs.
    void AddValues(const std::vector<TStampedValue> &values, int64_t startMs,
                   const TRecordLayout &layout, int64_t &lineCount);
    bool Flush(QString &error);
    // Flushes and closes; false when what was queued could not be written.
    bool Close(QString &error);

    // "--- " date " " time " ---" in the locale's short date (with the full year) and long
    // time (without a time zone) formats.
    static QByteArray HeaderLine(const QDateTime &now, const QLocale &locale);

private:
    QFile m_file;
    QByteArray m_out;
};
