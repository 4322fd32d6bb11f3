/*
 * Writes recorded values as text lines and recognises files made of them. AppendRecordLines adds a
 * batch to the caller's buffer and carries the line count on from call to call. Header and gap
 * lines share the "--- " and " ---" frame from DatedLine, which LooksLikeRecordFile looks for, so
 * the two must change together.
 */
#include "uRecordLines.h"

#include "uQVConvert.h"

#include <QRegularExpression>
#include <charconv>

namespace {
void AppendInt(QByteArray &out, int64_t v)
{
    char buf[24];
    // An int64_t takes at most 20 characters with its sign, so to_chars cannot run out of room and
    // its error code is not looked at.
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
}
} // namespace

// With timestamps on, values must hold no marks: MarkMs less a positive startMs would overflow.
void AppendRecordLines(QByteArray &out, std::span<const TStampedValue> values, int64_t startMs,
                       const TRecordLayout &layout, int64_t &lineCount)
{
    const char field = layout.Csv ? ';' : ' ';
    const QByteArray sep = QString(DecimalSeparator()).toUtf8();
    char number[GeneralFormatMax];
    for (const TStampedValue &v : values) {
        // Counted even when numbering is off.
        ++lineCount;
        if (layout.Numbering) {
            AppendInt(out, lineCount);
            out += field;
        }
        if (layout.Timestamp) {
            // Seconds with two decimals, rounded: 1234 ms gives 1,23 and 1236 ms 1,24.
            const int64_t centis = (std::max<int64_t>(0, v.Ms - startMs) + 5) / 10;
            AppendInt(out, centis / 100);
            out += sep;
            // Both digits are written singly to keep a leading zero: 1205 hundredths give 12, then
            // 0 and 5.
            out += char('0' + centis % 100 / 10);
            out += char('0' + centis % 10);
            out += field;
        }
        const int n = FormatGeneral(v.Value, number);
        for (int i = 0; i < n; ++i) {
            if (number[i] == '.')
                out += sep;
            else
                out += number[i];
        }
        if (layout.Csv)
            out += ';';
        out += "\r\n";
    }
}

namespace {
QByteArray DatedLine(const QString &what, const QDateTime &now, const QLocale &locale)
{
    QString date = locale.dateFormat(QLocale::ShortFormat);
    // "dd.MM.yy" becomes "dd.MM.yyyy"; without the test, a year of four letters would be doubled
    // to eight.
    if (!date.contains(QLatin1String("yyyy")))
        date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    // The time zone of the long format says nothing in a record of local times.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    const QString time = locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
    return (QStringLiteral("--- ") + what + locale.toString(now, date + u' ' + time) +
            QStringLiteral(" ---"))
        .toUtf8();
}
} // namespace

QByteArray RecordHeaderLine(const QDateTime &now, const QLocale &locale)
{
    return DatedLine(QString(), now, locale);
}

QByteArray RecordGapLine(const QDateTime &now, const QLocale &locale)
{
    return DatedLine(QStringLiteral("Verbindung verloren "), now, locale);
}

bool LooksLikeRecordFile(QByteArrayView head)
{
    const qsizetype end = head.indexOf('\n');
    QByteArrayView first = end < 0 ? head : head.first(end);
    if (first.endsWith('\r'))
        first.chop(1);
    // The minimum of 8 keeps the two marks from sharing a blank: "--- ---" has 7 characters and
    // would pass both other tests.
    return first == "sep=;" || (first.size() >= 8 && first.startsWith("--- ") &&
                                first.endsWith(" ---"));
}
