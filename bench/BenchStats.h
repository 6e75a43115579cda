// Shared by the benchmarks: every figure is reported with the minimum of its repetitions beside
// Google Benchmark's mean and median (the minimum is the least disturbed by other load).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// Use as BENCHMARK(BM_Name)->Apply(withMinimum).
inline void withMinimum(benchmark::internal::Benchmark* bench) {
    bench->ComputeStatistics("min", [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
    });
}
