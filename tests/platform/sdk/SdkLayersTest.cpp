/*
 * Runs the static SDK layers and compares the lines they leave in one shared recorder, which shows
 * both what was done and what was dropped. The layers keep state between calls, such as a start, a
 * dependency status or a list of handlers, so the order of calls in each test matters. The fixture
 * resets the recorder around each test, since the log outlives a single test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdk/Analytics.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/CrashReports.h"
#include "platform/sdk/DeepLinks.h"
#include "platform/sdk/SdkRecorder.h"
#include "platform/sdk/Share.h"
#include "platform/sdk/Social.h"

namespace sdk {
namespace {

using Lines = std::vector<std::string>;

class SdkLayersTest : public ::testing::Test {
protected:
    void SetUp() override { SdkRecorder::Reset(); }
    void TearDown() override { SdkRecorder::Reset(); }
};

TEST_F(SdkLayersTest, AttributionStartsOnceAndDropsEventsBeforeTheStart) {
    AttributionEvent early("aaaaaa");
    // The early event is dropped and not queued: no track line for it follows the start.
    Attribution::TrackEvent(early);
    Attribution::Start({"k7qmw3tdp5ra", AttributionEnvironment::Production});
    // The second start leaves no line, so the first token and environment stay in force.
    Attribution::Start({"other", AttributionEnvironment::Sandbox});
    AttributionEvent event("p9dx2e");
    // Parameters are written in the order they were added, not sorted: user_id comes before b.
    event.AddCallbackParameter("user_id", "42");
    event.AddCallbackParameter("b", "2");
    Attribution::TrackEvent(event);
    EXPECT_EQ(SdkRecorder::Calls(),
              (Lines{"attribution.dropped aaaaaa", "attribution.start k7qmw3tdp5ra production",
                     "attribution.track p9dx2e user_id=42 b=2"}));
}

TEST_F(SdkLayersTest, AnalyticsLogsOnlyAfterAnAvailableCheck) {
    struct Case {
        DependencyStatus status;
        bool hasApp;
        const char* event;
    };
    const Case cases[] = {
        {DependencyStatus::Available, true, "analytics.event tutorial_complete"},
        {DependencyStatus::UnavailableMissing, false, "analytics.dropped tutorial_complete"},
        {DependencyStatus::UnavailableOther, false, "analytics.dropped tutorial_complete"},
    };
    for (const Case& c : cases) {
        // The reset also takes back the status of the case before: after the Available case, the
        // first event of the next one is dropped again.
        SdkRecorder::Reset();
        Analytics::LogEvent("tutorial_complete");
        Analytics::SetDependencyStatus(c.status);
        // Starts at a status that no case uses, so a match below proves that the callback ran.
        DependencyStatus reported = DependencyStatus::UnavailableDisabled;
        Analytics::CheckAndFixDependenciesAsync([&](DependencyStatus s) { reported = s; });
        EXPECT_EQ(reported, c.status);
        EXPECT_EQ(Analytics::DefaultInstance() != nullptr, c.hasApp);
        Analytics::LogEvent("tutorial_complete");
        EXPECT_EQ(SdkRecorder::Calls(),
                  (Lines{"analytics.dropped tutorial_complete", "analytics.check", c.event}));
    }
}

TEST_F(SdkLayersTest, CrashReportsFollowTheFatalSetting) {
    CrashReports::ReportUncaught("before");
    CrashReports::SetReportUncaughtExceptionsAsFatal(true);
    CrashReports::ReportUncaught("after");
    EXPECT_EQ(SdkRecorder::Calls(),
              (Lines{"crash.nonfatal before", "crash.fatal_uncaught true", "crash.fatal after"}));
}

TEST_F(SdkLayersTest, SocialInitialisesUnlessToldToFail) {
    int done = 0;
    // The failure comes first to show that a later Init can still succeed.
    Social::SetInitSucceeds(false);
    Social::Init([&] { ++done; });
    EXPECT_FALSE(Social::IsInitialized());
    Social::SetInitSucceeds(true);
    Social::Init([&] { ++done; });
    EXPECT_TRUE(Social::IsInitialized());
    EXPECT_EQ(done, 2) << "the callback runs whether or not the initialisation succeeded";
}

TEST_F(SdkLayersTest, DeepLinkHandlersRunInOrderUntilUnsubscribed) {
    std::vector<std::string> seen;
    const auto first = DeepLinks::Subscribe([&](const std::string& url) { seen.push_back("1 " + url); });
    // Declared before the subscription because the handler captures it by reference and reads the
    // token only when a link arrives.
    DeepLinks::Token second = 0;
    // The second handler unsubscribes itself while the activation is delivered.
    second = DeepLinks::Subscribe([&](const std::string& url) {
        seen.push_back("2 " + url);
        DeepLinks::Unsubscribe(second);
    });
    // The first link reaches both handlers; the second one then leaves, so the next link reaches
    // the first alone.
    DeepLinks::Activate("tarvik://a");
    DeepLinks::Activate("tarvik://b");
    DeepLinks::Unsubscribe(first);
    // A token that was never handed out is ignored.
    DeepLinks::Unsubscribe(999);
    DeepLinks::Activate("tarvik://c");
    EXPECT_EQ(seen, (Lines{"1 tarvik://a", "2 tarvik://a", "1 tarvik://b"}));
    EXPECT_EQ(DeepLinks::HandlerCount(), 0u);
}

TEST_F(SdkLayersTest, ShareSheetRecordsTheRequestAndAnswersNotShared) {
    ShareResult result = ShareResult::Unknown;
    ShareSheet::Share({"T", "X", "https://h/p", ""}, [&](ShareResult r, const std::string&) { result = r; });
    EXPECT_EQ(result, ShareResult::NotShared);
    EXPECT_EQ(SdkRecorder::Calls(), (Lines{"share.open title=T text=X url=https://h/p file="}));
}

TEST_F(SdkLayersTest, CaptureAndEncodingNeedABackendAndMatchingSizes) {
    EXPECT_FALSE(ScreenCapture::CapturePng());
    // One pixel of four bytes has the right size, so it is the absent backend that makes this
    // fail.
    EXPECT_FALSE(ScreenCapture::EncodePng(1, 1, std::vector<std::uint8_t>(4)));
    int encodes = 0;
    ScreenCapture::Install(
        [] {
            return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2});
        },
        [&](int, int, const std::vector<std::uint8_t>&) {
            ++encodes;
            return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{9});
        });
    EXPECT_EQ(ScreenCapture::CapturePng(), (std::vector<std::uint8_t>{1, 2}));
    // At four bytes a pixel, 2 x 2 needs 16 bytes and gets 4.
    EXPECT_FALSE(ScreenCapture::EncodePng(2, 2, std::vector<std::uint8_t>(4))) << "too few pixels";
    // No pixels and no bytes would agree, yet a zero width is refused.
    EXPECT_FALSE(ScreenCapture::EncodePng(0, 1, {}));
    EXPECT_EQ(ScreenCapture::EncodePng(1, 1, std::vector<std::uint8_t>(4)), (std::vector<std::uint8_t>{9}));
    // Both refused sizes were stopped before they reached the encoder.
    EXPECT_EQ(encodes, 1);
}

TEST_F(SdkLayersTest, TheLogKeepsItsNewestHalfPastItsCap) {
    // With a cap of 4096 this records 0 to 4096, one more than fits. The older half goes and 2048
    // to 4096 stay, which is 2049 lines.
    for (std::size_t i = 0; i < SdkRecorder::kMaxCalls + 1; ++i)
        SdkRecorder::Record(std::to_string(i));
    EXPECT_EQ(SdkRecorder::Calls().size(), SdkRecorder::kMaxCalls / 2 + 1);
    EXPECT_EQ(SdkRecorder::Calls().back(), std::to_string(SdkRecorder::kMaxCalls));
    EXPECT_EQ(SdkRecorder::Calls().front(), std::to_string(SdkRecorder::kMaxCalls / 2));
    // The match is by prefix: 2409 and 3409 are still in the log but do not count, and 409 itself
    // went with the older half.
    EXPECT_EQ(SdkRecorder::CallsOf("409").size(), 7u) << "4090 to 4096";
}

}  // namespace
}  // namespace sdk
