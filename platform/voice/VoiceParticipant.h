#pragma once
// One participant of a joined channel as this device sees it: the display name it logged in with,
// what the service reports of it (its microphone muted, speech detected) and the local listening
// settings this device chose for it. Safe from any thread.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/voice/VoiceSignal.h"

namespace voice {

class VoiceParticipant {
public:
    VoiceParticipant(std::string displayName, std::uint32_t source)
        : m_displayName(std::move(displayName)), m_source(source) {}

    [[nodiscard]] const std::string& DisplayName() const noexcept { return m_displayName; }
    /// The service's number for this participant's audio.
    [[nodiscard]] std::uint32_t Source() const noexcept { return m_source; }

    /// Local listening volume in dB (clamped to the service's range).
    void SetLocalVolume(int dB) noexcept;
    [[nodiscard]] int LocalVolume() const noexcept { return m_localVolume; }
    void SetLocalMute(bool muted) noexcept { m_localMute = muted; }
    [[nodiscard]] bool IsLocallyMuted() const noexcept { return m_localMute; }

    /// The participant's own microphone is muted, as the service reports.
    [[nodiscard]] bool IsMuted() const noexcept { return m_muted; }
    [[nodiscard]] bool SpeechDetected() const noexcept { return m_speech; }

    /// Raised when SpeechDetected changes.
    VoiceSignal<> SpeechDetectedChanged;

    // The service's side.
    void ReportMuted(bool muted) noexcept { m_muted = muted; }
    void ReportSpeech(bool speaking);

private:
    const std::string m_displayName;
    const std::uint32_t m_source;
    std::atomic<int> m_localVolume{0};
    std::atomic<bool> m_localMute{false};
    std::atomic<bool> m_muted{false};
    std::atomic<bool> m_speech{false};
};

}  // namespace voice
