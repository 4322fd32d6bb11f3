#pragma once
// The points of a chart: per curve a time column and a value column in plain chunked arrays of
// doubles, with a min/max pyramid kept up to date on every append. Curves fed by one timing
// thread get the same times; curves that store every value of their own formula get the times
// those values arrived. A drawing asks for the index range of a pixel column and the extremes
// of a curve in it; both cost a few dozen steps however many points are stored. The store holds
// at most a set number of points; the oldest go first.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// A growing array of doubles stored in chunks of fixed size: appending copies at most the last
// chunk, and unused room stays within the last chunk (at most a third of what is stored once
// the first chunk is full). The oldest values can be dropped; positions then count from the
// oldest kept value, while absolute positions count every value since the last Clear.
class TChunkedColumn
{
public:
    static constexpr int ChunkBits = 14;
    static constexpr int64_t ChunkSize = int64_t(1) << ChunkBits;

    void Append(double v);
    // Forgets the n oldest values (n at most Count()).
    void DropFront(int64_t n);
    void Clear();
    int64_t Count() const { return m_end - m_begin; }
    // Absolute positions of the oldest kept value and one past the newest.
    int64_t Begin() const { return m_begin; }
    int64_t End() const { return m_end; }
    double At(int64_t i) const { return AtAbsolute(i + m_begin); }
    double AtAbsolute(int64_t a) const
    {
        const int64_t chunk = (a >> ChunkBits) - (m_begin >> ChunkBits);
        return m_chunks[std::size_t(chunk)][std::size_t(a & (ChunkSize - 1))];
    }
    double Last() const { return AtAbsolute(m_end - 1); }
    // Hands the values at positions [from, to) to f as contiguous pieces: f(first, count).
    template <class F> void Pieces(int64_t from, int64_t to, F &&f) const
    {
        for (int64_t a = from + m_begin, b = to + m_begin; a < b;) {
            const int64_t room = ChunkSize - (a & (ChunkSize - 1));
            const int64_t n = room < b - a ? room : b - a;
            f(&m_chunks[std::size_t((a >> ChunkBits) - (m_begin >> ChunkBits))]
                       [std::size_t(a & (ChunkSize - 1))],
              n);
            a += n;
        }
    }
    std::size_t MemoryBytes() const;

private:
    std::vector<std::vector<double>> m_chunks; // the first holds absolute position m_begin
    std::vector<double> m_spare;               // a dropped chunk kept for the next one
    int64_t m_begin = 0;
    int64_t m_end = 0;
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

// Extremes of blocks of values, by absolute position: level 0 holds one entry per BlockSize
// values, each higher level one entry per Fanout entries below. Values that are not finite
// numbers are left out (a gap in the curve, not a spike). Entries that only cover dropped
// values are given back; one that covers both is never consulted for a range of kept values.
class TMinMaxPyramid
{
public:
    static constexpr int64_t BlockSize = 32;
    static constexpr int64_t Fanout = 8;

    // The value at absolute position End() - 1 was appended to values.
    void Appended(const TChunkedColumn &values);
    // The values before absolute position begin were dropped.
    void Dropped(int64_t begin);
    void Clear() { m_levels.clear(); }
    // Extremes of the values at absolute positions [from, to), all of them kept.
    TMinMax Range(const TChunkedColumn &values, int64_t from, int64_t to) const;
    std::size_t MemoryBytes() const;

private:
    struct TLevel
    {
        std::vector<TMinMax> Entries;
        int64_t Base = 0; // block number of Entries[0]
        const TMinMax &At(int64_t block) const { return Entries[std::size_t(block - Base)]; }
    };
    std::vector<TLevel> m_levels;
};

// What the stored points of one curve say between two times.
struct TCurveStats
{
    int64_t Count = 0; // points whose time lies in the range
    int64_t Finite = 0; // of them, the values that are numbers
    double Min = std::numeric_limits<double>::quiet_NaN();
    double Max = std::numeric_limits<double>::quiet_NaN();
    double Mean = std::numeric_limits<double>::quiet_NaN();
};

class TChartData
{
public:
    explicit TChartData(int curves = 1);

    // Far more than any chart is allowed to hold.
    static constexpr int64_t Unlimited = std::numeric_limits<int64_t>::max();

    int CurveCount() const { return int(m_curves.size()); }
    // Points of one curve, and of all curves together.
    int64_t Count(int curve) const { return Curve(curve).Values.Count(); }
    int64_t Total() const { return m_total; }

    // One point of one curve.
    void Append(int curve, double time, double value);
    // One sample of every curve at the same time (CurveCount values).
    void AppendRow(double time, const double *values);
    void Clear();

    // The most points all curves may hold together; beyond it the oldest points of the chart
    // go, whichever curve holds them. Applies at once.
    void SetCapacity(int64_t points);
    int64_t Capacity() const { return m_capacity; }
    // Points dropped for the capacity since the last Clear.
    int64_t Dropped() const { return m_dropped; }

    double Time(int curve, int64_t i) const { return Curve(curve).Times.At(i); }
    double Value(int curve, int64_t i) const { return Curve(curve).Values.At(i); }
    // Positions that survive drops: the absolute position of point i is Begin(curve) + i.
    int64_t Begin(int curve) const { return Curve(curve).Values.Begin(); }
    int64_t End(int curve) const { return Curve(curve).Values.End(); }
    // Times that never decrease allow the column reduction; a decreasing time is stored as it
    // came, and drawing then walks every point.
    bool TimesSorted(int curve) const { return Curve(curve).Sorted; }

    // The first index below end whose time is not below t (end when there is none), and the
    // first whose time is above t. Need sorted times.
    int64_t LowerBound(int curve, double t, int64_t end) const;
    int64_t LowerBound(int curve, double t) const { return LowerBound(curve, t, Count(curve)); }
    int64_t UpperBound(int curve, double t, int64_t end) const;
    // Extremes of a curve over the indices [from, to).
    TMinMax RangeMinMax(int curve, int64_t from, int64_t to) const;
    // Index boundaries of pixel columns among the first end points of a curve: columns + 1
    // entries, column c holding the indices [bounds[c], bounds[c + 1]) whose times lie in
    // [t0 + c * w, t0 + (c + 1) * w), w being (t1 - t0) / columns.
    void ColumnBounds(int curve, double t0, double t1, int columns, int64_t end,
                      std::vector<int64_t> &bounds) const;
    // Count, extremes and mean of the values among the first end points of a curve whose
    // times lie in [t0, t1].
    TCurveStats Stats(int curve, double t0, double t1, int64_t end) const;

    // Bytes held for points and reduction together.
    std::size_t MemoryBytes() const;

private:
    struct TCurve
    {
        TChunkedColumn Times;
        TChunkedColumn Values;
        TMinMaxPyramid Pyramid;
        bool Sorted = true;
    };
    const TCurve &Curve(int curve) const { return m_curves[std::size_t(curve)]; }
    void Store(TCurve &c, double time, double value);
    void DropOldest();
    // The first index below end whose time is not below t (upper: above t).
    int64_t Bound(int curve, double t, int64_t end, bool upper) const;

    std::vector<TCurve> m_curves;
    int64_t m_total = 0;
    int64_t m_capacity = Unlimited;
    int64_t m_dropped = 0;
};
