#pragma once
// What the phases, the session and the account state call of the subsystems that come after the game
// flow, one interface per subsystem: the match presentation (audio, camera, views, lobby stage), the
// round state, voice chat, the platform services and the display settings. Every call has a default
// that does nothing, so the flow runs headless on its own; a later subsystem derives from the interface
// it serves and the client registers the implementation in one place.

#include <cstdint>
#include <memory>

#include "platform/engine/AudioClip.h"
#include "platform/engine/Math.h"

namespace engine {
class Behaviour;
class Transform;
}  // namespace engine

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
    /// The stage in its main look with the own model on it (false: not the ready look).
    virtual void OpenMainUIPopup(bool /*isReady*/) {}
    /// Turns the own lobby model by a horizontal drag.
    virtual void SetRotationLobbyPlayer(float /*deltaX*/) {}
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

// The result stage of a round's result scene, carried by a component on one of that scene's root
// objects, where the round state finds it.
class IRoundResultStage {
public:
    virtual ~IRoundResultStage() = default;
    /// The stage's place at `index`; none outside its list.
    [[nodiscard]] virtual engine::Behaviour* GetResultCell(int index) const = 0;
    /// The camera pose for a phone or another screen, with its field of view, and the world positions
    /// of the left and right anchors (the zero vector for a missing one).
    virtual engine::Transform* GetRoundResultCamPos(bool isMobile, float& fov, engine::Vector3& left,
                                                    engine::Vector3& right) const = 0;
};

// The implementations that one client's flow calls, one per interface. Each is the interface's
// do-nothing default until an implementation is registered; the registering side keeps it alive for
// as long as it is registered. A client context holds one set and makes it the current one.
class FlowServices {
public:
    [[nodiscard]] IMatchAudio& Audio() const noexcept { return *m_Audio; }
    [[nodiscard]] ILobbyStage& LobbyStage() const noexcept { return *m_LobbyStage; }
    [[nodiscard]] IMatchCamera& Camera() const noexcept { return *m_Camera; }
    [[nodiscard]] IMatchViews& Views() const noexcept { return *m_Views; }
    [[nodiscard]] IRoundState& Round() const noexcept { return *m_Round; }
    [[nodiscard]] IVoiceChat& Voice() const noexcept { return *m_Voice; }
    [[nodiscard]] IPlatformServices& Platform() const noexcept { return *m_Platform; }
    [[nodiscard]] IDisplaySettings& Display() const noexcept { return *m_Display; }

    // Null puts the default back.
    void Register(IMatchAudio* audio) noexcept { m_Audio = audio ? audio : &m_DefaultAudio; }
    void Register(ILobbyStage* stage) noexcept { m_LobbyStage = stage ? stage : &m_DefaultLobbyStage; }
    void Register(IMatchCamera* camera) noexcept { m_Camera = camera ? camera : &m_DefaultCamera; }
    void Register(IMatchViews* views) noexcept { m_Views = views ? views : &m_DefaultViews; }
    void Register(IRoundState* round) noexcept { m_Round = round ? round : &m_DefaultRound; }
    void Register(IVoiceChat* voice) noexcept { m_Voice = voice ? voice : &m_DefaultVoice; }
    void Register(IPlatformServices* platform) noexcept {
        m_Platform = platform ? platform : &m_DefaultPlatform;
    }
    void Register(IDisplaySettings* display) noexcept { m_Display = display ? display : &m_DefaultDisplay; }

    /// The services of the current client; a set of defaults when no client is current.
    [[nodiscard]] static FlowServices& Current() noexcept;
    /// Makes `services` the current set (null: the defaults); a client context does this.
    static void MakeCurrent(FlowServices* services) noexcept;

private:
    IMatchAudio m_DefaultAudio;
    ILobbyStage m_DefaultLobbyStage;
    IMatchCamera m_DefaultCamera;
    IMatchViews m_DefaultViews;
    IRoundState m_DefaultRound;
    IVoiceChat m_DefaultVoice;
    IPlatformServices m_DefaultPlatform;
    IDisplaySettings m_DefaultDisplay;
    IMatchAudio* m_Audio = &m_DefaultAudio;
    ILobbyStage* m_LobbyStage = &m_DefaultLobbyStage;
    IMatchCamera* m_Camera = &m_DefaultCamera;
    IMatchViews* m_Views = &m_DefaultViews;
    IRoundState* m_Round = &m_DefaultRound;
    IVoiceChat* m_Voice = &m_DefaultVoice;
    IPlatformServices* m_Platform = &m_DefaultPlatform;
    IDisplaySettings* m_Display = &m_DefaultDisplay;
};

}  // namespace client
