#include "client/services/PlayTimeReport.h"

#include "client/foundation/Utility.h"
#include "tests/client/services/ServicesFixture.h"

namespace client::testing {
namespace {

class PlayTimeReportTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        EtcManager::isLoggedIn() = [this] { return loggedIn; };
        EtcManager::sendPlayMinute() = [this](std::int32_t minute) { sent.push_back(minute); };
    }
    void TearDown() override {
        EtcManager::isLoggedIn() = nullptr;
        EtcManager::sendPlayMinute() = nullptr;
        ServicesTest::TearDown();
    }
    // Seconds of real time in whole frames of 0.25 s; the routine's first step runs at creation.
    void RunSeconds(double seconds) { driver.RunFor(seconds, 0.25f); }

    bool loggedIn = true;
    std::vector<std::int32_t> sent;
};

TEST_F(PlayTimeReportTest, FullMinutesAreReportedUpToTheTenth) {
    struct Case {
        int stored;
        double seconds;
        int expectedCount;
        std::vector<std::int32_t> expectedSent;
        bool counting;
    };
    const Case cases[] = {
        {0, 0, 1, {}, true},         // the first step runs at once
        {59, 0, 60, {1}, true},      // the next logged-in second is the first full minute
        {59, 1, 61, {1}, true},      // and the second after it sends nothing
        {599, 0, 600, {10}, true},   // the tenth minute ...
        {599, 1, 600, {10}, false},  // ... ends the routine
        {600, 5, 600, {}, false},    // nothing starts at 600
        {1000, 5, 1000, {}, false}, {119, 60, 180, {2, 3}, true},  // one report per minute
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", " + std::to_string(c.seconds) + " s");
        sent.clear();
        Utility::TrySetInt(EtcManager::PLAYERPREFS_TOTALPLAYTIME, c.stored);
        EtcManager* manager = Make<EtcManager>();
        RunSeconds(c.seconds);
        EXPECT_EQ(manager->TotalPlayTime(), c.expectedCount);
        EXPECT_EQ(Utility::TryGetInt(EtcManager::PLAYERPREFS_TOTALPLAYTIME, -1), c.expectedCount);
        EXPECT_EQ(sent, c.expectedSent);
        EXPECT_EQ(manager->IsCounting(), c.counting);
        engine::GameObject::DestroyImmediate(manager->GetGameObject());
    }
}

TEST_F(PlayTimeReportTest, LoggedOutSecondsAreNotCountedAndTheCountResumesAtTheNextStart) {
    Utility::TrySetInt(EtcManager::PLAYERPREFS_TOTALPLAYTIME, 10);
    loggedIn = false;
    EtcManager* manager = Make<EtcManager>();
    RunSeconds(30);
    EXPECT_EQ(manager->TotalPlayTime(), 10);
    EXPECT_TRUE(manager->IsCounting()) << "the routine keeps stepping while logged out";
    loggedIn = true;
    RunSeconds(5);
    EXPECT_EQ(manager->TotalPlayTime(), 15);
    engine::GameObject::DestroyImmediate(manager->GetGameObject());
    OpenStore();
    EXPECT_EQ(Make<EtcManager>()->TotalPlayTime(), 16) << "the stored count, and the new start's first step";
}

}  // namespace
}  // namespace client::testing
