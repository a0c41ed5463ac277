// The resource server on the test's own loop: a check over HTTPS is answered while the test polls,
// with the very bytes the server on a thread of its own answers.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "net/engine/CEncryptor.h"
#include "net/engine/JsonConvert.h"
#include "servers/resource/CResourceServer.h"
#include "servers/resource/CTestCertificateAuthority.h"
#include "tests/servers/DrivenLoop.h"
#include "tests/servers/HttpOnLoop.h"

namespace {

namespace NC = VRAX::Engine::NetworkCommon;
using servers::resource::CResourceServer;
using servers::resource::CResourceServerSettings;
using servers_test::HttpOnLoop;

class DrivenResourceServer : public servers_test::DrivenLoop {
protected:
    // A null loop makes the server run on a thread of its own, while a given loop leaves the
    // driving to the test. Everything else is the same for both, so their answers can be compared
    // byte for byte.
    CResourceServerSettings Settings(boost::asio::io_context* loop) {
        CResourceServerSettings settings;
        settings.CertificatePem = Issued.CertificatePem;
        settings.PrivateKeyPem = Issued.PrivateKeyPem;
        settings.Answer.ErrorCode = NC::EResourceErrorCode::SUCCESS;
        settings.Answer.ResourceVersion = 21;
        settings.Answer.ServerURL = "wss://127.0.0.1:9000/";
        settings.Loop = loop;
        return settings;
    }
    // Builds the whole request as text: the check goes to JSON, is encrypted with the pass phrase
    // and becomes the MSG field of a form body. The body is built first because Content-Length
    // needs its size.
    static std::string CheckRequest(const std::string& passPhrase) {
        const std::string json = *VRAX::Engine::Utility::JsonConvert::Serialize(
            Osvek::NetworkCommon::CResourceRequestInfo{"1.02.03.000045", 1, 7, 0});
        const std::string body = "MSG=" + NC::CEncryptor::Encrypt(json, passPhrase);
        return "POST /CheckClient.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    // Must stay above Issued, whose initializer calls it: members are initialized in the order of
    // their declaration.
    servers::resource::CTestCertificateAuthority Authority;
    const servers::resource::CIssuedCertificate Issued =
        Authority.IssueServerCertificate({"localhost"}, {"127.0.0.1"});
};

TEST_F(DrivenResourceServer, AnswersACheckOnThePolledLoopWithTheBytesOfTheThreadedServer) {
    CResourceServer driven(Settings(&Loop));
    driven.Start();
    // Settings() leaves PassPhrase at its default, so a default-made settings object yields the
    // phrase the server uses.
    const std::string request = CheckRequest(CResourceServerSettings{}.PassPhrase);
    HttpOnLoop onLoop(Loop, driven.Port(), request, Authority.CertificatePem());
    ASSERT_TRUE(PollUntil([&] { return onLoop.Closed; }));
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix.
    ASSERT_EQ(onLoop.Answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0U) << onLoop.Answer;
    ASSERT_EQ(driven.RequestTexts().size(), 1U);
    const auto answer = VRAX::Engine::Utility::JsonConvert::TryDeserialize<NC::CResultResourceServer>(
        NC::CEncryptor::Decrypt(onLoop.Body(), CResourceServerSettings{}.PassPhrase));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->ResourceVersion, 21);
    EXPECT_EQ(answer->ServerURL, "wss://127.0.0.1:9000/");

    // The same check to the server on its own thread, read by a client on a loop of its own.
    CResourceServer threaded(Settings(nullptr));
    threaded.Start();
    boost::asio::io_context own;
    HttpOnLoop direct(own, threaded.Port(), request, Authority.CertificatePem());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each wait lasts at most 100 ms, so the 20 second limit is looked at even when no handler
    // runs.
    while (!direct.Closed && std::chrono::steady_clock::now() < until)
        own.run_one_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(direct.Closed);
    // Both servers got the same request string, so the comparison covers the status line, headers
    // and encrypted body alike.
    EXPECT_EQ(onLoop.Answer, direct.Answer);
    driven.Stop();
    Settle();
}

}  // namespace
