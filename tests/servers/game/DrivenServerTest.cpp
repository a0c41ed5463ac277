// The game server on the test's own loop and clock: resends and socket deadlines come at the
// millisecond the hand-moved clock says, never before, with no thread of its own and no real wait.
#include <gtest/gtest.h>

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "net/engine/C2SSystemProtocolData.h"
#include "net/engine/CBinaryConverter.h"
#include "net/engine/CCryptographicKey.h"
#include "net/engine/CPreparedType.h"
#include "net/engine/S2CSystemProtocolData.h"
#include "servers/game/CGameServer.h"
#include "tests/servers/DrivenLoop.h"
#include "tests/servers/game/LinkProtocol.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using namespace std::chrono_literals;
using namespace link_test;

std::vector<std::uint8_t> Frame(const IProtocolData& data) {
    CMessage message;
    message.FromProtocolData(&data, {});
    return message.ToArray();
}

/// A bare WebSocket client on the test's loop that records every frame with the test clock's time.
struct SocketClient {
    websocket::stream<beast::tcp_stream> Ws;
    beast::flat_buffer Buffer;
    std::array<char, 16> Raw{};
    std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> Frames;
    bool Open = false;
    bool Closed = false;
    std::function<std::int64_t()> Now;

    /// Without `handshake`, the client connects and only waits for the server to close.
    SocketClient(asio::io_context& loop, int port, std::function<std::int64_t()> now, bool handshake = true)
        : Ws(loop), Now(std::move(now)) {
        beast::get_lowest_layer(Ws).async_connect(
            tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(port)),
            [this, handshake](beast::error_code error) {
                if (error) return Fail();
                if (!handshake) {
                    Open = true;
                    beast::get_lowest_layer(Ws).socket().async_read_some(
                        asio::buffer(Raw), [this](beast::error_code, std::size_t) { Fail(); });
                    return;
                }
                Ws.binary(true);
                Ws.async_handshake("127.0.0.1", "/", [this](beast::error_code shaken) {
                    if (shaken) return Fail();
                    Open = true;
                    Read();
                });
            });
    }
    void Fail() { Closed = true; }
    void Read() {
        Ws.async_read(Buffer, [this](beast::error_code error, std::size_t) {
            if (error) return Fail();
            const auto data = Buffer.cdata();
            const auto* bytes = static_cast<const std::uint8_t*>(data.data());
            Frames.emplace_back(Now(), std::vector<std::uint8_t>(bytes, bytes + data.size()));
            Buffer.consume(Buffer.size());
            Read();
        });
    }
    void Send(std::vector<std::uint8_t> bytes) {
        auto kept = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
        Ws.async_write(asio::buffer(*kept), [kept](beast::error_code, std::size_t) {});
    }
};

class DrivenGameServer : public servers_test::DrivenLoop {
protected:
    void StartServer(int idleTimeoutSec = 30, int handshakeTimeoutSec = 10) {
        servers::game::CGameServerSettings settings;
        settings.Registry = InitializeLinkRegistry();
        settings.Clock = &Clock;
        settings.Loop = &Loop;
        settings.IdleTimeoutSec = idleTimeoutSec;
        settings.HandshakeTimeoutSec = handshakeTimeoutSec;
        Server = std::make_unique<servers::game::CGameServer>(settings);
        servers::game::CGameServer::CHandlers handlers;
        handlers.SessionJoined = [this](EPeerID peer) { Joined = peer; };
        Server->SetHandlers(std::move(handlers));
        Server->Start();
    }
    void TearDown() override {
        if (Server) Server->Stop();
        Settle();
    }

    // Clients live as long as the test, so that no handler of theirs outlives them.
    SocketClient* Connect(bool handshake = true) {
        auto* client = Clients
                           .emplace_back(std::make_unique<SocketClient>(
                               Loop, Server->Port(), [this] { return ElapsedMs(); }, handshake))
                           .get();
        EXPECT_TRUE(PollUntil([&] { return client->Open || client->Closed; }));
        return client;
    }
    /// Connects and completes the server's handshake; the client then holds the answer.
    SocketClient* Join() {
        auto* client = Connect();
        CCryptographicKey key(ECryptographicKeySize::KS256);
        C2SSystemProtocolData::CAuthReq request;
        const std::vector<std::uint8_t> publicKey = key.PublicKey();
        request.MyPublicKey.assign(publicKey.begin(), publicKey.end());
        client->Send(Frame(request));
        EXPECT_TRUE(PollUntil([&] { return Joined.has_value() && !client->Frames.empty(); }));
        return client;
    }

    std::vector<std::unique_ptr<SocketClient>> Clients;
    std::unique_ptr<servers::game::CGameServer> Server;
    std::optional<EPeerID> Joined;
};

TEST_F(DrivenGameServer, AnUnconfirmedFrameIsResentByteForByteWhenTheDrivingClockSaysAndNeverBefore) {
    StartServer();
    auto client = Join();
    ASSERT_EQ(CMessage(std::span<const std::uint8_t>(client->Frames.back().second)).ProtocolID(),
              S2CSystemProtocol::AuthAck);
    EchoMessage echo;
    echo.Index = 1;
    echo.Text = "one";
    Server->Send(*Joined, echo);
    ASSERT_TRUE(PollUntil([&] { return client->Frames.size() == 2; }));
    const std::int64_t sentAt = client->Frames[1].first;
    const std::vector<std::uint8_t> first = client->Frames[1].second;
    EXPECT_EQ(CMessage(std::span<const std::uint8_t>(first)).SequenceNum(), 1);
    EXPECT_EQ(Server->UnconfirmedFrames(*Joined), 1U);

    // A frame is due for a resend half a second after it was made, and the server looks once a second
    // from its first tick (5 ms after the start): the first resend leaves at 1005 ms, the next a
    // second later.
    ASSERT_EQ(sentAt, 0);
    EXPECT_TRUE(Advance(1004ms, [&] { return client->Frames.size() > 2; })) << "resent early";
    Advance(1ms);
    ASSERT_TRUE(PollUntil([&] { return client->Frames.size() == 3; }));
    EXPECT_EQ(client->Frames[2].first, 1005);
    EXPECT_EQ(client->Frames[2].second, first);
    EXPECT_TRUE(Advance(999ms, [&] { return client->Frames.size() > 3; })) << "resent early";
    Advance(1ms);
    ASSERT_TRUE(PollUntil([&] { return client->Frames.size() == 4; }));
    EXPECT_EQ(client->Frames[3].first, 2005);
    EXPECT_EQ(client->Frames[3].second, first);

    // Confirmed, it is never sent again.
    C2SSystemProtocolData::CNotifyRecvedProtocolInfos confirmation;
    confirmation.RecvedSequenceNums = {1};
    client->Send(Frame(confirmation));
    ASSERT_TRUE(PollUntil([&] { return Server->UnconfirmedFrames(*Joined) == 0; }));
    Advance(3000ms);
    EXPECT_EQ(client->Frames.size(), 4U);
}

TEST_F(DrivenGameServer, SocketDeadlinesCloseOnTheDrivingClock) {
    const struct {
        const char* Name;
        bool Handshake;  // the client completes the server's WebSocket handshake
        std::chrono::milliseconds Deadline;
    } cases[] = {{"silent after its handshake", true, 2000ms}, {"no WebSocket handshake", false, 1000ms}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Server.reset();
        StartServer(2, 1);
        const std::int64_t openedAt = ElapsedMs();
        SocketClient* client = Connect(c.Handshake);
        ASSERT_TRUE(client->Open);
        Settle();
        auto isClosed = [&] { return client->Closed; };
        EXPECT_TRUE(Advance(c.Deadline, isClosed)) << "closed early";
        // The server looks at its deadlines on its 5 ms tick.
        Advance(5ms, isClosed);
        ASSERT_TRUE(PollUntil(isClosed));
        EXPECT_GT(ElapsedMs() - openedAt, c.Deadline.count());
        EXPECT_LE(ElapsedMs() - openedAt, c.Deadline.count() + 5);
        Server->Stop();
    }
}

TEST_F(DrivenGameServer, AStoppedServerLeavesNothingOnTheLoopThatTouchesItLater) {
    StartServer();
    auto client = Join();
    EchoMessage echo;
    Server->Send(*Joined, echo);  // still queued on the loop when the server goes
    Server->Stop();
    Server.reset();
    ASSERT_TRUE(PollUntil([&] { return client->Closed; }));
    Advance(1000ms);
    EXPECT_EQ(client->Frames.size(), 1U);
}

}  // namespace
