/*
 * Checks the simulated device: input, seeded random numbers, the Android bridge, application
 * requests, layer names and the limits on kept records. The tests call static functions while a
 * driver is alive. Injected keys and touches wait for the next driver.Step, so a test has to step
 * between injecting and reading.
 */
#include <gtest/gtest.h>

#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Layers.h"

namespace engine {
namespace {

class DeviceTest : public ::testing::Test {
protected:
    HeadlessDriver driver;
};

TEST_F(DeviceTest, InjectedKeysAreDownForExactlyOneFrame) {
    Input::InjectKeyDown(KeyCode::Escape);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "injection lands at the next frame";
    driver.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    // Nothing new is injected: the key stays held, but its down event belonged to the frame
    // before.
    driver.Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Input::InjectKeyUp(KeyCode::Escape);
    driver.Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST_F(DeviceTest, TouchesAxesAndComposition) {
    Input::InjectTouches({Touch{3, {10, 20}, {1, 0}, TouchPhase::Moved}});
    Input::SetAxis("Horizontal", -1);
    Input::SetCompositionString("한");
    driver.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0) << "outside the range: a default touch";
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0);
    EXPECT_EQ(Input::CompositionString(), "한");
    // Unlike a held key, a touch has to be injected again for each frame in which it should be
    // seen.
    driver.Step();
    EXPECT_EQ(Input::TouchCount(), 0) << "touches last one frame";
}

TEST_F(DeviceTest, RandomIsSeededAndInRange) {
    Random::InitState(42);
    const int a = Random::Range(0, 1000);
    const float f = Random::Range(2.0f, 3.0f);
    Random::InitState(42);
    // Each draw moves the generator on, so the calls after reseeding must come in the same order
    // as before to give the same values.
    EXPECT_EQ(Random::Range(0, 1000), a);
    EXPECT_EQ(Random::Range(2.0f, 3.0f), f);
    // An empty range gives its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    for (int i = 0; i < 1000; ++i) {
        const int r = Random::Range(-3, 3);
        // The integer range leaves out its upper bound, so -3..2 can come up, whereas Value below
        // may reach 1.
        ASSERT_TRUE(r >= -3 && r < 3);
        const float v = Random::Value();
        ASSERT_TRUE(v >= 0 && v <= 1);
        // The small excess over 1 allows for float rounding in the magnitude.
        ASSERT_LE(Random::InsideUnitCircle().Magnitude(), 1.0001f);
    }
}

TEST_F(DeviceTest, AndroidBridgeRecordsCallsAndScriptedAnswers) {
    // The responder answers true for IsAppInstalled and false for other methods; the bool turns
    // into an AndroidValue on return.
    AndroidBridge::SetResponder(
        [](const AndroidCall& c) -> AndroidValue { return c.method == "IsAppInstalled"; });
    EXPECT_EQ(AndroidBridge::CallStatic("helper", "IsAppInstalled", {std::string("pkg")}),
              AndroidValue(true));
    // Vibration goes through the bridge too, so it is recorded as the second call.
    AndroidBridge::DefaultVibrate();
    ASSERT_EQ(AndroidBridge::Calls().size(), 2u);
    EXPECT_EQ(AndroidBridge::Calls()[0].arguments[0], AndroidValue(std::string("pkg")));
    EXPECT_EQ(AndroidBridge::Calls()[1].method, "Vibrate");
    EXPECT_TRUE(AndroidBridge::HasSystemService("vibrator"));
    // The empty list replaces the default services, which include the vibrator.
    AndroidBridge::SetSystemServices({});
    EXPECT_FALSE(AndroidBridge::HasSystemService("vibrator"));
}

TEST_F(DeviceTest, ApplicationFactsAndRequests) {
    Application::Device().systemMemorySize = 1024;
    // Device hands out a reference to stored facts, so a second call sees the change.
    EXPECT_EQ(Application::Device().systemMemorySize, 1024);
    EXPECT_FALSE(Application::QuitRequested());
    // Just records the request, so the test process keeps running.
    Application::Quit();
    EXPECT_TRUE(Application::QuitRequested());
    Application::OpenURL("https://example.invalid/terms");
    EXPECT_EQ(Application::OpenedURLs().back(), "https://example.invalid/terms");
    EXPECT_EQ(Layers::NameToLayer("Ball"), 10);
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
    // Wall is layer 11 and sets that bit. The unknown name maps to -1 and must be skipped, because
    // shifting by a negative count is undefined.
    EXPECT_EQ(Layers::GetMask({"Wall", "Nope"}), 1 << 11);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(Records, LogAndBridgeKeepOnlyTheLatestEntries) {
    HeadlessDriver driver;
    // Numbering starts at 0, so the last of the kMaxEntries + 10 lines is kMaxEntries + 9.
    for (std::size_t i = 0; i < Log::kMaxEntries + 10; ++i)
        Log::Info("line " + std::to_string(i));
    const auto& entries = driver.GetWorld().GetLog().m_entries;
    // An upper limit rather than an exact size, which leaves the log free to drop several old
    // entries at once.
    EXPECT_LE(entries.size(), Log::kMaxEntries);
    EXPECT_EQ(entries.back().message, "line " + std::to_string(Log::kMaxEntries + 9));
    for (std::size_t i = 0; i < AndroidBridge::kMaxCalls + 1; ++i)
        AndroidBridge::DefaultVibrate();
    EXPECT_LE(AndroidBridge::Calls().size(), AndroidBridge::kMaxCalls);
}

}  // namespace
}  // namespace engine
