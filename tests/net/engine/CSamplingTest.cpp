/*
 * Checks three separate helpers with tables of inputs and expected results: the sample window that
 * yields a trimmed average, the clock's date text and scaled delays, and the parser for WebSocket
 * addresses. The cases concentrate on limits, such as no samples, the first and last date, and
 * port numbers out of range.
 */
#include <gtest/gtest.h>

#include <vector>

#include "net/engine/CSampling.h"
#include "net/engine/CWebSocket.h"
#include "net/engine/NetClock.h"

namespace {

using namespace VRAX::Engine::NetworkCommon;

TEST(Sampling, TrimmedAverageAndSpread) {
    struct Case {
        std::vector<int> Samples;
        int Average;
        int Spread;
    };
    // The spread is the standard deviation cut to an integer, and samples further than that from
    // the mean are left out. For 40, 50, 60 and 200 the bounds are 87.5 plus and minus 65, so 200
    // drops out and 150 / 3 gives 50.
    const Case cases[] = {
        {{}, 0, 0},
        {{40, 50, 60, 200}, 50, 65},  // mean 87.5, spread 65.34: 200 is trimmed
        {{30, 30, 30}, 30, 0},
        {{1, 2}, 1, 0},  // no sample within [1.5, 1.5]: the plain mean, truncated
        {{7}, 7, 0},
    };
    for (const Case& c : cases) {
        CSampling sampling;
        for (int sample : c.Samples)
            sampling.Regist(sample);
        // Starts at -1 so that an unwritten result cannot pass for the expected 0.
        int spread = -1;
        EXPECT_EQ(sampling.GetValue(spread), c.Average);
        EXPECT_EQ(spread, c.Spread);
    }
}

TEST(Sampling, TheWindowKeepsTheLastHundred) {
    CSampling sampling;
    // One more than the window holds: 1 is pushed out, leaving 2 to 101.
    for (int i = 1; i <= 101; ++i)
        sampling.Regist(i);
    EXPECT_EQ(sampling.FirstValue(), 2);
    EXPECT_EQ(sampling.LastValue(), 101);
    EXPECT_EQ(sampling.MinValue(), 2);
    EXPECT_EQ(sampling.MaxValue(), 101);
    sampling.Clear();
    EXPECT_EQ(sampling.LastValue(), 0);
    EXPECT_EQ(sampling.FirstValue(), 0);
}

TEST(NetClock, DateTimeText) {
    const struct {
        std::int64_t Ticks;
        const char* Text;
    } cases[] = {
        {DateTime::UnixEpochTicks, "1970-01-01 00:00:00"},
        {0, "0001-01-01 00:00:00"},
        {DateTime::MaxTicks, "9999-12-31 23:59:59"},
        {DateTime::UnixEpochTicks + 951782400LL * TicksPerSecond + 3723 * TicksPerSecond,
         "2000-02-29 01:02:03"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(DateTime{c.Ticks}), c.Text);
}

TEST(NetClock, ScaledClockRunsFaster) {
    const CScaledNetClock clock(1000.0);
    const DateTime start = clock.UtcNow();
    // At a factor of 1000, 5000 ms on this clock last 5 ms in reality. It is an upper bound
    // because time runs on between the calls.
    EXPECT_LE(clock.RealDelayUntil(AddMilliseconds(start, 5000)), std::chrono::milliseconds(5));
    // A moment already reached gives zero, not a negative delay.
    EXPECT_EQ(clock.RealDelayUntil(start), std::chrono::nanoseconds(0));
}

TEST(WebSocketAddress, Parse) {
    const struct {
        const char* Uri;
        bool Secure;
        const char* Host;
        int Port;
        const char* Target;
    } good[] = {
        {"ws://127.0.0.1:9000/", false, "127.0.0.1", 9000, "/"},
        {"wss://game.example:443/ws?x=1", true, "game.example", 443, "/ws?x=1"},
        {"ws://localhost", false, "localhost", 80, "/"},
        {"wss://[::1]:8443", true, "::1", 8443, "/"},
    };
    for (const auto& c : good) {
        const CWebSocketAddress address = CWebSocketAddress::Parse(c.Uri);
        EXPECT_EQ(address.IsSecure, c.Secure) << c.Uri;
        EXPECT_EQ(address.Host, c.Host) << c.Uri;
        EXPECT_EQ(address.Port, c.Port) << c.Uri;
        EXPECT_EQ(address.Target, c.Target) << c.Uri;
    }
    // Covers a wrong scheme, a missing host, ports 0, 99999 and x, user information, and an
    // unclosed bracket.
    for (const char* bad : {"http://host/", "ws://", "ws://:80/", "ws://host:0/", "ws://host:99999/",
                            "ws://host:x/", "ws://user@host/", "wss://[::1/"})
        EXPECT_THROW((void)CWebSocketAddress::Parse(bad), std::invalid_argument) << bad;
}

}  // namespace
