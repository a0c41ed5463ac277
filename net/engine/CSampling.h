#pragma once
// A window of the last round trips (whole milliseconds) from which the client reports a trimmed
// average and a spread with every ping. Every operation but LastValue holds the sampler's lock.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

namespace VRAX::Engine::NetworkCommon {

class CSampling {
public:
    static constexpr std::int32_t DEFAULT_CAPACITY = 100;

    CSampling() : CSampling(DEFAULT_CAPACITY) {}
    explicit CSampling(std::int32_t capacity) : m_Capacity(capacity > 0 ? capacity : DEFAULT_CAPACITY) {}

    /// Appends a sample, pushing out the oldest when the window is full.
    void Regist(std::int32_t item);
    /// The mean of the samples within one (truncated) standard deviation of the mean, in integer
    /// arithmetic, or the plain mean when none lies there; 0 and a spread of 0 for an empty window.
    [[nodiscard]] std::int32_t GetValue(std::int32_t& stddev) const;
    [[nodiscard]] double GetAvg() const;
    /// The population standard deviation around `avg`.
    [[nodiscard]] double GetSTDDEV(double avg) const;
    void Clear();

    [[nodiscard]] std::int32_t FirstValue() const;
    [[nodiscard]] std::int32_t MaxValue() const;
    [[nodiscard]] std::int32_t MinValue() const;
    [[nodiscard]] std::int32_t LastValue() const noexcept { return m_LastValue.load(); }

private:
    mutable std::recursive_mutex m_Lock;
    std::deque<std::int32_t> m_Sample;
    std::int32_t m_Capacity;
    std::atomic<std::int32_t> m_LastValue{0};
};

}  // namespace VRAX::Engine::NetworkCommon
