#include "uChartExport.h"

#include "uChartData.h"
#include "uQVConvert.h"

#include <QIODevice>
#include <cmath>
#include <vector>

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
    // The curves' points merged by time: every line takes, from each curve, the next point if
    // it is at the line's time. Curves sampled together give one line per sample.
    const int curves = data.CurveCount();
    std::vector<int64_t> next(std::size_t(curves), 0);
    for (;;) {
        double t = INFINITY;
        bool any = false;
        for (int c = 0; c < curves; ++c)
            if (next[std::size_t(c)] < data.Count(c)) {
                const double tc = data.Time(c, next[std::size_t(c)]);
                if (!any || tc < t)
                    t = tc;
                any = true;
            }
        if (!any)
            break;
        AppendNumber(block, t);
        for (int c = 0; c < curves; ++c) {
            block += ';';
            int64_t &i = next[std::size_t(c)];
            if (i < data.Count(c) && data.Time(c, i) == t)
                AppendNumber(block, data.Value(c, i++));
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
