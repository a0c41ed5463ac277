#include "client/services/GDPRManager.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "client/services/HttpsLegalTextDownloads.h"
#include "platform/engine/Application.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/SettingsStore.h"
#include "platform/sdk/LegalTextDownloads.h"
#include "servers/content/CContentHost.h"
#include "servers/resource/CResourceServer.h"
#include "servers/resource/CTestCertificateAuthority.h"

namespace client {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class GDPRManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdk::LegalTexts::Set(&downloads);
        GDPRManager::Settings() = {};
        // The two hosts differ so that an expected address shows which setting it came from: the
        // notice text uses NoticeHost, while the notice page uses ContentHost.
        GDPRManager::Settings().ContentHost = "https://legal.test";
        GDPRManager::Settings().NoticeHost = "https://notice.test";
        engine::Application::Device().systemLanguage = "English";
    }
    void TearDown() override {
        // The static slot holds the address of a fixture member, so it is cleared before that
        // member is destroyed.
        sdk::LegalTexts::Set(nullptr);
        GDPRManager::Settings() = {};
        engine::Application::Device().systemLanguage = "English";
    }
    // Steps frames until the callback ran; the wait has a deadline of real time.
    std::optional<Lines> Fetch(const std::function<void(GDPRManager&, GDPRManager::TextCallback)>& start) {
        // An empty optional means the callback never ran; an empty list inside it means it ran and
        // reported a failure. Tests therefore assert the optional before they look at the lines.
        std::optional<Lines> got;
        start(*GDPRManager::Instance(), [&](const Lines& lines) { got = lines; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!got && std::chrono::steady_clock::now() < deadline)
            driver.Step();
        return got;
    }

    engine::HeadlessDriver driver;
    sdk::RecordingLegalTextDownloads downloads;
};

TEST_F(GDPRManagerTest, LanguageCodesComeFromTheSystemLanguage) {
    // The codes are the suffixes of the document file names, not strict language codes: Korean
    // gives KR. Plain "Chinese", an unlisted language and an empty name all fall back to EN.
    const std::pair<const char*, const char*> cases[] = {
        {"Arabic", "AR"},
        {"French", "FR"},
        {"German", "DE"},
        {"Indonesian", "ID"},
        {"Italian", "IT"},
        {"Japanese", "JA"},
        {"Korean", "KR"},
        {"Portuguese", "PT-PT"},
        {"Russian", "RU"},
        {"Spanish", "ES-ES"},
        {"Thai", "TH"},
        {"Turkish", "TR"},
        {"ChineseSimplified", "ZH-CN"},
        {"ChineseTraditional", "ZH-TW"},
        {"Chinese", "EN"},
        {"Dutch", "EN"},
        {"English", "EN"},
        {"", "EN"},
    };
    for (const auto& [language, code] : cases) {
        engine::Application::Device().systemLanguage = language;
        EXPECT_EQ(GDPRManager::GetLanguageCode(), code) << language;
    }
}

TEST_F(GDPRManagerTest, AddressesJoinTheHostsWithTheDocumentPaths) {
    engine::Application::Device().systemLanguage = "Portuguese";
    GDPRManager& gdpr = *GDPRManager::Instance();
    EXPECT_EQ(gdpr.GetTOSHtml(), "https://legal.test/eula_page/terms_of_service_PT-PT.html");
    EXPECT_EQ(gdpr.GetPPHtml(), "https://legal.test/eula_page/privacy_policy_PT-PT.html");
    EXPECT_EQ(gdpr.GetPNHtml(), "https://legal.test/eula_page/PrivacyNotice.html");

    engine::Application::Device().systemLanguage = "Korean";
    // Each fetch is waited for before the next begins, which fixes the order of the requested
    // addresses compared below.
    ASSERT_TRUE(Fetch([](GDPRManager& m, GDPRManager::TextCallback cb) { m.GetPPText(std::move(cb)); }));
    ASSERT_TRUE(Fetch([](GDPRManager& m, GDPRManager::TextCallback cb) { m.GetTOSText(std::move(cb)); }));
    ASSERT_TRUE(Fetch([](GDPRManager& m, GDPRManager::TextCallback cb) { m.GetPNText(std::move(cb)); }));
    EXPECT_EQ(downloads.requested, (Lines{"https://legal.test/eula_page/privacy_policy_KR.txt",
                                          "https://legal.test/eula_page/terms_of_service_KR.txt",
                                          "https://notice.test/eula_page/PrivacyNotice_KR.txt"}));
}

TEST_F(GDPRManagerTest, TextsBecomeDisplayLines) {
    GDPRManager::Settings().WrapWidth = 100;  // ten code points a line at font size 20
    struct Case {
        const char* text;
        Lines lines;
    };
    // White space around the whole text is trimmed, but a blank line inside it stays. Wrapping
    // prefers a space and drops it: "aaaa bbbb" takes nine places and "cccc" no longer fits in
    // ten. A word of 15 letters is cut into 10 and 5. The eleven Hangul syllables split after the
    // tenth, so code points are counted, not UTF-8 bytes. Empty text gives one empty line, unlike
    // a failed fetch, which gives none.
    const Case cases[] = {
        {"one\r\ntwo\r\n\r\nthree\r\n", {"one", "two", "", "three"}},
        {"  \n padded\n\n", {"padded"}},
        {"", {""}},
        {"aaaa bbbb cccc", {"aaaa bbbb", "cccc"}},
        {"abcdefghijklmno", {"abcdefghij", "klmno"}},
        {"가나다라마바사아자차카", {"가나다라마바사아자차", "카"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GDPRManager::ToLines(c.text), c.lines) << c.text;
}

TEST_F(GDPRManagerTest, AFailedFetchStillCallsBackWithNoLines) {
    downloads.pollsUntilDone = 3;
    const auto got = Fetch([](GDPRManager& m, GDPRManager::TextCallback cb) {
        m.GetText("https://legal.test/none", std::move(cb));
    });
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->empty());
    // Without a callback nothing is called and nothing breaks.
    GDPRManager::Instance()->GetText("https://legal.test/none", nullptr);
    // These frames let the request without a callback finish while the fixture's downloads still
    // exist.
    driver.StepFrames(5);
}

TEST_F(GDPRManagerTest, UnderSixteenAnswerAndTheConsentCountryFlag) {
    const fs::path db = fs::path(::testing::TempDir()) / "gdpr_settings.db";
    // A file left by an earlier run could hold a stored flag and upset the first expectation about
    // the consent country.
    fs::remove(db);
    engine::SettingsStore store(db);
    engine::SettingsStore::SetCurrent(&store);
    GDPRManager& gdpr = *GDPRManager::Instance();
    // The answer has three states: not given, yes and no. Clear returns it to not given rather
    // than to no.
    EXPECT_FALSE(gdpr.IsUnder16.has_value());
    gdpr.IsUnder16 = true;
    gdpr.Clear();
    EXPECT_FALSE(gdpr.IsUnder16.has_value());
    EXPECT_FALSE(gdpr.IsEnable());

    EXPECT_FALSE(gdpr.IsPrevGDPRContry());
    // Written straight to the store, past the manager, to show that the flag is read from there
    // and not from a copy kept since the previous call.
    store.SetInt(GDPRManager::kPrevGDPRCountryKey, 1);
    EXPECT_TRUE(gdpr.IsPrevGDPRContry());
    gdpr.SetPrevGDPRContry();  // stores 0, as the game has always done
    EXPECT_FALSE(gdpr.IsPrevGDPRContry());
    EXPECT_EQ(store.GetInt(GDPRManager::kPrevGDPRCountryKey), 0);
    // The store is a local object, so the static pointer must let go of it before the test
    // returns.
    engine::SettingsStore::SetCurrent(nullptr);
}

// The HTTPS downloads against a real TLS host on a loopback port.
class HttpsLegalTextTest : public GDPRManagerTest {
protected:
    void SetUp() override {
        GDPRManagerTest::SetUp();
        root = fs::path(::testing::TempDir()) / "legal_host";
        fs::create_directories(root / "eula_page");
        // Binary mode keeps the CR LF pairs exactly as written on platforms that translate line
        // ends.
        std::ofstream(root / "eula_page" / "privacy_policy_EN.txt", std::ios::binary)
            << "Privacy\r\n\r\nWe keep little.\r\n";
        std::ofstream(root / "eula_page" / "terms_of_service_EN.txt", std::ios::binary)
            << std::string(4096, 'x');
        const auto issued = authority.IssueServerCertificate({"localhost"}, {"127.0.0.1"});
        // Port 0 lets the system pick a free port, so the real address is known only after Start.
        servers::content::CContentHostSettings settings{"127.0.0.1", 0, root, {}};
        // The certificate is captured by copy because the factory is kept in the settings and may
        // outlive this local variable.
        settings.MakeTlsServer = [issued] {
            return servers::resource::MakeTlsServer(issued.CertificatePem, issued.PrivateKeyPem);
        };
        host = std::make_unique<servers::content::CContentHost>(settings);
        host->Start();
        std::printf("legal text host listening on %s\n", host->BaseUrl().c_str());
        caFile = root / "ca.pem";
        std::ofstream(caFile) << authority.CertificatePem();
        // Replaces the host name set by the base SetUp, which therefore has to run first.
        GDPRManager::Settings().ContentHost = host->BaseUrl();
    }
    void TearDown() override {
        host->Stop();
        GDPRManagerTest::TearDown();
    }

    servers::resource::CTestCertificateAuthority authority;
    std::unique_ptr<servers::content::CContentHost> host;
    fs::path root;
    fs::path caFile;
};

TEST_F(HttpsLegalTextTest, ATextIsFetchedOverHttpsAndAnythingElseFails) {
    ASSERT_TRUE(host->BaseUrl().starts_with("https://127.0.0.1:"));
    LegalTextHttpSettings settings;
    settings.caFile = caFile.string();
    // The cap lies between the two files: the privacy text has 28 bytes and passes, the terms have
    // 4096 and are refused.
    settings.maxBytes = 1024;
    HttpsLegalTextDownloads https(settings);
    sdk::LegalTexts::Set(&https);

    auto got = Fetch([](GDPRManager& m, GDPRManager::TextCallback cb) { m.GetPPText(std::move(cb)); });
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (Lines{"Privacy", "", "We keep little."}));

    struct Case {
        std::string url;
        const char* why;
    };
    const std::string base = host->BaseUrl();
    // Dropping five characters from the base address removes "https", so the third row asks the
    // same host and port for an existing file with only the scheme changed.
    const Case failures[] = {
        {base + "/eula_page/terms_of_service_EN.txt", "over the size cap"},
        {base + "/eula_page/missing_EN.txt", "404"},
        {"http" + base.substr(5) + "/eula_page/privacy_policy_EN.txt", "not HTTPS"},
        {"file:///etc/hostname", "not HTTPS"},
    };
    for (const Case& c : failures) {
        got = Fetch([&](GDPRManager& m, GDPRManager::TextCallback cb) { m.GetText(c.url, std::move(cb)); });
        ASSERT_TRUE(got) << c.why;
        EXPECT_TRUE(got->empty()) << c.why;
    }
    // Only the first request is made to fail, so a client that tried again would receive the text;
    // the empty result shows that one server error ends the fetch.
    host->FailFirst("/eula_page/privacy_policy_EN.txt", 1, 503);
    got = Fetch([](GDPRManager& m, GDPRManager::TextCallback cb) { m.GetPPText(std::move(cb)); });
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->empty()) << "a server error";

    // A client that does not trust the authority refuses the host.
    HttpsLegalTextDownloads untrusting;
    // These downloads use default settings without the CA file. The single 503 is used up by now,
    // so the certificate is what remains to make this fetch fail.
    sdk::LegalTexts::Set(&untrusting);
    got = Fetch([](GDPRManager& m, GDPRManager::TextCallback cb) { m.GetPPText(std::move(cb)); });
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->empty()) << "an untrusted certificate";
}

}  // namespace
}  // namespace client
