// A console reporter that also keeps each benchmark's time, so that a benchmark's main can print
// the ratios of the runs to their baselines side by side at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    /// The time of a run in its unit (nanoseconds by default); 0 when it did not run.
    [[nodiscard]] double Time(const std::string& name) const {
        auto it = m_times.find(name);
        return it == m_times.end() ? 0 : it->second;
    }
    /// Prints "a / b" with the ratio of their times (b scaled by `scale`), when both ran.
    void PrintRatio(const std::string& a, const std::string& b, double scale = 1.0) const {
        const double ta = Time(a), tb = Time(b) * scale;
        if (ta > 0 && tb > 0) std::printf("%-50s %8.2f\n", (a + " / " + b).c_str(), ta / tb);
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace benchsupport
