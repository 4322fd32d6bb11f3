/*
 * Stores the times and values of several curves in chunked columns and answers range questions
 * without reading every point. Store appends to both columns and then updates the curve's min/max
 * pyramid, which reads the value just added, so the order matters. Once the total over all curves
 * passes the capacity, DropOldest takes points off the front. Queries count from the first point
 * still held, while the pyramid uses absolute indexes that dropping does not shift; RangeMinMax
 * converts between the two.
 */
#include "uChartData.h"

#include <algorithm>
#include <cmath>
#include <limits>

void TChunkedColumn::Append(double v)
{
    // Each chunk grows as a vector does (doubling up to ChunkSize), so that neither a small
    // chart nor the newest chunk of a large one holds much unused room. A chart that drops
    // its oldest points reuses the chunk it dropped last.
    if (m_chunks.empty() || int64_t(m_chunks.back().size()) == ChunkSize) {
        if (m_spare.capacity() > 0) {
            m_chunks.push_back(std::move(m_spare));
            // A capacity of zero marks that no spare is held; DropFront tests for that before it
            // keeps a chunk.
            m_spare = {};
            m_chunks.back().clear();
        } else {
            m_chunks.emplace_back();
        }
    }
    m_chunks.back().push_back(v);
    ++m_end;
}

// Moves m_begin and releases only the chunks that now lie wholly before it. If ChunkBits were 10,
// going from 1000 to 2100 would lead from chunk 0 into chunk 2, so two chunks go.
void TChunkedColumn::DropFront(int64_t n)
{
    n = std::clamp<int64_t>(n, 0, Count());
    const int64_t before = m_begin >> ChunkBits;
    m_begin += n;
    const auto gone =
        std::min<std::size_t>(std::size_t((m_begin >> ChunkBits) - before), m_chunks.size());
    if (gone == 0)
        return;
    if (m_spare.capacity() == 0)
        m_spare = std::move(m_chunks.front());
    m_chunks.erase(m_chunks.begin(), m_chunks.begin() + std::ptrdiff_t(gone));
}

// Absolute indexes restart at zero here, so a pyramid over this column has to be cleared along
// with it.
void TChunkedColumn::Clear()
{
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_spare = {};
    m_begin = 0;
    m_end = 0;
}

std::size_t TChunkedColumn::MemoryBytes() const
{
    // Capacities are counted, not sizes, since reserved room takes memory too.
    std::size_t bytes = m_chunks.capacity() * sizeof(std::vector<double>);
    for (const auto &chunk : m_chunks)
        bytes += chunk.capacity() * sizeof(double);
    return bytes + m_spare.capacity() * sizeof(double);
}

// The neutral start for Take: the first finite value replaces both infinities, and merging an
// empty range changes nothing.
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

// Call once after each append: the newest value goes into one entry per level. If BlockSize were
// 64 and Fanout 16, index 5000 would fall into entry 78 of level 0 and entry 4 of level 1, whose
// entries span 1024 values.
void TMinMaxPyramid::Appended(const TChunkedColumn &values)
{
    const int64_t i = values.End() - 1;
    const double v = values.AtAbsolute(i);
    int64_t span = BlockSize;
    for (std::size_t k = 0;; ++k, span *= Fanout) {
        if (k == m_levels.size()) {
            // A level is added once the one below outgrows a single fan; it starts from the
            // entries below (taking v twice is harmless for extremes).
            TLevel level;
            level.Base = i / span;
            if (k > 0) {
                const TLevel &below = m_levels[k - 1];
                // Base is the absolute number of a level's first entry. With a Fanout of 16,
                // entries 20 to 40 below give a Base of 1 and two entries, numbered 1 and 2.
                level.Base = below.Base / Fanout;
                const int64_t last = (below.Base + int64_t(below.Entries.size()) - 1) / Fanout;
                level.Entries.assign(std::size_t(last - level.Base + 1), TMinMax::Empty());
                for (std::size_t j = 0; j < below.Entries.size(); ++j)
                    level.Entries[std::size_t((below.Base + int64_t(j)) / Fanout - level.Base)]
                        .Take(below.Entries[j]);
            }
            m_levels.push_back(std::move(level));
        }
        TLevel &level = m_levels[k];
        const auto e = std::size_t(i / span - level.Base);
        if (e >= level.Entries.size())
            level.Entries.resize(e + 1, TMinMax::Empty());
        level.Entries[e].Take(v);
        // A level that ends within the first Fanout entries would need just one parent, so the
        // climb stops. The end is absolute and does not move back when points are dropped, so a
        // level once added keeps receiving values.
        if (level.Base + int64_t(level.Entries.size()) <= Fanout)
            break;
    }
}

// An entry that straddles begin still reflects dropped values. Range does not read it, because it
// rounds its start up to whole entries.
void TMinMaxPyramid::Dropped(int64_t begin)
{
    int64_t span = BlockSize;
    for (TLevel &level : m_levels) {
        // Entries wholly before begin go once they are half of the level, so that giving them
        // back costs a constant share per value.
        const int64_t dead = begin / span - level.Base;
        const auto size = int64_t(level.Entries.size());
        if (dead > 0 && 2 * dead >= size) {
            const int64_t n = std::min(dead, size);
            level.Entries.erase(level.Entries.begin(), level.Entries.begin() + std::ptrdiff_t(n));
            // An emptied level restarts at the entry of begin, so the offset Appended computes
            // next is not negative.
            level.Base = level.Entries.empty() ? begin / span : level.Base + n;
        }
        span *= Fanout;
    }
}

// Takes absolute indexes, to excluded. Loose ends are read at the finest level that fits, the
// middle higher up. With BlockSize 64 and Fanout 16, 100 to 5000 reads values 100 to 127 and 4992
// to 4999, entries 2 to 15 and 64 to 77 of level 0, and entries 1 to 3 of level 1.
TMinMax TMinMaxPyramid::Range(const TChunkedColumn &values, int64_t from, int64_t to) const
{
    TMinMax r = TMinMax::Empty();
    if (from >= to)
        return r;
    auto raw = [&](int64_t a, int64_t b) {
        values.Pieces(a - values.Begin(), b - values.Begin(), [&](const double *p, int64_t n) {
            for (int64_t i = 0; i < n; ++i)
                r.Take(p[i]);
        });
    };
    int64_t ba = (from + BlockSize - 1) / BlockSize;
    int64_t bb = to / BlockSize;
    // No whole block lies in the range, so the values themselves are read.
    if (ba >= bb || m_levels.empty()) {
        raw(from, to);
        return r;
    }
    raw(from, ba * BlockSize);
    raw(bb * BlockSize, to);
    for (std::size_t k = 0; k < m_levels.size(); ++k) {
        const TLevel &level = m_levels[k];
        auto scan = [&](int64_t a, int64_t b) {
            for (int64_t j = a; j < b; ++j)
                r.Take(level.At(j));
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
    std::size_t bytes = m_levels.capacity() * sizeof(TLevel);
    for (const TLevel &level : m_levels)
        bytes += level.Entries.capacity() * sizeof(TMinMax);
    return bytes;
}

TChartData::TChartData(int curves) : m_curves(std::size_t(std::max(1, curves))) {}

void TChartData::Store(TCurve &c, double time, double value)
{
    // The negated comparison also catches a NaN time. Equal times count as sorted. Once false, the
    // flag stays so until Clear, even if the late point has been dropped since.
    if (c.Times.Count() > 0 && !(time >= c.Times.Last()))
        c.Sorted = false;
    c.Times.Append(time);
    c.Values.Append(value);
    c.Pyramid.Appended(c.Values);
    ++m_total;
}

void TChartData::Append(int curve, double time, double value)
{
    if (curve < 0 || curve >= CurveCount())
        return;
    Store(m_curves[std::size_t(curve)], time, value);
    while (m_total > m_capacity)
        DropOldest();
}

// values must hold one value per curve. Dropping waits until the whole row is stored, so no curve
// is cut while another still lacks its point.
void TChartData::AppendRow(double time, const double *values)
{
    for (std::size_t c = 0; c < m_curves.size(); ++c)
        Store(m_curves[c], time, values[c]);
    while (m_total > m_capacity)
        DropOldest();
}

// Call only while m_total exceeds m_capacity: for a single curve n is their difference, and a
// negative n would raise m_total though no point was added.
void TChartData::DropOldest()
{
    // The curve whose first point is oldest; of equally old ones the longest, so that curves
    // sampled together lose their points together.
    TCurve *oldest = nullptr;
    for (TCurve &c : m_curves) {
        if (c.Values.Count() == 0)
            continue;
        if (!oldest || c.Times.At(0) < oldest->Times.At(0) ||
            (c.Times.At(0) == oldest->Times.At(0) && c.Values.Count() > oldest->Values.Count()))
            oldest = &c;
    }
    if (!oldest)
        return;
    // One curve alone gives up everything above the capacity at once.
    const int64_t n = m_curves.size() == 1 ? m_total - m_capacity : 1;
    // Between block boundaries no pyramid entry can become dead, so the pyramid is trimmed only
    // when the first point enters another block.
    const int64_t block = oldest->Values.Begin() / TMinMaxPyramid::BlockSize;
    oldest->Times.DropFront(n);
    oldest->Values.DropFront(n);
    if (oldest->Values.Begin() / TMinMaxPyramid::BlockSize != block)
        oldest->Pyramid.Dropped(oldest->Values.Begin());
    m_total -= n;
    m_dropped += n;
}

// The capacity counts the points of all curves together: 3000 leaves three curves that are sampled
// together 1000 each.
void TChartData::SetCapacity(int64_t points)
{
    m_capacity = std::max<int64_t>(1, points);
    while (m_total > m_capacity)
        DropOldest();
}

void TChartData::Clear()
{
    for (TCurve &c : m_curves) {
        c.Times.Clear();
        c.Values.Clear();
        c.Pyramid.Clear();
        c.Sorted = true;
    }
    m_total = 0;
    m_dropped = 0;
}

// Binary search over ascending times; returns the clamped end if no point qualifies. For times 1,
// 2, 2, 3 and t = 2 the lower bound is 1 and the upper bound is 3.
int64_t TChartData::Bound(int curve, double t, int64_t end, bool upper) const
{
    const TChunkedColumn &times = Curve(curve).Times;
    int64_t lo = 0;
    int64_t hi = std::clamp<int64_t>(end, 0, times.Count());
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        const double tm = times.At(mid);
        if (upper ? tm <= t : tm < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int64_t TChartData::LowerBound(int curve, double t, int64_t end) const
{
    return Bound(curve, t, end, false);
}

int64_t TChartData::UpperBound(int curve, double t, int64_t end) const
{
    return Bound(curve, t, end, true);
}

TMinMax TChartData::RangeMinMax(int curve, int64_t from, int64_t to) const
{
    const TCurve &c = Curve(curve);
    from = std::max<int64_t>(0, from);
    to = std::min(to, c.Values.Count());
    return c.Pyramid.Range(c.Values, from + c.Values.Begin(), to + c.Values.Begin());
}

// Column c holds the points from bounds[c] up to, but not including, bounds[c + 1]; neighbours
// share a bound, so no point counts twice. The last bound uses t1 itself to avoid rounding. From 0
// to 10 in 4 columns, the bounds lie at 0, 2.5, 5, 7.5 and 10. The curve's times must be sorted.
void TChartData::ColumnBounds(int curve, double t0, double t1, int columns, int64_t end,
                              std::vector<int64_t> &bounds) const
{
    columns = std::max(0, columns);
    bounds.resize(std::size_t(columns) + 1);
    const double w = columns > 0 ? (t1 - t0) / columns : 0;
    for (int c = 0; c <= columns; ++c)
        bounds[std::size_t(c)] = LowerBound(curve, c == columns ? t1 : t0 + c * w, end);
}

// Includes points at both t0 and t1, given in either order. Count takes in non-finite values,
// while Finite and the mean leave them out. A sorted curve is searched and uses the pyramid;
// otherwise each point before end is tested, as a binary search needs order.
TCurveStats TChartData::Stats(int curve, double t0, double t1, int64_t end) const
{
    if (t1 < t0)
        std::swap(t0, t1);
    const TCurve &c = Curve(curve);
    end = std::clamp<int64_t>(end, 0, c.Values.Count());
    TCurveStats s;
    double sum = 0;
    TMinMax mm = TMinMax::Empty();
    if (c.Sorted) {
        const int64_t from = LowerBound(curve, t0, end);
        const int64_t to = UpperBound(curve, t1, end);
        s.Count = std::max<int64_t>(0, to - from);
        mm = RangeMinMax(curve, from, to);
        c.Values.Pieces(from, std::max(from, to), [&](const double *p, int64_t n) {
            double part = 0; // summed per piece: a long run keeps its small values
            for (int64_t i = 0; i < n; ++i)
                if (std::isfinite(p[i])) {
                    part += p[i];
                    ++s.Finite;
                }
            sum += part;
        });
    } else {
        for (int64_t i = 0; i < end; ++i) {
            const double t = c.Times.At(i);
            // Written as a negation so that a NaN time is skipped.
            if (!(t >= t0 && t <= t1))
                continue;
            ++s.Count;
            const double v = c.Values.At(i);
            if (std::isfinite(v)) {
                sum += v;
                ++s.Finite;
                mm.Take(v);
            }
        }
    }
    // Without a finite value mm still holds its infinities and the mean would divide by zero, so
    // the fields keep their initial values.
    if (s.Finite > 0) {
        s.Min = mm.Min;
        s.Max = mm.Max;
        s.Mean = sum / double(s.Finite);
    }
    return s;
}

std::size_t TChartData::MemoryBytes() const
{
    std::size_t bytes = m_curves.capacity() * sizeof(TCurve);
    for (const TCurve &c : m_curves)
        bytes += c.Times.MemoryBytes() + c.Values.MemoryBytes() + c.Pyramid.MemoryBytes();
    return bytes;
}
