// The match's game-play settings filled from the game data: the defaults for values not above 0,
// the view's keys, the restriction rows by start time with ties in the data's order, the room
// groups, the room layout with its neighbours on the 10 x 10 grid, and the same bytes on every
// client for the same input.
#include <gtest/gtest.h>

#include <map>

#include "client/flow/MatchSettings.h"

namespace client {
namespace {

// Each value is xored in and then multiplied, so the result depends on order as well as content:
// two swapped restriction rows give another digest. The AI tables, IsLocalClientGame and the rows'
// CenterPos are not mixed in; a test that cares about them has to compare them itself.
uint64_t Digest(const sim::GamePlaySettings& s) {
    uint64_t h = 1469598103934665603ull;
    // The cast to unsigned keeps negative values and the wrapping multiplication well defined.
    const auto mix = [&h](int64_t v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
    for (int64_t v : {int64_t{s.GamePlayerMax}, int64_t{s.RoundPlayerCount}, int64_t{s.TestTopView},
                      int64_t{s.BallDefaultDamage}, int64_t{s.PlayerRoomInTime}, int64_t{s.PlayerRoomOutTime},
                      int64_t{s.BallSpawnTimeMS}, int64_t{s.IsBallSpawnOnDeath}, int64_t{s.RoomSideLength},
                      int64_t{s.PlayabelAreaSideLength}, int64_t{s.DoorOpenTimeMS}})
        mix(v);
    for (const auto& r : s.ListRestrictionDatas) {
        mix(r.RestrictionStartTimeMS);
        mix(r.SafeAreaStartRadius);
        mix(r.DoTDamageAmount);
    }
    for (const auto& g : s.ListRoomGroupData)
        mix(g.GetHashCode());
    for (const auto& m : s.ListMapInfo)
        for (int64_t v : {m.RoomID, m.X, m.Y, m.LeftRoomID, m.RightRoomID, m.UpRoomID, m.DownRoomID})
            mix(v);
    return h;
}

// The base input of the tests: 18 players, empty lists, and a config lookup that answers 0 for a
// missing key. That 0 is what makes SetGamePlaySetting fall back to its defaults.
MatchSettingsInput Input(const std::map<std::string, int32_t>& config) {
    MatchSettingsInput in;
    in.MaxPlayerCount = 18;
    // The map is captured by copy, since callers pass temporaries such as Input({}) that are gone
    // before the lookup runs.
    in.InGameConfig = [config](const std::string& key) {
        auto it = config.find(key);
        return it == config.end() ? 0 : it->second;
    };
    return in;
}

TEST(MatchSettings, ValuesNotAboveZeroTakeTheirDefaultsAndTheViewPicksItsKeys) {
    sim::GamePlaySettings s;
    // With no keys every lookup gives 0, so the values checked below are the defaults themselves.
    MatchSettings::SetGamePlaySetting(s, Input({}));
    EXPECT_EQ(s.BallDefaultDamage, 10);
    EXPECT_EQ(s.PlayerRoomInTime, 3000);
    EXPECT_EQ(s.PlayerRoomOutTime, 1000);
    EXPECT_EQ(s.BallSpawnTimeMS, 1000);
    EXPECT_FALSE(s.IsBallSpawnOnDeath);
    EXPECT_EQ(s.RoomSideLength, 80);
    EXPECT_EQ(s.PlayabelAreaSideLength, 80);
    EXPECT_EQ(s.DoorOpenTimeMS, 3000);
    // The input's 18 goes to RoundPlayerCount, while GamePlayerMax stays 16 and does not follow
    // it.
    EXPECT_EQ(s.GamePlayerMax, 16);
    EXPECT_EQ(s.RoundPlayerCount, 18);
    EXPECT_FALSE(s.IsLocalClientGame);
    EXPECT_FALSE(MatchSettings::IsCameraLockOn(Input({})));

    // Each key tries one rule: 64 is taken as it is, the 0 for the playable side falls back to
    // that 64 and not to 80, the 99 belongs to the other view and must be ignored, and the
    // negative -5 gives the default 10 just as 0 does.
    MatchSettingsInput top = Input({{"RoomSideLength_TopView", 64},
                                    {"PlayableAreaSideLength_TopView", 0},
                                    {"RoomSideLength_BackView", 99},
                                    {"BallFirstDamage", -5},
                                    {"IsBallSpawnOnDeath", 1},
                                    {"DoorOpenTimeMS", 2500},
                                    {"IsCameraLockOn", 1}});
    top.IsTopView = true;
    // The same settings object is filled again, so this also shows that the first fill's values
    // are replaced.
    MatchSettings::SetGamePlaySetting(s, top);
    EXPECT_TRUE(s.TestTopView);
    EXPECT_EQ(s.RoomSideLength, 64);
    EXPECT_EQ(s.PlayabelAreaSideLength, 64) << "the room side when not above 0";
    EXPECT_EQ(s.BallDefaultDamage, 10);
    EXPECT_TRUE(s.IsBallSpawnOnDeath);
    EXPECT_EQ(s.DoorOpenTimeMS, 2500);
    EXPECT_TRUE(MatchSettings::IsCameraLockOn(top));
}

TEST(MatchSettings, RestrictionsGoByStartTimeWithTiesInTheDataOrderAndEveryClientFillsTheSame) {
    MatchSettingsInput in = Input({});
    // The rows come in unsorted with two at 30000. Sorting by start gives radii 40, 30, 20, 10; a
    // sort that is not stable could swap the 30 and the 20, and clients would then simulate
    // different matches.
    for (auto [start, radius] :
         {std::pair{60000, 10}, std::pair{0, 40}, std::pair{30000, 30}, std::pair{30000, 20}}) {
        sim::RestrictionData row{};
        row.RestrictionStartTimeMS = start;
        row.SafeAreaStartRadius = radius;
        row.DoTDamageAmount = 1;
        // The centre is set away from zero so that the check below can tell a reset centre from
        // one that was copied.
        row.CenterPos = lockstep::FPVector3(lockstep::FP::_1, lockstep::FP::_1, lockstep::FP::_1);
        in.Restrictions.push_back(row);
    }
    // The two rows have opposite flags, so each flag is true in exactly one of them.
    in.RoomGroups = {{1, 0, 0, true, false, true, false}, {2, 1, 0, false, true, false, true}};
    in.Rooms = {{1, 0, 0}, {2, 1, 0}, {3, 1, 1}};
    sim::AITableData table;
    table.ID = 9;
    in.AITables = {table};
    sim::GamePlaySettings first;
    MatchSettings::SetGamePlaySetting(first, in);
    std::vector<int32_t> starts, radii;
    for (const auto& r : first.ListRestrictionDatas) {
        starts.push_back(r.RestrictionStartTimeMS);
        radii.push_back(r.SafeAreaStartRadius);
    }
    EXPECT_EQ(starts, (std::vector<int32_t>{0, 30000, 30000, 60000}));
    EXPECT_EQ(radii, (std::vector<int32_t>{40, 30, 20, 10})) << "equal start times keep the data's order";
    for (const auto& r : first.ListRestrictionDatas)
        EXPECT_EQ(r.CenterPos, lockstep::FPVector3()) << "the centre starts at zero";
    ASSERT_EQ(first.ListRoomGroupData.size(), 2u);
    EXPECT_TRUE(first.ListRoomGroupData[0].DropItemSpawn) << "from the row's chest spawn";
    EXPECT_TRUE(first.ListRoomGroupData[1].RestrictionStartPoint);
    // Three clients, one of which played another match before, fill the same settings.
    for (int client = 0; client < 3; ++client) {
        sim::GamePlaySettings other;
        // The third client first fills a top-view match with two AI rows. Filling must clear the
        // lists and reset the view, or its digest and its table count would differ from the
        // others.
        if (client == 2) {
            MatchSettingsInput earlier = in;
            sim::AITableData old;
            old.ID = 1;
            earlier.AITables = {old, old};
            earlier.IsTopView = true;
            MatchSettings::SetGamePlaySetting(other, earlier);
        }
        MatchSettings::SetGamePlaySetting(other, in);
        EXPECT_EQ(Digest(other), Digest(first)) << client;
        // Digest does not cover the AI tables, so they are checked here; the assert guards the
        // index on the next line.
        ASSERT_EQ(other.ListAITables.size(), 1u) << "the second match's rows only";
        EXPECT_EQ(other.ListAITables[0].ID, 9);
    }
}

TEST(MatchSettings, TheRoomLayoutKnowsEachRoomsNeighboursAndLeavesOutRoomsOffTheGrid) {
    // Room 2 is one step along X from room 1 and so its right neighbour, and room 3 is one step
    // along Y and so its upper one. Room 4 sits in the last valid cell, 9, 9, with nobody beside
    // it.
    const std::vector<MatchRoom> rooms = {{1, 0, 0}, {2, 1, 0}, {3, 0, 1}, {4, 9, 9}};
    const auto map = MatchSettings::CalculateMapInfo(rooms);
    ASSERT_EQ(map.size(), 4u);
    struct Expect {
        // An ID of 0 stands for no neighbour. Links run both ways: room 1 has 2 on its right, and
        // room 2 has 1 on its left.
        uint8_t left, right, up, down;
    } expected[] = {{0, 2, 3, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
    for (size_t i = 0; i < map.size(); ++i) {
        EXPECT_EQ(map[i].LeftRoomID, expected[i].left) << i;
        EXPECT_EQ(map[i].RightRoomID, expected[i].right) << i;
        EXPECT_EQ(map[i].UpRoomID, expected[i].up) << i;
        EXPECT_EQ(map[i].DownRoomID, expected[i].down) << i;
    }
    EXPECT_TRUE(MatchSettings::RoomsOnGrid(rooms));
    // The coordinates run from 0 to 9, so 10 on either axis and -1 are the nearest values outside.
    // Such a room is dropped from the layout, which is empty here because it was the only one.
    for (MatchRoom off : {MatchRoom{5, 10, 0}, MatchRoom{5, 0, 10}, MatchRoom{5, -1, 0}}) {
        EXPECT_FALSE(MatchSettings::RoomsOnGrid({off}));
        EXPECT_TRUE(MatchSettings::CalculateMapInfo({off}).empty());
    }
}

}  // namespace
}  // namespace client
