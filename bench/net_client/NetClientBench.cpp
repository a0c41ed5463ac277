// Round trips of game messages through the network client and the local game server over loopback,
// against a bare Beast WebSocket echo of the same frame bytes; and the per-frame step of the client
// with 1,000 queued messages, against encoding those messages alone.

#include <benchmark/benchmark.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <memory>
#include <thread>

#include "bench/support/MeasureAgainst.h"
#include "net/engine/CNetClient.h"
#include "net/engine/CProtocolAssembly.h"
#include "net/engine/CProtocolMethodManager.h"
#include "servers/game/CGameServer.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace NC = VRAX::Engine::NetworkCommon;
using VRAX::Engine::NetClient::CNetClient;
using VRAX::Engine::NetClient::ENetClientState;

// The message and its handler both refer to Echo from here, so the id is written in one place.
struct BenchDefiner {
    static constexpr std::string_view Name = "Bench";
    static constexpr NC::EProtocolID Echo{10000};
    static constexpr std::array Constants{NC::CProtocolConstant{"Echo", Echo}};
};

struct EchoMessage : NC::CProtocolDataOf<EchoMessage> {
    static constexpr std::string_view FullName = "Bench.Messages+EchoMessage";
    static constexpr NC::ProtocolDataAttribute ProtocolData{BenchDefiner::Echo};
    std::int32_t Index = 0;
    std::string Text;
    // Pairs each field's name with a pointer to its member, which lets the protocol code reach the
    // fields without knowing this type.
    static constexpr auto Fields() {
        return std::tuple{NC::Field("Index", &EchoMessage::Index), NC::Field("Text", &EchoMessage::Text)};
    }
};

struct BenchHandler : NC::IContentsProtocolHandler {
    // Takes ownership of the message and frees it on return. The benchmarks count arrivals in
    // Link's RecvMessageHandler instead.
    void OnEcho(std::unique_ptr<EchoMessage>) {}
    static std::vector<NC::CMethodInfo> ProtocolMethods() {
        return {NC::ProtocolMethod(BenchDefiner::Echo, "OnEcho", &BenchHandler::OnEcho)};
    }
};

// Both statics are built on the first call, which the language makes safe even if threads race to
// it, and the returned reference stays valid until the program exits. The registry is made from
// the module, so it is declared second and destroyed first.
const NC::CProtocolMethodManager::Ptr& InitializeRegistry() {
    static const NC::CProtocolAssembly module{
        "Bench",
        {NC::CProtocolClass::Definer<BenchDefiner>(), NC::CProtocolClass::Message<EchoMessage>(),
         NC::CProtocolClass::ContentsHandler<BenchHandler>("BenchHandler")},
        {}};
    static const NC::CProtocolMethodManager::Ptr registry = NC::CProtocolMethodManager::Create(module);
    return registry;
}

EchoMessage Sample(std::int32_t index) {
    EchoMessage echo;
    echo.Index = index;
    echo.Text = "a round trip of the bench";
    return echo;
}

// A bare Beast echo server on loopback and a synchronous client: the cost of the sockets alone.
class BareEcho {
public:
    // Port 0 lets the system choose a free port, which is then read back for the client. The
    // acceptor is already listening when its constructor returns, so the client may connect before
    // the server thread reaches accept.
    BareEcho() : m_Acceptor(m_ServerIo, {asio::ip::make_address("127.0.0.1"), 0}) {
        const auto port = m_Acceptor.local_endpoint().port();
        // The server needs its own thread because every call on both sides blocks: the client's
        // handshake below returns only after ws.accept has answered it. It serves one connection
        // and ends when a read or write fails, which includes the client's close.
        m_Server = std::thread([this] {
            tcp::socket socket = m_Acceptor.accept();
            websocket::stream<tcp::socket> ws(std::move(socket));
            ws.accept();
            ws.binary(true);
            beast::flat_buffer buffer;
            beast::error_code error;
            while (!error) {
                ws.read(buffer, error);
                if (error) break;
                ws.write(buffer.cdata(), error);
                // Beast's read appends to the buffer, so the echoed bytes are removed first, or
                // the next reply would carry them again.
                buffer.consume(buffer.size());
            }
        });
        tcp::socket socket(m_ClientIo);
        socket.connect({asio::ip::make_address("127.0.0.1"), port});
        m_Client = std::make_unique<websocket::stream<tcp::socket>>(std::move(socket));
        m_Client->handshake("127.0.0.1", "/");
        m_Client->binary(true);
    }
    // The close must come before the join: it makes the server's blocked read fail, which ends its
    // loop. Without it the join would wait for ever.
    ~BareEcho() {
        beast::error_code ignored;
        m_Client->close(websocket::close_code::normal, ignored);
        m_Server.join();
    }
    void RoundTrip(const std::vector<std::uint8_t>& frame) {
        m_Client->write(asio::buffer(frame));
        // Drops the previous reply, since the read below appends; otherwise the buffer would grow
        // with every round.
        m_Buffer.consume(m_Buffer.size());
        m_Client->read(m_Buffer);
    }

private:
    using tcp = asio::ip::tcp;
    asio::io_context m_ServerIo;
    asio::io_context m_ClientIo;
    tcp::acceptor m_Acceptor;
    std::thread m_Server;
    std::unique_ptr<websocket::stream<tcp::socket>> m_Client;
    beast::flat_buffer m_Buffer;
};

// The network client joined to the local game server, which echoes every game message.
class Link {
public:
    Link(bool bulk, bool echo) {
        servers::game::CGameServerSettings settings;
        settings.EnableBulkSend = bulk;
        settings.PingIntervalSec = 60;
        settings.Registry = InitializeRegistry();
        m_Server = std::make_unique<servers::game::CGameServer>(settings);
        servers::game::CGameServer::CHandlers handlers;
        // With echo off the server receives messages but answers none, so a sending benchmark is
        // not mixed with reply traffic. The handler is set before Start, so it is in place for the
        // first message.
        handlers.Message = [this, echo](NC::EPeerID peer, const NC::CMessage& message) {
            if (!echo) return;
            if (auto data = message.ToProtocolData(*InitializeRegistry(), {})) m_Server->Send(peer, *data);
        };
        m_Server->SetHandlers(std::move(handlers));
        m_Server->Start();
        Client =
            std::make_unique<CNetClient>(InitializeRegistry(), true, true, NC::ECryptographicKeySize::KS256);
        Client->RecvMessageHandler = [this](const NC::IMessage&) { ++Received; };
        Client->Connect(m_Server->Url());
        // The client is stepped by hand, so Update has to be called over and over until the
        // connection stands. The constructor returns only then, and no benchmark times the
        // connecting.
        while (Client->State() != ENetClientState::Connected) {
            Client->Update();
            std::this_thread::yield();
        }
    }
    // The client goes first, while the server is still running. It needs the explicit reset, since
    // m_Server is declared last and would otherwise be destroyed before it.
    ~Link() {
        Client.reset();
        m_Server->Stop();
    }
    // The count is a running total since the link was made, not a number of further messages: the
    // third round trip waits for 3.
    void WaitFor(std::int64_t count) {
        while (Received < count) {
            Client->Update();
            std::this_thread::yield();
        }
    }

    std::unique_ptr<CNetClient> Client;
    std::int64_t Received = 0;

private:
    std::unique_ptr<servers::game::CGameServer> m_Server;
};

void BM_RoundTrip(benchmark::State& state) {
    (void)InitializeRegistry();
    NC::CMessage frame;
    const EchoMessage echo = Sample(1);
    frame.FromProtocolData(&echo, {});
    frame.SetSequenceNum(1);
    // Encoded once, before any timing, so the bare echo carries a real game frame but pays nothing
    // for encoding it.
    const std::vector<std::uint8_t> bytes = frame.ToArray();
    double baseline = 0;
    {
        // The block closes the bare connection and joins its thread before the game server starts,
        // so the two are never running at the same time.
        BareEcho bare;
        baseline = benchsupport::SecondsPerRound(2000, [&](int) { bare.RoundTrip(bytes); });
    }
    Link link(false, true);
    std::int64_t sent = 0;
    benchsupport::MeasureAgainst(state, baseline, "vs_bare_echo", [&] {
        link.Client->SendProtocol(echo);
        // One message is in flight at a time: the next is sent only after this echo has arrived.
        link.WaitFor(++sent);
    });
    state.counters["round_trips_per_s"] =
        benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kIsRate);
}
// Much of a round trip is spent waiting and in the server's threads, which the CPU time of this
// thread would miss, so real time is used.
BENCHMARK(BM_RoundTrip)->UseRealTime()->MinTime(1.0);

void BM_FrameStepWith1000Queued(benchmark::State& state) {
    (void)InitializeRegistry();
    std::vector<EchoMessage> messages;
    for (int i = 0; i < 1000; ++i)
        messages.push_back(Sample(i));
    // One round encodes all 1000 messages, the same amount as one pass of the timed body below, so
    // the ratio compares like with like.
    const double baseline = benchsupport::SecondsPerRound(50, [&](int) {
        for (const EchoMessage& message : messages) {
            NC::CMessage frame;
            frame.FromProtocolData(&message, {});
            benchmark::DoNotOptimize(frame.ToArray());
        }
    });
    Link link(state.range(0) != 0, false);
    // Queueing (which encodes) and the frame steps that send them all.
    benchsupport::MeasureAgainst(state, baseline, "vs_encoding_alone", [&] {
        for (const EchoMessage& message : messages)
            link.Client->SendProtocol(message);
        // Update may need several calls to empty the queue. The timing ends when nothing waits to
        // be sent, not when the server has received it all.
        while (link.Client->WaitingSendMessageCount() > 0)
            link.Client->Update();
    });
}
// Argument 1 turns the server's bulk-send setting on and 0 turns it off; the rest of the work is
// the same.
BENCHMARK(BM_FrameStepWith1000Queued)->Arg(1)->Arg(0)->ArgName("bulk")->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
