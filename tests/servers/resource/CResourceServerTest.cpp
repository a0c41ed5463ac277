/*
 * Runs the client's resource check against a real HTTPS server on the loopback address, so that
 * request form, encryption, certificate checks and answer fields are tested end to end. The
 * fixture issues a certificate from its own authority, starts the server with a fixed answer and
 * points the client's settings at both. A test then changes either the server's answer or those
 * settings and looks at the outcome of one check. What the server could read is seen in
 * RequestTexts, which tells a request that never arrived usable from one that did. Some tests post
 * with a plain HTTP client instead, to send bodies the check would not write.
 */
#include "servers/resource/CResourceServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/pem.h>

#include "net/engine/CEncryptor.h"
#include "servers/resource/CTestCertificateAuthority.h"

using Osvek::NetworkCommon::CResourceRequestInfo;
using servers::resource::CResourceServer;
using servers::resource::CResourceServerSettings;
using servers::resource::CTestCertificateAuthority;
using VRAX::Engine::NetworkCommon::CEncryptor;
using VRAX::Engine::NetworkCommon::CResourceCheckSettings;
using VRAX::Engine::NetworkCommon::CResourceServerCheck;
using VRAX::Engine::NetworkCommon::CResultResourceServer;
using VRAX::Engine::NetworkCommon::EResourceErrorCode;
using VRAX::Engine::NetworkCommon::EServerGroupType;

namespace {

// Gives the text fields different values, so two that were swapped on the way would be noticed.
CResultResourceServer SuccessAnswer() {
    CResultResourceServer answer;
    answer.ErrorCode = EResourceErrorCode::SUCCESS;
    answer.ServerGroupType = EServerGroupType::Release;
    answer.ResourceVersion = 21;
    answer.RefsFileName = "21.refs";
    answer.BaseAssetURL = "http://127.0.0.1:8080/bundles/";
    answer.AvFileName = "5.av";
    answer.LocalFileName = "http://127.0.0.1:8080/localization.zip";
    answer.ServerURL = "wss://127.0.0.1:9000/";
    return answer;
}

// A resource server on a free loopback port with a certificate from a fresh test CA.
class ResourceServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto issued = m_Authority.IssueServerCertificate({"localhost"}, {"127.0.0.1"});
        CResourceServerSettings settings;
        settings.CertificatePem = issued.CertificatePem;
        settings.PrivateKeyPem = issued.PrivateKeyPem;
        settings.Answer = SuccessAnswer();
        m_Server = std::make_unique<CResourceServer>(settings);
        m_Server->Start();
        m_Settings.Url = m_Server->CheckUrl();
        m_Settings.CaPem = m_Authority.CertificatePem();
    }

    // What the two callbacks of a check delivered. A failed check gives an exception and an
    // INVALID result as well, so the tests look at both lists.
    struct Outcome {
        std::vector<std::string> exceptions;
        std::vector<CResultResourceServer> results;
    };

    // The callbacks hold a reference to a local, so the check has to make its calls before it
    // returns. Exactly one result is expected whether it succeeds or fails, which is why the tests
    // read results.at(0).
    Outcome Check(const CResourceCheckSettings& settings) {
        Outcome outcome;
        CResourceServerCheck::Check(
            settings, CResourceRequestInfo{"1.02.03.000045", 1, 7, 0},
            [&outcome](const std::exception& e) { outcome.exceptions.emplace_back(e.what()); },
            [&outcome](const CResultResourceServer& result) { outcome.results.push_back(result); });
        EXPECT_EQ(outcome.results.size(), 1u);
        return outcome;
    }

    // A certificate store trusting the test CA, for clients other than the check.
    X509_STORE* TrustStore() const {
        const std::string& pemText = m_Authority.CertificatePem();
        // The BIO only refers to the text and does not copy it, so the string has to outlive it.
        BIO* pem = BIO_new_mem_buf(pemText.data(), static_cast<int>(pemText.size()));
        X509* ca = PEM_read_bio_X509(pem, nullptr, nullptr, nullptr);
        BIO_free(pem);
        X509_STORE* store = X509_STORE_new();
        // The store takes its own reference to the certificate, so the X509_free below gives up
        // only this function's one. The store itself passes to the caller.
        X509_STORE_add_cert(store, ca);
        X509_free(ca);
        return store;
    }

    CTestCertificateAuthority m_Authority;
    std::unique_ptr<CResourceServer> m_Server;
    CResourceCheckSettings m_Settings;
};

}  // namespace

TEST_F(ResourceServerFixture, SuccessCarriesTheConfiguredAnswer) {
    const Outcome outcome = Check(m_Settings);
    // The message after << is evaluated only if the expectation fails, that is when there is an
    // exception, so at(0) does not throw on the empty list.
    EXPECT_TRUE(outcome.exceptions.empty()) << outcome.exceptions.at(0);
    const CResultResourceServer& result = outcome.results.at(0);
    EXPECT_EQ(result.ErrorCode, EResourceErrorCode::SUCCESS);
    EXPECT_EQ(result.ServerGroupType, EServerGroupType::Release);
    EXPECT_EQ(result.ResourceVersion, 21);
    EXPECT_EQ(result.RefsFileName, "21.refs");
    EXPECT_EQ(result.AvFileName, "5.av");
    EXPECT_EQ(result.BaseAssetURL, "http://127.0.0.1:8080/bundles/");
    EXPECT_EQ(result.LocalFileName, "http://127.0.0.1:8080/localization.zip");
    EXPECT_EQ(result.ServerURL, "wss://127.0.0.1:9000/");
    // The server read the request in the client's field order.
    EXPECT_EQ(
        m_Server->RequestTexts(),
        std::vector<std::string>{
            R"({"BuildVersionString":"1.02.03.000045","StoreType":1,"ResourceVersion":7,"ForcedServerGroupType":0})"});
}

TEST_F(ResourceServerFixture, HostNameInTheUrlIsVerifiedToo) {
    // This URL is matched against the certificate's DNS name and not its IP address entry.
    m_Settings.Url = m_Server->CheckUrl("localhost");
    EXPECT_EQ(Check(m_Settings).results.at(0).ErrorCode, EResourceErrorCode::SUCCESS);
}

TEST_F(ResourceServerFixture, MaintenanceAndUpdateNoticesArriveAsAnswered) {
    CResultResourceServer answer;
    answer.ErrorCode = EResourceErrorCode::MAINTENANCE_TIME;
    answer.MaintenanceURL = "https://example.invalid/maintenance";
    answer.RemainMaintenanceSec = 1800;
    answer.MarketURL = "market://details?id=party";
    answer.IsRecommendUpdate = true;
    // Replaces the answer of the running server as a whole. The new one sets no ServerURL, so the
    // last expectation sees an empty string and not the fixture's address.
    m_Server->SetAnswer(answer);
    const Outcome outcome = Check(m_Settings);
    EXPECT_TRUE(outcome.exceptions.empty());
    const CResultResourceServer& result = outcome.results.at(0);
    EXPECT_EQ(result.ErrorCode, EResourceErrorCode::MAINTENANCE_TIME);
    EXPECT_EQ(result.MaintenanceURL, "https://example.invalid/maintenance");
    EXPECT_EQ(result.RemainMaintenanceSec, 1800);
    EXPECT_EQ(result.MarketURL, "market://details?id=party");
    EXPECT_TRUE(result.IsRecommendUpdate);
    EXPECT_EQ(result.ServerURL, "");
}

TEST_F(ResourceServerFixture, ACertificateFromAnotherAuthorityIsRefused) {
    // The client now trusts only this second authority, while the server still shows a certificate
    // from the first. The handshake fails before a request is sent, so the server has no text to
    // show.
    CTestCertificateAuthority stranger;
    m_Settings.CaPem = stranger.CertificatePem();
    const Outcome outcome = Check(m_Settings);
    ASSERT_EQ(outcome.exceptions.size(), 1u);
    EXPECT_EQ(outcome.results.at(0).ErrorCode, EResourceErrorCode::INVALID);
    EXPECT_TRUE(m_Server->RequestTexts().empty())
        << "the request must not be sent over an unverified connection";
}

TEST_F(ResourceServerFixture, TheSystemStoreDoesNotTrustTheTestAuthority) {
    // Without a CA of its own the check falls back on the system's store, which does not know an
    // authority made for this test.
    m_Settings.CaPem.clear();
    const Outcome outcome = Check(m_Settings);
    EXPECT_EQ(outcome.exceptions.size(), 1u);
    EXPECT_EQ(outcome.results.at(0).ErrorCode, EResourceErrorCode::INVALID);
}

TEST_F(ResourceServerFixture, ACertificateForAnotherHostIsRefused) {
    // Issued by the authority the client trusts, so the host name is the only thing that can be
    // wrong. It needs a second server, as the fixture's one already runs with a matching
    // certificate.
    const auto issued = m_Authority.IssueServerCertificate({"other.example"}, {});
    CResourceServerSettings settings;
    settings.CertificatePem = issued.CertificatePem;
    settings.PrivateKeyPem = issued.PrivateKeyPem;
    CResourceServer server(settings);
    server.Start();
    m_Settings.Url = server.CheckUrl();
    const Outcome outcome = Check(m_Settings);
    EXPECT_EQ(outcome.exceptions.size(), 1u);
    EXPECT_EQ(outcome.results.at(0).ErrorCode, EResourceErrorCode::INVALID);
}

TEST_F(ResourceServerFixture, BadBase64AnswerFailsAsInvalid) {
    // The raw body goes out as it stands, without the encoding a normal answer gets, so the
    // client's decoding is what fails.
    m_Server->SetRawAnswerBody("this is *not* Base64");
    const Outcome outcome = Check(m_Settings);
    EXPECT_EQ(outcome.exceptions.size(), 1u);
    const CResultResourceServer& result = outcome.results.at(0);
    EXPECT_EQ(result.ErrorCode, EResourceErrorCode::INVALID);
    EXPECT_EQ(result.ServerURL, "");
}

TEST_F(ResourceServerFixture, EmptyAnswerIsInvalidWithoutAFailure) {
    // An empty body raises no exception, unlike a damaged one. A caller that watches only the
    // exception callback would miss it and must look at the INVALID code.
    m_Server->SetRawAnswerBody("");
    const Outcome outcome = Check(m_Settings);
    EXPECT_TRUE(outcome.exceptions.empty());
    EXPECT_EQ(outcome.results.at(0).ErrorCode, EResourceErrorCode::INVALID);
}

TEST_F(ResourceServerFixture, AnotherPageIsAnHttpErrorAndFails) {
    // Same port and certificate as the proper page, so the connection succeeds and only the path
    // is refused. The check turns a status such as 404 into an exception.
    m_Settings.Url = "https://127.0.0.1:" + std::to_string(m_Server->Port()) + "/Other.aspx";
    const Outcome outcome = Check(m_Settings);
    ASSERT_EQ(outcome.exceptions.size(), 1u);
    EXPECT_NE(outcome.exceptions[0].find("HTTP status 404"), std::string::npos) << outcome.exceptions[0];
    EXPECT_EQ(outcome.results.at(0).ErrorCode, EResourceErrorCode::INVALID);
}

TEST_F(ResourceServerFixture, AMismatchedPassPhraseGivesNoUsableAnswer) {
    // Only the client's pass phrase changes; the server keeps its own.
    m_Settings.PassPhrase = "ZZZZZZZZZZZZZZZZ";
    const Outcome outcome = Check(m_Settings);
    // The server cannot read the request and answers INVALID, which the client cannot read either.
    EXPECT_EQ(outcome.results.at(0).ErrorCode, EResourceErrorCode::INVALID);
    // The request did reach the server, but a text is recorded only once it could be decrypted.
    EXPECT_TRUE(m_Server->RequestTexts().empty());
}

TEST_F(ResourceServerFixture, PercentEncodedFormsFromOtherClientsAreReadToo) {
    // A standard form encoder writes '+', '/' and '=' as percent escapes, and may send other fields.
    const std::string body = CResourceServerCheck::RequestBody(
        CResourceRequestInfo{"0.01.01.000001", 2, 0, 3}, CResourceCheckSettings::DefaultPassPhrase);
    std::string encoded = "lang=en&MSG=";
    // The client's body begins with the four characters MSG=, which the new prefix already has, so
    // copying starts after them.
    for (const char c : body.substr(4)) {
        if (c == '+') {
            encoded += "%2B";
        } else if (c == '/') {
            // Lower-case hex digits here and upper-case ones in the other two escapes: the server
            // has to accept both.
            encoded += "%2f";
        } else if (c == '=') {
            encoded += "%3D";
        } else {
            encoded += c;
        }
    }

    httplib::SSLClient client("127.0.0.1", m_Server->Port());
    client.set_ca_cert_store(TrustStore());  // the client owns the store from here
    client.enable_server_certificate_verification(true);
    const auto response = client.Post("/CheckClient.aspx", encoded, "application/x-www-form-urlencoded");
    ASSERT_TRUE(response) << httplib::to_string(response.error());
    EXPECT_EQ(response->status, 200);
    // Reading the answer back shows that the server took the request for a valid one; status 200
    // alone would not, as unreadable requests get it too.
    EXPECT_EQ(
        CResourceServerCheck::ReadAnswer(response->body, CResourceCheckSettings::DefaultPassPhrase).ServerURL,
        "wss://127.0.0.1:9000/");
    EXPECT_EQ(
        m_Server->RequestTexts(),
        std::vector<std::string>{
            R"({"BuildVersionString":"0.01.01.000001","StoreType":2,"ResourceVersion":0,"ForcedServerGroupType":3})"});
}

TEST_F(ResourceServerFixture, ARequestWithoutTheFieldIsAnsweredInvalid) {
    httplib::SSLClient client("127.0.0.1", m_Server->Port());
    client.set_ca_cert_store(TrustStore());
    // In turn: no body, a different field, the field without a value, and a value that is not
    // Base64.
    for (const char* body : {"", "MSX=abcd", "MSG=", "MSG=not*base64"}) {
        const auto response = client.Post("/CheckClient.aspx", body, "application/x-www-form-urlencoded");
        // Even a useless request gets a properly encrypted answer, so INVALID here is read out of
        // the reply and is not a transport failure.
        ASSERT_TRUE(response) << body;
        EXPECT_EQ(CResourceServerCheck::ReadAnswer(response->body, CResourceCheckSettings::DefaultPassPhrase)
                      .ErrorCode,
                  EResourceErrorCode::INVALID)
            << body;
    }
    EXPECT_TRUE(m_Server->RequestTexts().empty());
}

TEST_F(ResourceServerFixture, AnAnswerAboveTheSizeLimitIsRefused) {
    // 5000 bytes against a limit of 4096. The exception text is checked as well, because a body of
    // this kind could also fail later, in decoding.
    m_Server->SetRawAnswerBody(std::string(5000, 'A'));
    m_Settings.MaxAnswerBytes = 4096;
    const Outcome outcome = Check(m_Settings);
    ASSERT_EQ(outcome.exceptions.size(), 1u);
    EXPECT_NE(outcome.exceptions[0].find("size limit"), std::string::npos) << outcome.exceptions[0];
    EXPECT_EQ(outcome.results.at(0).ErrorCode, EResourceErrorCode::INVALID);
}

// The body limit holds for a chunked body too, which declares no length: it is refused once it runs
// past the limit, never read whole, and the next client is served as before.
TEST_F(ResourceServerFixture, AChunkedBodyAboveTheLimitIsRefusedAndTheNextClientServed) {
    // With chunks of 16 KiB, 2 make 32 KiB and stay under the server's limit of 64 KiB, while 64
    // make 1 MiB and go far over it.
    for (const std::size_t chunks : {std::size_t{2}, std::size_t{64}}) {
        SCOPED_TRACE(chunks);
        httplib::SSLClient client("127.0.0.1", m_Server->Port());
        client.set_ca_cert_store(TrustStore());
        std::size_t sent = 0;
        const std::string chunk(16 * 1024, 'A');
        const auto response = client.Post(
            "/CheckClient.aspx",
            [&](std::size_t, httplib::DataSink& sink) {
                // Counts the calls of this provider, the closing one included, so a body sent to
                // its end leaves sent at chunks + 1.
                if (sent++ < chunks)
                    sink.write(chunk.data(), chunk.size());
                else
                    sink.done();
                return true;
            },
            "application/x-www-form-urlencoded");
        if (chunks * chunk.size() <= 64 * 1024) {
            // The body is only a run of the letter A and no valid request. Status 200 says that
            // its size was accepted, nothing more.
            ASSERT_TRUE(response) << httplib::to_string(response.error());
            EXPECT_EQ(response->status, 200);
        } else {
            // The server may answer 413 or drop the connection while the client is still writing,
            // so both count as a refusal. The message is built only if the expectation fails, and
            // then there is a response to read the status from.
            EXPECT_TRUE(!response || response->status == 413) << response->status;
            EXPECT_LT(sent, chunks) << "the body was read to its end";
        }
    }
    // An ordinary check on the same server shows that the refused upload did not leave it stuck.
    const Outcome outcome = Check(m_Settings);
    EXPECT_TRUE(outcome.exceptions.empty());
    EXPECT_EQ(outcome.results.at(0).ErrorCode, EResourceErrorCode::SUCCESS);
}

TEST(ResourceServer, KeepsOnlyTheLatestRequestTexts) {
    // A long-running server keeps a bounded number of request texts, the latest ones in order.
    CResourceServerSettings settings;
    settings.RequestTextsKept = 4;
    // Never started: Answer is called directly, which handles a request body without any network.
    CResourceServer server(settings);
    for (int32_t version = 1; version <= 100; ++version)
        (void)server.Answer(
            CResourceServerCheck::RequestBody(CResourceRequestInfo{"1.00.00.000001", 1, version, 0},
                                              CResourceCheckSettings::DefaultPassPhrase));
    const std::vector<std::string> kept = server.RequestTexts();
    ASSERT_EQ(kept.size(), 4u);
    // Of versions 1 to 100 the last four remain, so index 0 holds 97 and index 3 holds 100. The
    // comma in the search text ends the number, so a longer one that begins with the same digits
    // would not match.
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_NE(kept[i].find("\"ResourceVersion\":" + std::to_string(97 + i) + ","), std::string::npos)
            << kept[i];
    EXPECT_EQ(CResourceServerSettings{}.RequestTextsKept, 64u);
}
