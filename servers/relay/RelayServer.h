#pragma once
// The relay service on loopback: a name server that lists the enabled regions, and per region a
// master server (TCP, the rooms and their lockstep sessions) and an echo (UDP) for pings, each on its
// own port with the region's artificial delay and jitter. One thread runs everything (the relay's
// own, or the caller's when it is given a loop to run on); the rules live in RelayRoom and
// LockstepSession, this class moves frames between them and the sockets.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "servers/relay/RelayConfig.h"

namespace boost::asio {
class io_context;
}

namespace relay::server {

class RelayServer {
public:
    /// `clock` gives milliseconds; the default is the loop clock (the steady clock unless a test
    /// drives it). With a `loop`, the relay runs on it and starts no thread: the caller runs the loop
    /// (and calls every member) from one thread, and keeps the loop alive until the relay is gone.
    explicit RelayServer(RelayConfig config, std::function<int64_t()> clock = {},
                         boost::asio::io_context* loop = nullptr);
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    /// Binds every port and starts the thread (on a given loop: starts serving once the loop runs);
    /// false with a message when a port cannot be bound.
    bool Start(std::string& error);
    /// Closes every socket at once (as a killed relay would) and stops the thread. On a given loop,
    /// what is still queued there for the relay does nothing when it runs.
    void Stop();

    [[nodiscard]] uint16_t NameServerPort() const;
    /// The master and echo ports of a region; 0 for an unknown code.
    [[nodiscard]] uint16_t RegionPort(const std::string& code) const;
    [[nodiscard]] uint16_t PingPort(const std::string& code) const;
    [[nodiscard]] const RelayConfig& Config() const;
    /// Switches a region on or off: a region that is off is not listed, refuses logins and does not
    /// echo. Safe from any thread.
    void SetRegionEnabled(const std::string& code, bool enabled);
    /// The last confirmed tick of a room, or -1 without that room (waits for the relay's thread).
    [[nodiscard]] int32_t ConfirmedTick(const std::string& region, const std::string& room) const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace relay::server
