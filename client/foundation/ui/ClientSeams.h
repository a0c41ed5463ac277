#pragma once
// Services that the screen framework calls and whose owners come later in the client (the network
// engine, content, the game flow and the match presentation). Each is a small interface with a
// default that keeps the framework working on its own. A client context holds one ClientSeamSet and
// makes it the current one; the owner installs its implementation with ClientSeams::Set... when it
// starts, and the framework never depends on the owner's code.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/AudioClip.h"
#include "platform/engine/DateTime.h"

namespace client {

// The client CommonDefine's z of the common notice popup (owned by content; the same value).
inline constexpr float kUIErrorPopupZValue = -500.0f;

// The game protocol's kind of a player action, as the popup manager reads it (the protocol's own
// enumeration has the same values).
enum class EActionType : std::uint8_t { None = 0, Died = 1, GainItem = 2, MoveRoom = 3, EndGame = 4 };

// The audio manager's channels (the match presentation's AudioType); the framework plays effects.
// BGM is music, AMB ambience.
enum class AudioType : int { None = 0, Effect = 1, Voice = 2, BGM = 3, AMB = 4 };

// CNetworkManager.ServerTime: the game server's current time. Default: the engine's UTC clock.
class IServerTimeSource {
public:
    virtual ~IServerTimeSource() = default;
    virtual engine::DateTime ServerTime() const { return engine::DateTime::UtcNow(); }
};

// DataManager.GetCommonConfig<T>: a common configuration value's text. Default: no value.
class ICommonConfigSource {
public:
    virtual ~ICommonConfigSource() = default;
    virtual std::optional<std::string> GetCommonConfig(std::string_view /*key*/) const {
        return std::nullopt;
    }
};

// RunNetworkManager.OnDisconnectOk, PhaseManager.IsMainMenu and RoundManager.m_CurrMatchMaxUserCount.
// Defaults: no log-out, not in the main phase, no round.
class IGameFlowSource {
public:
    virtual ~IGameFlowSource() = default;
    virtual void OnDisconnectOk() {}
    virtual bool IsMainMenu() const { return false; }
    virtual std::optional<std::uint8_t> CurrMatchMaxUserCount() const { return std::nullopt; }
};

// AudioManager.PlayAudioClip and m_EffectVolume. Defaults: nothing plays; no audio manager.
class IAudioSink {
public:
    virtual ~IAudioSink() = default;
    virtual void PlayAudioClip(const std::shared_ptr<const engine::AudioClip>& /*clip*/, AudioType /*type*/) {
    }
    virtual std::optional<float> EffectVolume() const { return std::nullopt; }
};

// One client's implementations of the seams; null entries are the defaults.
struct ClientSeamSet {
    const IServerTimeSource* serverTime = nullptr;
    const ICommonConfigSource* commonConfig = nullptr;
    IGameFlowSource* gameFlow = nullptr;
    IAudioSink* audio = nullptr;
};

class ClientSeams {
public:
    /// Makes `set` the one that the calls below read and the setters write (null: a set of the
    /// process's own, for code that runs without a client context).
    static void MakeCurrent(ClientSeamSet* set) noexcept;

    static const IServerTimeSource& ServerTime();
    static const ICommonConfigSource& CommonConfig();
    static IGameFlowSource& GameFlow();
    static IAudioSink& Audio();
    // The owner's implementation, kept by the caller for as long as it is installed; null puts
    // the default back.
    static void SetServerTime(const IServerTimeSource* source);
    static void SetCommonConfig(const ICommonConfigSource* source);
    static void SetGameFlow(IGameFlowSource* source);
    static void SetAudio(IAudioSink* sink);
    // Every default back in the current set (tests).
    static void Reset();

    // GetCommonConfig<int>: 0 when absent or not a whole number.
    static int GetCommonConfigInt(std::string_view key);
    // GetCommonConfig<string>: empty when absent.
    static std::string GetCommonConfigString(std::string_view key);
};

}  // namespace client
