// Room rules with a hand-driven clock: refused joins with their codes, inactive actors and their
// time to live, rejoin keeping the actor number, master changes and the room's own end.
#include <gtest/gtest.h>

#include <vector>

#include "servers/relay/RelayRoom.h"

namespace {

using namespace relay;
using relay::server::RelayRoom;

JoinOrCreateMsg Options(uint8_t maxPlayers = 3) {
    JoinOrCreateMsg o;
    o.Name = "1001";
    o.IsVisible = false;
    o.MaxPlayers = maxPlayers;
    o.Plugins = {"QuantumPlugin"};
    o.PlayerTtlMs = 1000;
    o.EmptyRoomTtlMs = 500;
    o.Properties = {{"HIDE-ROOM", PropertyValue::Of(true)}, {"MAP-GUID", PropertyValue::Of(int32_t{0})}};
    return o;
}

class RoomFixture : public ::testing::Test {
protected:
    struct Sent {
        uint64_t Connection;
        FrameReader::Frame Frame;
    };
    std::vector<Sent> sent;
    RelayRoom room{Options(),
                   [this](uint64_t c, const std::vector<uint8_t>& bytes) {
                       FrameReader reader;
                       reader.Append(bytes);
                       FrameReader::Frame f;
                       ASSERT_TRUE(reader.Next(f));
                       sent.push_back({c, f});
                   },
                   0};
    template <class M>
    std::vector<M> Received(uint64_t connection) {
        std::vector<M> out;
        for (const Sent& s : sent)
            if (s.Connection == connection && s.Frame.Type == M::kType) {
                M m;
                EXPECT_TRUE(DecodeBody(s.Frame.Body, m));
                out.push_back(m);
            }
        return out;
    }
};

TEST_F(RoomFixture, JoinsAreRefusedForAWrongPluginAFullRoomAndAUserAlreadyIn) {
    ASSERT_TRUE(room.Join(10, "a", Options(), true, 0).Ok);
    JoinOrCreateMsg wrong = Options();
    wrong.Plugins = {"OtherPlugin"};
    struct Case {
        std::string user;
        JoinOrCreateMsg request;
        int16_t code;
    } cases[] = {{"b", wrong, ErrorCode::PluginMismatch},
                 {"a", Options(), ErrorCode::JoinFailedPeerAlreadyJoined}};
    for (const Case& c : cases) {
        const auto outcome = room.Join(11, c.user, c.request, false, 0);
        EXPECT_FALSE(outcome.Ok);
        EXPECT_EQ(outcome.Code, c.code) << outcome.Message;
    }
    ASSERT_TRUE(room.Join(11, "b", Options(), false, 0).Ok);
    ASSERT_TRUE(room.Join(12, "c", Options(), false, 0).Ok);
    const auto full = room.Join(13, "d", Options(), false, 0);
    EXPECT_FALSE(full.Ok);
    EXPECT_EQ(full.Code, ErrorCode::GameFull);
    // The joiner sees the room as it is, with its properties; the others hear of it.
    const auto joined = Received<JoinedMsg>(12);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].ActorNr, 3);
    EXPECT_EQ(joined[0].MasterActorNr, 1);
    EXPECT_EQ(joined[0].Actors.size(), 3u);
    EXPECT_EQ(joined[0].Properties, Options().Properties);
    EXPECT_EQ(joined[0].PlayerTtlMs, 1000);
    EXPECT_EQ(Received<ActorJoinedMsg>(10).size(), 2u);
}

TEST_F(RoomFixture, ARejoinWithinThePlayerTimeToLiveKeepsTheActorNumberAndLaterIsRefused) {
    ASSERT_TRUE(room.Join(10, "a", Options(), true, 0).Ok);
    ASSERT_TRUE(room.Join(11, "b", Options(), false, 0).Ok);
    room.Leave(2, true, 100);
    EXPECT_TRUE(room.Find(2) && !room.Find(2)->Active);
    const auto notice = Received<ActorLeftMsg>(10);
    ASSERT_EQ(notice.size(), 1u);
    EXPECT_TRUE(notice[0].Inactive);
    // While inactive it still takes its place and cannot join anew.
    EXPECT_EQ(room.Join(12, "b", Options(), false, 200).Code, ErrorCode::JoinFailedFoundInactiveJoiner);
    const auto back = room.Rejoin(12, "b", 1100);
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(back.ActorNr, 2);
    EXPECT_EQ(Received<JoinedMsg>(12).at(0).ActorNr, 2);
    room.Leave(2, true, 2000);
    room.Advance(3001);
    EXPECT_EQ(room.Find(2), nullptr) << "removed once its time to live ran out";
    EXPECT_FALSE(room.Rejoin(13, "b", 3001).Ok);
    EXPECT_EQ(room.Rejoin(13, "b", 3001).Code, ErrorCode::JoinFailedWithRejoinerNotFound);
}

TEST_F(RoomFixture, TheMasterMovesToTheLowestActiveActorAndTheEmptyRoomEndsAfterItsTimeToLive) {
    ASSERT_TRUE(room.Join(10, "a", Options(), true, 0).Ok);
    ASSERT_TRUE(room.Join(11, "b", Options(), false, 0).Ok);
    ASSERT_TRUE(room.Join(12, "c", Options(), false, 0).Ok);
    room.Leave(1, false, 10);
    EXPECT_EQ(room.MasterActorNr(), 2);
    EXPECT_EQ(Received<MasterChangedMsg>(12).at(0).ActorNr, 2);
    room.Leave(2, true, 20);
    EXPECT_EQ(room.MasterActorNr(), 3);
    room.Leave(3, false, 30);
    EXPECT_EQ(room.MasterActorNr(), 0);
    // Actor 2 may come back until 1020; the room stays until then and its empty time has passed.
    EXPECT_FALSE(room.Expired(600));
    room.Advance(1100);
    EXPECT_TRUE(room.Expired(1100));
}

// A client cannot keep a room alive for long after its players: the times to live it asks for are
// clamped, so an abandoned room is freed within the cap.
TEST(RelayRoomLimits, TimesToLiveAreClampedSoAnAbandonedRoomIsFreed) {
    const struct {
        int32_t playerTtl;
        int32_t emptyTtl;
        int64_t freedBy;
    } cases[] = {
        {1000, 500, 1100},
        {INT32_MAX, INT32_MAX, 2 * RelayRoom::kMaxTtlMs + 10},
        {-5, -5, 20},
    };
    for (const auto& c : cases) {
        JoinOrCreateMsg o = Options();
        o.PlayerTtlMs = c.playerTtl;
        o.EmptyRoomTtlMs = c.emptyTtl;
        RelayRoom room(
            o, [](uint64_t, const std::vector<uint8_t>&) {}, 0);
        ASSERT_TRUE(room.Join(10, "a", o, true, 0).Ok);
        room.Leave(1, true, 10);
        room.Advance(c.freedBy);
        EXPECT_TRUE(room.Expired(c.freedBy)) << c.playerTtl;
    }
}

}  // namespace
