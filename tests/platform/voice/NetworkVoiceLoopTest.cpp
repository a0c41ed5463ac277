/*
 * Runs the network voice service and a minimal voice server on one asio loop that the test thread
 * polls, with time moved by hand. Requests and replies travel as lines of JSON over TCP and audio
 * as UDP datagrams, both on the loopback address. Nothing progresses unless a test polls the loop,
 * and audio ticks also need the manual clock to advance. One test follows a session from login to
 * the destruction of the service; the other starts the service against a closed port.
 */
#include <gtest/gtest.h>

#include <array>
#include <boost/asio.hpp>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "net/engine/LoopClock.h"
#include "net/engine/NetClock.h"
#include "platform/voice/NetworkVoiceService.h"
#include "platform/voice/OpusCodec.h"
#include "platform/voice/VoiceWire.h"

namespace voice {
namespace {

namespace asio = boost::asio;
namespace NC = VRAX::Engine::NetworkCommon;
using asio::ip::tcp;
using asio::ip::udp;
using nlohmann::json;

// A voice server of the least kind on the test's loop: it grants every request, puts one other
// participant ("peer", source 5) in every channel, and keeps what comes in.
class LoopVoicePeer {
public:
    // Handed out in the login reply; the client has to put it in its datagrams as the id, and
    // Receive ignores those without it.
    static constexpr std::uint32_t kToken = 77;
    // Named in the join reply and again in the datagrams of Speak, which is how the client can
    // tell whose frames they are.
    static constexpr std::uint32_t kPeerSource = 5;

    // Port 0 lets the system choose free ports, so the tests do not depend on a fixed one. The
    // acceptor takes a single control connection and is not armed again.
    explicit LoopVoicePeer(asio::io_context& io)
        : m_acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
          m_audio(io, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        m_acceptor.async_accept([this](boost::system::error_code error, tcp::socket socket) {
            if (error) return;
            m_control.emplace(std::move(socket));
            ReadLine();
        });
        Receive();
        std::printf("loop voice peer listening on tcp 127.0.0.1:%u, udp 127.0.0.1:%u\n", ControlPort(),
                    m_audio.local_endpoint().port());
    }

    [[nodiscard]] std::uint16_t ControlPort() const { return m_acceptor.local_endpoint().port(); }

    // Sends one frame of the peer to where the client listens.
    void Speak(std::span<const std::uint8_t> frame) {
        const auto datagram = wire::EncodeAudio(kPeerSource, ++m_sequence, frame);
        // The address is learned from the client's own datagrams, so a test must see a hello
        // arrive before it calls Speak.
        m_audio.send_to(asio::buffer(datagram), m_client);
    }

    std::vector<std::string> ops;
    // Datagrams with the right token and an empty frame; those with a frame go to frameSequences
    // in order of arrival.
    std::size_t hellos = 0;
    std::vector<std::uint32_t> frameSequences;
    bool controlClosed = false;

private:
    // Answers one request, then arms itself for the next, so requests are handled strictly in
    // turn. Any read error ends the chain, including the client closing the connection.
    void ReadLine() {
        asio::async_read_until(
            *m_control, m_input, '\n', [this](boost::system::error_code error, std::size_t n) {
                if (error) {
                    controlClosed = true;
                    return;
                }
                // n counts the bytes up to and including the newline, so n - 1 leaves the newline
                // out. The buffer may already hold part of the next line, which is why exactly n
                // bytes are consumed and the rest kept.
                std::string line(asio::buffers_begin(m_input.data()),
                                 asio::buffers_begin(m_input.data()) + static_cast<std::ptrdiff_t>(n - 1));
                m_input.consume(n);
                // Malformed JSON or a missing field throws here, and the exception leaves through
                // io.poll() into the test.
                const json request = json::parse(line);
                ops.push_back(request.at("op"));
                // The reply repeats the request's id so that the client can match the two.
                json reply{{"re", request.at("id")}, {"ok", true}};
                if (ops.back() == "login") {
                    reply["token"] = kToken;
                    reply["udp"] = m_audio.local_endpoint().port();
                } else if (ops.back() == "join") {
                    reply["participants"] =
                        json::array({{{"name", "peer"}, {"source", kPeerSource}, {"muted", false}}});
                }
                m_replies.push_back(reply.dump() + "\n");
                asio::write(*m_control, asio::buffer(m_replies.back()));
                ReadLine();
            });
    }

    // Keeps one receive outstanding at a time, because each of them fills the same buffer and
    // sender address. The datagram has to be dealt with before the next receive is armed.
    void Receive() {
        m_audio.async_receive_from(asio::buffer(m_datagram), m_from,
                                   [this](boost::system::error_code error, std::size_t n) {
                                       if (error) return;
                                       const auto packet = wire::DecodeAudio({m_datagram.data(), n});
                                       if (packet && packet->id == kToken) {
                                           m_client = m_from;
                                           if (packet->frame.empty())
                                               ++hellos;
                                           else
                                               frameSequences.push_back(packet->sequence);
                                       }
                                       Receive();
                                   });
    }

    tcp::acceptor m_acceptor;
    // Empty until the client connects.
    std::optional<tcp::socket> m_control;
    asio::streambuf m_input;
    std::vector<std::string> m_replies;
    udp::socket m_audio;
    std::array<std::uint8_t, wire::kMaxDatagram> m_datagram{};
    udp::endpoint m_from;
    udp::endpoint m_client;
    std::uint32_t m_sequence = 0;
};

// An operation that did not finish in time has no result and counts as failed.
bool Succeeded(const std::optional<VoiceResult>& result) {
    return result.has_value() && result->ok;
}

// Reads the process's thread count from Linux's /proc. "Threads:" is 8 characters long, so
// substr(8) leaves the number behind some blanks, which stoi skips. Without such a line the result
// is -1.
int ThreadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

// The service and the peer on one loop that the test thread runs, its audio clock on a clock moved by
// hand.
struct VoiceOnALoop : ::testing::Test {
    // Declared before the loop, so it is destroyed after it and outlasts the handlers still
    // waiting there.
    NC::CManualNetClock clock;
    asio::io_context io;
    // Without this guard the loop would stop whenever it ran out of work, and later polls would
    // return without running anything.
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);

    // The clock is installed outside this object, so the destructor takes it out again before the
    // member goes away. Copying is ruled out for the same reason: the installed pointer refers to
    // this one.
    VoiceOnALoop() { NC::DriveLoopClock(&clock); }
    ~VoiceOnALoop() override { NC::DriveLoopClock(nullptr); }
    VoiceOnALoop(const VoiceOnALoop&) = delete;
    VoiceOnALoop& operator=(const VoiceOnALoop&) = delete;

    template <class Done>
    bool PollUntil(Done done) {
        // poll() does not block, so the bound on rounds turns an event that never comes into a
        // failed check and not a hang.
        for (int round = 0; round < 100000 && !done(); ++round)
            io.poll();
        return done();
    }
    // For checks that something does not happen, where there is no condition to wait for.
    void PollRounds(int rounds) {
        for (int round = 0; round < rounds; ++round)
            io.poll();
    }
    // Runs an operation of the service to its completion on the loop.
    template <class Start>
    std::optional<VoiceResult> Run(Start start) {
        // Stays empty if the operation does not complete within the rounds of PollUntil, so
        // callers must test for a value first.
        std::optional<VoiceResult> result;
        start([&](const VoiceResult& r) { result = r; });
        PollUntil([&] { return result.has_value(); });
        return result;
    }
};

TEST_F(VoiceOnALoop, TheSessionRunsOnTheCallersLoopAndTheAudioClockTicksOnTheManualClock) {
    LoopVoicePeer peer(io);
    // Counted before the service exists, so a thread it started would show up in the later
    // comparison.
    const int threads = ThreadCount();
    NetworkVoiceSettings settings;
    settings.controlPort = peer.ControlPort();
    settings.input = std::make_unique<ToneInput>(440, 0.5);
    settings.loop = &io;
    auto service = std::make_unique<NetworkVoiceService>(std::move(settings));

    ASSERT_TRUE(Succeeded(Run([&](auto done) { service->InitializeVoice(done); })));
    ASSERT_TRUE(Succeeded(Run([&](auto done) { service->Login({"1001"}, done); })));
    ASSERT_TRUE(Succeeded(
        Run([&](auto done) { service->JoinGroupChannel("ROOM7", ChatCapability::AudioOnly, done); })));
    ASSERT_EQ(service->GetActiveChannels().at("ROOM7").size(), 1u);
    ASSERT_TRUE(service->SetTransmission("ROOM7"));
    // The peer reads only while the loop is polled, so the transmit request and the hello may
    // still be under way here.
    ASSERT_TRUE(PollUntil([&] { return peer.ops.size() == 3 && peer.hellos == 1; }));
    EXPECT_EQ(peer.ops, (std::vector<std::string>{"login", "join", "transmit"}));
    EXPECT_EQ(ThreadCount(), threads) << "the service started a thread";

    // No frame leaves before the clock moves, then one per 20 ms of it, on the tick.
    PollRounds(1000);
    EXPECT_EQ(service->FramesSent(), 0u);
    // 19 ms and then 1 ms place the first frame exactly on the 20 ms mark. The loop below then
    // brings the total to 200 ms and ten frames.
    clock.Advance(std::chrono::milliseconds(19));
    PollRounds(100);
    EXPECT_EQ(service->FramesSent(), 0u) << "a frame before its 20 ms";
    clock.Advance(std::chrono::milliseconds(1));
    PollRounds(100);
    EXPECT_EQ(service->FramesSent(), 1u);
    for (std::uint64_t tick = 2; tick <= 10; ++tick) {
        clock.Advance(std::chrono::milliseconds(20));
        PollRounds(100);
        EXPECT_EQ(service->FramesSent(), tick);
    }
    // Ten frames that begin with 1 and end with 10 show that numbering starts at 1 and that the
    // first and last frames arrived.
    ASSERT_TRUE(PollUntil([&] { return peer.frameSequences.size() == 10; }));
    EXPECT_EQ(peer.frameSequences.front(), 1u);
    EXPECT_EQ(peer.frameSequences.back(), 10u);

    // The peer's frames come in on the same loop.
    OpusFrameEncoder encoder;
    const std::array<std::int16_t, wire::kFrameSamples> silence{};
    const auto frame = encoder.Encode(silence);
    // The same encoded frame twice, but Speak numbers each datagram anew, so they arrive as
    // sequences 1 and 2.
    peer.Speak(frame);
    peer.Speak(frame);
    ASSERT_TRUE(PollUntil([&] { return service->FramesReceived() == 2; }));

    // Gone while its waits are still in the loop: they end there without touching the service.
    service.reset();
    // Enough time for ten more frames, yet the peer's count has to stay at 10.
    clock.Advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(PollUntil([&] { return peer.controlClosed; }));
    EXPECT_EQ(peer.frameSequences.size(), 10u);
}

TEST_F(VoiceOnALoop, AnUnreachableServerFailsTheStartOnTheLoop) {
    std::uint16_t closedPort = 0;
    {
        // Binding to port 0 finds a free port, and leaving the scope closes it again, so that
        // connecting there is refused.
        tcp::acceptor probe(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        closedPort = probe.local_endpoint().port();
    }
    NetworkVoiceSettings settings;
    settings.controlPort = closedPort;
    settings.loop = &io;
    NetworkVoiceService service(std::move(settings));
    const auto started = Run([&](auto done) { service.InitializeVoice(done); });
    ASSERT_TRUE(started.has_value());
    EXPECT_FALSE(*started);
    // After a failed start a login must still complete, with an error, and not leave its caller
    // waiting.
    const auto login = Run([&](auto done) { service.Login({"1001"}, done); });
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->error, "not connected");
}

}  // namespace
}  // namespace voice
