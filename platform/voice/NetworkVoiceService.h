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
#include "platform/voice/VoiceServiceBase.h"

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

class NetworkVoiceService final : public VoiceServiceBase {
public:
    explicit NetworkVoiceService(NetworkVoiceSettings settings);
    ~NetworkVoiceService() override;
    NetworkVoiceService(const NetworkVoiceService&) = delete;
    NetworkVoiceService& operator=(const NetworkVoiceService&) = delete;

    void InitializeVoice(VoiceCompletion done) override;
    void Login(LoginOptions options, VoiceCompletion done) override;
    void Logout(VoiceCompletion done) override;
    void LeaveChannel(std::string name, VoiceCompletion done) override;
    void LeaveAllChannels(VoiceCompletion done) override;

    /// Frames sent to the server and frames received from it, since start.
    [[nodiscard]] std::uint64_t FramesSent() const noexcept;
    [[nodiscard]] std::uint64_t FramesReceived() const noexcept;

private:
    class Impl;
    void Join(std::string name, bool echo, VoiceCompletion done) override;
    // A transmission needs a session; the server is told of it and of the microphone's mute.
    VoiceResult Allow(DeviceSetting setting, const std::string& call) override;
    void Changed(DeviceSetting setting) override;

    std::unique_ptr<Impl> m_impl;
};

}  // namespace voice
