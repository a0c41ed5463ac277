#pragma once
// The voice service on loopback: a control port (TCP, JSON lines) for login, channels, mute,
// transmission and the participant events, and an audio port (UDP) that forwards each speaker's Opus
// frames to the other members of the channel it transmits to. Speech is detected by level from the
// decoded frames. One thread runs everything (the server's own, or the caller's when it is given a
// loop to run on). The wire is written down in platform/voice/VoiceWire.h.
//
// Nothing a client sends is trusted: a datagram that is short, long, foreign, of an unknown token or
// not a valid Opus frame is dropped and counted; a control line that is not JSON is refused, an
// over-long line or a client that stops reading its events ends that client's connection only.

#include <cstdint>
#include <memory>
#include <string>

namespace boost::asio {
class io_context;
}

namespace voice::server {

struct VoiceServerSettings {
    std::string Host = "127.0.0.1";
    /// 0 picks a free port.
    std::uint16_t ControlPort = 0;
    std::uint16_t AudioPort = 0;
    /// Control lines waiting to be written to one client before it is disconnected.
    std::size_t MaxQueuedLines = 256;
    /// When set, the server runs on this loop and starts no thread: the caller runs the loop and calls
    /// Start and Stop from its thread, and keeps the loop alive until the server is gone.
    boost::asio::io_context* Loop = nullptr;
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

    /// Binds both ports and starts the thread (on a given loop: serves once the caller runs it);
    /// false with a message when a port cannot be bound.
    bool Start(std::string& error);
    /// Closes every connection and stops the thread; safe to call twice. On a given loop, what is
    /// still queued there for the server does nothing when it runs.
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
