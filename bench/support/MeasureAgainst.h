// Timing a benchmark body against a baseline measured in the same run, so that the printed figure
// is a ratio that holds from one machine to the next.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

namespace benchsupport {

// Times `baseline` and `body` in alternation, `batch` calls of each per benchmark iteration, and sets
// the counter `counter` to the median of body over the median of baseline: on a shared machine the
// load changes from one second to the next, and two figures taken side by side in small turns see the
// same load where two benchmarks run one after the other do not. The counters `<counter>_base_ns` and
// `<counter>_ns` hold the two medians per call.
// `prepareBaseline` and `prepareBody` run, untimed, before each batch of their side: they hand it
// the inputs that it uses up (received buffers that a frame takes over).
template <class Baseline, class Body, class PrepareBaseline, class PrepareBody>
void MeasurePaired(benchmark::State& state, int batch, const std::string& counter, Baseline&& baseline,
                   Body&& body, PrepareBaseline&& prepareBaseline, PrepareBody&& prepareBody) {
    std::vector<double> base, measured;
    auto time = [batch](auto& call) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; ++i)
            call();
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
               batch;
    };
    bool baseFirst = true;
    for (auto _ : state) {
        if (baseFirst) {
            prepareBaseline();
            base.push_back(time(baseline));
            prepareBody();
            measured.push_back(time(body));
        } else {
            prepareBody();
            measured.push_back(time(body));
            prepareBaseline();
            base.push_back(time(baseline));
        }
        baseFirst = !baseFirst;
    }
    if (base.empty()) return;
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double b = median(base), m = median(measured);
    state.counters[counter + "_base_ns"] = b;
    state.counters[counter + "_ns"] = m;
    state.counters[counter] = b > 0 ? m / b : 0;
}

// The same where the baseline has its inputs at hand.
template <class Baseline, class Body, class Prepare>
void MeasurePaired(benchmark::State& state, int batch, const std::string& counter, Baseline&& baseline,
                   Body&& body, Prepare&& prepareBody) {
    MeasurePaired(
        state, batch, counter, std::forward<Baseline>(baseline), std::forward<Body>(body), [] {},
        std::forward<Prepare>(prepareBody));
}

template <class Baseline, class Body>
void MeasurePaired(benchmark::State& state, int batch, const std::string& counter, Baseline&& baseline,
                   Body&& body) {
    MeasurePaired(state, batch, counter, std::forward<Baseline>(baseline), std::forward<Body>(body), [] {});
}

}  // namespace benchsupport
