#pragma once
// The lines of a record file: one line per value, optionally with a running number and a time
// stamp in seconds, either separated by blanks or in the spreadsheet layout with ";" after every
// field; a dated header line per connection. Lines end with CR LF.
#include "uRecordBuffer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QLocale>
#include <span>

struct TRecordLayout
{
    bool Csv = false;
    bool Numbering = true;
    bool Timestamp = false;
};

// Appends one line per value, numbered from lineCount + 1 (lineCount counts them), stamped with
// the seconds since startMs.
void AppendRecordLines(QByteArray &out, std::span<const TStampedValue> values, int64_t startMs,
                       const TRecordLayout &layout, int64_t &lineCount);

// "--- " date " " time " ---" in the locale's short date (with the full year) and long time
// (without a time zone) formats, without a line end.
QByteArray RecordHeaderLine(const QDateTime &now, const QLocale &locale);
// Where a lost device stopped the values: "--- Verbindung verloren " date " " time " ---",
// dated as the header line is.
QByteArray RecordGapLine(const QDateTime &now, const QLocale &locale);

// Whether a file that begins with these bytes was written by a recorder: its first line is
// "sep=;" or a header line. head holds at least the file's first line or its first 256 bytes.
bool LooksLikeRecordFile(QByteArrayView head);
constexpr int RecordHeadBytes = 256;
