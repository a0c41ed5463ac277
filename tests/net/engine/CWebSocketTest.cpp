#include "net/engine/CWebSocket.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/engine/LoopClock.h"
#include "net/engine/NetClock.h"

namespace NC = VRAX::Engine::NetworkCommon;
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

namespace {

// A WebSocket server on a loopback port of the test's own loop that sends every binary message it
// receives back, for one connection. With `answer` false it takes the TCP connection and never
// answers the WebSocket handshake.
class LoopEchoServer {
public:
    explicit LoopEchoServer(asio::io_context& io, bool answer = true) : m_Acceptor(io, Loopback()) {
        m_Acceptor.async_accept([this, answer](const beast::error_code& error, tcp::socket socket) {
            if (error) return;
            if (!answer) {
                m_Silent = std::move(socket);
                return;
            }
            m_Stream = std::make_unique<websocket::stream<tcp::socket>>(std::move(socket));
            m_Stream->binary(true);
            m_Stream->async_accept([this](const beast::error_code& accepted) {
                if (!accepted) Read();
            });
        });
        std::printf("loop echo server listening on %s\n", Url().c_str());
    }
    LoopEchoServer(const LoopEchoServer&) = delete;
    LoopEchoServer& operator=(const LoopEchoServer&) = delete;
    ~LoopEchoServer() {
        beast::error_code ignored;
        m_Acceptor.close(ignored);
        if (m_Stream) beast::get_lowest_layer(*m_Stream).close(ignored);
    }

    [[nodiscard]] std::string Url() const {
        return "ws://127.0.0.1:" + std::to_string(m_Acceptor.local_endpoint().port()) + "/";
    }

    std::vector<std::vector<std::uint8_t>> Received;

private:
    static tcp::endpoint Loopback() { return {asio::ip::make_address("127.0.0.1"), 0}; }

    void Read() {
        m_Stream->async_read(m_Buffer, [this](const beast::error_code& error, std::size_t) {
            if (error) return;
            const auto* data = static_cast<const std::uint8_t*>(m_Buffer.data().data());
            Received.emplace_back(data, data + m_Buffer.size());
            m_Stream->async_write(m_Buffer.data(), [this](const beast::error_code& written, std::size_t) {
                if (written) return;
                m_Buffer.consume(m_Buffer.size());
                Read();
            });
        });
    }

    tcp::acceptor m_Acceptor;
    std::unique_ptr<websocket::stream<tcp::socket>> m_Stream;
    std::optional<tcp::socket> m_Silent;
    beast::flat_buffer m_Buffer;
};

// The threads of this process, as the kernel counts them.
int ThreadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

// One thread runs the peer and the socket on one loop, whose timers read a clock moved by hand.
struct LoopSocket : ::testing::Test {
    NC::CManualNetClock clock;
    asio::io_context io;
    // Keeps polls working while nothing is pending (a loop without work stops).
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
    std::vector<std::string> events;
    std::vector<std::vector<std::uint8_t>> messages;
    std::function<void()> onData;

    LoopSocket() { NC::DriveLoopClock(&clock); }
    ~LoopSocket() override {
        io.poll();
        NC::DriveLoopClock(nullptr);
    }
    LoopSocket(const LoopSocket&) = delete;
    LoopSocket& operator=(const LoopSocket&) = delete;

    std::unique_ptr<CWebSocket> Socket(const std::string& url, NC::CWebSocketSettings settings = {}) {
        settings.Loop = &io;
        CWebSocket::CCallbacks callbacks;
        callbacks.Opened = [this] { events.emplace_back("opened"); };
        callbacks.Closed = [this] { events.emplace_back("closed"); };
        callbacks.Error = [this](const std::exception& failure) { events.emplace_back(failure.what()); };
        callbacks.Data = [this](std::vector<std::uint8_t>&& message) {
            messages.push_back(std::move(message));
            if (onData) onData();
        };
        return std::make_unique<CWebSocket>(CWebSocketAddress::Parse(url), settings, std::move(callbacks));
    }

    // Runs what is ready on the loop until `done` holds, a bounded number of rounds (loopback traffic
    // needs a few); the clock does not move meanwhile.
    template <class Done>
    bool PollUntil(Done done) {
        for (int round = 0; round < 100000 && !done(); ++round)
            io.poll();
        return done();
    }
    bool Opened() const { return !events.empty() && events.front() == "opened"; }
};

TEST_F(LoopSocket, ConnectsAndCarriesAMessageEachWayOnTheCallersThreadAlone) {
    LoopEchoServer server(io);
    const int threads = ThreadCount();
    auto socket = Socket(server.Url());
    socket->Open();
    ASSERT_TRUE(PollUntil([&] { return Opened(); })) << "no connection on the loop";
    EXPECT_TRUE(socket->IsOpen());

    socket->Send(Pattern(40, 9));
    ASSERT_TRUE(PollUntil([&] { return messages.size() == 1; })) << "no echo on the loop";
    ASSERT_EQ(server.Received.size(), 1u);
    EXPECT_EQ(server.Received[0], Pattern(40, 9));
    EXPECT_EQ(messages[0], Pattern(40, 9));
    EXPECT_EQ(ThreadCount(), threads) << "the socket started a thread";

    socket->Dispose();
    EXPECT_FALSE(socket->IsOpen());
    io.poll();
    EXPECT_EQ(events, std::vector<std::string>{"opened"}) << "a callback after Dispose";
}

TEST_F(LoopSocket, TimersFireExactlyWhenTheManualClockPassesThem) {
    // The ping timer of a 1 s interval and the confirmation timer of 200 ms, the pings writing a
    // message; the clock moves a millisecond at a time and each call notes when it came.
    LoopEchoServer server(io);
    auto socket = Socket(server.Url());
    socket->Open();
    ASSERT_TRUE(PollUntil([&] { return Opened(); }));
    int elapsed = 0;
    std::vector<int> pings;
    std::vector<int> confirmations;
    socket->StartTimer(0, clock, std::chrono::milliseconds(1000), std::chrono::milliseconds(1000), [&] {
        pings.push_back(elapsed);
        socket->Send(Pattern(3, 1));
    });
    socket->StartTimer(1, clock, std::chrono::milliseconds(200), std::chrono::milliseconds(200),
                       [&] { confirmations.push_back(elapsed); });
    const auto advance = [&](int milliseconds) {
        for (int step = 0; step < milliseconds; ++step) {
            clock.Advance(std::chrono::milliseconds(1));
            ++elapsed;
            io.poll();
        }
    };
    advance(2000);
    EXPECT_EQ(pings, (std::vector<int>{1000, 2000}));
    EXPECT_EQ(confirmations, (std::vector<int>{200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000}));
    ASSERT_TRUE(PollUntil([&] { return messages.size() == 2; })) << "the pings' messages did not come back";

    // A late call does not make up for the ticks it missed: one call, and the next a period later.
    clock.Advance(std::chrono::milliseconds(650));
    elapsed += 650;
    io.poll();
    advance(200);
    EXPECT_EQ(confirmations.size(), 12u);
    EXPECT_EQ(confirmations[10], 2650);
    EXPECT_EQ(confirmations[11], 2850);

    socket->StopTimer(1);
    advance(1000);
    EXPECT_EQ(confirmations.size(), 12u) << "a stopped timer fired";
    EXPECT_EQ(pings, (std::vector<int>{1000, 2000, 3000}));
    socket->Dispose();
    advance(2000);
    EXPECT_EQ(pings.size(), 3u) << "a timer fired after Dispose";
}

TEST_F(LoopSocket, AnUnansweredHandshakeTimesOutOnTheManualClock) {
    LoopEchoServer server(io, /*answer=*/false);
    NC::CWebSocketSettings settings;
    settings.ConnectTimeout = std::chrono::milliseconds(3000);
    auto socket = Socket(server.Url(), settings);
    socket->Open();
    for (int round = 0; round < 1000; ++round)
        io.poll();
    clock.Advance(std::chrono::milliseconds(2999));
    for (int round = 0; round < 100; ++round)
        io.poll();
    EXPECT_TRUE(events.empty()) << events.front();
    clock.Advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(PollUntil([&] { return !events.empty() && events.back() == "closed"; }));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].find("connect failed"), std::string::npos) << events[0];
}

TEST_F(LoopSocket, ACallbackMayDisposeTheSocketAndNothingIsCalledAfterwards) {
    LoopEchoServer server(io);
    auto socket = Socket(server.Url());
    socket->Open();
    ASSERT_TRUE(PollUntil([&] { return Opened(); }));
    int ticks = 0;
    socket->StartTimer(0, clock, std::chrono::milliseconds(100), std::chrono::milliseconds(100),
                       [&] { ++ticks; });
    // The first echo disposes the socket inside its own callback; the second is never delivered.
    onData = [&] { socket->Dispose(); };
    socket->Send(Pattern(8, 1));
    socket->Send(Pattern(8, 2));
    ASSERT_TRUE(PollUntil([&] { return server.Received.size() == 2; }));
    clock.Advance(std::chrono::milliseconds(1000));
    for (int round = 0; round < 1000; ++round)
        io.poll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], Pattern(8, 1));
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(events, std::vector<std::string>{"opened"});
    EXPECT_FALSE(socket->IsOpen());
    socket.reset();
    io.poll();
}

}  // namespace
