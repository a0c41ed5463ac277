#pragma once
// The voice service over the network, as served by servers/voice: the control connection carries the
// session, the channels and the participant events; the audio socket sends the microphone's Opus
// frames to the channel that is transmitted to and receives the other participants' frames, which
// are mixed with their local volumes into the playback. One thread of its own runs the sockets and
// the 20 ms audio clock, or the caller's I/O loop does (NetworkVoiceSettings::loop); completions and
// events are raised on that thread, or inside the caller's loop.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/voice/AudioIo.h"
#include "platform/voice/VoiceServiceBase.h"

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace voice {

struct NetworkVoiceSettings {
    std::string host = "127.0.0.1";
    std::uint16_t controlPort = 0;
    /// Silence and no playback when not given.
    std::unique_ptr<IAudioInput> input;
    std::unique_ptr<IAudioOutput> output;
    /// Frames buffered per speaker before playback; older frames are dropped beyond it.
    std::size_t maxBufferedFrames = 8;
    /// The I/O loop to run on, instead of a thread of the service's own: the caller runs it from one
    /// thread, from which it also makes and destroys the service, and keeps it alive for as long as
    /// the service's handlers may be in it. The audio clock is a loop timer, due on the clock that
    /// drives the loop clock (DriveLoopClock), or else the steady clock.
    boost::asio::io_context* loop = nullptr;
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

    std::shared_ptr<Impl> m_impl;
};

}  // namespace voice
