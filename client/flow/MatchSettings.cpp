/*
 * Turns the game data and the server's room list into the settings the simulation starts with.
 * SetGamePlaySetting reads numbers by key through the InGameConfig lookup, replaces values that
 * are not positive with defaults, and copies or rebuilds the lists. CalculateMapInfo lays the
 * rooms on a grid to find each one's neighbours. The results depend on the input alone, as no
 * state is kept between calls.
 */
#include "client/flow/MatchSettings.h"

#include <algorithm>
#include <array>

namespace client {

namespace {

int32_t Config(const MatchSettingsInput& input, const std::string& key) {
    return input.InGameConfig ? input.InGameConfig(key) : 0;
}

// The value, or the default when it is not above 0.
int32_t Positive(int32_t value, int32_t fallback) {
    // A missing key reads as 0 and therefore takes the default too, so a configured 0 cannot be
    // told from an absent one.
    return value > 0 ? value : fallback;
}

}  // namespace

bool MatchSettings::RoomsOnGrid(const std::vector<MatchRoom>& rooms) noexcept {
    return std::all_of(rooms.begin(), rooms.end(), [](const MatchRoom& r) {
        // The upper limit of 255 is there because CalculateMapInfo narrows the index to uint8_t.
        // An empty list passes.
        return r.X >= 0 && r.X < kMapGridSize && r.Y >= 0 && r.Y < kMapGridSize && r.RoomIndex >= 0 &&
               r.RoomIndex <= 255;
    });
}

bool MatchSettings::IsCameraLockOn(const MatchSettingsInput& input) {
    return Config(input, "IsCameraLockOn") == 1;
}

void MatchSettings::SetGamePlaySetting(sim::GamePlaySettings& s, const MatchSettingsInput& input) {
    s.IsLocalClientGame = false;
    s.GamePlayerMax = kGamePlayerMax;
    // Clamped before narrowing, so 300 becomes 255 instead of wrapping to 44.
    s.RoundPlayerCount = static_cast<uint8_t>(std::clamp(input.MaxPlayerCount, 0, 255));
    s.TestTopView = input.IsTopView;
    s.BallDefaultDamage = Positive(Config(input, "BallFirstDamage"), 10);
    s.PlayerRoomInTime = Positive(Config(input, "PlayerRoomInTime"), 3000);
    s.PlayerRoomOutTime = Positive(Config(input, "PlayerRoomOutTime"), 1000);
    s.BallSpawnTimeMS = Positive(Config(input, "BallSpawnTime"), 1000);
    s.IsBallSpawnOnDeath = Config(input, "IsBallSpawnOnDeath") > 0;
    s.RoomSideLength =
        Positive(Config(input, input.IsTopView ? "RoomSideLength_TopView" : "RoomSideLength_BackView"), 80);
    // Falls back on the room side set just above, so this must come second: with neither key
    // configured, both sides are 80.
    s.PlayabelAreaSideLength = Positive(
        Config(input, input.IsTopView ? "PlayableAreaSideLength_TopView" : "PlayableAreaSideLength_BackView"),
        s.RoomSideLength);
    s.DoorOpenTimeMS = Positive(Config(input, "DoorOpenTimeMS"), 3000);

    s.ListRestrictionDatas = input.Restrictions;
    for (sim::RestrictionData& r : s.ListRestrictionDatas)
        r.CenterPos = {};
    // Equal start times keep the game data's order on every client.
    std::stable_sort(s.ListRestrictionDatas.begin(), s.ListRestrictionDatas.end(),
                     [](const sim::RestrictionData& a, const sim::RestrictionData& b) {
                         return a.RestrictionStartTimeMS < b.RestrictionStartTimeMS;
                     });

    // Emptied first because the loop appends, and the settings passed in may already hold rows.
    s.ListRoomGroupData.clear();
    for (const RoomGroupRow& row : input.RoomGroups) {
        sim::RoomGroupData g{};
        g.RoomIndex = static_cast<uint8_t>(row.RoomIndex);
        g.X = static_cast<uint8_t>(row.X);
        g.Y = static_cast<uint8_t>(row.Y);
        g.DropItemSpawn = row.ChestSpawn;
        g.MonsterSpawn = row.MonsterSpawn;
        g.PlayerSpawn = row.PlayerSpawn;
        g.RestrictionStartPoint = row.RestrictionStartPoint;
        s.ListRoomGroupData.push_back(g);
    }
    s.ListMapInfo = CalculateMapInfo(input.Rooms);
    s.ListAI = input.Bots;
    s.ListAITables = input.AITables;
}

std::vector<sim::MapInfo> MatchSettings::CalculateMapInfo(const std::vector<MatchRoom>& rooms) {
    // Zero-filled, so a cell without a room reads as 0, the value for no neighbour.
    std::array<std::array<uint8_t, kMapGridSize>, kMapGridSize> grid{};
    std::vector<sim::MapInfo> list;
    for (const MatchRoom& room : rooms) {
        // Tested one room at a time, so a room off the grid is left out without dropping the
        // others.
        if (!RoomsOnGrid({room})) continue;
        sim::MapInfo info;
        info.RoomID = static_cast<uint8_t>(room.RoomIndex);
        info.X = static_cast<uint8_t>(room.X);
        info.Y = static_cast<uint8_t>(room.Y);
        grid[info.X][info.Y] = info.RoomID;
        list.push_back(info);
    }
    // A second pass, since a neighbour may come later in the list. Room 5 at (2, 3) and room 7 at
    // (3, 3) give 5 the right neighbour 7 and 7 the left neighbour 5; up is the larger Y. The edge
    // tests keep the indices inside the grid.
    for (sim::MapInfo& info : list) {
        info.LeftRoomID = info.X > 0 ? grid[info.X - 1][info.Y] : 0;
        info.RightRoomID = info.X + 1 < kMapGridSize ? grid[info.X + 1][info.Y] : 0;
        info.UpRoomID = info.Y + 1 < kMapGridSize ? grid[info.X][info.Y + 1] : 0;
        info.DownRoomID = info.Y > 0 ? grid[info.X][info.Y - 1] : 0;
    }
    return list;
}

}  // namespace client
