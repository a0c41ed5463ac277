#pragma once
// The game-play settings of a match, filled on every client from the game data and the match data
// before the simulation starts. They never travel: every client must fill them identically, so
// wherever the rules leave an order open (restriction rows with equal start times), the rows keep
// the order in which the game data lists them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "simulation/GamePlaySettings.h"

namespace client {

/// A room of the match as the game server places it on the grid.
struct MatchRoom {
    int32_t RoomIndex = 0;
    int32_t X = 0;
    int32_t Y = 0;
};

/// A room-group row of the map's room group.
struct RoomGroupRow {
    int32_t RoomIndex = 0;
    int32_t X = 0;
    int32_t Y = 0;
    bool ChestSpawn = false;
    bool MonsterSpawn = false;
    bool PlayerSpawn = false;
    bool RestrictionStartPoint = false;
};

/// What the fill reads; the game data's lookups are given by the caller.
struct MatchSettingsInput {
    int32_t MaxPlayerCount = 0;
    bool IsTopView = false;
    /// An in-game configuration value; 0 for a missing key.
    std::function<int32_t(const std::string&)> InGameConfig;
    /// The map's restriction group rows (their fields of the same names), in the game data's order.
    std::vector<sim::RestrictionData> Restrictions;
    std::vector<RoomGroupRow> RoomGroups;
    std::vector<MatchRoom> Rooms;
    std::vector<sim::AIData> Bots;  // bots, then monsters, as the roster lists them
    std::vector<sim::AITableData> AITables;
};

class MatchSettings {
public:
    static constexpr int32_t kMapGridSize = 10;
    static constexpr uint8_t kGamePlayerMax = 16;

    /// The game-play settings of the match; the fields the rules do not name keep their values.
    static void SetGamePlaySetting(sim::GamePlaySettings& settings, const MatchSettingsInput& input);
    /// The room layout with each room's neighbours on the 10 x 10 grid (0: no room on that side).
    /// A room outside the grid is not placed (the ready notice is refused before it gets here).
    [[nodiscard]] static std::vector<sim::MapInfo> CalculateMapInfo(const std::vector<MatchRoom>& rooms);
    /// True when every room lies on the grid.
    [[nodiscard]] static bool RoomsOnGrid(const std::vector<MatchRoom>& rooms) noexcept;
    /// The in-game camera locks on when "IsCameraLockOn" is 1.
    [[nodiscard]] static bool IsCameraLockOn(const MatchSettingsInput& input);
};

}  // namespace client
