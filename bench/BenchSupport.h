// Helpers for benchmarks that report a ratio to memcpy of the same number of bytes.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <vector>

namespace TessamoBench {

// Nanoseconds for one memcpy of `bytes`, the best of a few hundred repetitions.
inline double MemcpyNanoseconds(std::size_t bytes)
{
    std::vector<unsigned char> from(bytes, 1), to(bytes, 0);
    double best = 1e30;
    for (int round = 0; round < 200; ++round) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::nano>(end - start).count());
    }
    return best;
}

// Sets the counters "ns_per_iter" and "x_memcpy" (time per iteration over a memcpy of `bytes`).
inline void ReportRatioToMemcpy(benchmark::State& state, std::size_t bytes, double nsPerIteration)
{
    state.counters["ns_per_iter"] = nsPerIteration;
    state.counters["x_memcpy"] = nsPerIteration / MemcpyNanoseconds(bytes);
}

} // namespace TessamoBench
