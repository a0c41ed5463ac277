#pragma once
// One player heard of in the current voice session, keyed by PID: the link to the service's
// participant while the player is in the channel, and the local mute and volume this device chose
// for that player, with the events the friendly-room player slots follow.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/Event.h"
#include "platform/voice/VoiceService.h"

namespace client {

class VoiceChatExtention {
public:
    /// The participant's display name as a decimal PID; 0 without a participant or when the name is
    /// not such a number.
    [[nodiscard]] static std::int64_t GetRosterUserID(const voice::VoiceParticipant* participant) noexcept;
};

class VoiceChatRoster : public std::enable_shared_from_this<VoiceChatRoster> {
public:
    /// Runs work on the main thread; the speech report of a participant arrives on the service's.
    using MainThreadPoster = std::function<void(std::function<void()>)>;

    explicit VoiceChatRoster(std::int64_t userID, float volumeRate = 1, MainThreadPoster post = {});
    ~VoiceChatRoster();
    VoiceChatRoster(const VoiceChatRoster&) = delete;
    VoiceChatRoster& operator=(const VoiceChatRoster&) = delete;

    [[nodiscard]] const voice::ParticipantPtr& Participant() const noexcept { return participant; }
    /// Stores the participant and raises onVoiceChatJoined with whether one is set. A speech handler
    /// on the previous participant is detached first.
    void SetParticipant(voice::ParticipantPtr value);
    /// The full update of the upkeep handlers: participant, user id, local volume and mute, speech.
    void UpdtaeParticipant(voice::ParticipantPtr value);

    [[nodiscard]] bool IsMute() const noexcept { return isMute; }
    void SetIsMute(bool value);
    [[nodiscard]] float VolumeRate() const noexcept { return volumeRate; }
    void SetVolumeRate(float value);
    [[nodiscard]] bool IsJoinVoiceChat() const noexcept { return participant != nullptr; }

    void OnUpdatedSpeechState();

    std::int64_t UserID = 0;
    engine::Event<bool> onVoiceChatJoined;
    engine::Event<bool> onMuteStateChanged;
    engine::Event<bool> onSpeechStateDectect;

private:
    void DetachSpeech();

    voice::ParticipantPtr participant;
    float volumeRate = 1;
    bool isMute = false;
    voice::SignalHandle m_speechHandle = 0;
    MainThreadPoster m_post;
};

}  // namespace client
