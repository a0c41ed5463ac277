#pragma once
// The connection layer under the content host's handlers, for plain HTTP and for HTTPS: it accepts
// the connections itself (and makes the TLS handshake) and hands the HTTP library one request at a
// time over a stream that bounds what a request may send before it is answered. The library reads
// the request line and every header before any handler sees the request, so without these bounds a
// client sending endless or huge headers keeps a worker and its memory for as long as it likes. A
// request (or a handshake) that reads past its byte budget or its deadline is cut off: the
// connection is closed.
//
// It serves either with worker threads (Serve) or on a caller's I/O loop (ServeOn): there each
// connection is read into a buffer, a request is handed to the library only once it is complete
// (within the same budget and deadlines, kept on the loop clock), and its answer is written back.

#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace boost::asio {
class io_context;
}

namespace servers::content {

struct CHttpConnectionLimits {
    // Bytes a request may send before its answer: request line, headers and body together.
    std::size_t MaxRequestBytes = 64 * 1024;
    // Time from a request's first byte to the end of what it sends, and from a connection's
    // acceptance to the end of its TLS handshake.
    std::chrono::milliseconds RequestDeadline{10000};
    // Quiet time allowed within a request, and between a connection's requests.
    std::chrono::milliseconds ReadTimeout{5000};
    std::chrono::milliseconds KeepAliveTimeout{1000};
    std::chrono::milliseconds WriteTimeout{10000};
    std::size_t MaxRequestsPerConnection = 5;
    std::size_t Workers = 256;
};

class CHttpConnections final : public httplib::Server {
public:
    explicit CHttpConnections(CHttpConnectionLimits limits) : m_limits(limits) {}
    // Serves HTTPS with `tls`, which holds the certificate and key (a reference is taken).
    CHttpConnections(CHttpConnectionLimits limits, SSL_CTX* tls);
    ~CHttpConnections() override;
    CHttpConnections(const CHttpConnections&) = delete;
    CHttpConnections& operator=(const CHttpConnections&) = delete;

    // Binds `host`:`port` (0: any free port) and listens; the bound port, or -1.
    int Listen(const std::string& host, int port);
    // Accepts and serves until Shutdown; returns at once when not listening.
    void Serve();
    // Accepts and serves on `loop`, whose thread the caller runs, instead of Serve; returns at once.
    // The caller keeps the loop alive until this is destroyed and calls Shutdown from its thread.
    void ServeOn(boost::asio::io_context& loop);
    // Ends Serve, cuts the open connections and waits for their workers (on a loop: closes them).
    void Shutdown();
    // On a loop, a complete request whose path this holds for waits unanswered until it no longer
    // does or the server shuts down (a handler there cannot wait, as the loop would wait with it).
    void SetHold(std::function<bool(const std::string& path)> held);
    // Called by a content provider on a loop instead of waiting: what the answer has so far is
    // sent, and the connection then stays open and silent until the server shuts down.
    void StallAnswer() noexcept;
    [[nodiscard]] bool OnLoop() const noexcept { return m_loop != nullptr; }
    [[nodiscard]] bool IsServing() const noexcept { return m_serving; }
    // Requests cut off for sending too much or too slowly, since the start.
    [[nodiscard]] int CutOff() const noexcept { return m_cutOff; }

private:
    struct CLoop;
    struct CLoopConnection;

    void ServeConnection(int fd);
    void StopLoop();
    void Accept();
    // One complete request read by the loop, answered into the stream.
    bool Process(httplib::Stream& stream, bool last, bool& closed, void* ssl);

    CHttpConnectionLimits m_limits;
    SSL_CTX* m_tls = nullptr;
    int m_listenFd = -1;
    int m_wake[2] = {-1, -1};  // written to end the accept loop
    std::atomic<bool> m_serving{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_cutOff{0};
    std::unique_ptr<httplib::TaskQueue> m_workers;
    bool m_workersDown = false;
    std::mutex m_mutex;
    std::set<int> m_open;  // connections being served
    std::shared_ptr<CLoop> m_loop;
    std::function<bool(const std::string&)> m_held;
    bool m_stallAnswer = false;
};

}  // namespace servers::content
