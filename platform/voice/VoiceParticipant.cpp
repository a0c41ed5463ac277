/*
 * Keeps the volume in range and raises SpeechDetectedChanged once per flip, which an atomic
 * exchange detects.
 */
#include "platform/voice/VoiceParticipant.h"

#include "platform/voice/VoiceService.h"

namespace voice {

void VoiceParticipant::SetLocalVolume(int dB) noexcept {
    m_localVolume = ClampVolume(dB);
}

void VoiceParticipant::ReportSpeech(bool speaking) {
    if (m_speech.exchange(speaking) != speaking) SpeechDetectedChanged();
}

}  // namespace voice
