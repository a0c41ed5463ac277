/*
 * Tests the resource check on three levels: the request text it builds, the answers it reads, and
 * whole checks against loopback ports. The reading tests encrypt their own JSON, so the expected
 * content is known exactly. RunCheck records the callbacks of a whole check, and the failing
 * checks expect one exception report and a result marked INVALID. The ports are either closed or
 * opened by the test itself, so no outside server is needed.
 */
#include "net/protocol/CResourceServerCheck.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/engine/CBuildVersion.h"
#include "net/engine/CEncryptor.h"
#include "net/engine/EStoreType.h"

using Osvek::NetworkCommon::CResourceRequestInfo;
using VRAX::Engine::NetworkCommon::CEncryptor;
using VRAX::Engine::NetworkCommon::CResourceCheckSettings;
using VRAX::Engine::NetworkCommon::CResourceServerCheck;
using VRAX::Engine::NetworkCommon::CResultResourceServer;
using VRAX::Engine::NetworkCommon::EResourceErrorCode;
using VRAX::Engine::NetworkCommon::EServerGroupType;

namespace {

// Encrypted and the ReadAnswer calls have to use the same phrase, or the answers would not
// decrypt.
constexpr std::string_view kPhrase = CResourceCheckSettings::DefaultPassPhrase;

// Plays the server's part by wrapping JSON in the form ReadAnswer takes.
std::string Encrypted(std::string_view json) {
    return CEncryptor::Encrypt(json, kPhrase);
}

// A loopback port with nothing listening: bound by the system, then released.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system to pick a free port, which getsockname then reports.
    address.sin_port = 0;
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The two lists alone could not show which callback ran first, so the order of calls is kept
// separately.
struct Outcome {
    std::vector<std::string> exceptions;
    std::vector<CResultResourceServer> results;
    std::vector<char> order;  // 'e' for an exception call, 'r' for a result call
};

// Runs one check and returns what its callbacks recorded. Both callbacks hold a reference to the
// local outcome, so this relies on Check making its calls before it returns.
Outcome RunCheck(const CResourceCheckSettings& settings) {
    Outcome outcome;
    CResourceServerCheck::Check(
        settings, CResourceRequestInfo{"1.02.03.000045", 1, 7, 0},
        [&outcome](const std::exception& e) {
            // Copies the text, because the exception object need not outlive the callback.
            outcome.exceptions.emplace_back(e.what());
            outcome.order.push_back('e');
        },
        [&outcome](const CResultResourceServer& result) {
            outcome.results.push_back(result);
            outcome.order.push_back('r');
        });
    return outcome;
}

}  // namespace

TEST(CResourceServerCheck, RequestIsTheEncryptedJsonBehindMsgWithoutPercentEncoding) {
    const CResourceRequestInfo request{"1.02.03.000045", 1, 7, 0};
    const std::string body = CResourceServerCheck::RequestBody(request, kPhrase);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    ASSERT_EQ(body.rfind("MSG=", 0), 0u);
    const std::string base64 = body.substr(4);
    // Base64 can contain plus signs, slashes and equals signs, and percent-encoding would replace
    // each with a sequence that starts with a percent sign.
    EXPECT_EQ(base64.find('%'), std::string::npos);
    // Compared as text, so the order of the members and the absence of spaces count as well.
    EXPECT_EQ(
        CEncryptor::Decrypt(base64, kPhrase),
        R"({"BuildVersionString":"1.02.03.000045","StoreType":1,"ResourceVersion":7,"ForcedServerGroupType":0})");
}

TEST(CResourceServerCheck, RequestOfABuildCarriesItsDetailTextInFieldOrder) {
    using VRAX::Engine::NetworkCommon::CBuildVersion;
    using VRAX::Engine::NetworkCommon::EStoreType;
    const auto build = CBuildVersion::FromString("1.2.3.45");
    ASSERT_TRUE(build.has_value());
    const CResourceRequestInfo request{build->ToDetailString(), static_cast<std::int32_t>(EStoreType::AOS), 7,
                                       0};
    EXPECT_EQ(
        CEncryptor::Decrypt(CResourceServerCheck::RequestBody(request, kPhrase).substr(4), kPhrase),
        R"({"BuildVersionString":"1.02.03.000045","StoreType":1,"ResourceVersion":7,"ForcedServerGroupType":0})");
}

TEST(CResourceServerCheck, ServerGroupReadsFromNumberOrName) {
    for (const char* json : {R"({"ServerGroupType":4})", R"({"ServerGroupType":"Release"})"}) {
        EXPECT_EQ(CResourceServerCheck::ReadAnswer(Encrypted(json), kPhrase).ServerGroupType,
                  EServerGroupType::Release)
            << json;
    }
    // A name that is not recognised throws; it does not fall back to a default group.
    EXPECT_THROW((void)CResourceServerCheck::ReadAnswer(Encrypted(R"({"ServerGroupType":"Live"})"), kPhrase),
                 std::exception);
}

TEST(CResourceServerCheck, ReadsEveryFieldOfTheAnswer) {
    // Numbers become enumeration members, so 0 reads as SUCCESS and 4 as Release. The Extra member
    // at the end does not keep the rest from being read.
    const auto result = CResourceServerCheck::ReadAnswer(
        Encrypted(
            R"({"ErrorCode":0,"ServerGroupType":4,"ResourceVersion":12,"MarketURL":"market://x",)"
            R"("IsRecommendUpdate":true,"RefsFileName":"12.refs","BaseAssetURL":"http://127.0.0.1:1/ab/",)"
            R"("AvFileName":"3.av","LocalFileName":"http://127.0.0.1:1/loc.zip","ServerURL":"wss://127.0.0.1:2/",)"
            R"("MaintenanceURL":"","RemainMaintenanceSec":0,"Extra":1})"),
        kPhrase);
    EXPECT_EQ(result.ErrorCode, EResourceErrorCode::SUCCESS);
    EXPECT_EQ(result.ServerGroupType, EServerGroupType::Release);
    EXPECT_EQ(result.ResourceVersion, 12);
    EXPECT_EQ(result.MarketURL, "market://x");
    EXPECT_TRUE(result.IsRecommendUpdate);
    EXPECT_EQ(result.RefsFileName, "12.refs");
    EXPECT_EQ(result.BaseAssetURL, "http://127.0.0.1:1/ab/");
    EXPECT_EQ(result.AvFileName, "3.av");
    EXPECT_EQ(result.LocalFileName, "http://127.0.0.1:1/loc.zip");
    EXPECT_EQ(result.ServerURL, "wss://127.0.0.1:2/");
    EXPECT_EQ(result.RemainMaintenanceSec, 0);
}

TEST(CResourceServerCheck, AnswerWithSpacesForPlusSignsReads) {
    // Whether the base64 text contains a plus sign depends on the encrypted bytes, so the JSON is
    // varied until one turns up. The first such answer is tested and ends the loop.
    for (int i = 0; i < 200; ++i) {
        const std::string json = R"({"ErrorCode":101,"RemainMaintenanceSec":)" + std::to_string(i) + "}";
        std::string body = Encrypted(json);
        if (body.find('+') == std::string::npos) continue;
        // Form decoding turns a plus sign into a space. This imitates that change, which
        // ReadAnswer has to undo before it can decode the text.
        for (char& c : body)
            if (c == '+') c = ' ';
        const auto result = CResourceServerCheck::ReadAnswer(body, kPhrase);
        EXPECT_EQ(result.ErrorCode, EResourceErrorCode::MAINTENANCE_TIME);
        EXPECT_EQ(result.RemainMaintenanceSec, i);
        return;
    }
    // Reached only if none of the 200 texts contained a plus sign, so the test cannot pass without
    // having checked anything.
    FAIL() << "no answer with '+' found";
}

TEST(CResourceServerCheck, EmptyOrNonObjectAnswersAreInvalidWithoutAFailure) {
    // An empty body, or one that decrypts to something other than a JSON object, gives a result
    // marked INVALID. Text that cannot be decoded or decrypted throws instead, as the next test
    // shows.
    for (const std::string& body :
         {std::string(), Encrypted("[1,2]"), Encrypted("5"), Encrypted("not json")}) {
        const auto result = CResourceServerCheck::ReadAnswer(body, kPhrase);
        EXPECT_EQ(result.ErrorCode, EResourceErrorCode::INVALID) << body;
        EXPECT_EQ(result.ServerURL, "");
    }
}

TEST(CResourceServerCheck, UnreadableAnswersFail) {
    EXPECT_THROW((void)CResourceServerCheck::ReadAnswer("@@not base64@@", kPhrase), std::exception);
    // Valid base64, but it decodes to only three bytes.
    EXPECT_THROW((void)CResourceServerCheck::ReadAnswer("AAAA", kPhrase),
                 std::exception);  // not a cipher block
    // Here the object itself is readable, but a value of the wrong type still throws.
    EXPECT_THROW((void)CResourceServerCheck::ReadAnswer(Encrypted(R"({"ErrorCode":"soon"})"), kPhrase),
                 std::exception);
    // 3000000000 is above 2147483647, the largest signed 32-bit value, and has to be refused, not
    // wrapped.
    EXPECT_THROW(
        (void)CResourceServerCheck::ReadAnswer(Encrypted(R"({"ResourceVersion":3000000000})"), kPhrase),
        std::exception);
}

TEST(CResourceServerCheck, UnreachableServerReportsOnceThenAnswersInvalid) {
    CResourceCheckSettings settings;
    settings.Url = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/CheckClient.aspx";
    const Outcome outcome = RunCheck(settings);
    // The exception callback runs once and the result callback follows, so a caller that looks
    // only at results still learns of the failure.
    EXPECT_EQ(outcome.order, (std::vector<char>{'e', 'r'}));
    ASSERT_EQ(outcome.results.size(), 1u);
    EXPECT_EQ(outcome.results[0].ErrorCode, EResourceErrorCode::INVALID);
    EXPECT_EQ(outcome.results[0].ServerURL, "");
}

TEST(CResourceServerCheck, AServerThatNeverAnswersTimesOut) {
    // A listening socket that is never served: the TCP handshake completes, the TLS one never does.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 from the zero initialisation, so the system chooses one here too.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);

    CResourceCheckSettings settings;
    settings.Url = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/CheckClient.aspx";
    // Nothing will answer, so this limit is what ends the wait; 200 ms keeps the test short.
    settings.TimeoutMs = 200;
    const Outcome outcome = RunCheck(settings);
    ::close(fd);
    ASSERT_EQ(outcome.exceptions.size(), 1u);
    EXPECT_NE(outcome.exceptions[0].find("Timeout"), std::string::npos) << outcome.exceptions[0];
    // Access through at throws if no result was delivered, so a missing result fails the test.
    EXPECT_EQ(outcome.results.at(0).ErrorCode, EResourceErrorCode::INVALID);
}

TEST(CResourceServerCheck, OnlyHttpsIsSpoken) {
    // A plain http address ends like a network failure, with one report and an INVALID result.
    CResourceCheckSettings settings;
    settings.Url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/CheckClient.aspx";
    const Outcome outcome = RunCheck(settings);
    ASSERT_EQ(outcome.exceptions.size(), 1u);
    EXPECT_NE(outcome.exceptions[0].find("resource check failed"), std::string::npos)
        << outcome.exceptions[0];
    ASSERT_EQ(outcome.results.size(), 1u);
    EXPECT_EQ(outcome.results[0].ErrorCode, EResourceErrorCode::INVALID);
}

TEST(CResourceServerCheck, APassPhraseOfTheWrongLengthFailsWithoutShowingIt) {
    CResourceCheckSettings settings;
    settings.Url = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/CheckClient.aspx";
    settings.PassPhrase = "TopSecretPhrase";  // 15 characters
    const Outcome outcome = RunCheck(settings);
    ASSERT_EQ(outcome.exceptions.size(), 1u);
    // The report may describe the problem but must not quote the phrase.
    EXPECT_EQ(outcome.exceptions[0].find("TopSecretPhrase"), std::string::npos);
    EXPECT_EQ(outcome.results.at(0).ErrorCode, EResourceErrorCode::INVALID);
}

TEST(CResourceServerCheck, DeeplyNestedAnswersAreInvalidWithoutOverflowingTheStack) {
    // 50,000 levels of arrays fit well under the answer cap; the reader refuses nesting deeper than
    // its limit instead of walking it.
    const auto nested = [](size_t depth, std::string_view inner) {
        // For example, a depth of 2 around "1" gives [[1]].
        return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
    };
    // The nesting sits at the root, in a known member, and in an unknown member. The last case has
    // only 600 levels and a valid ErrorCode of 0, yet the whole answer still becomes INVALID.
    for (const std::string& json : {nested(50000, ""), "{\"ServerURL\":" + nested(50000, "1") + "}",
                                    "{\"ErrorCode\":0,\"x\":" + nested(600, "") + "}"}) {
        const auto result = CResourceServerCheck::ReadAnswer(Encrypted(json), kPhrase);
        // Shows only the beginning on failure, since these texts can exceed 100,000 characters.
        EXPECT_EQ(result.ErrorCode, EResourceErrorCode::INVALID) << json.substr(0, 40);
        EXPECT_EQ(result.ServerURL, "");
    }
    // Nesting within the limit still reads.
    const auto shallow = CResourceServerCheck::ReadAnswer(
        Encrypted("{\"ErrorCode\":0,\"ServerURL\":\"ws://h\",\"x\":" + nested(100, "") + "}"), kPhrase);
    // The accepted answer has 100 arrays inside one object and the refused one has 600, so the
    // limit lies between these depths.
    EXPECT_EQ(shallow.ErrorCode, EResourceErrorCode::SUCCESS);
    EXPECT_EQ(shallow.ServerURL, "ws://h");
}
