// The relay on the test's own loop and clock: its delays and time-outs come at the millisecond the
// hand-moved clock says, never before, with no thread of its own and no real wait.
#include <gtest/gtest.h>

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/write.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/relay/Protocol.h"
#include "servers/relay/RelayServer.h"
#include "tests/servers/DrivenLoop.h"

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;
using namespace std::chrono_literals;

/// A bare relay client on the test's loop: it records every frame with the test clock's time.
struct FrameClient {
    tcp::socket Socket;
    std::array<uint8_t, 4096> Buffer{};
    // A TCP read may end inside a frame or bring several at once, so unfinished bytes wait here
    // for the next read.
    relay::FrameReader Reader;
    std::vector<std::pair<int64_t, relay::FrameReader::Frame>> Frames;
    bool Connected = false;
    bool Closed = false;
    std::function<int64_t()> Now;

    // Starts connecting at once and begins to read when the connection stands. The handlers
    // capture this, so the object must not move, which is why Connect holds it by unique_ptr.
    FrameClient(asio::io_context& loop, uint16_t port, std::function<int64_t()> now)
        : Socket(loop), Now(std::move(now)) {
        Socket.async_connect({asio::ip::make_address("127.0.0.1"), port},
                             [this](boost::system::error_code ec) {
                                 Connected = !ec;
                                 if (Connected) Read();
                             });
    }
    // Arms one read and arms the next from its handler, so a single read is pending at a time. The
    // first error, a plain end of stream included, sets Closed and ends the chain.
    void Read() {
        Socket.async_read_some(asio::buffer(Buffer), [this](boost::system::error_code ec, size_t n) {
            if (ec) {
                Closed = true;
                return;
            }
            Reader.Append(std::span<const uint8_t>(Buffer.data(), n));
            relay::FrameReader::Frame frame;
            while (Reader.Next(frame))
                Frames.emplace_back(Now(), std::move(frame));
            Read();
        });
    }
    template <class M>
    void Send(const M& message) {
        // async_write keeps only a view of the buffer, so the completion handler holds the shared
        // pointer and the bytes live until the write has ended.
        auto bytes = std::make_shared<std::vector<uint8_t>>(relay::EncodeFrame(message));
        asio::async_write(Socket, asio::buffer(*bytes), [bytes](boost::system::error_code, size_t) {});
    }
};

class DrivenRelay : public servers_test::DrivenLoop {
protected:
    // Runs the relay on the fixture's loop with one region. Jitter is set to zero because the
    // tests compare arrival times to the exact millisecond.
    void StartRelay(int32_t delayMs, int32_t timeoutMs) {
        relay::server::RelayConfig config = relay::server::RelayConfig::Default();
        config.TimeoutMs = timeoutMs;
        config.Regions.resize(1);
        config.Regions[0].DelayMs = delayMs;
        config.Regions[0].JitterMs = 0;
        Relay = std::make_unique<relay::server::RelayServer>(config, nullptr, &Loop);
        std::string error;
        ASSERT_TRUE(Relay->Start(error)) << error;
    }
    std::unique_ptr<FrameClient> Connect() {
        auto client = std::make_unique<FrameClient>(Loop, Relay->RegionPort(Relay->Config().Regions[0].Code),
                                                    [this] { return ElapsedMs(); });
        EXPECT_TRUE(PollUntil([&] { return client->Connected; }));
        Settle();
        return client;
    }

    // Belongs to the derived fixture, so it is destroyed before the base class that supplies the
    // loop it runs on.
    std::unique_ptr<relay::server::RelayServer> Relay;
};

TEST_F(DrivenRelay, APingIsAnsweredAfterTheRegionsDelayByTheDrivingClock) {
    StartRelay(100, 60'000);
    auto client = Connect();
    const int64_t sent = ElapsedMs();
    client->Send(relay::PingMsg{42});
    // Lets the ping reach the relay before the clock moves. If it were read later, its delay would
    // start later and the answer would miss sent + 100.
    Settle();
    // Half the delay on the way in, half on the way out.
    EXPECT_TRUE(Advance(99ms, [&] { return !client->Frames.empty(); })) << "answered before the delay";
    EXPECT_TRUE(client->Frames.empty());
    Advance(1ms);
    ASSERT_EQ(client->Frames.size(), 1U);
    EXPECT_EQ(client->Frames[0].first, sent + 100);
    ASSERT_EQ(client->Frames[0].second.Type, relay::MessageType::Pong);
    relay::PongMsg pong;
    ASSERT_TRUE(relay::DecodeBody(client->Frames[0].second.Body, pong));
    EXPECT_EQ(pong.ClientTimeMs, 42);
    // The relay's own time (from its start) is the driving clock's, read when the ping was handled.
    EXPECT_EQ(pong.ServerTimeMs, sent + 50);
}

TEST_F(DrivenRelay, TheEchoAnswersADatagramAfterTheWholeDelay) {
    StartRelay(40, 60'000);
    udp::socket echo(Loop, udp::endpoint(udp::v4(), 0));
    std::array<uint8_t, 16> answer{};
    udp::endpoint from;
    std::optional<int64_t> answeredAt;
    echo.async_receive_from(asio::buffer(answer), from, [&](boost::system::error_code ec, size_t) {
        if (!ec) answeredAt = ElapsedMs();
    });
    const std::array<uint8_t, 4> ping{1, 2, 3, 4};
    echo.send_to(asio::buffer(ping), udp::endpoint(asio::ip::make_address("127.0.0.1"),
                                                   Relay->PingPort(Relay->Config().Regions[0].Code)));
    Settle();
    EXPECT_TRUE(Advance(39ms, [&] { return answeredAt.has_value(); })) << "echoed before the delay";
    Advance(1ms);
    ASSERT_TRUE(answeredAt.has_value());
    // The time is compared with a plain 40 because the clock has not been moved before the
    // datagram was sent. 39 ms and then 1 ms bring it exactly there.
    EXPECT_EQ(*answeredAt, 40);
    // The buffer began as zeros, so a 4 in the last place shows that the sent bytes came back.
    EXPECT_EQ(answer[3], 4);
}

TEST_F(DrivenRelay, ASilentConnectionIsClosedOnceItsTimeOutHasPassed) {
    StartRelay(0, 300);
    auto client = Connect();
    client->Send(relay::PingMsg{1});
    ASSERT_TRUE(PollUntil([&] { return client->Frames.size() == 1; }));
    // Read once the pong is in. With a delay of 0 the clock has not had to move since the relay
    // handled the ping.
    const int64_t lastHeard = ElapsedMs();
    // Closed when more than the time-out has passed since the relay last heard from it.
    EXPECT_TRUE(Advance(300ms, [&] { return client->Frames.size() > 1; }));
    EXPECT_FALSE(client->Closed);
    // The limit is strict: at 300 ms the silence equals the time-out and the connection stays, at
    // 301 ms it exceeds it. Hence the Disconnect stamped lastHeard + 301.
    Advance(1ms);
    ASSERT_TRUE(PollUntil([&] { return client->Closed; }));
    ASSERT_EQ(client->Frames.size(), 2U);
    EXPECT_EQ(client->Frames[1].first, lastHeard + 301);
    relay::DisconnectMsg disconnect;
    ASSERT_EQ(client->Frames[1].second.Type, relay::MessageType::Disconnect);
    ASSERT_TRUE(relay::DecodeBody(client->Frames[1].second.Body, disconnect));
    EXPECT_EQ(disconnect.Cause, relay::DisconnectCause::ClientTimeout);
}

TEST_F(DrivenRelay, StoppedOnTheLoopItLeavesNothingBehindThatRunsLater) {
    StartRelay(50, 60'000);
    auto client = Connect();
    client->Send(relay::PingMsg{7});
    Settle();
    // A delay of 50 is split into 25 ms each way, so at 30 ms the ping has been handled and its
    // pong is due at 50. The relay is thus stopped with a delivery still pending.
    Advance(30ms);  // the ping is held by the delay now
    Relay->Stop();
    Relay.reset();
    ASSERT_TRUE(PollUntil([&] { return client->Closed; }));
    // Goes from 30 to 130 ms, well past the pong's due time of 50, so a timer that outlived the
    // relay would fire here.
    Advance(100ms);
    EXPECT_TRUE(client->Frames.empty());
}

}  // namespace
