#include "servers/content/CContentHost.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "servers/content/CContentCatalogue.h"
#include "servers/resource/CResourceServer.h"
#include "servers/resource/CTestCertificateAuthority.h"

using servers::content::CContentCatalogue;
using servers::content::CContentHost;

TEST(CContentCatalogueTest, MapsUrlPathsIntoTheirFoldersOnly) {
    const std::filesystem::path root = "/srv/content";
    struct Case {
        const char* url;
        const char* file;  // "" for refused
    };
    const Case cases[] = {
        {"/refs/1001.refs", "/srv/content/1001.refs"},
        {"/av/5.av", "/srv/content/av/5.av"},
        {"/bundles/5/icons", "/srv/content/bundles/5/icons"},
        {"/bundles/5/sub/nested.bundle", "/srv/content/bundles/5/sub/nested.bundle"},
        {"/loc/17.zip", "/srv/content/loc/17.zip"},
        {"/refs/../1001.refs", ""},
        {"/refs/1001.zip", ""},
        {"/av/5.refs", ""},
        {"/bundles/../bundles.stamp", ""},
        {"/bundles//etc/passwd", ""},
        {"/bundles/5/a\\b", ""},
        {"/other/x", ""},
        {"/", ""},
    };
    for (const Case& c : cases) {
        const auto file = CContentCatalogue::Resolve(root, c.url);
        EXPECT_EQ(file ? file->string() : std::string(), c.file) << c.url;
    }
}

TEST(CContentHostTest, ServesTheBuiltContentAndCountsEveryRequest) {
    CContentHost host({"127.0.0.1", 0, GAME_CONTENT_DIR});
    host.Start();
    std::printf("content host listening on %s\n", host.BaseUrl().c_str());
    httplib::Client client("127.0.0.1", host.Port());
    client.set_read_timeout(10, 0);

    const auto refs = client.Get("/refs/1001.refs");
    ASSERT_TRUE(refs);
    EXPECT_EQ(refs->status, 200);
    EXPECT_TRUE(refs->body.starts_with("PK"));
    const auto list = client.Get("/av/5.av?t=123");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    EXPECT_NE(list->body.find(",icons,"), std::string::npos);
    EXPECT_EQ(host.RequestCount("/av/5.av"), 1);  // the query is not part of the key

    host.FailFirst("/bundles/5/fx", 2, 503);
    EXPECT_EQ(client.Get("/bundles/5/fx")->status, 503);
    EXPECT_EQ(client.Get("/bundles/5/fx")->status, 503);
    EXPECT_EQ(client.Get("/bundles/5/fx")->status, 200);
    host.SetNotFound("/bundles/5/fx");
    EXPECT_EQ(client.Get("/bundles/5/fx")->status, 404);
    host.ServeBytes("/bundles/9/made", {'m', 'a', 'd', 'e'});
    EXPECT_EQ(client.Get("/bundles/9/made")->body, "made");
    EXPECT_EQ(client.Get("/bundles/9/missing")->status, 404);
    EXPECT_EQ(host.RequestCount("/bundles/5/fx"), 4);
    EXPECT_EQ(host.TotalRequests(), 8);

    const std::string original = client.Get("/bundles/5/texts")->body;
    host.SetCorrupted("/bundles/5/texts");
    const std::string corrupted = client.Get("/bundles/5/texts")->body;
    EXPECT_EQ(corrupted.size(), original.size());
    EXPECT_NE(corrupted, original);

    host.Reset();
    EXPECT_EQ(host.TotalRequests(), 0);
    EXPECT_EQ(client.Get("/bundles/5/fx")->status, 200);
    host.Stop();
}

namespace {

using servers::content::CContentHostSettings;

// A raw connection to the host, for requests no HTTP client would send: plain TCP, or TLS over it
// once the handshake is made (`tls`). A TLS host reached without `tls` sees a connection that never
// starts its handshake.
class RawSocket {
public:
    explicit RawSocket(int port, bool tls = false) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        const timeval wait{10, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        if (tls && m_fd >= 0) {
            // What the host's certificate says is not under test here, only how it bounds requests.
            m_context.reset(SSL_CTX_new(TLS_client_method()));
            m_ssl.reset(m_context ? SSL_new(m_context.get()) : nullptr);
            if (!m_ssl || SSL_set_fd(m_ssl.get(), m_fd) != 1 || SSL_connect(m_ssl.get()) != 1) {
                m_ssl.reset();
                ::close(m_fd);
                m_fd = -1;
            }
        }
    }
    ~RawSocket() {
        m_ssl.reset();
        if (m_fd >= 0) ::close(m_fd);
    }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;
    bool Send(std::string_view text) {
        if (m_fd < 0) return false;
        if (m_ssl)
            return text.empty() || SSL_write(m_ssl.get(), text.data(), static_cast<int>(text.size())) ==
                                       static_cast<int>(text.size());
        return ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // The status line of the answer, or empty when the connection ends or the wait runs out first.
    std::string StatusLine() {
        std::string text;
        char c = 0;
        while (text.size() < 200 && Receive(&c, 1) == 1 && c != '\r')
            text += c;
        return text;
    }
    // Whether the host closes the connection within `wait`; what it answers first is read and dropped.
    bool ClosedWithin(std::chrono::milliseconds wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            const bool buffered = m_ssl && SSL_pending(m_ssl.get()) > 0;
            pollfd poller{m_fd, POLLIN | POLLRDHUP, 0};
            if (!buffered && ::poll(&poller, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            if (Receive(buffer, sizeof buffer) <= 0) return true;
        }
    }

private:
    long Receive(char* into, std::size_t size) {
        if (m_ssl) return SSL_read(m_ssl.get(), into, static_cast<int>(size));
        return ::recv(m_fd, into, size, 0);
    }

    int m_fd;
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> m_context{nullptr, &SSL_CTX_free};
    std::unique_ptr<SSL, decltype(&SSL_free)> m_ssl{nullptr, &SSL_free};
};

// The host as it serves plain HTTP or, with a certificate of a test authority, HTTPS; and a
// well-behaved client of it, which trusts that authority.
class HostUnderTest {
public:
    HostUnderTest(bool tls, CContentHostSettings settings) : Tls(tls) {
        // A write to a connection the host has closed must fail, not end the test.
        std::signal(SIGPIPE, SIG_IGN);
        if (tls) {
            static const servers::resource::CTestCertificateAuthority authority;
            const auto issued = authority.IssueServerCertificate({"localhost"}, {"127.0.0.1"});
            settings.MakeTlsServer = [issued] {
                return servers::resource::MakeTlsServer(issued.CertificatePem, issued.PrivateKeyPem);
            };
            m_Authority = std::filesystem::path(::testing::TempDir()) / "content-host-test-ca.pem";
            std::ofstream(m_Authority) << authority.CertificatePem();
        }
        Host = std::make_unique<CContentHost>(std::move(settings));
        Host->Start();
        std::printf("content host listening on %s\n", Host->BaseUrl().c_str());
    }
    ~HostUnderTest() {
        if (Host) Host->Stop();
    }
    HostUnderTest(const HostUnderTest&) = delete;
    HostUnderTest& operator=(const HostUnderTest&) = delete;

    [[nodiscard]] int Port() const { return Host->Port(); }
    // A request as a well-behaved client makes it is answered in full.
    bool Served() const {
        httplib::Client client(Host->BaseUrl());
        if (Tls) client.set_ca_cert_path(m_Authority.string());
        client.set_connection_timeout(3, 0);
        client.set_read_timeout(3, 0);
        const auto response = client.Get("/av/5.av");
        return response && response->status == 200 && !response->body.empty();
    }

    const bool Tls;
    std::unique_ptr<CContentHost> Host;

private:
    std::filesystem::path m_Authority;
};

struct Mode {
    const char* name;
    bool tls;
};
constexpr Mode kModes[] = {{"http", false}, {"https", true}};

}  // namespace

namespace {

void RequestsAtTheLimits(bool tls) {
    HostUnderTest host(tls, {"127.0.0.1", 0, GAME_CONTENT_DIR});
    const auto served = [&host] { return host.Served(); };

    // 2000 parts still fit the longest header line the host reads.
    std::string ranges = "bytes=1-1";
    for (int i = 1; i < 2000; ++i)
        ranges += ",1-1";
    std::string headers;
    for (int i = 0; i < 500; ++i)
        headers += "X-Flood-" + std::to_string(i) + ": x\r\n";
    struct Case {
        const char* name;
        std::string request;
        const char* status;
    };
    const Case cases[] = {
        {"a declared body of 200 MiB",
         "GET /av/5.av HTTP/1.1\r\nHost: h\r\nContent-Length: 209715200\r\n\r\nxx", "413"},
        {"a chunked body", "GET /av/5.av HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n10000\r\n",
         "413"},
        {"a Range of 2000 parts", "GET /av/5.av HTTP/1.1\r\nHost: h\r\nRange: " + ranges + "\r\n\r\n", "416"},
        {"500 header lines", "GET /av/5.av HTTP/1.1\r\nHost: h\r\n" + headers + "\r\n", "431"},
        {"a Range of two parts", "GET /av/5.av HTTP/1.1\r\nHost: h\r\nRange: bytes=0-0,2-2\r\n\r\n", "206"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawSocket socket(host.Port(), tls);
        ASSERT_TRUE(socket.Send(c.request));
        EXPECT_NE(socket.StatusLine().find(c.status), std::string::npos);
        EXPECT_TRUE(served());
    }

    // Idle connections and writers that send a byte at a time hold no worker a client needs.
    std::vector<std::unique_ptr<RawSocket>> idle;
    for (int i = 0; i < 200; ++i)
        idle.push_back(std::make_unique<RawSocket>(host.Port()));
    for (int i = 0; i < 20; ++i) {
        idle.push_back(std::make_unique<RawSocket>(host.Port(), tls));
        EXPECT_TRUE(idle.back()->Send("GET /av/5.av HTTP/1.1\r\nHo"));
    }
    EXPECT_TRUE(served());
    idle.clear();
    EXPECT_TRUE(served());
}

}  // namespace

// Requests at the host's limits are refused at once, over HTTP and over HTTPS, while a well-behaved
// client is still served: bodies (declared or chunked), a Range of many parts, a flood of header
// lines, idle connections (over TLS, ones that never start their handshake) and slow writers; the
// host serves as before once they are gone.
TEST(CContentHostTest, RequestsAtTheLimitsAreRefusedAndAWellBehavedClientIsServed) {
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        RequestsAtTheLimits(mode.tls);
    }
}

namespace {

void EndlessOrTrickledHeaders(bool tls) {
    using namespace std::chrono_literals;
    CContentHostSettings settings{"127.0.0.1", 0, GAME_CONTENT_DIR};
    settings.Limits.RequestDeadline = 1500ms;
    HostUnderTest host(tls, settings);
    const auto served = [&host] { return host.Served(); };
    const std::string line = "X-Flood: " + std::string(200, 'x') + "\r\n";

    // Endless headers, as fast as the host takes them: the host stops reading at its budget and
    // closes, so the sender fails long before it has sent a few MiB.
    {
        RawSocket flood(host.Port(), tls);
        ASSERT_TRUE(flood.Send("GET /av/5.av HTTP/1.1\r\nHost: h\r\n"));
        std::size_t sent = 0;
        while (sent < (64u << 20) && flood.Send(line))
            sent += line.size();
        EXPECT_LT(sent, 8u << 20) << "the host kept reading";
        EXPECT_TRUE(flood.ClosedWithin(10s));
        EXPECT_EQ(host.Host->CutOffRequests(), 1);
        EXPECT_TRUE(served());
    }

    // A line every 100 ms keeps every read within the quiet time, but not the request within its
    // deadline: the connection is closed after the deadline and not before.
    {
        RawSocket trickle(host.Port(), tls);
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(trickle.Send("GET /av/5.av HTTP/1.1\r\nHost: h\r\n"));
        bool closed = false;
        bool servedMeanwhile = false;
        while (!closed && std::chrono::steady_clock::now() - started < 20s) {
            closed = !trickle.Send(line) || trickle.ClosedWithin(100ms);
            if (!servedMeanwhile) servedMeanwhile = served();
        }
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_TRUE(closed);
        EXPECT_TRUE(servedMeanwhile);
        EXPECT_GE(took, 1500ms);
        EXPECT_LT(took, 12s);
        EXPECT_EQ(host.Host->CutOffRequests(), 2);
    }

    // A whole request sent a byte at a time within the deadline is still answered.
    {
        RawSocket slow(host.Port(), tls);
        for (const char c : std::string("GET /av/5.av HTTP/1.1\r\nHost: h\r\n\r\n"))
            ASSERT_TRUE(slow.Send(std::string_view(&c, 1)));
        EXPECT_NE(slow.StatusLine().find("200"), std::string::npos);
    }
    EXPECT_TRUE(served());
    EXPECT_EQ(host.Host->CutOffRequests(), 2);

    // Over TLS, a connection that starts its handshake and never ends it is cut off too.
    if (tls) {
        RawSocket stalled(host.Port());
        ASSERT_TRUE(stalled.Send(std::string("\x16\x03\x01\x00\x80", 5)));
        EXPECT_TRUE(stalled.ClosedWithin(10s));
        EXPECT_EQ(host.Host->CutOffRequests(), 3);
        EXPECT_TRUE(served());
    }
}

}  // namespace

// The library reads every header before a handler runs, so the host's connection layer bounds what
// a request sends, over HTTP and over HTTPS: headers without end are cut off at the byte budget,
// headers trickled in are cut off at the deadline, and a well-behaved client is served all the
// while.
TEST(CContentHostTest, EndlessOrTrickledHeadersAreCutOffWhileAWellBehavedClientIsServed) {
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        EndlessOrTrickledHeaders(mode.tls);
    }
}
