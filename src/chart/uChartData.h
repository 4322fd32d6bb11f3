#pragma once
// The points of a chart: one time column shared by all curves and one value column per curve,
// in plain chunked arrays of doubles, with a min/max pyramid per curve kept up to date on every
// append. A drawing asks for the index range of a pixel column and the extremes of a curve in
// it; both cost a few dozen steps however many points are stored.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A growing array of doubles stored in chunks of fixed size: appending copies at most the last
// chunk, and unused room stays within the last chunk (at most a third of what is stored once
// the first chunk is full).
class TChunkedColumn
{
public:
    static constexpr int ChunkBits = 14;
    static constexpr int64_t ChunkSize = int64_t(1) << ChunkBits;

    void Append(double v);
    void Clear();
    int64_t Count() const { return m_count; }
    double At(int64_t i) const
    {
        return m_chunks[std::size_t(i >> ChunkBits)][std::size_t(i & (ChunkSize - 1))];
    }
    double Last() const { return At(m_count - 1); }
    std::size_t MemoryBytes() const;

private:
    std::vector<std::vector<double>> m_chunks;
    int64_t m_count = 0;
};

struct TMinMax
{
    double Min;
    double Max;
    // True once at least one finite value was taken in.
    bool Valid() const { return Min <= Max; }
    void Take(double v);
    void Take(const TMinMax &o);
    static TMinMax Empty();
};

// Extremes of blocks of values: level 0 holds one entry per BlockSize values, each higher level
// one entry per Fanout entries below. Values that are not finite numbers are left out (a gap in
// the curve, not a spike).
class TMinMaxPyramid
{
public:
    static constexpr int64_t BlockSize = 32;
    static constexpr int64_t Fanout = 8;

    // The value at index count - 1 was appended to values.
    void Appended(const TChunkedColumn &values);
    void Clear() { m_levels.clear(); }
    // Extremes of values[from, to).
    TMinMax Range(const TChunkedColumn &values, int64_t from, int64_t to) const;
    std::size_t MemoryBytes() const;

private:
    std::vector<std::vector<TMinMax>> m_levels;
};

class TChartData
{
public:
    explicit TChartData(int curves = 1);

    int CurveCount() const { return int(m_curves.size()); }
    int64_t Count() const { return m_time.Count(); }

    // One sample: its time and one value per curve (CurveCount values).
    void Append(double time, const double *values);
    void Clear();

    double Time(int64_t i) const { return m_time.At(i); }
    double Value(int curve, int64_t i) const { return m_curves[std::size_t(curve)].Values.At(i); }
    // Times that never decrease allow the column reduction; a decreasing time is stored as it
    // came, and drawing then walks every point.
    bool TimesSorted() const { return m_sorted; }

    // The first index whose time is not below t (Count() when there is none). Needs sorted times.
    int64_t LowerBound(double t) const;
    // Extremes of a curve over the indices [from, to).
    TMinMax RangeMinMax(int curve, int64_t from, int64_t to) const;
    // Index boundaries of pixel columns: columns + 1 entries, column c holding the indices
    // [bounds[c], bounds[c + 1]) whose times lie in [t0 + c * w, t0 + (c + 1) * w), w being
    // (t1 - t0) / columns.
    void ColumnBounds(double t0, double t1, int columns, std::vector<int64_t> &bounds) const;

    // Bytes held for points and reduction together.
    std::size_t MemoryBytes() const;

private:
    struct TCurve
    {
        TChunkedColumn Values;
        TMinMaxPyramid Pyramid;
    };
    TChunkedColumn m_time;
    std::vector<TCurve> m_curves;
    bool m_sorted = true;
};
