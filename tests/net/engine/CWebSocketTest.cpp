#include "net/engine/CWebSocket.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using VRAX::Engine::NetworkCommon::CWebSocket;
using VRAX::Engine::NetworkCommon::CWebSocketAddress;

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr auto kDeadline = std::chrono::seconds(10);

// A WebSocket server on a loopback port that sends every binary message it receives back, on a
// thread of its own, for one connection.
class EchoServer {
public:
    EchoServer() {
        m_Acceptor.async_accept([this](const beast::error_code& error, tcp::socket socket) {
            if (error) return;
            m_Stream = std::make_unique<websocket::stream<tcp::socket>>(std::move(socket));
            m_Stream->binary(true);
            m_Stream->read_message_max(std::size_t{1} << 22);
            m_Stream->async_accept([this](const beast::error_code& accepted) {
                if (!accepted) Read();
            });
        });
        m_Thread = std::thread([this] { m_Io.run(); });
        std::printf("echo server listening on %s\n", Url().c_str());
    }
    ~EchoServer() {
        m_Io.stop();
        m_Thread.join();
    }
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;

    [[nodiscard]] std::string Url() const {
        return "ws://127.0.0.1:" + std::to_string(m_Acceptor.local_endpoint().port()) + "/";
    }

private:
    void Read() {
        m_Stream->async_read(m_Buffer, [this](const beast::error_code& error, std::size_t) {
            if (error) return;
            m_Stream->async_write(m_Buffer.data(), [this](const beast::error_code& written, std::size_t) {
                if (written) return;
                m_Buffer.consume(m_Buffer.size());
                Read();
            });
        });
    }

    asio::io_context m_Io;
    tcp::acceptor m_Acceptor{m_Io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    std::unique_ptr<websocket::stream<tcp::socket>> m_Stream;
    beast::flat_buffer m_Buffer;
    std::thread m_Thread;
};

// What the socket's callbacks reported, for the test thread to wait on.
struct Received {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Opened = false;
    bool Closed = false;
    std::vector<std::vector<std::uint8_t>> Messages;

    // Callbacks that record into this.
    CWebSocket::CCallbacks Callbacks() {
        CWebSocket::CCallbacks callbacks;
        callbacks.Opened = [this] { Record([this] { Opened = true; }); };
        callbacks.Closed = [this] { Record([this] { Closed = true; }); };
        callbacks.Data = [this](std::vector<std::uint8_t>&& message) {
            Record([&] { Messages.push_back(std::move(message)); });
        };
        return callbacks;
    }
    template <class Change>
    void Record(Change change) {
        std::lock_guard lock(Lock);
        change();
        Changed.notify_all();
    }

    template <class Ready>
    bool WaitFor(Ready ready) {
        std::unique_lock lock(Lock);
        return Changed.wait_for(lock, kDeadline, ready);
    }
};

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + seed);
    return bytes;
}

}  // namespace

TEST(CWebSocket, KeptBytesAndOwnedBytesLeaveInCallOrderAndArriveWhole) {
    // Bytes kept by an owner that the caller lets go of at once (the socket must hold it until they
    // are written), bytes handed over, and a message of many TCP segments, all echoed in order.
    EchoServer server;
    Received received;
    CWebSocket socket(CWebSocketAddress::Parse(server.Url()), {}, received.Callbacks());
    socket.Open();
    ASSERT_TRUE(received.WaitFor([&] { return received.Opened; })) << "no connection within the deadline";

    const std::vector<std::vector<std::uint8_t>> sent = {Pattern(17, 1), Pattern(1000, 2), Pattern(300000, 3),
                                                         Pattern(5, 4)};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (i == 1) {
            socket.Send(sent[i]);
            continue;
        }
        auto kept = std::make_shared<const std::vector<std::uint8_t>>(sent[i]);
        const std::span<const std::uint8_t> bytes = *kept;
        socket.Send(std::move(kept), bytes);
    }
    ASSERT_TRUE(received.WaitFor([&] { return received.Messages.size() == sent.size(); }))
        << "echoes within the deadline: " << received.Messages.size();
    socket.Dispose();
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(received.Messages[i], sent[i]) << i;
}

TEST(CWebSocket, AMessageAboveTheReadLimitEndsTheConnectionUndelivered) {
    // The read limit holds for the buffer that is handed over: a longer echo is never delivered, and
    // the connection ends; one at the limit still arrives.
    EchoServer server;
    Received received;
    VRAX::Engine::NetworkCommon::CWebSocketSettings settings;
    settings.ReadMessageMax = 4000;
    CWebSocket socket(CWebSocketAddress::Parse(server.Url()), settings, received.Callbacks());
    socket.Open();
    ASSERT_TRUE(received.WaitFor([&] { return received.Opened; })) << "no connection within the deadline";

    socket.Send(Pattern(4000, 6));
    ASSERT_TRUE(received.WaitFor([&] { return received.Messages.size() == 1; }))
        << "no echo within the deadline";
    socket.Send(Pattern(4001, 7));
    ASSERT_TRUE(received.WaitFor([&] { return received.Closed; }))
        << "the connection outlived an over-long message";
    socket.Dispose();
    ASSERT_EQ(received.Messages.size(), 1u);
    EXPECT_EQ(received.Messages[0], Pattern(4000, 6));
}
