/*
 * Builds record lines in m_out and hands them to the file in one write. Open comes first; AddLine
 * and AddValues then queue text without touching the disk, and Flush or Close sends it and reports
 * a failed write. The caller keeps the line count, so numbering can run on when a file is opened
 * again.
 */
#include "uRecordWriter.h"

#include "uQVConvert.h"

#include <QRegularExpression>
#include <charconv>

namespace {
void Append(QByteArray &out, const char *begin, const char *end)
{
    out.append(begin, end - begin);
}

void AppendInt(QByteArray &out, int64_t v)
{
    // Holds the longest int64_t, 20 characters with its sign, so to_chars cannot run out of room.
    // It writes no terminator, hence the use of the end pointer.
    char buf[24];
    Append(out, buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}
} // namespace

bool TRecordWriter::Open(const QString &path, bool create, QString &error)
{
    if (m_file.isOpen())
        m_file.close();
    m_out.clear();
    m_file.setFileName(path);
    // QIODevice::Text is left out, so the CR LF added here reaches the file unchanged on every
    // platform.
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (create ? QIODevice::Truncate : QIODevice::Append);
    if (path.isEmpty() || !m_file.open(mode)) {
        error = path.isEmpty() ? QStringLiteral("kein Dateiname") : m_file.errorString();
        return false;
    }
    return true;
}

void TRecordWriter::AddLine(const QByteArray &line)
{
    m_out += line;
    m_out += "\r\n";
}

void TRecordWriter::AddValues(const std::vector<TStampedValue> &values, int64_t startMs,
                              const TRecordLayout &layout, int64_t &lineCount)
{
    const char field = layout.Csv ? ';' : ' ';
    const QByteArray sep = QString(DecimalSeparator()).toUtf8();
    m_out.reserve(m_out.size() + qsizetype(values.size()) * 32);
    char number[GeneralFormatMax];
    for (const TStampedValue &v : values) {
        ++lineCount;
        if (layout.Numbering) {
            AppendInt(m_out, lineCount);
            m_out += field;
        }
        if (layout.Timestamp) {
            // Seconds with two decimals, rounded: 1234 ms gives 1,23 and 1236 ms 1,24.
            const int64_t centis = (std::max<int64_t>(0, v.Ms - startMs) + 5) / 10;
            // 61005 ms makes 6101 hundredths, written as 61, the separator, 0 and 1: both decimals
            // appear even when the first is 0.
            AppendInt(m_out, centis / 100);
            m_out += sep;
            m_out += char('0' + centis % 100 / 10);
            m_out += char('0' + centis % 10);
            m_out += field;
        }
        const int n = FormatGeneral(v.Value, number);
        for (int i = 0; i < n; ++i) {
            if (number[i] == '.')
                m_out += sep;
            else
                m_out += number[i];
        }
        if (layout.Csv)
            m_out += ';';
        m_out += "\r\n";
    }
}

bool TRecordWriter::Flush(QString &error)
{
    if (!m_file.isOpen())
        return m_out.isEmpty();
    const bool written = m_out.isEmpty() || m_file.write(m_out) == m_out.size();
    // Emptied after a failed write too, so these lines are not sent again.
    m_out.resize(0); // keeps the capacity for the next batch
    if (!written || !m_file.flush()) {
        error = m_file.errorString();
        return false;
    }
    return true;
}

bool TRecordWriter::Close(QString &error)
{
    const bool ok = Flush(error);
    m_file.close();
    // close() returns nothing, so an error while closing shows only in error().
    if (ok && m_file.error() != QFileDevice::NoError) {
        error = m_file.errorString();
        return false;
    }
    return ok;
}

QByteArray TRecordWriter::HeaderLine(const QDateTime &now, const QLocale &locale)
{
    QString date = locale.dateFormat(QLocale::ShortFormat);
    // Turns dd.MM.yy into dd.MM.yyyy; without the test, a format that already has four letters
    // would end up with eight.
    if (!date.contains(QLatin1String("yyyy")))
        date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    // The time zone of the long format says nothing in a record of local times.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    const QString time = locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
    return (QStringLiteral("--- ") + locale.toString(now, date + u' ' + time) +
            QStringLiteral(" ---"))
        .toUtf8();
}
