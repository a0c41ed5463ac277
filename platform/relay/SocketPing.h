#pragma once
// One UDP ping to a region's echo: send, then poll until the echo comes back. One ping is in flight
// at a time; the object does not time out by itself (its caller decides how long to wait).

#include <cstdint>
#include <functional>
#include <string>

namespace relay {

/// A ping to an address that is polled until done; one ping in flight.
class IPing {
public:
    virtual ~IPing() = default;
    /// False when the ping could not be sent.
    virtual bool StartPing(const std::string& address) = 0;
    /// Polls; true once the answer has come (or the ping failed to start).
    virtual bool Done() = 0;
    [[nodiscard]] virtual bool Successful() const = 0;
    virtual void Dispose() = 0;
};

class SocketPing : public IPing {
public:
    /// Pings go to `port` at the address given to StartPing; `clock` gives milliseconds.
    explicit SocketPing(uint16_t port, std::function<int64_t()> clock = {});
    ~SocketPing() override;
    SocketPing(const SocketPing&) = delete;
    SocketPing& operator=(const SocketPing&) = delete;

    /// Sends a ping to a numeric IPv4 or IPv6 address; false when the address is not one or the
    /// send fails (the ping is then done and unsuccessful).
    bool StartPing(const std::string& address) override;
    /// Polls for the echo; true once it has arrived (or the ping failed to start).
    bool Done() override;
    [[nodiscard]] bool Successful() const noexcept override { return m_successful; }
    /// Milliseconds from the send to the echo, -1 before it came.
    [[nodiscard]] int64_t RoundTripMs() const noexcept { return m_rttMs; }
    /// Closes the socket; a later StartPing opens a new one.
    void Dispose() override;

private:
    uint16_t m_port;
    std::function<int64_t()> m_clock;
    int m_socket = -1;
    uint32_t m_sequence = 0;
    int64_t m_sentMs = 0;
    int64_t m_rttMs = -1;
    bool m_done = true;
    bool m_successful = false;
};

/// Milliseconds of the steady clock.
[[nodiscard]] int64_t SteadyMilliseconds();

}  // namespace relay
