#include "uChartExport.h"

#include "uChartData.h"
#include "uQVConvert.h"

#include <QIODevice>
#include <cmath>

namespace {
// A header field that holds the separator or a quote is quoted, quotes doubled.
QString Field(const QString &s)
{
    if (!s.contains(u';') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    QString q = s;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// A value that is no number leaves its field empty, which spreadsheets read as a gap.
void AppendNumber(QByteArray &line, double v)
{
    QString t;
    if (std::isfinite(v) && FloatToTextCheck(v, t))
        line += t.toUtf8();
}
} // namespace

bool WriteChartCsv(QIODevice &out, const TChartData &data, const QStringList &curveNames)
{
    QString header = QStringLiteral("Zeit/s");
    for (int c = 0; c < data.CurveCount(); ++c)
        header += u';' + Field(c < curveNames.size() ? curveNames[c]
                                                     : QStringLiteral("Kurve %1").arg(c + 1));
    QByteArray block = header.toUtf8() + "\r\n";
    // Written in blocks: a million lines must not build one huge buffer.
    constexpr int BlockBytes = 1 << 16;
    for (int64_t i = 0; i < data.Count(); ++i) {
        AppendNumber(block, data.Time(i));
        for (int c = 0; c < data.CurveCount(); ++c) {
            block += ';';
            AppendNumber(block, data.Value(c, i));
        }
        block += "\r\n";
        if (block.size() >= BlockBytes) {
            if (out.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    return out.write(block) == block.size();
}
