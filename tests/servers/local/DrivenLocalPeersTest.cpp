// Every local peer on one loop that the test thread polls, on one hand-moved clock: each answers a
// plain request of its own protocol, and none starts a thread.
#include <gtest/gtest.h>

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "net/engine/C2SSystemProtocolData.h"
#include "net/engine/CCryptographicKey.h"
#include "net/engine/CEncryptor.h"
#include "net/engine/CMessage.h"
#include "net/engine/JsonConvert.h"
#include "net/engine/S2CSystemProtocolData.h"
#include "net/protocol/CResourceRequestInfo.h"
#include "net/protocol/CResourceServerCheck.h"
#include "platform/relay/Protocol.h"
#include "servers/local/CLocalPeers.h"
#include "tests/servers/DrivenLoop.h"
#include "tests/servers/HttpOnLoop.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace NC = VRAX::Engine::NetworkCommon;
using asio::ip::tcp;
using servers_test::HttpOnLoop;

// Without the variable the test must be started from the root of the source tree, since the paths
// built on this are relative to it.
std::filesystem::path SourceDir() {
    const char* root = std::getenv("GAME_SOURCE_DIR");
    return root != nullptr ? root : ".";
}

// Linux lists one directory entry for each thread of the process here, so threads started by a
// library are counted too.
std::size_t ThreadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

int PortOf(const std::string& url) {
    const std::size_t colon = url.rfind(':');
    return std::atoi(url.c_str() + colon + 1);
}

/// A WebSocket client that makes the game server's handshake and keeps the first frame answered.
struct GameHandshake {
    // The pending operations hold references to these members and the handlers capture this. The
    // object must therefore stay where it is and outlive its operations.
    beast::websocket::stream<beast::tcp_stream> Ws;
    beast::flat_buffer Buffer;
    std::vector<std::uint8_t> Request;
    // Stays empty until a whole reply has been read, which is what the test polls for.
    std::optional<NC::EProtocolID> Answer;
    bool Failed = false;

    // Prepares the request and starts the connection, but nothing travels until the loop is
    // polled. Each handler starts the next step: connect, WebSocket handshake, write, read.
    GameHandshake(asio::io_context& loop, int port) : Ws(loop) {
        // The key pair can go out of scope here because just the reply's protocol id is read, and
        // nothing has to be decrypted.
        NC::CCryptographicKey key(NC::ECryptographicKeySize::KS256);
        NC::C2SSystemProtocolData::CAuthReq auth;
        const std::vector<std::uint8_t> publicKey = key.PublicKey();
        auth.MyPublicKey.assign(publicKey.begin(), publicKey.end());
        NC::CMessage frame;
        frame.FromProtocolData(&auth, {});
        // The bytes are kept in a member because the asynchronous write reads them long after the
        // constructor has returned.
        Request = frame.ToArray();
        beast::get_lowest_layer(Ws).async_connect(
            tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(port)),
            [this](beast::error_code error) {
                if (error) return Fail();
                Ws.binary(true);
                Ws.async_handshake("127.0.0.1", "/", [this](beast::error_code shaken) {
                    if (shaken) return Fail();
                    Ws.async_write(asio::buffer(Request), [this](beast::error_code written, std::size_t) {
                        if (written) return Fail();
                        Ws.async_read(Buffer, [this](beast::error_code read, std::size_t) {
                            if (read) return Fail();
                            const auto data = Buffer.cdata();
                            // The id is taken from the message without decoding its data.
                            Answer =
                                NC::CMessage(std::span<const std::uint8_t>(
                                                 static_cast<const std::uint8_t*>(data.data()), data.size()))
                                    .ProtocolID();
                        });
                    });
                });
            });
    }
    // Ends the chain, since no further step is started. Answer then stays empty and the test's
    // wait cannot succeed.
    void Fail() { Failed = true; }
};

/// A plain TCP client that sends bytes and keeps what comes back.
struct RawClient {
    tcp::socket Socket;
    std::vector<std::uint8_t> Sent;
    std::array<std::uint8_t, 4096> Chunk{};
    std::vector<std::uint8_t> Received;
    bool Failed = false;

    // The bytes are moved into a member, as the write needs them until it completes. Reading
    // starts once the whole request has been written.
    RawClient(asio::io_context& loop, std::uint16_t port, std::vector<std::uint8_t> bytes)
        : Socket(loop), Sent(std::move(bytes)) {
        Socket.async_connect({asio::ip::make_address("127.0.0.1"), port},
                             [this](boost::system::error_code error) {
                                 if (error) return Fail();
                                 asio::async_write(Socket, asio::buffer(Sent),
                                                   [this](boost::system::error_code written, std::size_t) {
                                                       if (written) return Fail();
                                                       Read();
                                                   });
                             });
    }
    // Starts the next read from within the handler, so one read stays pending until an error. The
    // other side closing the connection counts as such an error and sets Failed too.
    void Read() {
        Socket.async_read_some(asio::buffer(Chunk), [this](boost::system::error_code error, std::size_t n) {
            if (error) return Fail();
            // Chunk is refilled from its start on each read, so just the first n bytes are new.
            // They are appended before the next read can overwrite them.
            Received.insert(Received.end(), Chunk.begin(), Chunk.begin() + static_cast<std::ptrdiff_t>(n));
            Read();
        });
    }
    void Fail() { Failed = true; }
};

class DrivenLocalPeers : public servers_test::DrivenLoop {
protected:
    // The peers use the fixture's loop and clock, so they go first, and Settle then runs what they
    // left on the loop. This also covers a test that ended early at a failed assertion.
    void TearDown() override {
        Peers.reset();
        Settle();
    }
    std::unique_ptr<servers::local::CLocalPeers> Peers;
};

TEST_F(DrivenLocalPeers, EveryPeerAnswersOnOnePolledLoopAndNoneStartsAThread) {
    servers::local::CLocalPeersSettings settings;
    settings.DataDir = SourceDir() / "data" / "content";
    settings.ContentDir = SourceDir() / "data" / "content";
    settings.Loop = &Loop;
    settings.Clock = &Clock;
    // The process may already have several threads, so later counts are compared with this one. It
    // is taken before construction so that a thread started by the constructor would show as well.
    const std::size_t threadsBefore = ThreadCount();
    Peers = std::make_unique<servers::local::CLocalPeers>(settings);
    Peers->Start();
    EXPECT_EQ(ThreadCount(), threadsBefore);

    // The clients are created before the loop is polled again, so their requests overlap and one
    // polled loop has to serve them together.
    GameHandshake game0(Loop, PortOf(Peers->GameServerUrl(0)));
    GameHandshake game1(Loop, PortOf(Peers->GameServerUrl(1)));
    // The version comes from the peers' own configuration, so the greeting matches what the relay
    // was set up with.
    RawClient relay(Loop, Peers->RelayNameServerPort(),
                    relay::EncodeFrame(relay::HelloMsg{Peers->RelayConfig().AppVersion}));
    // The request is one line of JSON. The newline ends it, and the wait below looks for a newline
    // in the reply in the same way.
    const std::string login = R"({"op":"login","name":"1001","id":1})"
                              "\n";
    RawClient voice(Loop, Peers->VoiceControlPort(), std::vector<std::uint8_t>(login.begin(), login.end()));
    // Asking for the connection to be closed gives the wait a clear end: the answer is complete
    // once Closed is set.
    HttpOnLoop content(Loop, PortOf(Peers->ContentBaseUrl()),
                       "GET /refs/1.refs HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    HttpOnLoop legal(
        Loop, PortOf(Peers->LegalTextBaseUrl()),
        "GET /eula_page/terms_of_service_EN.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
        Peers->CertificateAuthorityPem());
    const std::string passPhrase(NC::CResourceCheckSettings::DefaultPassPhrase);
    // The body is a form field holding the request as encrypted JSON, built with the default pass
    // phrase. It is finished before the request text because Content-Length is taken from its
    // size.
    const std::string check =
        "MSG=" +
        NC::CEncryptor::Encrypt(*VRAX::Engine::Utility::JsonConvert::Serialize(
                                    Osvek::NetworkCommon::CResourceRequestInfo{"1.02.03.000045", 1, 7, 0}),
                                passPhrase);
    HttpOnLoop resource(Loop, PortOf(Peers->ResourceCheckUrl()),
                        "POST /CheckClient.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                            std::to_string(check.size()) + "\r\n\r\n" + check,
                        Peers->CertificateAuthorityPem());

    // The reader lives outside the polled condition because a frame may arrive in pieces over
    // several polls, and it has to keep the part already received.
    relay::FrameReader relayFrames;
    relay::FrameReader::Frame relayAnswer;
    ASSERT_TRUE(PollUntil([&] {
        // Bytes are handed to the reader once and then cleared, or the next poll would append them
        // again. After a frame with a body has been found, the reader is left alone so that the
        // first answer is kept.
        if (relayAnswer.Body.empty() && !relay.Received.empty()) {
            relayFrames.Append(relay.Received);
            relay.Received.clear();
            (void)relayFrames.Next(relayAnswer);
        }
        const std::string voiced(voice.Received.begin(), voice.Received.end());
        return game0.Answer && game1.Answer && !relayAnswer.Body.empty() &&
               voiced.find('\n') != std::string::npos && content.Closed && legal.Closed && resource.Closed;
    }));
    // The assertion above guarantees that both answers are set before they are dereferenced.
    EXPECT_EQ(*game0.Answer, NC::S2CSystemProtocol::AuthAck);
    EXPECT_EQ(*game1.Answer, NC::S2CSystemProtocol::AuthAck);
    EXPECT_EQ(relayAnswer.Type, relay::MessageType::RegionList);
    EXPECT_NE(std::string(voice.Received.begin(), voice.Received.end()).find(R"("ok":true)"),
              std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this tests the status
    // line and not some later text.
    EXPECT_EQ(content.Answer.rfind("HTTP/1.1 404 ", 0), 0U) << content.Answer;  // no built content here
    EXPECT_EQ(legal.Answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0U) << legal.Answer;
    EXPECT_FALSE(legal.Body().empty());
    EXPECT_EQ(resource.Answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0U) << resource.Answer;
    EXPECT_EQ(ThreadCount(), threadsBefore);

    // The rooms' timer and the peers' schedules run as the clock moves, still on no thread of theirs.
    Advance(std::chrono::milliseconds(500));
    EXPECT_EQ(ThreadCount(), threadsBefore);
    // The relay and voice clients still have a read pending that refers to them. Stopping the
    // peers and settling the loop here lets such handlers run while the clients exist.
    Peers->Stop();
    Settle();
}

}  // namespace
