/*
 * Checks how the attribution, analytics and social managers start on engine frames and which lines
 * their events leave in the SDK recorder. Each test makes managers through the fixture, moves time
 * with the driver and then compares the recorded lines, whose order matters. The analytics
 * availability check answers through the main thread queue, so its effects show only once a frame
 * has drained that queue. The room hooks are static state: a test that installs the tutorial
 * report calls it directly and then resets the hooks.
 */
#include "client/services/AnalyticsManagers.h"

#include "client/flow/RunNetworkManager.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/CrashReports.h"
#include "platform/sdk/Social.h"
#include "tests/client/foundation/DispatcherTestAccess.h"
#include "tests/client/services/ServicesFixture.h"

namespace client::testing {
namespace {

using Lines = std::vector<std::string>;
using sdk::SdkRecorder;

class AnalyticsManagersTest : public ServicesTest {};

TEST_F(AnalyticsManagersTest, EachSdkStartsOnTheFirstFrameAndAnalyticsAnswersOnTheMainThread) {
    Make<AdjustManager>("_AdjustManager");
    FirebaseManager* firebase = Make<FirebaseManager>("_FirebaseManager");
    Make<FacebookManager>("FacebookManager");
    EXPECT_TRUE(SdkRecorder::Calls().empty()) << "nothing starts before the first frame";
    driver.Step();
    EXPECT_TRUE(firebase->HasApp());
    EXPECT_EQ(MainThreadDispatcherTestAccess::PendingCount(), 0u);
    // The crash line comes last although the analytics manager was made before the social one: the
    // check is asked during start-up, but its answer is applied from the queue after social has
    // started.
    EXPECT_EQ(SdkRecorder::Calls(),
              (Lines{"attribution.start k7qmw3tdp5ra production", "analytics.check", "social.init",
                     "social.activate_app", "crash.fatal_uncaught true"}));
}

TEST_F(AnalyticsManagersTest, TheChecksAnswerIsAppliedFromTheMainThreadQueue) {
    FirebaseManager* firebase = Make<FirebaseManager>();
    // Called directly and without a frame, so the answer is still waiting in the queue when the
    // manager is destroyed below.
    firebase->InitializeFirebaseAndStartGame();
    EXPECT_FALSE(firebase->HasApp());
    EXPECT_EQ(MainThreadDispatcherTestAccess::PendingCount(), 1u);
    engine::GameObject::DestroyImmediate(firebase->GetGameObject());
    driver.Step();
    EXPECT_TRUE(sdk::SdkRecorder::CallsOf("crash.").empty())
        << "an answer for a destroyed manager is dropped";
}

TEST_F(AnalyticsManagersTest, UnavailableAnalyticsLogsNothingWhileAttributionStillTracks) {
    sdk::Analytics::SetDependencyStatus(sdk::DependencyStatus::UnavailableMissing);
    sdk::Social::SetInitSucceeds(false);
    Make<AdjustManager>();
    FirebaseManager* firebase = Make<FirebaseManager>();
    Make<FacebookManager>();
    driver.StepFrames(3);
    EXPECT_FALSE(firebase->HasApp());
    EXPECT_FALSE(sdk::CrashReports::ReportUncaughtExceptionsAsFatal());
    InstallTutorialCompletedReport();
    RunNetworkManager::roomHooks().SendTutorialCompleted();
    // The hooks outlive the test body; without this reset the installed report would stay in place
    // for later tests.
    RunNetworkManager::roomHooks() = {};
    EXPECT_EQ(SdkRecorder::CallsOf("attribution.track"), (Lines{"attribution.track w6ck3r user_id=42"}));
    EXPECT_TRUE(SdkRecorder::CallsOf("analytics.event").empty());
    EXPECT_TRUE(SdkRecorder::CallsOf("social.activate").empty())
        << "no activation without an initialised SDK";
}

TEST_F(AnalyticsManagersTest, TheFlowsLoginEventsCarryThePidWithRegisteredFirst) {
    Make<AdjustManager>();
    Make<FirebaseManager>();
    driver.StepFrames(2);
    AttributionPlatformServices services;
    IPlatformServices& flow = services;
    // A login that created the account, then a later login of an account with a 64-bit PID.
    flow.SendAdjustEvent_Registered(42);
    flow.SendAdjustEvent_Login(42);
    // This PID is 2^53 + 1, the first whole number a double cannot hold; a conversion through
    // double would record 9007199254740992.
    flow.SendAdjustEvent_Login(9007199254740993);
    InstallTutorialCompletedReport();
    RunNetworkManager::roomHooks().SendTutorialCompleted();
    RunNetworkManager::roomHooks() = {};
    EXPECT_EQ(
        SdkRecorder::Calls(),
        (Lines{"attribution.start k7qmw3tdp5ra production", "analytics.check", "crash.fatal_uncaught true",
               "attribution.track p9dx2e user_id=42", "attribution.track m4tz7b user_id=42",
               "attribution.track m4tz7b user_id=9007199254740993", "attribution.track w6ck3r user_id=42",
               "analytics.event tutorial_complete"}));
}

}  // namespace
}  // namespace client::testing
