#pragma once
// The voice service on loopback: a control port (TCP, JSON lines) for login, channels, mute,
// transmission and the participant events, and an audio port (UDP) that forwards each speaker's Opus
// frames to the other members of the channel it transmits to. Speech is detected by level from the
// decoded frames. One thread runs everything. The wire is written down in platform/voice/VoiceWire.h.
//
// Nothing a client sends is trusted: a datagram that is short, long, foreign, of an unknown token or
// not a valid Opus frame is dropped and counted; a control line that is not JSON is refused, an
// over-long line or a client that stops reading its events ends that client's connection only.

#include <cstdint>
#include <memory>
#include <string>

namespace voice::server {

struct VoiceServerSettings {
    std::string Host = "127.0.0.1";
    /// 0 picks a free port.
    std::uint16_t ControlPort = 0;
    std::uint16_t AudioPort = 0;
    /// Control lines waiting to be written to one client before it is disconnected.
    std::size_t MaxQueuedLines = 256;
};

struct VoiceServerStats {
    std::uint64_t Forwarded = 0;  // datagrams sent to listeners
    std::uint64_t Dropped = 0;    // datagrams refused
    std::uint64_t Frames = 0;     // frames accepted from speakers
};

class VoiceServer {
public:
    explicit VoiceServer(VoiceServerSettings settings = {});
    ~VoiceServer();
    VoiceServer(const VoiceServer&) = delete;
    VoiceServer& operator=(const VoiceServer&) = delete;

    /// Binds both ports and starts the thread; false with a message when a port cannot be bound.
    bool Start(std::string& error);
    /// Closes every connection and stops the thread; safe to call twice.
    void Stop() noexcept;

    [[nodiscard]] std::uint16_t ControlPort() const noexcept;
    [[nodiscard]] std::uint16_t AudioPort() const noexcept;
    [[nodiscard]] VoiceServerStats Stats() const noexcept;
    /// "voice listening on <host>:<control port> audio udp <host>:<audio port>".
    [[nodiscard]] std::string ListeningLine() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace voice::server
