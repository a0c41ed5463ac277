// The in-game relay ping on a fixed clock: results come from a scripted ping object, so the rolling
// window, its average (sum - max + min) / 5 with failures as -1, the minimum and maximum, the summary
// text and the host resolution are checked exactly.
#include <gtest/gtest.h>
#include <cmath>

#include <deque>

#include "client/flow/CostumeRegionPinger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessDriver.h"

namespace client {
namespace {

// A frame that did not divide the scripted times would let a ping finish late and shift the
// results. A scripted 120 takes exactly 12 frames.
constexpr float kFrame = 0.01f;  // 10 ms frames: every scripted time is a whole number of frames

// Answers each ping after its scripted time (-1: never) on the driver's clock.
class ScriptedPing : public relay::IPing {
public:
    // Holds pointers to the fixture's script and clock, so a ping must not outlive the fixture.
    ScriptedPing(std::deque<int>& script, engine::ManualClock& clock) : m_script(&script), m_clock(&clock) {}
    // Each start takes one entry off the shared script, whichever ping object asks, so the
    // script's order is the order of sends. An exhausted script yields -1, and the pings after the
    // sixth simply never answer.
    bool StartPing(const std::string& address) override {
        addresses.push_back(address);
        m_sentMs = Ms();
        m_rtt = m_script->empty() ? -1 : m_script->front();
        if (!m_script->empty()) m_script->pop_front();
        return !address.empty();
    }
    // A negative time keeps this false for good, so a scripted failure ends only when the pinger
    // gives up waiting. A ping of 80 sent at 1000 ms is done from 1080 ms on.
    bool Done() override { return m_rtt >= 0 && Ms() - m_sentMs >= m_rtt; }
    bool Successful() const override { return m_rtt >= 0; }
    void Dispose() override { ++disposed; }
    std::vector<std::string> addresses;
    int disposed = 0;

private:
    // Rounds instead of truncating, because a sum of 0.01 steps can land just below a whole
    // millisecond and would lose one.
    int64_t Ms() const { return static_cast<int64_t>(std::llround(m_clock->Now() * 1000)); }
    std::deque<int>* m_script;
    engine::ManualClock* m_clock;
    int64_t m_sentMs = 0;
    int m_rtt = -1;
};

// An empty component whose only job is to carry the pinger's coroutine on a game object.
class Runner : public engine::Behaviour {};

class PingerFixture : public ::testing::Test {
protected:
    engine::HeadlessDriver driver;
    std::deque<int> script;
    ScriptedPing* last = nullptr;
    void SetUp() override {
        // The pinger's clock, ping factory and lookup are static hooks. These lambdas capture the
        // fixture, so TearDown has to clear them before it is destroyed. The clock rounds the same
        // way as ScriptedPing, so both agree on elapsed time.
        CostumeRegionPinger::Clock() = [this] {
            return static_cast<int64_t>(std::llround(driver.GetClock().Now() * 1000));
        };
        CostumeRegionPinger::PingFactory() = [this](const relay::Region&) {
            auto p = std::make_unique<ScriptedPing>(script, driver.GetClock());
            last = p.get();
            return p;
        };
        // Any name other than the bare host comes back unchanged, so a scheme or port left on it
        // would show up in regionAddress.
        CostumeRegionPinger::Lookup() = [](const std::string& name) {
            return std::vector<std::string>{name == "relay.test" ? "10.0.0.1" : name};
        };
    }
    void TearDown() override {
        CostumeRegionPinger::Clock() = nullptr;
        CostumeRegionPinger::PingFactory() = nullptr;
        CostumeRegionPinger::Lookup() = nullptr;
    }
    static relay::Region Region() {
        relay::Region r;
        r.Code = "kr";
        r.HostAndPort = "wss://relay.test:5055";
        // Differs from 0 so that the test can tell a pinger that starts afresh from one that takes
        // over the region's value.
        r.Ping = 777;
        return r;
    }
};

// In the second case the window 120, -1, 300, 90, 110 sums to 619; less the maximum 300 and plus
// the minimum -1 that is 318, and 318 / 5 gives 63 in whole numbers. MinPing is still 90, since
// the failure counts in the average but not in the reported minimum. With failures alone, MinPing
// and MaxPing keep their starting extremes.
TEST_F(PingerFixture, TheWindowAverageFollowsTheGivenFormula) {
    struct Case {
        std::vector<int> script;  // -1: the ping times out
        int32_t average;
        int32_t min;
        int32_t max;
        std::vector<int32_t> window;
    } cases[] = {
        {{100, 120, 80, 300, 90, 110}, 96, 80, 300, {120, 80, 300, 90, 110}},
        {{100, 120, -1, 300, 90, 110}, 63, 90, 300, {120, -1, 300, 90, 110}},
        {{-1, -1, -1, -1, -1, -1}, -1, INT32_MAX, INT32_MIN, {-1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        script.assign(c.script.begin(), c.script.end());
        CostumeRegionPinger pinger(Region());
        EXPECT_EQ(pinger.Ping(), 0) << "a new region's ping starts at 0";
        ASSERT_TRUE(pinger.Start());
        EXPECT_EQ(pinger.regionAddress, "10.0.0.1") << "scheme and port cut before the lookup";
        std::vector<std::string> texts;
        engine::GameObject* host = engine::GameObject::Create("pinger");
        Runner* runner = host->AddComponent<Runner>();
        runner->StartCoroutine(pinger.RegionPingCoroutine([&](const std::string& t) { texts.push_back(t); }));
        // Until the sixth result is trimmed into the window, the value stays 0; the text exists only
        // between a new sixth result and the trimming.
        std::string duringSettle;
        bool trimmed = false;
        // The bound of 100000 frames is 1000 simulated seconds, so a pinger that never trims fails
        // the assertion below instead of hanging the test.
        for (int frame = 0; frame < 100000 && !trimmed; ++frame) {
            driver.Step(kFrame);
            if (pinger.rttResults.size() == 6) {
                duringSettle = pinger.GetResults();
            } else {
                EXPECT_EQ(pinger.GetResults(), "");
            }
            // The window also holds five results before the sixth arrives, so size 5 counts as
            // trimmed only once the six-result text has been seen.
            trimmed = !duringSettle.empty() && pinger.rttResults.size() == 5;
            if (!trimmed) {
                ASSERT_EQ(pinger.Ping(), 0) << "averaged before the sixth result";
            }
        }
        ASSERT_TRUE(trimmed);
        EXPECT_EQ(pinger.Ping(), c.average);
        EXPECT_EQ(pinger.rttResults, c.window);
        EXPECT_EQ(pinger.MinPing, c.min);
        EXPECT_EQ(pinger.MaxPing, c.max);
        // The text still says 0 because it was taken before the average was computed, while the
        // minimum and maximum already include the sixth result.
        EXPECT_EQ(duringSettle, "kr: 0 Min: " + std::to_string(c.min) + " Max: " + std::to_string(c.max));
        EXPECT_EQ(pinger.GetResults(), "");
        // Aborting ends the routine after the current cycle with the empty text.
        pinger.SetAbort(true);
        // The coroutine uses the pinger and the texts of this iteration, so it has to finish
        // before they go out of scope.
        driver.RunFor(3.0, kFrame);
        EXPECT_TRUE(pinger.Done);
        EXPECT_EQ(texts, (std::vector<std::string>{""}));
        engine::GameObject::Destroy(host);
        driver.Step(kFrame);
    }
}

TEST_F(PingerFixture, AnUnresolvableHostEndsTheRunAtTheFirstSend) {
    // Replaces the lookup installed by SetUp with one that finds nothing.
    CostumeRegionPinger::Lookup() = [](const std::string&) { return std::vector<std::string>{}; };
    CostumeRegionPinger pinger(Region());
    // Start succeeds even without an address; the failure only surfaces when the coroutine sends
    // its first ping.
    ASSERT_TRUE(pinger.Start());
    EXPECT_EQ(pinger.regionAddress, "");
    engine::GameObject* host = engine::GameObject::Create("pinger");
    std::vector<std::string> texts;
    host->AddComponent<Runner>()->StartCoroutine(
        pinger.RegionPingCoroutine([&](const std::string& t) { texts.push_back(t); }));
    driver.StepFrames(3, kFrame);
    ASSERT_EQ(texts.size(), 2u) << "the failure's message, then the empty text";
    EXPECT_FALSE(texts[0].empty());
    EXPECT_EQ(texts[1], "");
    EXPECT_TRUE(pinger.Done);
    EXPECT_TRUE(pinger.rttResults.empty());
    EXPECT_EQ(pinger.GetLastPing(), -1);
    engine::GameObject::Destroy(host);
}

// Runs without the fixture, so the lookup it installs must be reset by hand at the end. The fourth
// row shows that a blank entry and an IPv4 address are both passed over for the first IPv6
// address, fd00::2.
TEST(CostumeRegionPinger, ResolveHostPrefersTheFirstIPv6AddressElseTheFirstOne) {
    struct Case {
        std::string host;
        std::vector<std::string> answer;
        std::string resolved;
    } cases[] = {
        {"wss://a.test", {"10.0.0.1"}, "10.0.0.1"},
        {"ws://a.test", {"10.0.0.1", "fd00::1"}, "fd00::1"},
        {"a.test", {"10.0.0.1", "10.0.0.2"}, "10.0.0.1"},
        {"a.test", {"", "10.0.0.2", "fd00::2", "fd00::3"}, "fd00::2"},
        {"a.test", {}, ""},
    };
    // Records the name handed to the lookup, which must be the bare host for all three spellings.
    std::string asked;
    for (const Case& c : cases) {
        CostumeRegionPinger::Lookup() = [&](const std::string& name) {
            asked = name;
            return c.answer;
        };
        EXPECT_EQ(CostumeRegionPinger::ResolveHost(c.host), c.resolved) << c.host;
        EXPECT_EQ(asked, "a.test");
    }
    // An exception from the lookup must not escape; it counts as an unresolved host.
    CostumeRegionPinger::Lookup() = [](const std::string&) -> std::vector<std::string> {
        throw std::runtime_error("dns");
    };
    EXPECT_EQ(CostumeRegionPinger::ResolveHost("a.test"), "");
    // With no hook set, ResolveHost goes to the system. A numeric address keeps that check
    // independent of a name server.
    CostumeRegionPinger::Lookup() = nullptr;
    EXPECT_EQ(CostumeRegionPinger::ResolveHost("127.0.0.1"), "127.0.0.1") << "the system's lookup";
}

}  // namespace
}  // namespace client
