#pragma once

// A benchmark of our path against the raw one it is built on: the two run
// alternately (ours, raw, ours, raw, ...), so that a busy machine slows both
// alike, and the benchmark prints the median time of each and the median of
// the per-round ratios ours/raw, which stays steady where the times do not,
// and beside them the median heap each path kept (in use after it minus
// before it, measured before the reset), as memory is measured, not guessed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>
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

// The bytes of the heap in use now: small blocks and the large ones the
// allocator maps alone.
inline size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The process's resident size in bytes (the second field of /proc/self/statm, in pages).
inline size_t ResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    const int read = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Gives the memory freed so far back to the system: the next round pays for
// its pages as a program does that has not run the same work before.
inline void FreshMemory() { malloc_trim(0); }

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
    std::vector<double> ours, raw, ratios, oursHeap, rawHeap;
    auto timed = [&](const std::function<void()>& fn, std::vector<double>* heap = nullptr) {
        const double before = double(HeapInUse());
        const auto start = Clock::now();
        fn();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (heap) heap->push_back(double(HeapInUse()) - before);
        if (pair.reset) pair.reset();
        return ms;
    };
    for (auto _ : state) {
        // One warm-up of each, so that neither pays for a cold cache alone.
        timed(pair.ours);
        timed(pair.raw);
        for (int i = 0; i < rounds; ++i) {
            ours.push_back(timed(pair.ours, &oursHeap));
            raw.push_back(timed(pair.raw, &rawHeap));
            ratios.push_back(ours.back() / raw.back());
        }
    }
    state.counters["ours_ms"] = median(ours);
    state.counters["raw_ms"] = median(raw);
    state.counters["ratio"] = median(ratios);
    state.counters["ours_heap_kept_bytes"] = median(oursHeap);
    state.counters["raw_heap_kept_bytes"] = median(rawHeap);
}

} // namespace qx::bench
