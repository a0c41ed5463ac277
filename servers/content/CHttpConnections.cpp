/*
 * Serves HTTP connections for the httplib request handler under limits on size, time and request
 * count, either on worker threads or on a caller's Asio loop. Listen binds the port and must
 * succeed first; then Serve blocks, accepts and hands each connection to a pool, while ServeOn
 * starts an accept chain and returns. Worker connections read through LimitedStream, which
 * enforces budget and deadlines during blocking reads. Loop connections collect a whole request in
 * memory, run the handler on it and send the collected answer asynchronously. Both ways share the
 * stop flag and the cut-off counter, and Shutdown ends whichever is in use.
 */
#include "servers/content/CHttpConnections.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "net/engine/LoopClock.h"

namespace servers::content {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events` on `fd` for at most `wait`; whether they came.
bool WaitFor(int fd, short events, std::chrono::milliseconds wait) {
    pollfd poller{fd, events, 0};
    // The end time is fixed once, so waits repeated after a signal do not add up to more than
    // `wait`.
    const auto until = Clock::now() + wait;
    for (;;) {
        // Rounding up keeps a remainder such as 0.4 ms from becoming a zero wait. The clamp below
        // matters because poll takes a negative time-out as no time-out at all.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        const int ready = ::poll(&poller, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
        // Hang-ups and socket errors also count as ready, because poll reports them unasked; the
        // read or write that follows then returns the failure.
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// Fills in the numeric address and port of the peer or of the local end, without a name lookup. On
// failure `ip` stays empty and `port` 0.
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
    // A read may need the socket to become writable and a write may need it readable, so the
    // direction comes from the TLS layer and not from the caller's operation.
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
    // Nothing is owned here: the descriptor, the TLS object and the limits must all outlive the
    // stream.
    LimitedStream(int fd, SSL* ssl, const CHttpConnectionLimits& limits)
        : m_fd(fd), m_ssl(ssl), m_limits(limits) {}

    // Waits for the next request's first byte; false when none comes within the keep-alive time.
    bool WaitForRequest() {
        // Bytes of the next request may have arrived along with the previous one and sit in
        // m_buffer or inside the TLS layer, where polling the socket would not show them.
        if (m_pos < m_end || Pending()) return true;
        return WaitFor(m_fd, POLLIN, m_limits.KeepAliveTimeout);
    }
    // The TLS handshake, within the request deadline and the quiet time; false when it fails or
    // takes too long (which marks it as cut off).
    bool Handshake() {
        // Borrows the request deadline for the handshake. ServeConnection calls BeginRequest again
        // before the first request, so time spent here is not charged to it.
        BeginRequest();
        for (;;) {
            const int result = SSL_accept(m_ssl);
            if (result == 1) return true;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now());
            // The deadline does not move, so a client sending one byte at a time still runs out.
            // With a 10 s deadline and a 5 s quiet time, a wait begun at 7 s lasts at most 3 s.
            const auto wait = std::min(left, m_limits.ReadTimeout);
            if (!WaitForTls(m_ssl, m_fd, result, wait, m_limits.WriteTimeout)) {
                // Only a handshake still waiting for client bytes counts as cut off; one that
                // failed with a protocol error does not.
                m_cutOff = SSL_get_error(m_ssl, result) == SSL_ERROR_WANT_READ;
                return false;
            }
        }
    }
    // Leaves m_pos and m_end alone: bytes already buffered belong to the coming request, and read
    // charges them to its budget when it hands them out.
    void BeginRequest() {
        m_deadline = Clock::now() + m_limits.RequestDeadline;
        m_left = m_limits.MaxRequestBytes;
        m_cutOff = false;
    }
    [[nodiscard]] bool CutOff() const noexcept { return m_cutOff; }

    bool is_readable() const override { return m_pos < m_end || Pending() || WaitReadable(); }
    bool is_writable() const override { return WaitFor(m_fd, POLLOUT, m_limits.WriteTimeout); }

    ssize_t read(char* ptr, size_t size) override {
        // A request of exactly MaxRequestBytes still passes; it is the attempt to read beyond them
        // that marks it as cut off.
        if (m_left == 0) {
            m_cutOff = true;
            return -1;
        }
        // Refills only an empty buffer, so unread bytes are not overwritten. A result of 0 (closed
        // by the peer) or -1 goes to the library unchanged.
        if (m_pos == m_end) {
            const ssize_t got = m_ssl ? ReceiveTls() : Receive();
            if (got <= 0) return got;
            m_pos = 0;
            m_end = static_cast<std::size_t>(got);
        }
        // With 4096 bytes buffered, 200 asked for and 100 left in the budget, 100 are copied and
        // the next read is refused.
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
            // Without MSG_NOSIGNAL, sending to a client that has closed would raise SIGPIPE, which
            // by default ends the process. The result may be less than `size`.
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
    // Counts bytes already decrypted but not yet read; the socket itself may look idle while they
    // wait.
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
            // Reads before waiting, because the TLS layer may already hold a record that poll
            // cannot see.
            const int got = SSL_read(m_ssl, m_buffer, static_cast<int>(sizeof m_buffer));
            if (got > 0) return got;
            // The peer closed the TLS session properly, which is reported as end of stream and not
            // as an error.
            if (SSL_get_error(m_ssl, got) == SSL_ERROR_ZERO_RETURN) return 0;
            const bool wantsRead = SSL_get_error(m_ssl, got) == SSL_ERROR_WANT_READ;
            if (wantsRead ? !WaitReadable() : !WaitForTls(m_ssl, m_fd, got, {}, m_limits.WriteTimeout))
                return -1;
        }
    }
    ssize_t SendTls(const char* ptr, size_t size) {
        // OpenSSL does not define SSL_write for a length of 0.
        if (size == 0) return 0;
        // SSL_write takes an int, so one call offers at most 1 GiB and the returned count tells
        // the caller how much went out.
        const int length = static_cast<int>(std::min<size_t>(size, 1u << 30));
        for (;;) {
            // A retry after a wait must pass the same pointer and length, as OpenSSL requires, so
            // neither changes inside the loop.
            const int sent = SSL_write(m_ssl, ptr, length);
            if (sent > 0) return sent;
            if (!WaitForTls(m_ssl, m_fd, sent, m_limits.WriteTimeout, m_limits.WriteTimeout)) return -1;
        }
    }

    // Waits for more of the request within the quiet time and what is left of its deadline.
    bool WaitReadable() const {
        // With 2 s of the deadline left and a quiet time of 5 s, the wait is 2 s and running out
        // marks a cut-off. With 8 s left it is 5 s, and running out only fails the read.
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
    // Starts at 0, so a read before BeginRequest is refused.
    std::size_t m_left = 0;
    // Mutable because is_readable, const in the library's interface, can discover that the
    // deadline has passed.
    mutable bool m_cutOff = false;
    char m_buffer[4096];
    // The unread bytes are m_buffer[m_pos, m_end); equal values mean it is empty.
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

}  // namespace

CHttpConnections::CHttpConnections(CHttpConnectionLimits limits, SSL_CTX* tls)
    : m_limits(limits), m_tls(tls) {
    // Takes a reference of its own, given back in the destructor, so the context stays valid
    // whatever its creator does with theirs.
    if (m_tls) SSL_CTX_up_ref(m_tls);
}

CHttpConnections::~CHttpConnections() {
    // Comes before the descriptors are closed, because it may write to the wake pipe. On a loop it
    // also closes the connections, which hold a plain pointer to this object.
    Shutdown();
    if (m_workers && !m_workersDown) m_workers->shutdown();
    if (m_listenFd >= 0) ::close(m_listenFd);
    for (int fd : m_wake)
        if (fd >= 0) ::close(fd);
    if (m_tls) SSL_CTX_free(m_tls);
}

// Returns the bound port, or -1 on failure or when already listening. The wake pipe is made here,
// so Shutdown has something to write to before Serve begins.
int CHttpConnections::Listen(const std::string& host, int port) {
    if (m_listenFd >= 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) return -1;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    // Tries the resolved addresses, IPv4 or IPv6, in order and keeps the first that both binds and
    // listens.
    for (const addrinfo* at = found; at && m_listenFd < 0; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0) continue;
        // Lets a restarted server take its port again while old connections linger in TIME_WAIT.
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, at->ai_addr, at->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0)
            m_listenFd = fd;
        else
            ::close(fd);
    }
    ::freeaddrinfo(found);
    if (m_listenFd < 0) return -1;
    // With port 0 the system picks the number, so the real one is read back from the socket.
    std::string ip;
    int bound = 0;
    AddressOf(m_listenFd, false, ip, bound);
    // The library sends a streamed body only while it sees its listening socket open.
    svr_sock_ = m_listenFd;
    return bound;
}

void CHttpConnections::Serve() {
    // Does nothing before Listen, after Shutdown or once ServeOn has taken over.
    if (m_listenFd < 0 || m_stopping || m_loop) return;
    m_workers = std::make_unique<httplib::ThreadPool>(m_limits.Workers);
    m_serving = true;
    while (!m_stopping) {
        // The poll below has no time-out, so the wake pipe is what lets Shutdown end an idle
        // server. After a signal both revents are still 0 and the loop simply polls again.
        pollfd pollers[2] = {{m_listenFd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(pollers, 2, -1) < 0 && errno != EINTR) break;
        if (m_stopping || (pollers[1].revents & POLLIN)) break;
        if (!(pollers[0].revents & POLLIN)) continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors or memory: wait a little for some to be freed instead of spinning.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Waits on the wake pipe instead of sleeping, so a shutdown ends the pause early.
                pollfd wake{m_wake[0], POLLIN, 0};
                ::poll(&wake, 1, 100);
            }
            continue;
        }
        {
            // Registered before it is queued, so the sweep at shutdown also reaches connections
            // that no worker has picked up yet.
            std::lock_guard lock(m_mutex);
            m_open.insert(fd);
        }
        m_workers->enqueue([this, fd] {
            ServeConnection(fd);
            {
                // Removed before the close: once closed, the number can be given to a new
                // connection, and erasing it then would drop that one from the set.
                std::lock_guard lock(m_mutex);
                m_open.erase(fd);
            }
            ::close(fd);
        });
    }
    svr_sock_ = INVALID_SOCKET;
    {
        // Shuts the sockets down without closing them, since the workers still own the
        // descriptors. Blocked reads and polls return at once; the lock keeps a worker from
        // closing a descriptor during the sweep.
        std::lock_guard lock(m_mutex);
        for (int fd : m_open)
            ::shutdown(fd, SHUT_RDWR);
    }
    // Waits for the workers, so it must follow the sweep; otherwise stopping could last as long as
    // the slowest client's time-outs.
    m_workers->shutdown();
    m_workersDown = true;
    m_serving = false;
}

void CHttpConnections::Shutdown() {
    if (m_loop) return StopLoop();
    // The exchange lets only the first call write. The byte is not read back, so the pipe stays
    // readable for whichever poll in Serve looks next.
    if (m_stopping.exchange(true) || m_wake[1] < 0) return;
    const char byte = 1;
    while (::write(m_wake[1], &byte, 1) < 0 && errno == EINTR) {
    }
}

// Runs one connection from handshake to last request on a worker thread. The caller closes `fd`;
// the TLS object is freed here, before that.
void CHttpConnections::ServeConnection(int fd) {
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(nullptr, &SSL_free);
    if (m_tls) {
        // Non-blocking, so that a TLS record sent in pieces never holds a read past its deadline.
        const int flags = ::fcntl(fd, F_GETFL);
        // A null result is checked together with the other failures below, and each of them drops
        // the connection.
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
    // `left == 1` tells the library that this is the last request. With a maximum of 3, the third
    // is processed with that flag and the loop then ends.
    for (std::size_t left = m_limits.MaxRequestsPerConnection; left > 0 && !m_stopping; --left) {
        if (!stream.WaitForRequest()) break;
        stream.BeginRequest();
        bool closed = false;
        const bool answered = process_request(stream, left == 1, closed, setUp);
        // Checked before the result of process_request, because a cut-off ends the connection
        // whatever the library made of the failed read. It also skips the TLS farewell below.
        if (stream.CutOff()) {
            ++m_cutOff;
            return;
        }
        if (!answered || closed) break;
    }
    if (ssl) SSL_shutdown(ssl.get());
}

}  // namespace servers::content

// ---- serving on a caller's loop -----------------------------------------------------------------

namespace servers::content {

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using VRAX::Engine::NetworkCommon::LoopClock;
using VRAX::Engine::NetworkCommon::LoopTimer;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The length of the first request in `buffered` once all of it is there: its head up to the empty
// line, and then the body its Content-Length declares, or a chunked body up to its last chunk.
std::optional<std::size_t> CompleteRequestLength(std::string_view buffered) {
    const std::size_t headEnd = buffered.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) return std::nullopt;
    const std::size_t bodyStart = headEnd + 4;
    std::size_t bodyLength = 0;
    bool chunked = false;
    // Keeps the line end of the last header, so the search for the end of a line always succeeds
    // inside the loop.
    std::string_view head = buffered.substr(0, headEnd + 2);
    // Starts at the first line end, which skips the request line, and stops at the one that closes
    // the head.
    for (std::size_t at = head.find("\r\n"); at != std::string_view::npos && at + 2 < head.size();) {
        const std::size_t next = head.find("\r\n", at + 2);
        const std::string_view line = head.substr(at + 2, next - at - 2);
        if (StartsWithNoCase(line, "content-length:")) {
            std::string_view value = line.substr(15);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            // Holding each step at SIZE_MAX / 20 keeps the next multiplication by ten near half of
            // SIZE_MAX, so neither it nor adding bodyStart later wraps round.
            bodyLength = 0;
            for (const char c : value) {
                if (c < '0' || c > '9') break;
                // A declared length past any budget stays past it without overflowing.
                bodyLength =
                    std::min<std::size_t>(bodyLength * 10 + static_cast<std::size_t>(c - '0'), SIZE_MAX / 20);
            }
        } else if (StartsWithNoCase(line, "transfer-encoding:") &&
                   line.find("chunked") != std::string_view::npos) {
            chunked = true;
        }
        at = next;
    }
    // A chunked body takes precedence over any Content-Length, which is then ignored.
    if (chunked) {
        const std::size_t last = buffered.find("0\r\n\r\n", bodyStart);
        if (last == std::string_view::npos) return std::nullopt;
        if (last != bodyStart && buffered.substr(last - 2, 2) != "\r\n") return std::nullopt;
        // The five bytes are the zero-size chunk and its empty line. For "5\r\nhello\r\n0\r\n\r\n"
        // the marker is found at bodyStart + 10 and the result is bodyStart + 15.
        return last + 5;
    }
    // Possibly past what is buffered: the caller waits for the rest.
    return bodyStart + bodyLength;
}

// The path of a request (without its query, decoded), for the hold.
std::string RequestPath(std::string_view request) {
    // "GET /a%20b?x=1 HTTP/1.1" gives "/a b"; a plus sign is left as it is. A request line without
    // both separators gives an empty path.
    const std::size_t start = request.find(' ');
    if (start == std::string_view::npos) return {};
    const std::size_t end = request.find_first_of(" ?", start + 1);
    if (end == std::string_view::npos) return {};
    return httplib::detail::decode_url(std::string(request.substr(start + 1, end - start - 1)), false);
}

// One buffered request for the library, and the answer it writes.
class BufferedStream final : public httplib::Stream {
public:
    // Keeps a view of the request and a reference to the answer, so neither may be moved or
    // changed until the library is done.
    BufferedStream(std::string_view request, tcp::socket& socket, std::string& out)
        : m_request(request), m_socket(socket), m_out(out) {}
    bool is_readable() const override { return m_pos < m_request.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        // Past the end this returns 0, like a closed peer, so the library cannot block the loop by
        // waiting for more.
        const std::size_t n = std::min(size, m_request.size() - m_pos);
        std::memcpy(ptr, m_request.data() + m_pos, n);
        m_pos += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        // Collects the answer without touching the socket, which is why is_writable is always
        // true; CLoopConnection::Write sends it afterwards.
        m_out.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        AddressOf(m_socket.native_handle(), true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        AddressOf(m_socket.native_handle(), false, ip, port);
    }
    socket_t socket() const override { return m_socket.native_handle(); }

private:
    std::string_view m_request;
    std::size_t m_pos = 0;
    tcp::socket& m_socket;
    std::string& m_out;
};

}  // namespace

struct CHttpConnections::CLoop {
    CLoop(asio::io_context& loop, int listenFd, SSL_CTX* tls) : Loop(loop), Acceptor(loop) {
        // The acceptor must be told the address family of a descriptor it did not open itself, so
        // it is read from the bound socket.
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length);
        // The acceptor owns a copy of the descriptor; the original stays with the server.
        Acceptor.assign(address.ss_family == AF_INET6 ? tcp::v6() : tcp::v4(),
                        ::fcntl(listenFd, F_DUPFD_CLOEXEC, 0));
        if (tls) {
            // The Asio context frees the handle it is given, so it gets a reference of its own.
            SSL_CTX_up_ref(tls);
            Tls.emplace(tls);
        }
    }
    asio::io_context& Loop;
    tcp::acceptor Acceptor;
    std::optional<asio::ssl::context> Tls;
    // Keeps connections alive when they have no operation pending, as a stalled one has not; Close
    // removes them.
    std::set<std::shared_ptr<CLoopConnection>> Open;
};

// One connection as a state machine on the loop's thread. Pending handlers hold a shared pointer
// to it, so it outlives them, and they check State first because it may have been closed in the
// meantime.
struct CHttpConnections::CLoopConnection : std::enable_shared_from_this<CLoopConnection> {
    // The usual round is Waiting, Reading, Writing and back to Waiting, with Handshake before it
    // over TLS. Held repeats the question whether a complete request may be answered; Stalled
    // stays open after its answer was written.
    enum class EState { Handshake, Waiting, Reading, Held, Writing, Stalled, Closed };

    CLoopConnection(CHttpConnections& server, tcp::socket socket)
        : Server(&server), Timer(socket.get_executor()) {
        if (server.m_loop->Tls)
            Secure.emplace(std::move(socket), *server.m_loop->Tls);
        else
            Plain.emplace(std::move(socket));
    }

    tcp::socket& Socket() { return Secure ? Secure->next_layer() : *Plain; }
    const CHttpConnectionLimits& Limits() const { return Server->m_limits; }

    // Needs the object to be owned by a shared pointer already, so it cannot be part of the
    // constructor.
    void Begin() {
        if (!Secure) return WaitForRequest();
        State = EState::Handshake;
        Arm(LoopClock::now() + Limits().RequestDeadline);
        Secure->async_handshake(asio::ssl::stream_base::server,
                                [self = shared_from_this()](const boost::system::error_code& error) {
                                    if (self->State != EState::Handshake) return;
                                    if (error) return self->Close();
                                    self->WaitForRequest();
                                });
    }

    void WaitForRequest() {
        State = EState::Waiting;
        Arm(LoopClock::now() + Limits().KeepAliveTimeout);
        // Tries the buffer first: a client may have sent its next request early, and waiting for
        // new bytes would then leave it unanswered.
        if (!Answer()) Read();
    }

    void Read() {
        // One read at a time, since they all fill the same Chunk.
        if (Reading) return;
        Reading = true;
        auto done = [self = shared_from_this()](const boost::system::error_code& error, std::size_t n) {
            self->Reading = false;
            if (self->State == EState::Closed) return;
            if (error) return self->Close();
            self->Received(n);
        };
        if (Secure)
            Secure->async_read_some(asio::buffer(Chunk), std::move(done));
        else
            Plain->async_read_some(asio::buffer(Chunk), std::move(done));
    }

    void Received(std::size_t n) {
        const auto now = LoopClock::now();
        // The deadline counts from the first bytes of a request, not from the idle time before it.
        if (State == EState::Waiting) {
            State = EState::Reading;
            RequestStart = now;
        }
        Buffered.append(Chunk.data(), n);
        LastByte = now;
        if (State != EState::Reading) return;  // bytes of a later request, kept for it
        if (!Answer()) {
            // Checked only while the request is incomplete; Answer checks the length of a complete
            // one itself.
            if (Buffered.size() > Limits().MaxRequestBytes) return CutOff();
            ArmReading();
            Read();
        }
    }

    void ArmReading() {
        Arm(std::min(RequestStart + Limits().RequestDeadline, LastByte + Limits().ReadTimeout));
    }

    // Answers the buffered request once it is complete; false while it is not.
    bool Answer() {
        const std::optional<std::size_t> length = CompleteRequestLength(Buffered);
        if (!length || *length > Buffered.size()) {
            // A declared length beyond the budget ends the request at once, without waiting for
            // its body.
            if (length && *length > Limits().MaxRequestBytes) CutOff();
            return State == EState::Closed;
        }
        if (*length > Limits().MaxRequestBytes) {
            CutOff();
            return true;
        }
        if (State == EState::Waiting) RequestStart = LastByte = LoopClock::now();
        const std::string_view request(Buffered.data(), *length);
        // Asked before the handler runs, with the request left in Buffered. A held one is asked
        // about again after 1 ms by way of Due, and does not use up any of RequestsLeft.
        if (Server->m_held && !Server->m_stopping && Server->m_held(RequestPath(request))) {
            State = EState::Held;
            Arm(LoopClock::now() + std::chrono::milliseconds(1));
            return true;
        }
        --RequestsLeft;
        bool closed = false;
        Out.clear();
        // Cleared before and after the handler runs, so a call to StallAnswer applies to this
        // answer alone.
        Server->m_stallAnswer = false;
        BufferedStream stream(request, Socket(), Out);
        // The handler runs to its end here on the loop's thread, so the loop does nothing else
        // meanwhile.
        const bool answered =
            Server->Process(stream, RequestsLeft == 0, closed, Secure ? Secure->native_handle() : nullptr);
        const bool stall = Server->m_stallAnswer;
        Server->m_stallAnswer = false;
        // Only after Process, because `request` points into this string. With 60 bytes buffered
        // and a request of 42, the 18 left over begin the next one.
        Buffered.erase(0, *length);
        CloseAfter = !answered || closed || RequestsLeft == 0;
        Write(stall);
        return true;
    }

    void Write(bool stall) {
        State = EState::Writing;
        // One limit covers the whole answer; progress on part of it does not extend it.
        Arm(LoopClock::now() + Limits().WriteTimeout);
        auto done = [self = shared_from_this(), stall](const boost::system::error_code& error, std::size_t) {
            if (self->State != EState::Writing) return;
            if (error) return self->Close();
            if (stall) {
                // With neither a read nor a timer pending, the connection now stays open until
                // StopLoop closes it.
                self->State = EState::Stalled;
                self->Timer.cancel();
                return;
            }
            if (self->CloseAfter) return self->Close();
            self->WaitForRequest();
        };
        // The write refers to Out without copying it, so Out must stay unchanged until the handler
        // runs; Answer, which clears it, is not called while writing.
        if (Secure)
            asio::async_write(*Secure, asio::buffer(Out), std::move(done));
        else
            asio::async_write(*Plain, asio::buffer(Out), std::move(done));
    }

    void Arm(LoopClock::time_point due) {
        Timer.expires_at(due);
        Timer.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
            // A cancelled wait arrives with an error and is ignored.
            if (!error) self->Due();
        });
    }

    void Due() {
        const auto now = LoopClock::now();
        switch (State) {
            case EState::Handshake:
                return CutOff();
            case EState::Reading:
                // Checks the time again, because bytes may have arrived after this wait was due
                // but before it ran.
                if (now < std::min(RequestStart + Limits().RequestDeadline, LastByte + Limits().ReadTimeout))
                    return ArmReading();
                // Past its deadline the request is cut off; silent for the quiet time, the connection
                // is closed.
                if (RequestStart + Limits().RequestDeadline <= LastByte + Limits().ReadTimeout)
                    return CutOff();
                return Close();
            case EState::Held:
                // Back to Waiting so that Answer looks at the buffered request afresh; if it is
                // still held, Answer sets Held and the timer again.
                State = EState::Waiting;
                if (!Answer()) Read();
                return;
            case EState::Waiting:
            case EState::Writing:
                return Close();
            case EState::Stalled:
            case EState::Closed:
                return;
        }
    }

    void CutOff() {
        ++Server->m_cutOff;
        Close();
    }

    void Close() {
        if (State == EState::Closed) return;
        // Set before anything is cancelled, so handlers that run later see Closed and leave the
        // server alone.
        State = EState::Closed;
        Timer.cancel();
        boost::system::error_code ignored;
        Socket().shutdown(tcp::socket::shutdown_both, ignored);
        Socket().close(ignored);
        // The caller's own reference keeps the object alive through this erase.
        Server->m_loop->Open.erase(shared_from_this());
    }

    // Valid until Closed: the server closes its open connections before it goes away.
    CHttpConnections* Server;
    std::optional<tcp::socket> Plain;
    std::optional<asio::ssl::stream<tcp::socket>> Secure;
    LoopTimer Timer;
    EState State = EState::Waiting;
    std::array<char, 4096> Chunk{};
    bool Reading = false;
    std::string Buffered;
    std::string Out;
    LoopClock::time_point RequestStart{};
    LoopClock::time_point LastByte{};
    // Accept sets this before Begin; from 0, the first decrement in Answer would wrap round.
    std::size_t RequestsLeft = 0;
    bool CloseAfter = false;
};

bool CHttpConnections::Process(httplib::Stream& stream, bool last, bool& closed, void* ssl) {
    const auto setUp = [ssl](httplib::Request& request) { request.ssl = static_cast<SSL*>(ssl); };
    return process_request(stream, last, closed, setUp);
}

void CHttpConnections::ServeOn(asio::io_context& loop) {
    // The same conditions as in Serve, so a server runs in one way only. Setting m_loop also makes
    // Shutdown take the StopLoop path.
    if (m_listenFd < 0 || m_stopping || m_serving) return;
    m_loop = std::make_shared<CLoop>(loop, m_listenFd, m_tls);
    m_serving = true;
    Accept();
}

void CHttpConnections::Accept() {
    // The loop may run this after the server is gone; it holds the loop part only.
    m_loop->Acceptor.async_accept(
        [this, loop = std::weak_ptr(m_loop)](const boost::system::error_code& error, tcp::socket socket) {
            // Must come before any use of `this`: if the loop part is gone, so is the server, and
            // m_stopping may not be read.
            const auto alive = loop.lock();
            if (!alive || error == asio::error::operation_aborted || m_stopping) return;
            // Other accept errors cost only that one connection; the chain goes on with the next
            // Accept.
            if (!error) {
                auto connection = std::make_shared<CLoopConnection>(*this, std::move(socket));
                connection->RequestsLeft = m_limits.MaxRequestsPerConnection;
                // Added before Begin, so that a Close from inside it finds the entry to remove.
                alive->Open.insert(connection);
                connection->Begin();
            }
            Accept();
        });
}

void CHttpConnections::StopLoop() {
    if (m_stopping.exchange(true)) return;
    svr_sock_ = INVALID_SOCKET;
    boost::system::error_code ignored;
    m_loop->Acceptor.close(ignored);
    // Walks a copy, because Close erases from Open and would invalidate the iterator.
    for (const auto& connection : std::set(m_loop->Open))
        connection->Close();
    m_serving = false;
}

// Only connections on a loop ask this. It gets the decoded path and is called about every
// millisecond for each held request, so it should be quick and must not block.
void CHttpConnections::SetHold(std::function<bool(const std::string& path)> held) {
    m_held = std::move(held);
}

void CHttpConnections::StallAnswer() noexcept {
    // Has an effect only when called from a handler during Process on the loop, since Answer
    // clears the flag before and after.
    m_stallAnswer = true;
}

}  // namespace servers::content
