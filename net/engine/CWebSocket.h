#pragma once
// One WebSocket connection of the client (ws:// or wss://) on a socket thread of its own, or on an I/O
// loop that the caller runs from a thread of its own (CWebSocketSettings::Loop). Callbacks run on the
// socket thread, or inside the caller's loop. Writes from any thread go through one queue and leave one at a
// time, in call order. For wss:// the server's certificate is checked against the system store, or against
// the CA file or PEM text of the settings, and its name against the host.
//
// A socket is used once: Open starts the connection (resolve, TCP, TLS, WebSocket handshake, all
// within the connect time-out); Dispose ends it. No callback runs after Dispose returns.
//
// The socket's owner also runs its periodic work (pings, receipt confirmations) on the socket thread,
// through the socket's timers, so that a connection has exactly one thread of its own (none on the
// caller's loop).

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace VRAX::Engine::NetworkCommon {

class INetClock;

struct CWebSocketSettings {
    /// A PEM file of trusted certificate authorities for wss://; empty for the system store.
    std::string CaFile;
    /// PEM text of trusted certificate authorities, used instead of CaFile when set.
    std::string CaPem;
    /// The whole connection set-up, per attempt.
    std::chrono::milliseconds ConnectTimeout{10'000};
    /// The largest message accepted from the server.
    std::size_t ReadMessageMax = std::size_t{1} << 20;
    /// The I/O loop to run on, instead of a socket thread: the caller runs it (`poll()` or `run()`)
    /// from one thread, from which it also opens and disposes the socket, and keeps it alive for as
    /// long as the socket's handlers may be in it. The socket's timers are then due when their clock
    /// says, which for a clock that only moves by hand needs that clock to drive the loop clock
    /// (DriveLoopClock); every time-out of the connection is a loop timer.
    boost::asio::io_context* Loop = nullptr;
};

/// The parts of a ws:// or wss:// address.
struct CWebSocketAddress {
    bool IsSecure = false;
    std::string Host;
    std::uint16_t Port = 0;
    std::string Target = "/";

    /// Throws std::invalid_argument for anything but a ws:// or wss:// address with a host.
    [[nodiscard]] static CWebSocketAddress Parse(const std::string& uri);
};

class CWebSocket {
public:
    struct CCallbacks {
        std::function<void()> Opened;
        /// Once, when an opened or opening connection ends for any reason but Dispose.
        std::function<void()> Closed;
        std::function<void(std::vector<std::uint8_t>&& message)> Data;
        std::function<void(const std::exception& failure)> Error;
    };

    CWebSocket(CWebSocketAddress address, CWebSocketSettings settings, CCallbacks callbacks);
    ~CWebSocket();
    CWebSocket(const CWebSocket&) = delete;
    CWebSocket& operator=(const CWebSocket&) = delete;

    void Open();
    /// Queues one binary message; dropped when the socket is not open.
    void Send(std::vector<std::uint8_t> message);
    /// The same for bytes that `owner` keeps, unchanged, for as long as it lives: the socket holds on
    /// to it until they are written, so that kept bytes (a frame that may be resent) go out without a
    /// copy.
    void Send(std::shared_ptr<const void> owner, std::span<const std::uint8_t> message);
    /// Closes the connection and stops the socket thread and its timers. On a socket thread, not to be
    /// called from a callback; on the caller's loop, called from the loop's thread, also from a
    /// callback, and it returns without running the loop.
    void Dispose();

    /// Timers of one socket, by slot.
    static constexpr std::size_t TimerSlots = 2;
    /// Runs `callback` on the socket thread (or loop) at `due` from now on `clock`, then every `period` (once
    /// for a period of zero or less); a late call does not make up for the ticks it missed. Starting a slot
    /// again replaces its timer. Works before Open; nothing runs once the socket is disposed. `clock`
    /// must outlive the socket.
    void StartTimer(std::size_t slot, const INetClock& clock, std::chrono::milliseconds due,
                    std::chrono::milliseconds period, std::function<void()> callback);
    void StopTimer(std::size_t slot);
    [[nodiscard]] bool IsOpen() const noexcept;

private:
    struct CImpl;
    std::shared_ptr<CImpl> m_Impl;
};

}  // namespace VRAX::Engine::NetworkCommon
