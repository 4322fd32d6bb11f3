#include "uChartData.h"

#include <algorithm>
#include <cmath>
#include <limits>

void TChunkedColumn::Append(double v)
{
    // Each chunk grows as a vector does (doubling up to ChunkSize), so that neither a small
    // chart nor the newest chunk of a large one holds much unused room.
    if (m_chunks.empty() || int64_t(m_chunks.back().size()) == ChunkSize)
        m_chunks.emplace_back();
    m_chunks.back().push_back(v);
    ++m_count;
}

void TChunkedColumn::Clear()
{
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_count = 0;
}

std::size_t TChunkedColumn::MemoryBytes() const
{
    std::size_t bytes = m_chunks.capacity() * sizeof(std::vector<double>);
    for (const auto &chunk : m_chunks)
        bytes += chunk.capacity() * sizeof(double);
    return bytes;
}

TMinMax TMinMax::Empty()
{
    return {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
}

void TMinMax::Take(double v)
{
    if (!std::isfinite(v))
        return;
    Min = std::min(Min, v);
    Max = std::max(Max, v);
}

void TMinMax::Take(const TMinMax &o)
{
    Min = std::min(Min, o.Min);
    Max = std::max(Max, o.Max);
}

void TMinMaxPyramid::Appended(const TChunkedColumn &values)
{
    const int64_t i = values.Count() - 1;
    const double v = values.At(i);
    int64_t span = BlockSize;
    for (std::size_t k = 0;; ++k, span *= Fanout) {
        if (k == m_levels.size()) {
            // A level is added once the one below outgrows a single fan; it starts from the
            // entries below (taking v twice is harmless for extremes).
            m_levels.emplace_back();
            if (k > 0) {
                const auto &below = m_levels[k - 1];
                auto &level = m_levels[k];
                level.assign(std::size_t((int64_t(below.size()) + Fanout - 1) / Fanout),
                             TMinMax::Empty());
                for (std::size_t j = 0; j < below.size(); ++j)
                    level[j / std::size_t(Fanout)].Take(below[j]);
            }
        }
        auto &level = m_levels[k];
        const auto index = std::size_t(i / span);
        if (index >= level.size())
            level.resize(index + 1, TMinMax::Empty());
        level[index].Take(v);
        if (int64_t(level.size()) <= Fanout)
            break;
    }
}

TMinMax TMinMaxPyramid::Range(const TChunkedColumn &values, int64_t from, int64_t to) const
{
    TMinMax r = TMinMax::Empty();
    auto raw = [&](int64_t a, int64_t b) {
        for (int64_t i = a; i < b; ++i)
            r.Take(values.At(i));
    };
    int64_t ba = (from + BlockSize - 1) / BlockSize;
    int64_t bb = to / BlockSize;
    if (from >= to)
        return r;
    if (ba >= bb || m_levels.empty()) {
        raw(from, to);
        return r;
    }
    raw(from, ba * BlockSize);
    raw(bb * BlockSize, to);
    for (std::size_t k = 0; k < m_levels.size(); ++k) {
        const auto &level = m_levels[k];
        auto scan = [&](int64_t a, int64_t b) {
            for (int64_t j = a; j < b; ++j)
                r.Take(level[std::size_t(j)]);
        };
        const int64_t na = (ba + Fanout - 1) / Fanout;
        const int64_t nb = bb / Fanout;
        if (k + 1 == m_levels.size() || na >= nb) {
            scan(ba, bb);
            break;
        }
        scan(ba, na * Fanout);
        scan(nb * Fanout, bb);
        ba = na;
        bb = nb;
    }
    return r;
}

std::size_t TMinMaxPyramid::MemoryBytes() const
{
    std::size_t bytes = m_levels.capacity() * sizeof(std::vector<TMinMax>);
    for (const auto &level : m_levels)
        bytes += level.capacity() * sizeof(TMinMax);
    return bytes;
}

TChartData::TChartData(int curves) : m_curves(std::size_t(std::max(1, curves))) {}

void TChartData::Append(double time, const double *values)
{
    if (m_time.Count() > 0 && !(time >= m_time.Last()))
        m_sorted = false;
    m_time.Append(time);
    for (std::size_t c = 0; c < m_curves.size(); ++c) {
        TCurve &curve = m_curves[c];
        curve.Values.Append(values[c]);
        curve.Pyramid.Appended(curve.Values);
    }
}

void TChartData::Clear()
{
    m_time.Clear();
    for (TCurve &curve : m_curves) {
        curve.Values.Clear();
        curve.Pyramid.Clear();
    }
    m_sorted = true;
}

int64_t TChartData::LowerBound(double t) const
{
    int64_t lo = 0;
    int64_t hi = Count();
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (m_time.At(mid) < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

TMinMax TChartData::RangeMinMax(int curve, int64_t from, int64_t to) const
{
    const TCurve &c = m_curves[std::size_t(curve)];
    return c.Pyramid.Range(c.Values, std::max<int64_t>(0, from), std::min(to, Count()));
}

void TChartData::ColumnBounds(double t0, double t1, int columns,
                              std::vector<int64_t> &bounds) const
{
    columns = std::max(0, columns);
    bounds.resize(std::size_t(columns) + 1);
    const double w = columns > 0 ? (t1 - t0) / columns : 0;
    for (int c = 0; c <= columns; ++c)
        bounds[std::size_t(c)] = LowerBound(c == columns ? t1 : t0 + c * w);
}

std::size_t TChartData::MemoryBytes() const
{
    std::size_t bytes = m_time.MemoryBytes() + m_curves.capacity() * sizeof(TCurve);
    for (const TCurve &c : m_curves)
        bytes += c.Values.MemoryBytes() + c.Pyramid.MemoryBytes();
    return bytes;
}
