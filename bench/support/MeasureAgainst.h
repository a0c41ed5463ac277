// Timing a benchmark body against a baseline measured in the same run, so that the printed figure
// is a ratio that holds from one machine to the next.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace benchsupport {

// The mean time of `round(i)` over `rounds` runs, i from 0: a baseline measured outside the
// benchmark loop.
template <class Round>
double SecondsPerRound(int rounds, Round&& round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        round(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// Runs `body` once per benchmark iteration and sets the user counter `counter` to the time of one
// run over `baselineSeconds` (0 where the baseline took no measurable time).
template <class Body>
void MeasureAgainst(benchmark::State& state, double baselineSeconds, const char* counter, Body&& body) {
    const auto start = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        body();
        ++n;
    }
    const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                        static_cast<double>(n ? n : 1);
    state.counters[counter] = baselineSeconds > 0 ? each / baselineSeconds : 0;
}

}  // namespace benchsupport
