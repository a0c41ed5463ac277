#pragma once
// What the phases, the session and the account state call of the subsystems that come after the game
// flow, one interface per subsystem: the match presentation (audio, camera, views, lobby stage), the
// round state, voice chat, the platform services and the display settings. Every call has a default
// that does nothing, so the flow runs headless on its own; a later subsystem derives from the interface
// it serves and the client registers the implementation in one place.

#include <cstdint>
#include <memory>

#include "platform/engine/AudioClip.h"

namespace client {

using AudioClipPtr = std::shared_ptr<const engine::AudioClip>;

// The audio manager's music and effect channels.
class IMatchAudio {
public:
    virtual ~IMatchAudio() = default;
    virtual bool IsBGMPlaying(const AudioClipPtr& /*clip*/) const { return false; }
    virtual void PlayBGMClip(const AudioClipPtr& /*clip*/, bool /*isLoop*/, float /*volume*/) {}
    virtual void SetBGMVolume(const AudioClipPtr& /*clip*/, float /*volume*/) {}
    virtual float GetVolume(const AudioClipPtr& /*clip*/) const { return 0; }
    virtual void StopFadeBGM(float /*time*/) {}
    virtual void StopBGM() {}
    virtual void StopEffectSounds() {}
    virtual void StopAllAudioClip() {}
    virtual void InitializeAudio() {}
};

// The lobby stage and its models.
class ILobbyStage {
public:
    virtual ~ILobbyStage() = default;
    virtual void LobbySetInGameReady() {}
    virtual void LobbySetInGameResult() {}
    virtual void LobbyClear() {}
    /// Turns the own lobby model to the ready pose; false when there is no model or no stage position.
    virtual bool TurnLobbyModelToReady() { return false; }
};

// The match camera.
class IMatchCamera {
public:
    virtual ~IMatchCamera() = default;
    virtual void CameraPlayRoundAnimation() {}
    virtual void CameraExitGyroEvent() {}
    virtual void CameraCheckAndEnableGyroEvent() {}
    virtual void CameraClear(bool /*isAll*/) {}
};

// The match views: players, effects, balls and rooms.
class IMatchViews {
public:
    virtual ~IMatchViews() = default;
    virtual void PlayerManagerClear() {}
    virtual void EffectManagerClear() {}
    virtual void BallManagerClear() {}
    virtual void RoomManagerClear() {}
};

// The round state (room type 2 is a friendly match).
class IRoundState {
public:
    virtual ~IRoundState() = default;
    virtual int CurrentRoomType() const { return 0; }
    virtual void RoundReadyRound() {}
    virtual void RoundEndGame() {}
    virtual void RoundClear(bool /*isAll*/) {}
};

// Voice chat.
class IVoiceChat {
public:
    virtual ~IVoiceChat() = default;
    virtual void VoiceInit() {}
    virtual bool IsOptionAutoEanbleVoiceChat() const { return true; }
    virtual void StartVoiceChating(bool /*echoChannel*/) {}
    virtual void EndVoiceChatting() {}
};

// The attribution events (with the account's PID), the consent answer and the bad-word list.
class IPlatformServices {
public:
    virtual ~IPlatformServices() = default;
    virtual void SendAdjustEvent_Registered(std::int64_t /*pid*/) {}
    virtual void SendAdjustEvent_Login(std::int64_t /*pid*/) {}
    virtual void GDPRClear() {}
    virtual void RegistBadWordEventListener() {}
};

// The start-up settings the engine layer does not hold: vertical sync off, the screen never sleeping,
// physics stepped by script only, and the quality level.
class IDisplaySettings {
public:
    virtual ~IDisplaySettings() = default;
    virtual void ApplyDisplaySettings() {}
    virtual void SetQualityLevel(int /*level*/) {}
    virtual void InitSimulationRunner() {}
};

}  // namespace client
