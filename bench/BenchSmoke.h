#pragma once
// The smoke run (tools/bench-smoke.sh sets QUELVI_BENCH_SMOKE): each benchmark runs once on a
// small load, only to show that it still works. Its figures mean nothing.
#include <cstdint>
#include <cstdlib>

inline bool BenchSmoke()
{
    static const bool smoke = std::getenv("QUELVI_BENCH_SMOKE") != nullptr;
    return smoke;
}

// A fixed iteration count, or one in the smoke run.
inline int64_t BenchIterations(int64_t measured) { return BenchSmoke() ? 1 : measured; }

// A load, or the smoke run's smaller one.
template <typename T>
T BenchLoad(T measured, T smoke)
{
    return BenchSmoke() ? smoke : measured;
}
