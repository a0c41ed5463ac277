// The content host on the test's own loop and clock: requests are answered while the test polls,
// and the connection layer's byte budget and deadlines hold there too, on the hand-moved clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "servers/content/CContentHost.h"
#include "servers/resource/CResourceServer.h"
#include "servers/resource/CTestCertificateAuthority.h"
#include "tests/servers/DrivenLoop.h"
#include "tests/servers/HttpOnLoop.h"

namespace {

using namespace std::chrono_literals;
using servers::content::CContentHost;
using servers::content::CContentHostSettings;
using servers_test::HttpOnLoop;

// Starts a content host on the loop and clock of the fixture, sends it requests through bare
// clients on the same loop, and checks what comes back and at which millisecond the connection
// ends. StartHost has to run before Request, because the host listens on port 0 and Request reads
// the real port from it. From then on host and clients make progress only while the test polls,
// through PollUntil with the clock standing still or through Advance with the clock moving.
const std::string kPath = "/bundles/5/icons";
// The close header makes the end of the answer visible: HttpOnLoop sets Closed only when the
// connection ends, and PollUntil does not move the clock that a keep-alive timeout would need.
const std::string kGet = "GET " + kPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

class DrivenContentHost : public servers_test::DrivenLoop {
protected:
    // Can be called again within one test, as the loops over cases do after stopping the previous
    // host; each call builds a new host, so its counters start at zero.
    void StartHost(bool tls = false, std::chrono::milliseconds readTimeout = 2000ms) {
        CContentHostSettings settings{"127.0.0.1", 0, GAME_CONTENT_DIR};
        settings.Loop = &Loop;
        settings.Limits.MaxRequestBytes = 2048;
        settings.Limits.RequestDeadline = 3000ms;
        settings.Limits.ReadTimeout = readTimeout;
        settings.Limits.KeepAliveTimeout = 1000ms;
        if (tls) {
            const auto issued = Authority.IssueServerCertificate({"localhost"}, {"127.0.0.1"});
            settings.MakeTlsServer = [issued] {
                return servers::resource::MakeTlsServer(issued.CertificatePem, issued.PrivateKeyPem);
            };
        }
        Host = std::make_unique<CContentHost>(settings);
        Host->Start();
        Host->ServeBytes(kPath, {'i', 'c', 'o', 'n', 's'});
    }
    // The reference stays valid when Clients grows, since the vector holds pointers; the client's
    // pending handlers rely on that fixed address too.
    HttpOnLoop& Request(const std::string& request, bool tls = false) {
        return *Clients.emplace_back(std::make_unique<HttpOnLoop>(
            Loop, Host->Port(), request, tls ? Authority.CertificatePem() : std::string()));
    }
    // Ending the connections leaves handlers that point into Clients, so the loop is settled while
    // those clients still exist.
    void TearDown() override {
        if (Host) Host->Stop();
        Settle();
    }

    servers::resource::CTestCertificateAuthority Authority;
    std::vector<std::unique_ptr<HttpOnLoop>> Clients;
    std::unique_ptr<CContentHost> Host;
};

TEST_F(DrivenContentHost, AnswersPlainAndTlsRequestsOnThePolledLoop) {
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        StartHost(tls);
        HttpOnLoop& client = Request(kGet, tls);
        ASSERT_TRUE(PollUntil([&] { return client.Closed; }));
        EXPECT_EQ(client.Answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0U) << client.Answer;
        EXPECT_EQ(client.Body(), "icons");
        EXPECT_EQ(Host->RequestCount(kPath), 1);
        Host->Stop();
    }
}

TEST_F(DrivenContentHost, ARequestPastItsByteBudgetIsCutOff) {
    StartHost();
    // The request is 4139 bytes long (31 for its first line, 4104 for the filler and its name, 4
    // for the line ends), past the budget of 2048.
    HttpOnLoop& client =
        Request("GET " + kPath + " HTTP/1.1\r\nX-Fill: " + std::string(4096, 'x') + "\r\n\r\n");
    ASSERT_TRUE(PollUntil([&] { return client.Closed; }));
    EXPECT_TRUE(client.Answer.empty());
    EXPECT_EQ(Host->CutOffRequests(), 1);
    // The cut came before the request was complete, so it does not count as a request.
    EXPECT_EQ(Host->TotalRequests(), 0);
}

TEST_F(DrivenContentHost, AnUnfinishedRequestOrHandshakeEndsAtItsDeadlineOrQuietTimeAndNotBefore) {
    const struct {
        const char* Name;
        bool Tls;
        std::string Sent;
        std::chrono::milliseconds ReadTimeout;
        std::chrono::milliseconds EndsAt;
        // The earlier limit wins: with 5000 ms of quiet time the 3000 ms deadline ends the
        // connection, with 2000 ms the quiet time does.
        int CutOff;  // past the deadline it counts as cut off; silent for the quiet time, it does not
    } cases[] = {
        // The head never ends.
        {"request deadline", false, "GET " + kPath + " HTTP/1.1\r\n", 5000ms, 3000ms, 1},
        {"quiet time", false, "GET " + kPath + " HTTP/1.1\r\n", 2000ms, 2000ms, 0},
        // A client that never says hello over TLS.
        {"TLS handshake deadline", true, "", 5000ms, 3000ms, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StartHost(c.Tls, c.ReadTimeout);
        HttpOnLoop& client = Request(c.Sent);
        // The connection has to be open before the clock moves, or its limits would start counting
        // a millisecond late.
        Settle();
        // For a limit of 3000 ms this moves 2999 single milliseconds, and the next step alone must
        // end the connection.
        EXPECT_TRUE(Advance(c.EndsAt - 1ms, [&] { return client.Closed; })) << "ended early";
        Advance(1ms);
        ASSERT_TRUE(PollUntil([&] { return client.Closed; }));
        EXPECT_TRUE(client.Answer.empty());
        EXPECT_EQ(Host->CutOffRequests(), c.CutOff);
        Host->Stop();
    }
}

TEST_F(DrivenContentHost, AHeldPathIsAnsweredOnlyOnceReleased) {
    StartHost();
    Host->SetHeld(kPath);
    HttpOnLoop& client = Request(kGet);
    Advance(50ms);
    EXPECT_TRUE(client.Answer.empty());
    Host->SetHeld(kPath, false);
    // Advance returns false when the client closes within the 5 ms, which is the good case here;
    // otherwise polling goes on without moving the clock.
    ASSERT_TRUE(Advance(5ms, [&] { return client.Closed; }) == false ||
                PollUntil([&] { return client.Closed; }));
    EXPECT_EQ(client.Body(), "icons");
}

TEST_F(DrivenContentHost, AStalledPathSendsHalfItsBodyAndThenNothingUntilTheHostStops) {
    StartHost();
    Host->ServeBytes(kPath, std::vector<std::uint8_t>(1000, 'b'));
    Host->SetStalled(kPath);
    HttpOnLoop& client = Request(kGet);
    ASSERT_TRUE(PollUntil([&] { return client.Body().size() == 500; }));
    // 100 ms stays well below the host's limits, so none of them can end the stalled answer.
    Advance(100ms);
    EXPECT_FALSE(client.Closed);
    EXPECT_EQ(client.Body().size(), 500U);
    Host->Stop();
    ASSERT_TRUE(PollUntil([&] { return client.Closed; }));
}

}  // namespace
