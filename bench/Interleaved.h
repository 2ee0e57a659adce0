#pragma once

// A benchmark of our path against the raw one it is built on: the two run
// alternately (ours, raw, ours, raw, ...), so that a busy machine slows both
// alike, and the benchmark prints the median time of each and the median of
// the per-round ratios ours/raw, which stays steady where the times do not.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace qx::bench {

struct Pair {
    std::function<void()> ours;
    std::function<void()> raw;
    // Runs untimed after each of the two (clearing what they wrote).
    std::function<void()> reset;
};

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A benchmark's fixture (its database and rows), built on first use and kept
// for every benchmark of the program, so that no round pays for building it.
template <class Fixture>
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Runs `rounds` rounds of the pair per benchmark iteration; register with
// ->Iterations(1)->Unit(benchmark::kMillisecond).
inline void RunInterleaved(benchmark::State& state, const Pair& pair, int rounds) {
    using Clock = std::chrono::steady_clock;
    auto timed = [&](const std::function<void()>& fn) {
        const auto start = Clock::now();
        fn();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (pair.reset) pair.reset();
        return ms;
    };
    std::vector<double> ours, raw, ratios;
    for (auto _ : state) {
        // One warm-up of each, so that neither pays for a cold cache alone.
        timed(pair.ours);
        timed(pair.raw);
        for (int i = 0; i < rounds; ++i) {
            ours.push_back(timed(pair.ours));
            raw.push_back(timed(pair.raw));
            ratios.push_back(ours.back() / raw.back());
        }
    }
    state.counters["ours_ms"] = median(ours);
    state.counters["raw_ms"] = median(raw);
    state.counters["ratio"] = median(ratios);
}

} // namespace qx::bench
