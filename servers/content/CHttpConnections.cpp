#include "servers/content/CHttpConnections.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace servers::content {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events` on `fd` for at most `wait`; whether they came.
bool WaitFor(int fd, short events, std::chrono::milliseconds wait) {
    pollfd poller{fd, events, 0};
    const auto until = Clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        const int ready = ::poll(&poller, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

void AddressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    ip.clear();
    port = 0;
    if ((peer ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length)) != 0) return;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (::getnameinfo(raw, length, host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

// Waits for what the TLS layer asked for after `result`; false for an error or when the wait
// runs out (`readWait` for a read, the write time-out for a write).
bool WaitForTls(SSL* ssl, int fd, int result, std::chrono::milliseconds readWait,
                std::chrono::milliseconds writeWait) {
    switch (SSL_get_error(ssl, result)) {
        case SSL_ERROR_WANT_READ:
            return readWait.count() > 0 && WaitFor(fd, POLLIN, readWait);
        case SSL_ERROR_WANT_WRITE:
            return WaitFor(fd, POLLOUT, writeWait);
        default:
            return false;
    }
}

// A connection's stream for one request at a time, plain or over TLS: reads are buffered, and a
// request's reads stop at its byte budget and its deadline, which mark the request as cut off.
class LimitedStream final : public httplib::Stream {
public:
    LimitedStream(int fd, SSL* ssl, const CHttpConnectionLimits& limits)
        : m_fd(fd), m_ssl(ssl), m_limits(limits) {}

    // Waits for the next request's first byte; false when none comes within the keep-alive time.
    bool WaitForRequest() {
        if (m_pos < m_end || Pending()) return true;
        return WaitFor(m_fd, POLLIN, m_limits.KeepAliveTimeout);
    }
    // The TLS handshake, within the request deadline and the quiet time; false when it fails or
    // takes too long (which marks it as cut off).
    bool Handshake() {
        BeginRequest();
        for (;;) {
            const int result = SSL_accept(m_ssl);
            if (result == 1) return true;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now());
            const auto wait = std::min(left, m_limits.ReadTimeout);
            if (!WaitForTls(m_ssl, m_fd, result, wait, m_limits.WriteTimeout)) {
                m_cutOff = SSL_get_error(m_ssl, result) == SSL_ERROR_WANT_READ;
                return false;
            }
        }
    }
    void BeginRequest() {
        m_deadline = Clock::now() + m_limits.RequestDeadline;
        m_left = m_limits.MaxRequestBytes;
        m_cutOff = false;
    }
    [[nodiscard]] bool CutOff() const noexcept { return m_cutOff; }

    bool is_readable() const override { return m_pos < m_end || Pending() || WaitReadable(); }
    bool is_writable() const override { return WaitFor(m_fd, POLLOUT, m_limits.WriteTimeout); }

    ssize_t read(char* ptr, size_t size) override {
        if (m_left == 0) {
            m_cutOff = true;
            return -1;
        }
        if (m_pos == m_end) {
            const ssize_t got = m_ssl ? ReceiveTls() : Receive();
            if (got <= 0) return got;
            m_pos = 0;
            m_end = static_cast<std::size_t>(got);
        }
        const std::size_t n = std::min({size, m_end - m_pos, m_left});
        std::memcpy(ptr, m_buffer + m_pos, n);
        m_pos += n;
        m_left -= n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (m_ssl) return SendTls(ptr, size);
        if (!is_writable()) return -1;
        ssize_t sent = 0;
        do {
            sent = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        AddressOf(m_fd, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        AddressOf(m_fd, false, ip, port);
    }
    socket_t socket() const override { return m_fd; }

private:
    [[nodiscard]] bool Pending() const { return m_ssl && SSL_pending(m_ssl) > 0; }

    ssize_t Receive() {
        if (!WaitReadable()) return -1;
        ssize_t got = 0;
        do {
            got = ::recv(m_fd, m_buffer, sizeof m_buffer, 0);
        } while (got < 0 && errno == EINTR);
        return got;
    }
    // A TLS record may arrive in pieces: the read is retried as the TLS layer asks, each wait
    // within the quiet time and the deadline.
    ssize_t ReceiveTls() {
        for (;;) {
            const int got = SSL_read(m_ssl, m_buffer, static_cast<int>(sizeof m_buffer));
            if (got > 0) return got;
            if (SSL_get_error(m_ssl, got) == SSL_ERROR_ZERO_RETURN) return 0;
            const bool wantsRead = SSL_get_error(m_ssl, got) == SSL_ERROR_WANT_READ;
            if (wantsRead ? !WaitReadable() : !WaitForTls(m_ssl, m_fd, got, {}, m_limits.WriteTimeout))
                return -1;
        }
    }
    ssize_t SendTls(const char* ptr, size_t size) {
        if (size == 0) return 0;
        const int length = static_cast<int>(std::min<size_t>(size, 1u << 30));
        for (;;) {
            const int sent = SSL_write(m_ssl, ptr, length);
            if (sent > 0) return sent;
            if (!WaitForTls(m_ssl, m_fd, sent, m_limits.WriteTimeout, m_limits.WriteTimeout)) return -1;
        }
    }

    // Waits for more of the request within the quiet time and what is left of its deadline.
    bool WaitReadable() const {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now());
        if (left.count() <= 0) {
            m_cutOff = true;
            return false;
        }
        if (WaitFor(m_fd, POLLIN, std::min(left, m_limits.ReadTimeout))) return true;
        // A wait that the deadline shortened ends the request; one that ran its quiet time, the
        // connection.
        if (left <= m_limits.ReadTimeout) m_cutOff = true;
        return false;
    }

    int m_fd;
    SSL* m_ssl;  // none for plain HTTP
    const CHttpConnectionLimits& m_limits;
    Clock::time_point m_deadline = Clock::now();
    std::size_t m_left = 0;
    mutable bool m_cutOff = false;
    char m_buffer[4096];
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

}  // namespace

CHttpConnections::CHttpConnections(CHttpConnectionLimits limits, SSL_CTX* tls)
    : m_limits(limits), m_tls(tls) {
    if (m_tls) SSL_CTX_up_ref(m_tls);
}

CHttpConnections::~CHttpConnections() {
    Shutdown();
    if (m_workers && !m_workersDown) m_workers->shutdown();
    if (m_listenFd >= 0) ::close(m_listenFd);
    for (int fd : m_wake)
        if (fd >= 0) ::close(fd);
    if (m_tls) SSL_CTX_free(m_tls);
}

int CHttpConnections::Listen(const std::string& host, int port) {
    if (m_listenFd >= 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) return -1;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    for (const addrinfo* at = found; at && m_listenFd < 0; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0) continue;
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, at->ai_addr, at->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0)
            m_listenFd = fd;
        else
            ::close(fd);
    }
    ::freeaddrinfo(found);
    if (m_listenFd < 0) return -1;
    std::string ip;
    int bound = 0;
    AddressOf(m_listenFd, false, ip, bound);
    m_workers = std::make_unique<httplib::ThreadPool>(m_limits.Workers);
    // The library sends a streamed body only while it sees its listening socket open.
    svr_sock_ = m_listenFd;
    return bound;
}

void CHttpConnections::Serve() {
    if (m_listenFd < 0 || m_stopping) return;
    m_serving = true;
    while (!m_stopping) {
        pollfd pollers[2] = {{m_listenFd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(pollers, 2, -1) < 0 && errno != EINTR) break;
        if (m_stopping || (pollers[1].revents & POLLIN)) break;
        if (!(pollers[0].revents & POLLIN)) continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors or memory: wait a little for some to be freed instead of spinning.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                pollfd wake{m_wake[0], POLLIN, 0};
                ::poll(&wake, 1, 100);
            }
            continue;
        }
        {
            std::lock_guard lock(m_mutex);
            m_open.insert(fd);
        }
        m_workers->enqueue([this, fd] {
            ServeConnection(fd);
            {
                std::lock_guard lock(m_mutex);
                m_open.erase(fd);
            }
            ::close(fd);
        });
    }
    svr_sock_ = INVALID_SOCKET;
    {
        std::lock_guard lock(m_mutex);
        for (int fd : m_open)
            ::shutdown(fd, SHUT_RDWR);
    }
    m_workers->shutdown();
    m_workersDown = true;
    m_serving = false;
}

void CHttpConnections::Shutdown() {
    if (m_stopping.exchange(true) || m_wake[1] < 0) return;
    const char byte = 1;
    while (::write(m_wake[1], &byte, 1) < 0 && errno == EINTR) {
    }
}

void CHttpConnections::ServeConnection(int fd) {
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(nullptr, &SSL_free);
    if (m_tls) {
        // Non-blocking, so that a TLS record sent in pieces never holds a read past its deadline.
        const int flags = ::fcntl(fd, F_GETFL);
        ssl.reset(SSL_new(m_tls));
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 || !ssl ||
            SSL_set_fd(ssl.get(), fd) != 1)
            return;
    }
    LimitedStream stream(fd, ssl.get(), m_limits);
    if (ssl && !stream.Handshake()) {
        if (stream.CutOff()) ++m_cutOff;
        return;
    }
    const auto setUp = [raw = ssl.get()](httplib::Request& request) { request.ssl = raw; };
    for (std::size_t left = m_limits.MaxRequestsPerConnection; left > 0 && !m_stopping; --left) {
        if (!stream.WaitForRequest()) break;
        stream.BeginRequest();
        bool closed = false;
        const bool answered = process_request(stream, left == 1, closed, setUp);
        if (stream.CutOff()) {
            ++m_cutOff;
            return;
        }
        if (!answered || closed) break;
    }
    if (ssl) SSL_shutdown(ssl.get());
}

}  // namespace servers::content
