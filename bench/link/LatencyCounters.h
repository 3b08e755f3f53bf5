#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// Median, 99th percentile and worst of the latencies measured (µs) as the benchmark's
// counters; none when nothing was measured.
inline void setLatencyCounters(benchmark::State& state, std::vector<double> latenciesUs) {
    if (latenciesUs.empty()) {
        return;
    }
    std::sort(latenciesUs.begin(), latenciesUs.end());
    state.counters["median_us"] = latenciesUs[latenciesUs.size() / 2];
    state.counters["p99_us"] = latenciesUs[latenciesUs.size() * 99 / 100];
    state.counters["worst_us"] = latenciesUs.back();
}
