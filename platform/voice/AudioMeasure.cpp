/*
 * Computes level and strongest frequency directly from the samples; the speech detector turns the
 * level of successive frames into a speaking state.
 */
#include "platform/voice/AudioMeasure.h"

#include <cmath>
#include <numbers>

namespace voice {

double LevelDbfs(std::span<const std::int16_t> pcm) noexcept {
    if (pcm.empty()) return -120;
    double sum = 0;
    for (const std::int16_t s : pcm)
        sum += static_cast<double>(s) * s;
    const double rms = std::sqrt(sum / static_cast<double>(pcm.size())) / 32768.0;
    // The floor keeps log10 away from zero. A constant 16384 gives an rms of 0.5, about -6 dB.
    return rms <= 1e-6 ? -120 : 20 * std::log10(rms);
}

double DominantFrequency(std::span<const std::int16_t> pcm, int sampleRate, double minHz, double maxHz,
                         double stepHz) noexcept {
    if (pcm.empty() || sampleRate <= 0 || stepHz <= 0) return 0;
    double best = 0;
    double bestPower = 0;
    // Each candidate costs a full pass over the samples. The small margin keeps maxHz itself in
    // range despite rounding, and a tie keeps the lower frequency.
    for (double f = minHz; f <= maxHz + 1e-9; f += stepHz) {
        const double coeff = 2 * std::cos(2 * std::numbers::pi * f / sampleRate);
        double s1 = 0, s2 = 0;
        for (const std::int16_t x : pcm) {
            const double s = x + coeff * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

bool SpeechDetector::Feed(std::span<const std::int16_t> frame) noexcept {
    const bool loud = LevelDbfs(frame) > kThresholdDbfs;
    if (loud) {
        m_quietFrames = 0;
        if (!m_speaking) return m_speaking = true;
        return false;
    }
    // Only 15 quiet frames in a row end speech; a loud frame after 14 starts the count again.
    if (m_speaking && ++m_quietFrames >= kHangFrames) {
        m_speaking = false;
        return true;
    }
    return false;
}

}  // namespace voice
