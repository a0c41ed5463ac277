#pragma once
// Measures of a stretch of 16-bit mono samples: the level, for speech detection, and the strongest
// frequency, for checking that a tone came through.

#include <cstdint>
#include <span>

namespace voice {

/// Root-mean-square level in dB below full scale; -120 for silence or no samples.
[[nodiscard]] double LevelDbfs(std::span<const std::int16_t> pcm) noexcept;
/// The frequency in [minHz, maxHz], in steps of stepHz, with the most energy (Goertzel); 0 for none.
[[nodiscard]] double DominantFrequency(std::span<const std::int16_t> pcm, int sampleRate, double minHz,
                                       double maxHz, double stepHz) noexcept;

/// Speech by level with a hang-over, so that short pauses between words do not flicker.
class SpeechDetector {
public:
    static constexpr double kThresholdDbfs = -45;
    static constexpr int kHangFrames = 15;

    /// Feeds one frame; true when the speaking state changed.
    bool Feed(std::span<const std::int16_t> frame) noexcept;
    [[nodiscard]] bool Speaking() const noexcept { return m_speaking; }

private:
    bool m_speaking = false;
    int m_quietFrames = 0;
};

}  // namespace voice
