// The game server's seeded choices: the same seed gives the same match on every machine and
// standard library, since every draw goes through the lockstep framework's generator.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "net/engine/CBinaryConverter.h"
#include "platform/lockstep/RNGSession.h"
#include "servers/game/CMatchBuilder.h"
#include "tests/servers/game/GameClient.h"

namespace game_test {
namespace {

const servers::game::CGameContent& Content() {
    static const servers::game::CGameContent content = servers::game::CGameContent::Load(ContentDir());
    return content;
}

servers::game::CMatchRequest Request() {
    servers::game::CMatchRequest request;
    request.UsableMapIDs = {1, 2};
    request.MatchGroup = Content().MatchGroupFor(0);
    for (std::int64_t pid : {100001, 100002, 100003}) {
        servers::game::CAccount account;
        account.PID = pid;
        account.Nickname = "p" + std::to_string(pid);
        request.Players.push_back(account);
    }
    request.BotCount = 2;
    request.NpcPIDBase = servers::game::CMatchBuilder::NpcPIDStart;
    return request;
}

struct Built {
    std::int32_t MapID = 0;
    GS2C::NotifyReadyToStart Ready;
    std::vector<std::uint8_t> Bytes;
};

Built Build(std::int32_t seed) {
    InitializeGameRegistry();
    lockstep::RNGSession random(seed);
    servers::game::CMatchBuilder builder(Content(), random);
    const servers::game::CMatchRequest request = Request();
    Built built;
    built.MapID = builder.ChooseMap(request);
    built.Ready = builder.Build(request, 2);
    built.Bytes = NC::CBinaryConverter::Serialize(built.Ready);
    return built;
}

std::vector<int> StartRooms(const GS2C::NotifyReadyToStart& ready) {
    std::vector<int> rooms;
    for (const auto& player : ready.PlayerInfos)
        rooms.push_back(player ? player->RoomIndex : -1);
    for (const auto& bot : ready.AIPlayerInfos)
        rooms.push_back(bot ? bot->RoomIndex : -1);
    return rooms;
}

TEST(MatchBuilder, TheSameSeedBuildsTheSameMatchAndAnotherSeedAnotherOne) {
    const Built first = Build(20260101);
    const Built again = Build(20260101);
    EXPECT_EQ(first.MapID, again.MapID);
    EXPECT_EQ(first.Bytes, again.Bytes);
    ASSERT_FALSE(first.Ready.PlayerInfos.empty());

    bool differs = false;
    for (std::int32_t seed = 1; seed <= 8 && !differs; ++seed)
        differs = Build(seed).Bytes != first.Bytes;
    EXPECT_TRUE(differs) << "eight other seeds all built the same match";
}

TEST(MatchBuilder, DrawsFollowTheFrameworkGeneratorStepByStep) {
    // The map is the first draw (one step); the match's seed is the next 32 bits, kept positive.
    lockstep::RNGSession expected(77);
    const Built built = Build(77);
    ASSERT_GT(Content().MapsOfGroup(Request().MatchGroup->MapGroupID).size(), 0u);
    expected.NextUInt32();
    EXPECT_EQ(built.Ready.RandomSeed, static_cast<std::int32_t>(expected.NextUInt32() & 0x7FFFFFFFU));
    EXPECT_GE(built.Ready.RandomSeed, 0);
}

TEST(MatchBuilder, StartRoomsOfAPinnedSeedStayThePinnedOnes) {
    // Pinned values: a change here changes every match the local server builds for a seed.
    const Built built = Build(20260101);
    EXPECT_EQ(built.MapID, 1);
    EXPECT_EQ(StartRooms(built.Ready), (std::vector<int>{21, 16, 11, 25, 22}));
}

TEST(MatchBuilder, EveryChestHasAnIndexOfItsOwnFromOneAndHoldsAnItemOfItsRoom) {
    // The simulation makes no chest for index 0, and its bots find a chest's item by the index alone:
    // an index counted per room from 0 lost each room's first chest and mixed the others up.
    for (const std::int32_t seed : {20260101, 7, 77}) {
        SCOPED_TRACE(seed);
        const Built built = Build(seed);
        ASSERT_FALSE(built.Ready.InGameChestInfos.empty());
        std::set<int> indexes;
        std::map<int, int> perRoom;
        for (const auto& held : built.Ready.InGameChestInfos) {
            ASSERT_TRUE(held);
            const auto& chest = *held;
            EXPECT_GE(chest.ChestIndex, 1);
            EXPECT_TRUE(indexes.insert(chest.ChestIndex).second) << "index " << int{chest.ChestIndex};
            ++perRoom[chest.RoomIndex];
            ASSERT_TRUE(chest.InGameItemInfo);
            EXPECT_EQ(chest.InGameItemInfo->RoomIndex, chest.RoomIndex);
        }
        const auto* map = Content().FindMap(built.MapID);
        ASSERT_NE(map, nullptr);
        for (const auto& [room, chests] : perRoom)
            EXPECT_LE(chests, map->MaxChestPerRoom) << "room " << room;
    }
}

}  // namespace
}  // namespace game_test
