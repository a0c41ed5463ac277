#pragma once
// The hosted voice service as the client uses it: start-up, an anonymous sign-in, a login under a
// display name, group and echo channels with their participants, the transmission target, the
// capture and playback devices, and participant events. Operations that take a completion finish
// asynchronously: the completion runs once, on whatever thread the service finishes on. Everything
// else answers at once. Volumes are in dB, from kVolumeMin to kVolumeMax (values outside are clamped).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/voice/VoiceParticipant.h"
#include "platform/voice/VoiceSignal.h"

namespace voice {

inline constexpr int kVolumeMin = -50;
inline constexpr int kVolumeMax = 0;

struct VoiceResult {
    bool ok = true;
    std::string error;

    [[nodiscard]] static VoiceResult Ok() { return {}; }
    [[nodiscard]] static VoiceResult Fail(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const noexcept { return ok; }
};

using VoiceCompletion = std::function<void(VoiceResult)>;
using ParticipantPtr = std::shared_ptr<VoiceParticipant>;
/// The channels joined, by name, with their participants (oneself included).
using ActiveChannels = std::map<std::string, std::vector<ParticipantPtr>>;

struct LoginOptions {
    std::string displayName;
    bool textToSpeech = false;
};

enum class ChatCapability { AudioOnly };

class IVoiceService {
public:
    virtual ~IVoiceService() = default;

    virtual void InitializePlatform(VoiceCompletion done) = 0;
    virtual void SignInAnonymously(VoiceCompletion done) = 0;
    virtual void InitializeVoice(VoiceCompletion done) = 0;

    [[nodiscard]] virtual bool IsLoggedIn() const = 0;
    virtual void Login(LoginOptions options, VoiceCompletion done) = 0;
    virtual void Logout(VoiceCompletion done) = 0;

    [[nodiscard]] virtual ActiveChannels GetActiveChannels() const = 0;
    /// Channel names are checked here first (wire::IsValidChannelName); a refused name fails the join.
    virtual void JoinGroupChannel(std::string name, ChatCapability capability, VoiceCompletion done) = 0;
    virtual void JoinEchoChannel(std::string name, ChatCapability capability, VoiceCompletion done) = 0;
    virtual void LeaveChannel(std::string name, VoiceCompletion done) = 0;
    virtual void LeaveAllChannels(VoiceCompletion done) = 0;
    /// Sends the microphone to one joined channel, or to none.
    virtual VoiceResult SetTransmission(std::optional<std::string> channel) = 0;

    virtual VoiceResult SetInputDeviceVolume(int dB) = 0;
    virtual VoiceResult SetOutputDeviceVolume(int dB) = 0;
    virtual VoiceResult MuteInputDevice(bool muted) = 0;
    virtual VoiceResult MuteOutputDevice(bool muted) = 0;
    virtual VoiceResult EnableAcousticEchoCancellation() = 0;

    /// Raised with the channel's name and the participant, on the service's thread.
    VoiceSignal<std::string, ParticipantPtr> ParticipantAddedToChannel;
    VoiceSignal<std::string, ParticipantPtr> ParticipantRemovedFromChannel;
};

[[nodiscard]] inline int ClampVolume(int dB) noexcept {
    return dB < kVolumeMin ? kVolumeMin : dB > kVolumeMax ? kVolumeMax : dB;
}

}  // namespace voice
