#pragma once
// What the phases, the session and the account state call of the subsystems that come after the game
// flow (the match presentation, voice and the platform services) and of the round state. Each call has
// a default that does nothing, so the flow runs headless on its own; an owner installs its
// implementation with FlowNeighbours::Set when it starts. Tests install a recording one.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/AudioClip.h"

namespace client {

using AudioClipPtr = std::shared_ptr<const engine::AudioClip>;

class FlowNeighbours {
public:
    virtual ~FlowNeighbours() = default;

    // The audio manager's music and effect channels.
    virtual bool IsBGMPlaying(const AudioClipPtr& /*clip*/) const { return false; }
    virtual void PlayBGMClip(const AudioClipPtr& /*clip*/, bool /*isLoop*/, float /*volume*/) {}
    virtual void SetBGMVolume(const AudioClipPtr& /*clip*/, float /*volume*/) {}
    virtual float GetVolume(const AudioClipPtr& /*clip*/) const { return 0; }
    virtual void StopFadeBGM(float /*time*/) {}
    virtual void StopBGM() {}
    virtual void StopEffectSounds() {}
    virtual void StopAllAudioClip() {}
    virtual void InitializeAudio() {}

    // The lobby stage, the camera and the match views.
    virtual void LobbySetInGameReady() {}
    virtual void LobbySetInGameResult() {}
    virtual void LobbyClear() {}
    /// Turns the own lobby model to the ready pose; false when there is no model or no stage position.
    virtual bool TurnLobbyModelToReady() { return false; }
    virtual void CameraPlayRoundAnimation() {}
    virtual void CameraExitGyroEvent() {}
    virtual void CameraCheckAndEnableGyroEvent() {}
    virtual void CameraClear(bool /*isAll*/) {}
    virtual void PlayerManagerClear() {}
    virtual void EffectManagerClear() {}
    virtual void BallManagerClear() {}
    virtual void RoomManagerClear() {}

    // The round state (room type 2 is a friendly match).
    virtual int CurrentRoomType() const { return 0; }
    virtual void RoundReadyRound() {}
    virtual void RoundEndGame() {}
    virtual void RoundClear(bool /*isAll*/) {}

    // Voice chat.
    virtual void VoiceInit() {}
    virtual bool IsOptionAutoEanbleVoiceChat() const { return true; }
    virtual void StartVoiceChating(bool /*echoChannel*/) {}
    virtual void EndVoiceChatting() {}

    // The attribution events (with the account's PID) and the consent answer.
    virtual void SendAdjustEvent_Registered(std::int64_t /*pid*/) {}
    virtual void SendAdjustEvent_Login(std::int64_t /*pid*/) {}
    virtual void GDPRClear() {}

    // The start-up settings the engine layer does not hold: vertical sync off, the screen never
    // sleeping, physics stepped by script only, and the quality level.
    virtual void ApplyDisplaySettings() {}
    virtual void SetQualityLevel(int /*level*/) {}
    virtual void InitSimulationRunner() {}
    virtual void RegistBadWordEventListener() {}

    static FlowNeighbours& Get();
    /// Null puts the default back. The owner keeps its object alive while it is installed.
    static void Set(FlowNeighbours* neighbours);
};

}  // namespace client
