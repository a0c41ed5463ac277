#include "platform/content/HttpClient.h"

#include <gtest/gtest.h>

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
    void SetUp() override {
        m_host.Start();
        std::printf("content host listening on %s\n", m_host.BaseUrl().c_str());
    }

    // Sends a GET and pumps until it is done.
    std::shared_ptr<HttpRequest> Fetch(HttpClient& client, const std::string& url) {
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
            progress.push_back(request->Progress());
        },
        [&] { return request->IsDone(); }));
    EXPECT_EQ(request->Result(), HttpResult::Success);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_GT(request->BytesReceived(), 3000000u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0f);

    auto missing = Fetch(client, m_host.BaseUrl() + "/bundles/5/nothing");
    EXPECT_EQ(missing->Result(), HttpResult::ProtocolError);
    EXPECT_EQ(missing->ResponseCode(), 404);
    EXPECT_EQ(missing->Error(), "HTTP 404");

    m_host.FailFirst("/av/5.av", 1, 500);
    EXPECT_EQ(Fetch(client, m_host.BaseUrl() + "/av/5.av")->Result(), HttpResult::ProtocolError);
    EXPECT_EQ(Fetch(client, m_host.BaseUrl() + "/av/5.av")->Result(), HttpResult::Success);
    EXPECT_EQ(m_host.RequestCount("/av/5.av"), 2);

    // Traversal out of the served folders is answered 404 by the host.
    EXPECT_EQ(Fetch(client, m_host.BaseUrl() + "/bundles/%2E%2E/%2E%2E/CMakeCache.txt")->ResponseCode(), 404);
}

TEST_F(HttpClientTest, ConnectionErrorsCutBodiesAndStallsAreConnectionErrors) {
    HttpSettings settings;
    settings.lowSpeedTimeSeconds = 1;
    settings.connectTimeoutMs = 2000;
    HttpClient client(settings);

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
    const std::string url = gone.BaseUrl() + "/av/5.av";
    gone.Stop();
    auto refused = Fetch(client, url);
    EXPECT_EQ(refused->Result(), HttpResult::ConnectionError);
    EXPECT_EQ(refused->ResponseCode(), 0);
}

TEST_F(HttpClientTest, BodiesOverTheCapAreDataErrors) {
    HttpSettings settings;
    settings.maxBodyBytes = 4096;
    HttpClient client(settings);
    auto big = Fetch(client, m_host.BaseUrl() + "/bundles/5/big");
    EXPECT_EQ(big->Result(), HttpResult::DataProcessingError);
    EXPECT_TRUE(big->Body().empty());
    EXPECT_EQ(Fetch(client, m_host.BaseUrl() + "/av/3.av")->Result(), HttpResult::Success);
}

TEST_F(HttpClientTest, FileUrlsAndAbort) {
    content_test::ScratchFolder folder;
    ASSERT_TRUE(engine::WriteFileAtomically(folder.Path() / "3.av", {'1', ',', 'a'}));
    HttpClient client;
    auto local = Fetch(client, "file://" + (folder.Path() / "3.av").string());
    EXPECT_EQ(local->Result(), HttpResult::Success);
    EXPECT_EQ(local->BodyText(), "1,a");
    EXPECT_EQ(Fetch(client, "file://" + (folder.Path() / "none.av").string())->Result(),
              HttpResult::ConnectionError);
    // Other schemes are refused outright.
    EXPECT_EQ(Fetch(client, "ftp://127.0.0.1/x")->Result(), HttpResult::ConnectionError);

    m_host.SetStalled("/bundles/5/big");
    auto aborted = HttpRequest::Get(m_host.BaseUrl() + "/bundles/5/big");
    client.Send(aborted);
    client.Pump(10);
    aborted->Abort();
    EXPECT_EQ(aborted->Result(), HttpResult::Aborted);
    EXPECT_EQ(client.RunningCount(), 0u);

    // A client that goes away while it holds the only reference to a running request.
    auto scoped = std::make_unique<HttpClient>();
    scoped->Send(HttpRequest::Get(m_host.BaseUrl() + "/bundles/5/big"));
    scoped->Pump(10);
    EXPECT_EQ(scoped->RunningCount(), 1u);
    scoped.reset();
}
