#pragma once
// What our voice services keep alike: under one lock, whether they are logged in, the channels
// joined with their participants, the channel transmitted to and the device settings. The two
// kinds of join become one `Join`, and every device setting passes through the same two hooks, so a
// service says only what it does beyond keeping the state.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/voice/VoiceService.h"

namespace voice {

class VoiceServiceBase : public IVoiceService {
public:
    /// The platform and its anonymous sign-in stand in for a hosted service's: nothing to reach, so
    /// both complete at once unless a service says otherwise.
    void InitializePlatform(VoiceCompletion done) override;
    void SignInAnonymously(VoiceCompletion done) override;

    bool IsLoggedIn() const override;
    ActiveChannels GetActiveChannels() const override;
    void JoinGroupChannel(std::string name, ChatCapability capability, VoiceCompletion done) final;
    void JoinEchoChannel(std::string name, ChatCapability capability, VoiceCompletion done) final;
    /// Refused for a channel that is not joined.
    VoiceResult SetTransmission(std::optional<std::string> channel) final;
    VoiceResult SetInputDeviceVolume(int dB) final;
    VoiceResult SetOutputDeviceVolume(int dB) final;
    VoiceResult MuteInputDevice(bool muted) final;
    VoiceResult MuteOutputDevice(bool muted) final;
    VoiceResult EnableAcousticEchoCancellation() final;

protected:
    enum class DeviceSetting {
        Transmission,
        InputVolume,
        OutputVolume,
        MuteInput,
        MuteOutput,
        EchoCancellation
    };

    /// Joins a group channel, or with `echo` an echo channel of one's own.
    virtual void Join(std::string name, bool echo, VoiceCompletion done) = 0;
    /// Asked under the lock before a setting changes (`call` reads as the change: "mute input");
    /// a refusal is returned and leaves the setting as it was.
    virtual VoiceResult Allow(DeviceSetting setting, const std::string& call);
    /// Told under the lock once a setting changed.
    virtual void Changed(DeviceSetting setting);

    [[nodiscard]] std::vector<std::string> ChannelNames() const;
    /// Forgets a channel, and the transmission when it went there.
    void DropChannel(const std::string& name);
    void DropChannels();
    /// The participant of that display name in a joined channel.
    [[nodiscard]] ParticipantPtr FindParticipant(const std::string& channel,
                                                 const std::string& displayName) const;

    /// A copy of a field of the service, read under the lock.
    template <class T>
    [[nodiscard]] T Locked(const T& field) const {
        std::lock_guard lock(m_lock);
        return field;
    }

    // Recursive: a service's hooks and helpers run under the lock its callers already hold.
    mutable std::recursive_mutex m_lock;
    bool m_loggedIn = false;
    ActiveChannels m_channels;
    std::optional<std::string> m_transmission;
    bool m_inputMuted = false;
    bool m_outputMuted = false;
    int m_inputVolume = 0;
    int m_outputVolume = 0;

private:
    // Under the lock: asks `Allow`, then `apply` (which may refuse), then tells `Changed`.
    template <class Apply>
    VoiceResult Change(DeviceSetting setting, const std::string& call, Apply apply);
};

}  // namespace voice
