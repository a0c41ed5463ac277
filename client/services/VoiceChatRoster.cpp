/*
 * Ties one player's local mute and volume to whichever service participant currently stands for
 * that player. UpdtaeParticipant stores the participant, pushes the volume rate to it and connects
 * its speech signal; the mute and rate setters push later changes straight through. Speech reports
 * pass through the poster, when one was given, before the entry raises its own event.
 */
#include "client/services/VoiceChatRoster.h"

#include <charconv>

#include "client/services/VoiceChatManager.h"

namespace client {

std::int64_t VoiceChatExtention::GetRosterUserID(const voice::VoiceParticipant* participant) noexcept {
    if (!participant) return 0;
    const std::string& name = participant->DisplayName();
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    // The whole name must parse: "123" gives 123, "123a" stops before the end and gives 0, and an
    // empty or overflowing number sets error and gives 0.
    return error == std::errc() && end == name.data() + name.size() ? id : 0;
}

VoiceChatRoster::VoiceChatRoster(std::int64_t userID, float volumeRate, MainThreadPoster post)
    : UserID(userID), volumeRate(volumeRate), m_post(std::move(post)) {}

VoiceChatRoster::~VoiceChatRoster() {
    DetachSpeech();
}

void VoiceChatRoster::DetachSpeech() {
    if (participant && m_speechHandle) participant->SpeechDetectedChanged.Disconnect(m_speechHandle);
    m_speechHandle = 0;
}

void VoiceChatRoster::SetParticipant(voice::ParticipantPtr value) {
    // A handler left on a participant that went would keep raising this entry's speech event.
    DetachSpeech();
    // The old handle belongs to the old participant, so this may only follow the detach above.
    participant = std::move(value);
    onVoiceChatJoined(participant != nullptr);
}

void VoiceChatRoster::UpdtaeParticipant(voice::ParticipantPtr value) {
    SetParticipant(std::move(value));
    UserID = VoiceChatExtention::GetRosterUserID(participant.get());
    if (!participant) return;
    participant->SetLocalVolume(VoiceChatManager::DeviceVolumeValue(volumeRate));
    participant->SetLocalMute(participant->IsMuted());
    // The entry is held weakly, so the signal does not keep it alive, and is locked only when run
    // executes. It must be owned by a shared_ptr, or weak stays empty and reports are dropped.
    m_speechHandle = participant->SpeechDetectedChanged.Connect([weak = weak_from_this(), post = m_post] {
        auto run = [weak] {
            if (auto self = weak.lock()) self->OnUpdatedSpeechState();
        };
        if (post)
            post(run);
        else
            run();
    });
}

void VoiceChatRoster::SetIsMute(bool value) {
    if (isMute == value) return;
    isMute = value;
    onMuteStateChanged(isMute);
    // Mute and rate move together: muting sets the rate to 0, unmuting sets it to 1, whatever it
    // was before.
    volumeRate = isMute ? 0.0f : 1.0f;
    if (participant) {
        participant->SetLocalMute(isMute);
        participant->SetLocalVolume(VoiceChatManager::DeviceVolumeValue(volumeRate));
    }
}

void VoiceChatRoster::SetVolumeRate(float value) {
    volumeRate = value;
    if (participant) participant->SetLocalVolume(VoiceChatManager::DeviceVolumeValue(volumeRate));
    if (value == 0 && !isMute)
        SetIsMute(true);
    else if (value > 0 && isMute)
        SetIsMute(false);
}

void VoiceChatRoster::OnUpdatedSpeechState() {
    if (!onSpeechStateDectect.HasTargets()) return;
    // Reads the state at the time of running, so a report that was queued before the participant
    // left yields false.
    onSpeechStateDectect(participant ? participant->SpeechDetected() : false);
}

}  // namespace client
