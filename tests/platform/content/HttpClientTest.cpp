/*
 * Drives the HTTP client against a real host on loopback and checks that each way a request can
 * end gets its own result kind. A request is sent, then the client is pumped on the test thread
 * until the request is done; without pumps the tests make no progress. Server faults, such as cut
 * or stalled answers, are set on the host by path before the request goes out. The last test
 * replaces the host with a socket server that the same thread serves between pumps, which shows
 * that a pump can return without waiting.
 */
#include "platform/content/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/content/BuiltinResources.h"
#include "servers/content/CContentHost.h"
#include "tests/platform/content/ContentTestSupport.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResult;
using engine::HttpSettings;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    // The host is given port 0, so the system picks a free one; the base URL is usable only once
    // the host has started.
    void SetUp() override {
        m_host.Start();
        std::printf("content host listening on %s\n", m_host.BaseUrl().c_str());
    }

    // Sends a GET and pumps until it is done.
    std::shared_ptr<HttpRequest> Fetch(HttpClient& client, const std::string& url) {
        // Done covers failures too, so callers have to look at the result and not just at the
        // return of this method.
        auto request = HttpRequest::Get(url);
        client.Send(request);
        EXPECT_TRUE(content_test::RunUntil([&] { client.Pump(10); }, [&] { return request->IsDone(); }));
        return request;
    }

    servers::content::CContentHost m_host{{"127.0.0.1", 0, content_test::ContentDir()}};
};

}  // namespace

TEST_F(HttpClientTest, DownloadsWithProgressAndKeepsTheErrorKindsApart) {
    HttpClient client;
    auto request = HttpRequest::Get(m_host.BaseUrl() + "/bundles/5/big");
    client.Send(request);
    std::vector<float> progress;
    ASSERT_TRUE(content_test::RunUntil(
        [&] {
            client.Pump(5);
            // Sampled after each pump, including the one that finishes the request, so the last
            // sample has to be exactly 1.
            progress.push_back(request->Progress());
        },
        [&] { return request->IsDone(); }));
    EXPECT_EQ(request->Result(), HttpResult::Success);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_GT(request->BytesReceived(), 3000000u);
    // Equal neighbours pass: progress may stand still between pumps but not fall.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0f);

    auto missing = Fetch(client, m_host.BaseUrl() + "/bundles/5/nothing");
    // The host did answer, so this is a protocol error; a connection error is kept for requests
    // without a complete answer.
    EXPECT_EQ(missing->Result(), HttpResult::ProtocolError);
    EXPECT_EQ(missing->ResponseCode(), 404);
    EXPECT_EQ(missing->Error(), "HTTP 404");

    // Only the first answer is a 500. The count of 2 below covers one failed and one good request,
    // so the client has not repeated the failed one by itself.
    m_host.FailFirst("/av/5.av", 1, 500);
    EXPECT_EQ(Fetch(client, m_host.BaseUrl() + "/av/5.av")->Result(), HttpResult::ProtocolError);
    EXPECT_EQ(Fetch(client, m_host.BaseUrl() + "/av/5.av")->Result(), HttpResult::Success);
    EXPECT_EQ(m_host.RequestCount("/av/5.av"), 2);

    // Traversal out of the served folders is answered 404 by the host.
    EXPECT_EQ(Fetch(client, m_host.BaseUrl() + "/bundles/%2E%2E/%2E%2E/CMakeCache.txt")->ResponseCode(), 404);
}

TEST_F(HttpClientTest, ConnectionErrorsCutBodiesAndStallsAreConnectionErrors) {
    HttpSettings settings;
    // A short limit makes the stalled request fail by itself well before the 20 second deadline of
    // the pump loop.
    settings.lowSpeedTimeSeconds = 1;
    settings.connectTimeoutMs = 2000;
    HttpClient client(settings);

    // The body stops after 1000 bytes although the bundle has over 3000000. The part that came is
    // dropped, so a caller never sees half a body as content.
    m_host.SetTruncated("/bundles/5/big", 1000);
    auto cut = Fetch(client, m_host.BaseUrl() + "/bundles/5/big");
    EXPECT_EQ(cut->Result(), HttpResult::ConnectionError);
    EXPECT_TRUE(cut->Body().empty());

    m_host.SetStalled("/bundles/5/icons_extra");
    auto stalled = Fetch(client, m_host.BaseUrl() + "/bundles/5/icons_extra");
    EXPECT_EQ(stalled->Result(), HttpResult::ConnectionError);
    EXPECT_FALSE(stalled->Error().empty());

    // Nothing listens on a port that a just-stopped host had.
    servers::content::CContentHost gone({"127.0.0.1", 0, content_test::ContentDir()});
    gone.Start();
    // The URL is built while the host still runs, because it needs the port that the host was
    // given.
    const std::string url = gone.BaseUrl() + "/av/5.av";
    gone.Stop();
    auto refused = Fetch(client, url);
    EXPECT_EQ(refused->Result(), HttpResult::ConnectionError);
    // No response line ever came, so the code stays 0.
    EXPECT_EQ(refused->ResponseCode(), 0);
}

TEST_F(HttpClientTest, BodiesOverTheCapAreDataErrors) {
    HttpSettings settings;
    settings.maxBodyBytes = 4096;
    HttpClient client(settings);
    auto big = Fetch(client, m_host.BaseUrl() + "/bundles/5/big");
    EXPECT_EQ(big->Result(), HttpResult::DataProcessingError);
    EXPECT_TRUE(big->Body().empty());
    // The same client then loads a body under the cap, so an oversized one does not spoil later
    // requests.
    EXPECT_EQ(Fetch(client, m_host.BaseUrl() + "/av/3.av")->Result(), HttpResult::Success);
}

TEST_F(HttpClientTest, FileUrlsAndAbort) {
    content_test::ScratchFolder folder;
    ASSERT_TRUE(engine::WriteFileAtomically(folder.Path() / "3.av", {'1', ',', 'a'}));
    HttpClient client;
    auto local = Fetch(client, "file://" + (folder.Path() / "3.av").string());
    EXPECT_EQ(local->Result(), HttpResult::Success);
    EXPECT_EQ(local->BodyText(), "1,a");
    // A missing local file has no HTTP status, so unlike a 404 it is a connection error.
    EXPECT_EQ(Fetch(client, "file://" + (folder.Path() / "none.av").string())->Result(),
              HttpResult::ConnectionError);
    // Other schemes are refused outright.
    EXPECT_EQ(Fetch(client, "ftp://127.0.0.1/x")->Result(), HttpResult::ConnectionError);

    // Stalling the path keeps the request from finishing before it is aborted.
    m_host.SetStalled("/bundles/5/big");
    auto aborted = HttpRequest::Get(m_host.BaseUrl() + "/bundles/5/big");
    client.Send(aborted);
    client.Pump(10);
    aborted->Abort();
    // The result and the running count are read without another pump, so the abort has to take
    // effect within the call.
    EXPECT_EQ(aborted->Result(), HttpResult::Aborted);
    EXPECT_EQ(client.RunningCount(), 0u);

    // A client that goes away while it holds the only reference to a running request.
    auto scoped = std::make_unique<HttpClient>();
    scoped->Send(HttpRequest::Get(m_host.BaseUrl() + "/bundles/5/big"));
    scoped->Pump(10);
    EXPECT_EQ(scoped->RunningCount(), 1u);
    // There is nothing to assert afterwards: the destructor has to let go of a transfer that is
    // still running.
    scoped.reset();
}

namespace {

// An HTTP server that the test thread itself serves, one step at a time between pumps: a
// non-blocking loopback socket that answers every request with one fixed response and closes.
class HandServedServer {
public:
    // The zeroed address asks for port 0, and getsockname then writes the port that was really
    // bound into the same structure, from which the URL is made.
    explicit HandServedServer(std::string body) : m_body(std::move(body)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on loopback");
        m_port = ntohs(address.sin_port);
        std::printf("hand-served server listening on %s\n", Url().c_str());
    }
    ~HandServedServer() {
        // A negative descriptor means that no client is connected, so there is nothing to close.
        if (m_connection >= 0) ::close(m_connection);
        ::close(m_listener);
    }
    // A copy would close the same descriptors a second time.
    HandServedServer(const HandServedServer&) = delete;
    HandServedServer& operator=(const HandServedServer&) = delete;

    [[nodiscard]] std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/item"; }

    // Does one thing that can be done now without waiting: accept, read what came, or answer once the
    // request is in, so that the client has to make progress between the steps.
    void Step() {
        if (m_connection < 0) {
            // With no client waiting this gives -1, which leaves the server in its accepting state
            // for the next step.
            m_connection = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK);
            return;
        }
        // The blank line ends the headers, and a GET has no body to wait for. The search runs over
        // the text gathered so far, so an end split between two reads is still found.
        if (request.find("\r\n\r\n") == std::string::npos) {
            char buffer[4096];
            const ssize_t got = ::recv(m_connection, buffer, sizeof buffer, 0);
            if (got > 0) request.append(buffer, static_cast<std::size_t>(got));
            return;
        }
        const std::string response = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_body.size()) +
                                     "\r\nConnection: close\r\n\r\n" + m_body;
        // MSG_NOSIGNAL turns a client that has gone away into a failed send instead of a signal
        // that would end the test process.
        ASSERT_EQ(::send(m_connection, response.data(), response.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(response.size()));
        ::close(m_connection);
        m_connection = -1;
        requests.push_back(std::move(request));
        // A moved-from string has unspecified content, so it is cleared before the next request is
        // appended to it.
        request.clear();
    }

    // The requests answered, in order.
    std::vector<std::string> requests;

private:
    std::string m_body;
    // Gathers the request being read across steps; it is moved to the public list once answered.
    std::string request;
    int m_listener = -1;
    int m_connection = -1;
    std::uint16_t m_port = 0;
};

}  // namespace

TEST(HttpClientNeverWaiting, RequestsServedFromTheSameThreadComplete) {
    // A pump that waited for network activity would sit out a wait in every request, while the answer
    // can only come after it returns (40 requests of a wait each outlast the deadline); this
    // one moves on at once whatever wait it is given.
    HandServedServer server("hello");
    HttpSettings settings;
    settings.neverWait = true;
    HttpClient client(settings);
    constexpr std::size_t kRequests = 40;
    std::vector<std::shared_ptr<HttpRequest>> done;
    auto request = HttpRequest::Get(server.Url());
    client.Send(request);
    ASSERT_TRUE(content_test::RunUntil(
        [&] {
            // The long wait is deliberate: if it were honoured, the loop would stall here while
            // the server had no chance to run.
            client.Pump(30'000);
            // A request needs at least three steps, to accept, read and answer, so 40 requests
            // take at least 120 rounds.
            server.Step();
            if (!request->IsDone()) return;
            done.push_back(request);
            // Stops before a 41st request is sent; otherwise the running count at the end would
            // not be 0.
            if (done.size() == kRequests) return;
            request = HttpRequest::Get(server.Url());
            client.Send(request);
        },
        [&] { return done.size() == kRequests; }, 10));
    ASSERT_EQ(server.requests.size(), kRequests);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(server.requests.front().rfind("GET /item HTTP/1.1\r\n", 0), 0u) << server.requests.front();
    for (const auto& finished : done) {
        EXPECT_EQ(finished->Result(), HttpResult::Success) << finished->Error();
        EXPECT_EQ(finished->BodyText(), "hello");
    }
    EXPECT_EQ(client.RunningCount(), 0u);
}
