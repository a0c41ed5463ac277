// A console reporter that keeps every run's counters, so that a benchmark's main can print its
// figures with their goals after the table.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            for (const auto& [name, counter] : run.counters)
                m_counters[run.benchmark_name() + "." + name] = counter.value;
        ConsoleReporter::ReportRuns(runs);
    }
    /// The counter "<benchmark>.<counter>" of the last run; 0 when it did not run.
    [[nodiscard]] double Counter(const std::string& name) const {
        const auto it = m_counters.find(name);
        return it == m_counters.end() ? 0.0 : it->second;
    }
    /// Prints the figure with its goal, at most `limit`, when the benchmark ran.
    void PrintAtMost(const std::string& counter, const char* what, double limit, const char* unit) const {
        const auto it = m_counters.find(counter);
        if (it == m_counters.end()) return;
        std::printf("%-52s %10.2f %-4s (goal at most %.2f: %s)\n", what, it->second, unit, limit,
                    it->second <= limit ? "met" : "NOT met");
    }

private:
    std::map<std::string, double> m_counters;
};

}  // namespace benchsupport
