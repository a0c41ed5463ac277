// The wire format: messages survive a round trip; a short, long or over-cap body is refused and
// leaves the target unchanged; a frame length above the cap stops the reader for good.
#include <gtest/gtest.h>

#include "platform/relay/Protocol.h"

namespace {

using namespace relay;

// Sends the message through the encoder, the frame reader and the decoder, so the frame header and
// type are checked along with the body.
template <class M>
M RoundTrip(const M& m) {
    FrameReader reader;
    reader.Append(EncodeFrame(m));
    FrameReader::Frame frame;
    EXPECT_TRUE(reader.Next(frame));
    EXPECT_EQ(frame.Type, M::kType);
    M out{};
    EXPECT_TRUE(DecodeBody(frame.Body, out));
    return out;
}

TEST(RelayProtocol, MessagesSurviveARoundTrip) {
    JoinOrCreateMsg join;
    join.Name = "1001";
    join.IsVisible = false;
    join.MaxPlayers = 16;
    join.Plugins = {"QuantumPlugin"};
    join.PlayerTtlMs = 20000;
    join.EmptyRoomTtlMs = 20000;
    // One property of each of three kinds, bool, int32 and string, so each must come back with its
    // type as well as its value.
    join.Properties = {{"HIDE-ROOM", PropertyValue::Of(true)},
                       {"MAP-GUID", PropertyValue::Of(int32_t{0})},
                       {"NOTE", PropertyValue::Of(std::string("x"))}};
    const JoinOrCreateMsg back = RoundTrip(join);
    EXPECT_EQ(back.Name, join.Name);
    EXPECT_EQ(back.Plugins, join.Plugins);
    EXPECT_EQ(back.Properties, join.Properties);
    EXPECT_EQ(back.PlayerTtlMs, 20000);

    TickConfirmedMsg tick;
    tick.Tick = 77;
    tick.Slots = {{0x0102030405060708ull, 1, {}}, {0, 8, {9, 9}}, {0, 2, {}}};
    EXPECT_EQ(RoundTrip(tick).Slots, tick.Slots);
    EXPECT_EQ(RoundTrip(tick).Tick, 77);
    // A slot on the wire: its flags, then the input word, then the payload with its length.
    tick.Slots = {{0x0102030405060708ull, lockstep::InputFlags::Repeatable, {9}}};
    // The length counts the type and the body but not itself: 2 for the type, 4 for the tick, 2
    // for the slot count, 1 for the flags, 8 for the input, 2 for the payload length and 1 for the
    // payload make 20.
    EXPECT_EQ(EncodeFrame(tick), (std::vector<uint8_t>{20, 0, 0, 0, 25, 0, 77, 0, 0, 0, 1, 0,
                                                       1,  8, 7, 6, 5,  4, 3,  2, 1, 1, 0, 9}));

    SessionJoinMsg session;
    session.Settings.SettingsHash = 0xFEDCBA9876543210ull;
    session.Settings.RuntimeConfig = {1, 2, 3};
    EXPECT_EQ(RoundTrip(session).Settings, session.Settings);
    // Little-endian on the wire, length first.
    EXPECT_EQ(EncodeFrame(ChecksumErrorMsg{0x01020304}),
              (std::vector<uint8_t>{6, 0, 0, 0, 28, 0, 4, 3, 2, 1}));
}

TEST(RelayProtocol, MalformedBodiesAreRefusedAndLeaveTheTargetUnchanged) {
    const std::vector<uint8_t> good = EncodeFrame(PingMsg{5});
    // Skips the frame header, 4 bytes of length and 2 of type, to leave the bare body that
    // DecodeBody expects.
    const std::vector<uint8_t> body(good.begin() + 6, good.end());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"short", std::vector<uint8_t>(body.begin(), body.end() - 1)},
        {"trailing",
         [&] {
             auto b = body;
             b.push_back(0);
             return b;
         }()},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        // Starts from 42, which differs from the 5 in the encoded ping, so even a refused body
        // that was partly written would show.
        PingMsg out{42};
        EXPECT_FALSE(DecodeBody(c.bytes, out)) << c.name;
        EXPECT_EQ(out.ClientTimeMs, 42) << c.name;
    }
    // A count or a length above its cap, and a bool that is neither 0 nor 1.
    RegionListMsg many;
    // The cap holds on the sending side too: the encoder gives no bytes at all for one region too
    // many, not a shortened list.
    many.Regions.resize(WireLimits::MaxRegions + 1);
    EXPECT_TRUE(EncodeFrame(many).empty());
    std::vector<uint8_t> overCount = {static_cast<uint8_t>(WireLimits::MaxRegions + 1), 0};
    RegionListMsg list;
    EXPECT_FALSE(DecodeBody(overCount, list));
    // Announces a name of 0xFFFF, or 65535, bytes and brings only one.
    std::vector<uint8_t> longName = {0xFF, 0xFF, 'a'};
    HelloMsg hello;
    EXPECT_FALSE(DecodeBody(longName, hello));
    LeaveMsg leave;
    EXPECT_FALSE(DecodeBody(std::vector<uint8_t>{2}, leave));
}

TEST(RelayProtocol, FramesSplitAcrossReadsAreJoinedAndAnOversizeLengthStopsTheReader) {
    const std::vector<uint8_t> a = EncodeFrame(PingMsg{1}), b = EncodeFrame(PongMsg{2, 3});
    std::vector<uint8_t> both = a;
    both.insert(both.end(), b.begin(), b.end());
    FrameReader reader;
    FrameReader::Frame frame;
    // Fed one byte at a time, the reader has to keep incomplete headers and bodies between calls.
    // Both frames are taken out only afterwards, so it must also hold more than one.
    for (uint8_t byte : both)
        reader.Append(std::span<const uint8_t>(&byte, 1));
    ASSERT_TRUE(reader.Next(frame));
    EXPECT_EQ(frame.Type, MessageType::Ping);
    ASSERT_TRUE(reader.Next(frame));
    EXPECT_EQ(frame.Type, MessageType::Pong);
    EXPECT_FALSE(reader.Next(frame));

    FrameReader bad;
    const uint32_t length = WireLimits::MaxFrame + 1;
    // The length is written low byte first with a fixed 0 on top, so MaxFrame + 1 has to stay
    // below 2^24 for these bytes to spell it.
    bad.Append(std::vector<uint8_t>{static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                    static_cast<uint8_t>(length >> 16), 0, 1, 0});
    EXPECT_FALSE(bad.Next(frame));
    EXPECT_TRUE(bad.Error());
    // A well-formed frame does not revive the reader: after a refused length it no longer knows
    // where the next frame begins.
    bad.Append(a);
    EXPECT_FALSE(bad.Next(frame));
}

}  // namespace
