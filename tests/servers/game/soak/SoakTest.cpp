// A long run through the fault layer: a quarter of the frames lost, a quarter duplicated, some held
// back, delays of up to a second and fifty socket kills, while 100,000 messages travel each way.
// Every message must arrive exactly once and in order on both sides. The clock runs eight times
// faster than real time so that the reconnections and resends of the run take seconds, not minutes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "net/engine/CNetClient.h"
#include "net/engine/NetClock.h"
#include "servers/game/CGameServer.h"
#include "tests/servers/game/LinkProtocol.h"

namespace link_test {
namespace {

using VRAX::Engine::NetClient::CNetClient;
using VRAX::Engine::NetClient::ENetClientState;
using namespace std::chrono_literals;

// The indices run from 1 to this number, so each side's next expected index ends at MessageCount +
// 1.
constexpr std::int32_t MessageCount = 100'000;
constexpr int KillCount = 50;

TEST(Soak, EveryMessageArrivesOnceAndInOrderThroughLossDuplicationDelaysAndKills) {
    (void)InitializeLinkRegistry();
    // Settings in seconds that are measured on this clock pass eight times sooner: the 120 seconds
    // allowed for reconnecting are 15 real ones. The server and the client both refer to the
    // clock, so it is declared before them and outlives them.
    const CScaledNetClock clock(8.0);

    servers::game::CGameServerSettings settings;
    settings.Registry = InitializeLinkRegistry();
    settings.Clock = &clock;
    settings.TimeOutReConnectSec = 120;
    settings.PingIntervalSec = 20;
    settings.EnableBulkSend = true;
    // If each copy is lost with a chance of one in four, a frame and five resends all fail about
    // once in 4,096 frames, far too often for this run. With twenty resends it is about once in
    // four trillion.
    settings.ReSendCnt = 20;
    servers::game::CGameServer server(settings);

    std::mutex serverLock;
    std::int32_t serverNext = 1;
    std::int32_t serverFaults = 0;
    servers::game::CGameServer::CHandlers handlers;
    // The expected index moves on only when it is met. A repeated message counts one fault, but
    // after a missing one each later message counts, so a large number of faults can come from a
    // single loss.
    handlers.Message = [&](EPeerID, const CMessage& message) {
        auto data = message.ToProtocolData(*InitializeLinkRegistry(), {});
        auto* echo = dynamic_cast<EchoMessage*>(data.get());
        std::lock_guard lock(serverLock);
        if (echo == nullptr || echo->Index != serverNext)
            ++serverFaults;
        else
            ++serverNext;
    };
    // The handlers are in place before the server starts, so no message can arrive uncounted.
    server.SetHandlers(handlers);
    server.Start();
    server.SetFaults(
        {.DropRate = 0.25, .DuplicateRate = 0.25, .ReorderRate = 0.1, .MaxDelayMs = 1000, .Seed = 2024});

    CNetClient client(InitializeLinkRegistry(), true, true, ECryptographicKeySize::KS256, clock);
    std::int32_t clientNext = 1;
    std::int32_t clientFaults = 0;
    int leaves = 0;
    // Unlike the server's counters, these have no lock. That holds as long as the client runs its
    // handlers on the thread that calls Update.
    client.RecvMessageHandler = [&](const IMessage& message) {
        auto data = message.ToProtocolData(*InitializeLinkRegistry(), {});
        auto* echo = dynamic_cast<EchoMessage*>(data.get());
        if (echo == nullptr || echo->Index != clientNext)
            ++clientFaults;
        else
            ++clientNext;
    };
    client.LeaveServerHandler = [&] { ++leaves; };
    int joins = 0;
    client.JoinServerHandler = [&] { ++joins; };
    client.Connect(server.Url());

    std::mt19937 random(99);
    std::int32_t clientSent = 0;
    std::int32_t serverSent = 0;
    int kills = 0;
    // Kills and the deadline go by real time, not by the scaled clock. Fifty kills 200 to 499 ms
    // apart take between about 10 and 25 seconds.
    auto nextKill = std::chrono::steady_clock::now() + 300ms;
    const auto deadline = std::chrono::steady_clock::now() + 240s;
    auto serverDone = [&] {
        std::lock_guard lock(serverLock);
        return serverNext > MessageCount;
    };
    while (std::chrono::steady_clock::now() < deadline) {
        client.Update();
        const bool connected = client.State() == ENetClientState::Connected;
        // Both sides keep a bounded amount in flight, as a game would.
        if (connected && clientSent < MessageCount && client.SendingMessageCount() < 40 &&
            client.WaitingSendMessageCount() < 2000) {
            // The limits are checked before a batch and not within it, so the waiting count can go
            // from 1,999 to 2,499.
            for (int i = 0; i < 500 && clientSent < MessageCount; ++i) {
                EchoMessage echo;
                echo.Index = ++clientSent;
                client.SendProtocol(echo);
            }
        }
        if (connected && serverSent < MessageCount && server.UnconfirmedFrames(client.PeerID()) < 2000) {
            for (int i = 0; i < 500 && serverSent < MessageCount; ++i) {
                EchoMessage echo;
                echo.Index = ++serverSent;
                server.Send(client.PeerID(), echo);
            }
        }
        // A kill waits for the connected state, so a new one does not fall into a reconnection
        // that is still under way.
        if (kills < KillCount && connected && std::chrono::steady_clock::now() >= nextKill) {
            server.KillSocket(EPeerID::None);
            ++kills;
            nextKill = std::chrono::steady_clock::now() + std::chrono::milliseconds(200 + random() % 300);
        }
        // Messages may be through before the last kill, so the loop also waits for the kills.
        // Passing the deadline ends it as well, and the checks below then show what is missing.
        if (clientNext > MessageCount && serverDone() && kills == KillCount) break;
        if (leaves > 0) break;
        std::this_thread::sleep_for(1ms);
    }
    // The server is stopped before its counters are compared.
    server.Stop();

    EXPECT_EQ(leaves, 0) << "the connection was given up";
    EXPECT_EQ(joins, 1) << "every reconnection resumes the one session";
    EXPECT_EQ(kills, KillCount);
    EXPECT_EQ(clientNext, MessageCount + 1) << "messages the client delivered in order";
    EXPECT_EQ(clientFaults, 0) << "messages the client delivered twice or out of order";
    std::lock_guard lock(serverLock);
    EXPECT_EQ(serverNext, MessageCount + 1) << "messages the server delivered in order";
    EXPECT_EQ(serverFaults, 0) << "messages the server delivered twice or out of order";
}

}  // namespace
}  // namespace link_test
