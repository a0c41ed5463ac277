/*
 * Keeps a bounded queue of recent integer samples and condenses it on demand into a mean that
 * leaves outliers out. Regist feeds the queue; GetValue builds on GetAvg and GetSTDDEV, holding
 * the lock across all the steps so that they see the same samples. An empty queue yields 0.
 */
#include "net/engine/CSampling.h"

#include <algorithm>
#include <cmath>

namespace VRAX::Engine::NetworkCommon {

void CSampling::Regist(std::int32_t item) {
    std::lock_guard lock(m_Lock);
    if (static_cast<std::int32_t>(m_Sample.size()) >= m_Capacity) m_Sample.pop_front();
    m_Sample.push_back(item);
    m_LastValue = item;
}

std::int32_t CSampling::GetValue(std::int32_t& stddev) const {
    std::lock_guard lock(m_Lock);
    stddev = 0;
    if (m_Sample.empty()) return 0;
    double avg = GetAvg();
    stddev = static_cast<std::int32_t>(GetSTDDEV(avg));
    std::int64_t sum = 0;
    std::int64_t count = 0;
    for (std::int32_t sample : m_Sample) {
        const double value = sample;
        // For 10, 10, 10, 50 the mean is 20 and the spread 17, so only samples from 3 to 37 count
        // and the result is 10. For 1, 2 the spread truncates to 0, no sample equals 1.5, and the
        // plain mean is cut to 1.
        if (value >= avg - stddev && value <= avg + stddev) {
            sum += sample;
            ++count;
        }
    }
    if (count > 0) {
        const std::int64_t mean = sum / count;  // whole milliseconds, as the samples are
        avg = static_cast<double>(mean);
    }
    return static_cast<std::int32_t>(avg);
}

double CSampling::GetAvg() const {
    // GetValue already holds this lock when it calls here, which only a recursive mutex allows.
    std::lock_guard lock(m_Lock);
    if (m_Sample.empty()) return 0;
    double sum = 0;
    for (std::int32_t sample : m_Sample)
        sum += sample;
    return sum / static_cast<double>(m_Sample.size());
}

double CSampling::GetSTDDEV(double avg) const {
    std::lock_guard lock(m_Lock);
    if (m_Sample.empty()) return 0;
    double sum = 0;
    for (std::int32_t sample : m_Sample)
        sum += (sample - avg) * (sample - avg);
    return std::sqrt(sum / static_cast<double>(m_Sample.size()));
}

void CSampling::Clear() {
    std::lock_guard lock(m_Lock);
    m_Sample.clear();
    m_LastValue = 0;
}

std::int32_t CSampling::FirstValue() const {
    std::lock_guard lock(m_Lock);
    return m_Sample.empty() ? 0 : m_Sample.front();
}

std::int32_t CSampling::MaxValue() const {
    std::lock_guard lock(m_Lock);
    return m_Sample.empty() ? 0 : *std::max_element(m_Sample.begin(), m_Sample.end());
}

std::int32_t CSampling::MinValue() const {
    std::lock_guard lock(m_Lock);
    return m_Sample.empty() ? 0 : *std::min_element(m_Sample.begin(), m_Sample.end());
}

}  // namespace VRAX::Engine::NetworkCommon
