/*
 * Checks the voice server from outside, with peers that talk to it over real loopback sockets
 * while it serves without being polled by the test. Each test gets a freshly started server, logs
 * peers in over the control connection, has them join and transmit, and then sends Opus frames as
 * datagrams. Results are read from three places: control replies and events, datagrams received by
 * other peers, and the server's counters. Audio and control travel on separate sockets, so a test
 * that needs an order between them has to wait for a visible effect of the first.
 */
#include "servers/voice/VoiceServer.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/voice/AudioMeasure.h"
#include "platform/voice/OpusCodec.h"
#include "tests/servers/voice/VoiceTestPeer.h"

namespace voice::test {
namespace {

class VoiceServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.Start(error)) << error;
        std::printf("%s\n", server.ListeningLine().c_str());
    }

    // Without a channel the peer is only logged in, for tests that join by hand. With one it joins
    // before it asks to transmit, since transmit is refused for a channel the peer is not in. A
    // zero token means that the login reply carried none.
    std::unique_ptr<VoiceTestPeer> Peer(const std::string& name, const std::string& channel = {}) {
        auto peer = std::make_unique<VoiceTestPeer>(server.ControlPort(), server.AudioPort());
        EXPECT_NE(peer->Login(name), 0u);
        if (!channel.empty()) {
            EXPECT_TRUE(
                peer->Request({{"op", "join"}, {"channel", channel}, {"echo", false}})["ok"].get<bool>());
            EXPECT_TRUE(peer->Request({{"op", "transmit"}, {"channel", channel}})["ok"].get<bool>());
        }
        return peer;
    }

    // Encoded frames of a 700 Hz tone.
    std::vector<std::vector<std::uint8_t>> Tone(int frames) {
        std::vector<std::vector<std::uint8_t>> out;
        for (int i = 0; i < frames; ++i)
            out.push_back(encoder.Encode(ToneFrame(700, 0.5, phase)));
        return out;
    }

    server::VoiceServer server;
    OpusFrameEncoder encoder;
    // Shared by all Tone calls of a test, so the sine runs on without a jump from one frame to the
    // next.
    double phase = 0;
};

TEST_F(VoiceServerTest, FramesOfOneSpeakerReachTheOtherMemberAsTheSameTone) {
    auto a = Peer("1001", "ROOM1");
    auto b = Peer("1002", "ROOM1");
    // a joined first, so it is the one told of b's arrival.
    const json added = a->NextEvent("added");
    EXPECT_EQ(added["name"], "1002");
    EXPECT_EQ(added["channel"], "ROOM1");

    const auto frames = Tone(25);
    // Sequence numbers start at 1 here; number 0 was used by the datagram that Login sends.
    for (std::size_t i = 0; i < frames.size(); ++i)
        a->SendFrame(static_cast<std::uint32_t>(i + 1), frames[i]);

    // One decoder takes all frames in order, because Opus decoding carries state from frame to
    // frame.
    OpusFrameDecoder decoder;
    std::vector<std::int16_t> heard;
    std::uint32_t source = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto datagram = b->ReceiveDatagram();
        ASSERT_TRUE(datagram) << "frame " << i;
        const auto packet = wire::DecodeAudio(*datagram);
        ASSERT_TRUE(packet);
        source = packet->id;
        std::vector<std::int16_t> pcm(wire::kFrameSamples);
        ASSERT_TRUE(decoder.Decode(packet->frame, pcm));
        heard.insert(heard.end(), pcm.begin(), pcm.end());
    }
    // The event carries b's number and the datagrams carry a's. a came just before b, so its
    // number is one lower.
    EXPECT_EQ(source, added.value("source", 0u) - 1) << "the first member's source number";
    // Measures the second half only: of 25 frames of 20 ms, or 500 ms, the first 250 ms are left
    // to the codec to settle.
    const std::span<const std::int16_t> settled(heard.data() + heard.size() / 2, heard.size() / 2);
    // A sine of amplitude 0.5 peaks near -6 dBFS and has an RMS level near -9 dBFS, so -12 leaves
    // room for coding loss.
    EXPECT_GT(LevelDbfs(settled), -12);
    EXPECT_NEAR(DominantFrequency(settled, wire::kSampleRate, 200, 2000, 10), 700, 10);

    const json speech = b->NextEvent("speech");
    EXPECT_EQ(speech["name"], "1001");
    EXPECT_TRUE(speech["speaking"].get<bool>());
    EXPECT_EQ(server.Stats().Frames, 25u);
}

TEST_F(VoiceServerTest, MalformedAndForeignDatagramsAreDroppedAndTheNextFrameStillGoesThrough) {
    auto a = Peer("1001", "ROOM1");
    auto b = Peer("1002", "ROOM1");
    auto outsider = Peer("1003", "OTHER");
    const auto frame = Tone(1).front();

    std::vector<std::vector<std::uint8_t>> bad = {
        {},                                                    // empty
        {1, 2, 3},                                             // shorter than the header
        std::vector<std::uint8_t>(wire::kMaxDatagram + 1, 0),  // longer than any frame
        wire::EncodeAudio(0xDEADBEEF, 5, frame),               // a token nobody holds
    };
    // An otherwise well-formed datagram whose first byte has all its bits flipped, so it is sure
    // to differ from the right value.
    auto wrongMagic = wire::EncodeAudio(1, 5, frame);
    wrongMagic[0] ^= 0xFF;
    bad.push_back(wrongMagic);
    for (const auto& datagram : bad)
        a->SendDatagram(datagram);
    // This and the next frame carry a's real token, so they get past the token check and have to
    // be refused for their content.
    a->SendFrame(6, {0xFF, 0xFF, 0xFF});                                    // not an Opus frame
    a->SendFrame(7, std::vector<std::uint8_t>(wire::kMaxOpusFrame, 0x0B));  // more than 20 ms
    a->SendFrame(42, frame);

    const auto datagram = b->ReceiveDatagram();
    ASSERT_TRUE(datagram);
    const auto packet = wire::DecodeAudio(*datagram);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->sequence, 42u) << "nothing of the refused datagrams came through first";
    // With five entries in `bad` this asks for at least 5 + 2 - 1 = 6 drops. Frame 42 was sent
    // after them and has already arrived.
    EXPECT_GE(server.Stats().Dropped, bad.size() + 2 - 1);  // the empty datagram may never arrive

    // The member of another channel heard nothing of it: its first datagram is its own channel's.
    auto c = Peer("1004", "OTHER");
    c->SendFrame(9, frame);
    const auto other = outsider->ReceiveDatagram();
    ASSERT_TRUE(other);
    EXPECT_EQ(wire::DecodeAudio(*other)->sequence, 9u);
}

TEST_F(VoiceServerTest, AMutedSpeakerSendsNothingUntilUnmuted) {
    auto a = Peer("1001", "ROOM1");
    auto b = Peer("1002", "ROOM1");
    const auto frames = Tone(5);
    ASSERT_TRUE(a->Request({{"op", "mute"}, {"muted", true}})["ok"].get<bool>());
    EXPECT_EQ(b->NextEvent("muted")["muted"], true);
    // Taken as a baseline, so that drops from before the muted frames do not count.
    const std::uint64_t droppedBefore = server.Stats().Dropped;
    // Sends numbers 1 to 4, so a frame that slipped through the mute could not be taken for number
    // 100 below.
    for (std::uint32_t i = 0; i < 4; ++i)
        a->SendFrame(i + 1, frames[i]);
    // The audio and the control socket are read in no set order: the unmute waits for the drops.
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (server.Stats().Dropped < droppedBefore + 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(server.Stats().Dropped, droppedBefore + 4);
    ASSERT_TRUE(a->Request({{"op", "mute"}, {"muted", false}})["ok"].get<bool>());
    a->SendFrame(100, frames[4]);
    const auto datagram = b->ReceiveDatagram();
    ASSERT_TRUE(datagram);
    EXPECT_EQ(wire::DecodeAudio(*datagram)->sequence, 100u);
}

TEST_F(VoiceServerTest, EchoChannelReturnsOnlyToItsOwnMember) {
    auto a = Peer("1001");
    auto b = Peer("1002");
    // Both join the same channel name; with echo set, each still gets a channel of its own.
    ASSERT_TRUE(a->Request({{"op", "join"}, {"channel", "Lobby"}, {"echo", true}})["ok"].get<bool>());
    const json joinB = b->Request({{"op", "join"}, {"channel", "Lobby"}, {"echo", true}});
    ASSERT_TRUE(joinB["ok"].get<bool>());
    EXPECT_EQ(joinB["participants"].size(), 1u) << "an echo channel holds only oneself";
    ASSERT_TRUE(a->Request({{"op", "transmit"}, {"channel", "Lobby"}})["ok"].get<bool>());
    ASSERT_TRUE(b->Request({{"op", "transmit"}, {"channel", "Lobby"}})["ok"].get<bool>());
    const auto frame = Tone(1).front();
    // The numbers 1 and 2 tell the speakers apart when the datagrams come back.
    a->SendFrame(1, frame);
    b->SendFrame(2, frame);
    const auto toA = a->ReceiveDatagram();
    const auto toB = b->ReceiveDatagram();
    ASSERT_TRUE(toA && toB);
    EXPECT_EQ(wire::DecodeAudio(*toA)->sequence, 1u);
    EXPECT_EQ(wire::DecodeAudio(*toB)->sequence, 2u);
}

TEST_F(VoiceServerTest, ControlRequestsAreCheckedAndRefusedWithAReason) {
    auto a = Peer("1001");
    struct Case {
        json request;
        std::string error;
    };
    // The name cases cover lower case, an empty name, 17 letters, path characters and a value that
    // is not a string. All cases run on one logged-in connection, so each also shows that the
    // refusal before it left the connection usable.
    const std::vector<Case> cases = {
        {{{"op", "join"}, {"channel", "room1"}, {"echo", false}}, "invalid channel name"},
        {{{"op", "join"}, {"channel", ""}, {"echo", false}}, "invalid channel name"},
        {{{"op", "join"}, {"channel", "ABCDEFGHIJKLMNOPQ"}, {"echo", false}}, "invalid channel name"},
        {{{"op", "join"}, {"channel", "../X"}, {"echo", true}}, "invalid channel name"},
        {{{"op", "join"}, {"channel", 7}, {"echo", false}}, "invalid channel name"},
        {{{"op", "leave"}, {"channel", "NOPE"}}, "not in channel"},
        {{{"op", "transmit"}, {"channel", "NOPE"}}, "not in channel"},
        {{{"op", "mute"}, {"muted", "yes"}}, "malformed request"},
        {{{"op", "login"}, {"name", "1001"}}, "already logged in"},
        {{{"op", "dance"}}, "unknown op"},
    };
    for (const Case& c : cases) {
        const json reply = a->Request(c.request);
        // The default is true, so a reply object without "ok" fails the check instead of passing
        // as a refusal.
        EXPECT_FALSE(reply.value("ok", true)) << c.request.dump();
        EXPECT_EQ(reply.value("error", ""), c.error) << c.request.dump();
    }
    // A new connection is needed here, as a is logged in already and would not reach these two
    // refusals.
    auto fresh = std::make_unique<VoiceTestPeer>(server.ControlPort(), server.AudioPort());
    EXPECT_EQ(fresh->Request({{"op", "join"}, {"channel", "A"}, {"echo", false}})["error"], "not logged in");
    EXPECT_EQ(fresh->Request({{"op", "login"}, {"name", "has space"}})["error"], "invalid display name");

    a->SendLine("{not json");
    // The broken line has no id to match a reply by, so the next line is read directly. If none
    // comes, the null value fails the comparison without reading an empty optional.
    EXPECT_EQ(a->ReadLine().value_or(json())["error"], "malformed request");
    EXPECT_TRUE(a->Request({{"op", "join"}, {"channel", "ROOM2"}, {"echo", false}})["ok"].get<bool>())
        << "the connection survives a malformed line";
}

TEST_F(VoiceServerTest, AnOverlongLineEndsOnlyThatConnection) {
    auto a = Peer("1001", "ROOM1");
    auto b = Peer("1002", "ROOM1");
    (void)a->NextEvent("added");
    b->SendLine(std::string(wire::kMaxControlLine * 2, 'x'));
    EXPECT_FALSE(b->ReadLine());
    // ReadLine also returns nothing at its deadline; Closed tells a connection ended by the server
    // from mere silence.
    EXPECT_TRUE(b->Closed());
    const json removed = a->NextEvent("removed");
    EXPECT_EQ(removed["name"], "1002") << "the closed client left its channel";
    EXPECT_TRUE(a->Request({{"op", "leave"}, {"channel", "ROOM1"}})["ok"].get<bool>());
}

TEST_F(VoiceServerTest, JoinListsTheMembersAndLeaveTellsTheOthers) {
    auto a = Peer("1001", "ROOM1");
    // Built by hand because Peer would consume the join reply, which this test examines.
    auto b = std::make_unique<VoiceTestPeer>(server.ControlPort(), server.AudioPort());
    b->Login("1002");
    const json join = b->Request({{"op", "join"}, {"channel", "ROOM1"}, {"echo", false}});
    // The list includes the one who joins, after the member already there.
    ASSERT_EQ(join["participants"].size(), 2u);
    EXPECT_EQ(join["participants"][0]["name"], "1001");
    EXPECT_EQ(join["participants"][1]["name"], "1002");
    EXPECT_EQ(a->NextEvent("added")["name"], "1002");
    // No leave is sent: logging out alone takes b out of the channel and tells a.
    EXPECT_TRUE(b->Request({{"op", "logout"}})["ok"].get<bool>());
    EXPECT_EQ(a->NextEvent("removed")["name"], "1002");
}

}  // namespace
}  // namespace voice::test
