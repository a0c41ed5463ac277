#pragma once
// The voice service over the network, as served by servers/voice: the control connection carries the
// session, the channels and the participant events; the audio socket sends the microphone's Opus
// frames to the channel that is transmitted to and receives the other participants' frames, which
// are mixed with their local volumes into the playback. One thread of its own runs the sockets and
// the 20 ms audio clock; completions and events are raised on that thread.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/voice/AudioIo.h"
#include "platform/voice/VoiceService.h"

namespace voice {

struct NetworkVoiceSettings {
    std::string host = "127.0.0.1";
    std::uint16_t controlPort = 0;
    /// Silence and no playback when not given.
    std::unique_ptr<IAudioInput> input;
    std::unique_ptr<IAudioOutput> output;
    /// Frames buffered per speaker before playback; older frames are dropped beyond it.
    std::size_t maxBufferedFrames = 8;
};

class NetworkVoiceService final : public IVoiceService {
public:
    explicit NetworkVoiceService(NetworkVoiceSettings settings);
    ~NetworkVoiceService() override;
    NetworkVoiceService(const NetworkVoiceService&) = delete;
    NetworkVoiceService& operator=(const NetworkVoiceService&) = delete;

    /// Frames sent to the server and frames received from it, since start.
    [[nodiscard]] std::uint64_t FramesSent() const noexcept;
    [[nodiscard]] std::uint64_t FramesReceived() const noexcept;

    void InitializePlatform(VoiceCompletion done) override;
    void SignInAnonymously(VoiceCompletion done) override;
    void InitializeVoice(VoiceCompletion done) override;
    bool IsLoggedIn() const override;
    void Login(LoginOptions options, VoiceCompletion done) override;
    void Logout(VoiceCompletion done) override;
    ActiveChannels GetActiveChannels() const override;
    void JoinGroupChannel(std::string name, ChatCapability capability, VoiceCompletion done) override;
    void JoinEchoChannel(std::string name, ChatCapability capability, VoiceCompletion done) override;
    void LeaveChannel(std::string name, VoiceCompletion done) override;
    void LeaveAllChannels(VoiceCompletion done) override;
    VoiceResult SetTransmission(std::optional<std::string> channel) override;
    VoiceResult SetInputDeviceVolume(int dB) override;
    VoiceResult SetOutputDeviceVolume(int dB) override;
    VoiceResult MuteInputDevice(bool muted) override;
    VoiceResult MuteOutputDevice(bool muted) override;
    VoiceResult EnableAcousticEchoCancellation() override;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace voice
