/*
 * Measures a UDP round trip without blocking: StartPing sends an eight-byte packet, and Done,
 * called repeatedly, drains the socket until a matching echo arrives. The two share the socket,
 * the sequence number and the send time, so a new StartPing replaces the ping in flight. Done also
 * reports true for a ping that never left, so the caller needs Successful to tell an echo from a
 * failed start.
 */
#include "platform/relay/SocketPing.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>

namespace relay {

namespace {

constexpr uint32_t kMagic = 0x50494E47;  // "PING"

// Lowest byte first whatever the host's byte order: 0x50494E47 goes out as 47 4E 49 50.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SocketPing::SocketPing(uint16_t port, std::function<int64_t()> clock)
    : m_port(port), m_clock(clock ? std::move(clock) : std::function<int64_t()>(SteadyMilliseconds)) {}

SocketPing::~SocketPing() {
    Dispose();
}

void SocketPing::Dispose() {
    if (m_socket >= 0) ::close(m_socket);
    m_socket = -1;
}

bool SocketPing::StartPing(const std::string& address) {
    // Set to finished and failed up front, so that each early return below leaves Done true and
    // Successful false.
    m_done = true;
    m_successful = false;
    m_rttMs = -1;
    sockaddr_storage to{};
    socklen_t length = 0;
    int family = AF_INET;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&to);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&to);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(m_port);
        length = sizeof(sockaddr_in);
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        family = AF_INET6;
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(m_port);
        length = sizeof(sockaddr_in6);
    } else {
        return false;
    }
    // Closing the previous ping's socket also discards echoes still queued on it.
    Dispose();
    m_socket = ::socket(family, SOCK_DGRAM, 0);
    if (m_socket < 0) return false;
    ::fcntl(m_socket, F_SETFL, ::fcntl(m_socket, F_GETFL, 0) | O_NONBLOCK);
    std::array<uint8_t, 8> packet{};
    Put32(packet.data(), kMagic);
    Put32(packet.data() + 4, ++m_sequence);
    m_sentMs = m_clock();
    if (::sendto(m_socket, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), length) !=
        static_cast<ssize_t>(packet.size()))
        return false;
    m_done = false;
    return true;
}

bool SocketPing::Done() {
    if (m_done) return true;
    std::array<uint8_t, 64> packet{};
    for (;;) {
        const ssize_t n = ::recv(m_socket, packet.data(), packet.size(), 0);
        if (n < 0) return false;  // nothing yet (or an error: the caller's wait runs out)
        // Other datagrams are dropped and the loop reads on. The buffer is larger than a ping, so
        // a longer datagram shows its real size instead of being cut to a matching eight bytes.
        if (n == 8 && Get32(packet.data()) == kMagic && Get32(packet.data() + 4) == m_sequence) {
            m_rttMs = m_clock() - m_sentMs;
            m_successful = true;
            m_done = true;
            return true;
        }
    }
}

}  // namespace relay
