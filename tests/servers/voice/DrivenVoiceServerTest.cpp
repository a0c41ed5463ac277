// The voice server on the test's own loop: requests are answered and events go out only while the
// test thread polls that loop, with no thread of the server's own.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "servers/voice/VoiceServer.h"
#include "tests/servers/DrivenLoop.h"

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using nlohmann::json;

/// A control connection on the test's loop that keeps every line the server sends.
struct ControlClient {
    tcp::socket Socket;
    asio::streambuf Input;
    std::vector<json> Lines;
    bool Connected = false;
    bool Closed = false;

    // Only starts connecting; the outcome arrives when the loop is polled. The handlers keep
    // `this`, so the object must stay at one address and outlive them.
    ControlClient(asio::io_context& loop, std::uint16_t port) : Socket(loop) {
        Socket.async_connect({asio::ip::make_address("127.0.0.1"), port},
                             [this](boost::system::error_code ec) {
                                 Connected = !ec;
                                 if (Connected) Read();
                             });
    }
    // Keeps one read pending by starting the next from its own handler. An error of any kind ends
    // the chain and sets Closed.
    void Read() {
        asio::async_read_until(Socket, Input, '\n', [this](boost::system::error_code ec, std::size_t n) {
            if (ec) {
                Closed = true;
                return;
            }
            // The count n includes the newline, so n - 1 leaves it out: for {"a":1} and its
            // newline n is 8 and 7 characters are copied. The buffer may already hold part of the
            // next line, so exactly n bytes are consumed.
            std::string line(asio::buffers_begin(Input.data()),
                             asio::buffers_begin(Input.data()) + static_cast<std::ptrdiff_t>(n - 1));
            Input.consume(n);
            Lines.push_back(json::parse(line));
            Read();
        });
    }
    void Send(const json& request) {
        // The handler holds a share of the text, which keeps the buffer alive until the write
        // ends. Let one write finish before the next Send, since composed writes on one socket
        // must not overlap.
        auto line = std::make_shared<std::string>(request.dump() + "\n");
        asio::async_write(Socket, asio::buffer(*line), [line](boost::system::error_code, std::size_t) {});
    }
    // Returns the earliest match. The pointer leads into Lines, so a later poll that adds a line
    // can invalidate it.
    [[nodiscard]] const json* Find(const std::string& key, const json& value) const {
        for (const json& line : Lines)
            if (line.contains(key) && line[key] == value) return &line;
        return nullptr;
    }
};

class DrivenVoiceServer : public servers_test::DrivenLoop {
protected:
    void SetUp() override {
        voice::server::VoiceServerSettings settings;
        settings.Loop = &Loop;
        Server = std::make_unique<voice::server::VoiceServer>(settings);
        std::string error;
        ASSERT_TRUE(Server->Start(error)) << error;
    }
    ControlClient& Client() {
        // The vector may grow and move its pointers, but the client itself stays put, so
        // references from earlier calls and the handlers remain valid.
        auto& client = *Clients.emplace_back(std::make_unique<ControlClient>(Loop, Server->ControlPort()));
        EXPECT_TRUE(PollUntil([&] { return client.Connected; }));
        return client;
    }

    // Clients outlive the server and every poll of the test.
    std::vector<std::unique_ptr<ControlClient>> Clients;
    std::unique_ptr<voice::server::VoiceServer> Server;
};

TEST_F(DrivenVoiceServer, RequestsAndEventsAreServedOnlyWhileTheTestPollsTheLoop) {
    ControlClient& a = Client();
    ControlClient& b = Client();
    a.Send({{"op", "login"}, {"name", "1001"}, {"id", 1}});
    b.Send({{"op", "login"}, {"name", "1002"}, {"id", 1}});
    ASSERT_TRUE(PollUntil([&] { return a.Find("re", 1) && b.Find("re", 1); }));
    EXPECT_TRUE((*a.Find("re", 1))["ok"].get<bool>());
    EXPECT_EQ((*a.Find("re", 1))["udp"], Server->AudioPort());

    a.Send({{"op", "join"}, {"channel", "ROOM1"}, {"echo", false}, {"id", 2}});
    // Waits until a is in the channel, so that b's join has a member to be announced to.
    ASSERT_TRUE(PollUntil([&] { return a.Find("re", 2) != nullptr; }));
    b.Send({{"op", "join"}, {"channel", "ROOM1"}, {"echo", false}, {"id", 2}});
    // Nothing happens between two polls: the join is still unread by the server.
    EXPECT_EQ(a.Find("ev", "added"), nullptr);
    ASSERT_TRUE(PollUntil([&] { return a.Find("ev", "added") != nullptr; }));
    EXPECT_EQ((*a.Find("ev", "added"))["name"], "1002");
    EXPECT_EQ((*a.Find("ev", "added"))["channel"], "ROOM1");
}

TEST_F(DrivenVoiceServer, StoppedOnTheLoopItClosesItsClientsAndLeavesNothingThatRunsLater) {
    ControlClient& a = Client();
    a.Send({{"op", "login"}, {"name", "1001"}, {"id", 1}});
    Settle();
    a.Send({{"op", "join"}, {"channel", "ROOM1"}, {"echo", false}, {"id", 2}});
    // No poll lies between the Send above and this Stop, so the server has had no chance to answer
    // request 2.
    Server->Stop();
    // The server is destroyed before the loop is polled again, so a handler it left behind would
    // run in the polls below without its object.
    Server.reset();
    ASSERT_TRUE(PollUntil([&] { return a.Closed; }));
    Settle();
    EXPECT_EQ(a.Find("re", 2), nullptr);
}

}  // namespace
