#include "client/services/GPSManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "platform/engine/HeadlessDriver.h"

namespace client {
namespace {

using sdk::LocationServiceStatus;
using Result = std::tuple<bool, double, double>;
using Answer = sdk::RecordingRuntimePermissions::Answer;

class GPSManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdk::Location::SetService(&service);
        sdk::Location::SetPermissions(&permissions);
        service.reading = {37.5, 127.0};
        gps = engine::GameObject::Create("GPS")->AddComponent<GPSManager>();
    }
    void TearDown() override {
        sdk::Location::SetService(nullptr);
        sdk::Location::SetPermissions(nullptr);
        // The static callback can still hold the lambda from Request, which captures this fixture;
        // left in place, it could be called after the fixture is gone.
        GPSManager::completeCallback() = nullptr;
    }
    void Request() {
        gps->GetGPSLocation([this](bool ok, double lat, double lon) {
            // Counted apart from the result, because a second callback with the same values would
            // otherwise go unnoticed.
            ++calls;
            result = Result{ok, lat, lon};
        });
    }

    engine::HeadlessDriver driver;
    sdk::RecordingLocationService service;
    sdk::RecordingRuntimePermissions permissions;
    GPSManager* gps = nullptr;
    std::optional<Result> result;
    int calls = 0;
};

TEST_F(GPSManagerTest, ItsOwnCreationStepNeitherRegistersNorSurvives) {
    EXPECT_EQ(GPSManager::second(), 1.0f);
    EXPECT_EQ(GPSManager::Instance_noneCreate(), gps) << "found in the scene, not registered";
}

TEST_F(GPSManagerTest, PermissionOutcomes) {
    struct Case {
        bool held;
        Answer answer;
        bool asked;
        bool success;
    };
    // The first row pairs a held permission with the answer Deny: it can succeed only if the user
    // is not asked again.
    const Case cases[] = {
        {true, Answer::Deny, false, true},
        {false, Answer::Grant, true, true},
        {false, Answer::Deny, true, false},
        {false, Answer::DenyForGood, true, false},
    };
    for (const Case& c : cases) {
        // Assigning fresh values clears the recorded requests but keeps the object's address, so
        // the pointer installed in SetUp stays valid. The same holds for the service below.
        permissions = {};
        if (c.held) permissions.granted.push_back(GPSManager::kFineLocation);
        permissions.answer = c.answer;
        service = {};
        service.enabledByUser = true;
        service.statusAfterStart = LocationServiceStatus::Running;
        service.reading = {37.5, 127.0};
        result.reset();
        calls = 0;
        Request();
        driver.StepFrames(3);
        EXPECT_EQ(permissions.requests.size(), c.asked ? 1u : 0u);
        ASSERT_TRUE(result);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(*result, (c.success ? Result{true, 37.5, 127.0} : Result{false, 0, 0}));
        if (c.success)
            EXPECT_EQ(service.calls, (std::vector<std::string>{"Start", "Stop"}));
        else
            EXPECT_TRUE(service.calls.empty());
    }
}

TEST_F(GPSManagerTest, ServiceSwitchedOffFailsAtOnceWithoutStarting) {
    permissions.granted.push_back(GPSManager::kFineLocation);
    service.enabledByUser = false;
    Request();
    // No frame is stepped after Request, so the callback must have run inside that call.
    ASSERT_TRUE(result) << "at once, in the same frame";
    EXPECT_EQ(*result, (Result{false, 0, 0}));
    EXPECT_TRUE(service.calls.empty());
}

// The service initialises for a number of one-second waits before it runs, fails or never starts.
TEST_F(GPSManagerTest, WaitsAtMostTwentySecondsAndStopsTheServiceOnEveryOutcome) {
    struct Case {
        int readyAfter;  // the wait during which the status changes; 0: at the start; -1: never
        LocationServiceStatus then;
        bool success;
    };
    // The rows with 19 and 20 mark the limit. A change during wait 19 is seen when that wait ends,
    // in time to succeed; one during wait 20 comes too late.
    const Case cases[] = {
        {0, LocationServiceStatus::Running, true},
        {5, LocationServiceStatus::Running, true},
        {19, LocationServiceStatus::Running, true},
        {20, LocationServiceStatus::Running, false},  // ready during the last wait: none left
        {3, LocationServiceStatus::Failed, false},
        {-1, LocationServiceStatus::Running, false},
    };
    for (const Case& c : cases) {
        permissions.granted = {GPSManager::kFineLocation};
        service = {};
        service.enabledByUser = true;
        service.reading = {1.25, 2.5};
        // With 0 the service reaches its final status on Start; the other rows stay initialising
        // until the loop below changes the status, or for good with -1.
        service.statusAfterStart = c.readyAfter == 0 ? c.then : LocationServiceStatus::Initializing;
        result.reset();
        calls = 0;
        Request();
        // Quarter-second frames add up exactly, so each wait ends on the last frame of its second.
        for (int s = 1; s <= 25 && !result; ++s) {
            if (s == c.readyAfter) service.SetStatus(c.then);  // during wait number s
            for (int f = 0; f < 4 && !result; ++f)
                driver.Step(0.25f);
        }
        // The loop covers up to 25 seconds, longer than the twenty waits, so even the row that
        // never becomes ready must have its answer by now.
        ASSERT_TRUE(result) << c.readyAfter;
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(*result, (c.success ? Result{true, 1.25, 2.5} : Result{false, 0, 0})) << c.readyAfter;
        EXPECT_EQ(service.calls, (std::vector<std::string>{"Start", "Stop"})) << c.readyAfter;
        // Thirty quarter-second frames make 7.5 seconds, enough for a leftover one-second wait to
        // end and show itself as a second call.
        driver.StepFrames(30, 0.25f);
        EXPECT_EQ(calls, 1) << "the callback runs once";
    }
}

}  // namespace
}  // namespace client
