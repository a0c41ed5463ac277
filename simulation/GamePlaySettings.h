#pragma once
// Everything a match's rules are tuned by (players, defence, balls, rooms and their timing, the restricted
// area's phases, room groups, bot tuning, spawned bots and monsters, the map). The per-match values are
// filled in by the game flow before each match, the same way on every peer.

#include <cstdint>
#include <vector>

#include "simulation/AIConfigData.h"
#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"
#include "simulation/RestrictionData.h"
#include "simulation/RoomGroupData.h"
#include "simulation/SkillInfo.h"

namespace sim {

// One AI type's tuning, from the game data's AI type table; a missing column keeps the AI
// configuration's default.
struct AITableData {
    int32_t ID = 0;
    QFindTargetType FindType = kAIConfigDefaults.FindTargetType;
    QDistantType DistantType = kAIConfigDefaults.DistantType;
    int32_t RunoutRate = kAIConfigDefaults.RunoutRate;
    int32_t ChaseRate = kAIConfigDefaults.ChaseRate;
    int32_t HitRate = kAIConfigDefaults.HitRate;
    int32_t HitDecisionDelay = kAIConfigDefaults.HitDecisionDelay;
    int32_t SkillRate = kAIConfigDefaults.SkillRate;
    int32_t SkillRandomExeRate = kAIConfigDefaults.SkillRandomExeRate;
    int32_t SkillDecisionDelay = kAIConfigDefaults.SkillDecisionDelay;
    int32_t ComboDecreaseRate = kAIConfigDefaults.ComboDecreaseRate;
    int32_t ComboDecreaseMax = kAIConfigDefaults.ComboDecreaseMax;
    int32_t IdleStateMinTime = kAIConfigDefaults.AIIdleStateMinTime;
    int32_t IdleStateMaxTime = kAIConfigDefaults.AIIdleStateMaxTime;
    int32_t ChaseStateMinTime = kAIConfigDefaults.AIChaseStateMinTime;
    int32_t ChaseStateMaxTime = kAIConfigDefaults.AIChaseStateMaxTime;
    int32_t RunoutStateMinTime = kAIConfigDefaults.AIRunoutStateMinTime;
    int32_t RunoutStateMaxTime = kAIConfigDefaults.AIRunoutStateMaxTime;
    int32_t MoveRoomRateWhenRst = kAIConfigDefaults.MoveRoomRateWhenRst;
    int32_t MoveRoomDesicionDelayWhenRst = kAIConfigDefaults.MoveRoomDesicionDelayWhenRst;
    int32_t MoveRoomRate = kAIConfigDefaults.MoveRoomRate;
    int32_t MoveRoomDecisionDelay = kAIConfigDefaults.MoveRoomDecisionDelay;
    int32_t ItemFarmingRate = kAIConfigDefaults.ItemFarmingRate;
    int32_t ItemFarmingDelay = kAIConfigDefaults.ItemFarmingDelay;
    int32_t MinRandomJumpRate = 0;
    int32_t MaxRandomJumpRate = 0;
};

// One bot or monster to spawn.
struct AIData {
    int64_t PID = 0;
    SkillInfo skillInfo{};
    uint8_t RoomStartIndex = 0;
    int32_t AITypeID = 0;
    QAgentType AgentType = QAgentType::None;
    int32_t HP = 0;
    FP DefaultDefenseRange{};
    int32_t ATK = 0;
};

// One room cell of the map grid.
struct MapInfo {
    uint8_t RoomID = 0;
    uint8_t X = 0;
    uint8_t Y = 0;
    uint8_t LeftRoomID = 0;
    uint8_t RightRoomID = 0;
    uint8_t UpRoomID = 0;
    uint8_t DownRoomID = 0;
};

class GamePlaySettings {
public:
    int64_t Id = 0;  // the asset id

    bool IsLocalClientGame = false;
    uint8_t GamePlayerMax = 32;
    uint8_t RoundPlayerCount = 32;
    FP RespawnGhostPlayer = FP::FromRaw(3 << 16);
    int32_t PlayerRoomInTime = 3000;
    int32_t PlayerRoomOutTime = 1000;
    FP DefenseWatingDuration = FP::FromRaw(49152);
    FP DefenseCoolTime = FP::FromRaw(98304);
    FP DefenseRange = FP::FromRaw(4 << 16);
    FP BallRadius = FP::FromRaw(32768);
    FP BallBaseRotSpeed = FP::FromRaw(16384);
    FP BallRotAddSpeed = FP::FromRaw(16384);
    FP BallBaseSpeed = FP::FromRaw(10 << 16);
    FP BallAddSpeed = FP::FromRaw(2 << 16);
    FP BallTimeAddSpeed = FP::FromRaw(0);
    FP BallMaxSpeed = FP::FromRaw(int64_t{200} << 16);
    FP BallMinSpeed = FP::FromRaw(10 << 16);
    int32_t BallDefaultDamage = 10;
    bool IsBallSpawnOnDeath = false;
    int32_t BallSpawnTimeMS = 1000;
    std::vector<RestrictionData> ListRestrictionDatas;
    std::vector<RoomGroupData> ListRoomGroupData;
    int32_t DoorOpenTimeMS = 3000;
    int32_t RoomSideLength = 80;
    int32_t PlayabelAreaSideLength = 60;
    int32_t TestRoundCheck = 0;
    bool TestTopView = false;
    AssetId DefaultConfig{};
    AssetId DoubleJumpConfig{};
    std::vector<AITableData> ListAITables;
    std::vector<AIData> ListAI;
    std::vector<MapInfo> ListMapInfo;

    // Empties the AI tables, the bots and the map layout; every other field stays.
    void Clear() {
        ListAITables.clear();
        ListAI.clear();
        ListMapInfo.clear();
    }
};

}  // namespace sim
