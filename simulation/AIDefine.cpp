/*
 * Turns the integer AI rows and the config into the fixed-point tuning that the bots read.
 * SetAIConfig empties the type table, converts each row through Copy and then takes over the
 * distances and risk values. AIUnit looks its entry up by type id through GetAITypeData and has to
 * cope with null for an unknown id.
 */
#include "simulation/AIDefine.h"

#include <algorithm>
#include <string>

#include "platform/lockstep/Log.h"
#include "simulation/AIConfigData.h"
#include "simulation/GamePlaySettings.h"

namespace sim {

namespace {

// Widens to 64 bits before multiplying. 75 becomes raw 49125, about 0.7496, and 100 becomes raw
// 65500, just under FP::_1.
FP Hundredths(int32_t value) {
    return FP::FromRaw(int64_t{value} * AIDefine::HUNDREDTH_RAW);
}

}  // namespace

void AIDefine::AITypeData::Copy(const AITableData& row) {
    FindTargetType = row.FindType;
    DistanceType = row.DistantType;
    RunoutRate = Hundredths(row.RunoutRate);
    ChaseRate = Hundredths(row.ChaseRate);
    HitRate = Hundredths(row.HitRate);
    HitDecisionDelay = Hundredths(row.HitDecisionDelay);
    SkillRate = Hundredths(row.SkillRate);
    SkillRandomExeRate = Hundredths(row.SkillRandomExeRate);
    SkillDecisionDelay = Hundredths(row.SkillDecisionDelay);
    ComboDecreaseRate = Hundredths(row.ComboDecreaseRate);
    ComboDecreaseMax = Hundredths(row.ComboDecreaseMax);
    IdleStateMinTime = Hundredths(row.IdleStateMinTime);
    IdleStateMaxTime = Hundredths(row.IdleStateMaxTime);
    ChaseStateMinTime = Hundredths(row.ChaseStateMinTime);
    ChaseStateMaxTime = Hundredths(row.ChaseStateMaxTime);
    RunoutStateMinTime = Hundredths(row.RunoutStateMinTime);
    RunoutStateMaxTime = Hundredths(row.RunoutStateMaxTime);
    MoveRoomRateWhenRst = Hundredths(row.MoveRoomRateWhenRst);
    MoveRoomDecisionDelayWhenRst = Hundredths(row.MoveRoomDesicionDelayWhenRst);
    MoveRoomRate = Hundredths(row.MoveRoomRate);
    MoveRoomDecisionDelay = Hundredths(row.MoveRoomDecisionDelay);
    ItemFarmingRate = Hundredths(row.ItemFarmingRate);
    ItemFarmingDelay = Hundredths(row.ItemFarmingDelay);
    MinRandomJumpRate = Hundredths(row.MinRandomJumpRate);
    MaxRandomJumpRate = Hundredths(row.MaxRandomJumpRate);
    // Chase and run-out together are at most certain.
    const FP sum = RunoutRate + ChaseRate;
    // Scaling keeps the ratio of the two rates: 80 and 40 give raw 52400 and 26200, a sum of about
    // 1.2, and end near 0.667 and 0.333. With 60 and 40 the sum is raw 65500, so nothing changes.
    if (sum > FP::_1) {
        RunoutRate = RunoutRate / sum;
        ChaseRate = ChaseRate / sum;
    }
}

void AIDefine::SetAIConfig(const AIConfigData& config, const std::vector<AITableData>& tables) {
    DicAITypeData.clear();
    for (const AITableData& row : tables) {
        // This test must come before operator[], which would create the entry and let a later row
        // overwrite the first.
        if (DicAITypeData.contains(row.ID)) {
            lockstep::Log::Error("AITableData have Same Key : {0}", std::to_string(row.ID));
            continue;
        }
        DicAITypeData[row.ID].Copy(row);
    }
    DistanceNear = config.DistanceNear;
    DistanceMiddle = config.DistanceMiddle;
    DistanceFar = config.DistanceFar;
    DistanceMaxRandom = config.DistanceRandomMax;
    ResetTargetRate = config.ResetTargetRate;
    // Only the risk values are clamped; the distances and the reset rate above are taken as given.
    NodePosRiskCenterValue = std::max(0, config.NodePosRiskCenterValue);
    NodePosRiskSize = std::max(0, config.NodePosRiskSize);
    NodePosRiskDecrease = std::max(0, config.NodePosRiskDecrease);
    NodeSelectPosRiskCenterValue = std::max(0, config.NodeSelectPosRiskCenterValue);
    NodeSelectPosRiskSize = std::max(0, config.NodeSelectPosRiskSize);
    NodeSelectPosRiskDecrease = std::max(0, config.NodeSelectPosRiskDecrease);
}

// The pointer leads into the map, so it holds only until SetAIConfig clears the table.
const AIDefine::AITypeData* AIDefine::GetAITypeData(int32_t typeId) const {
    auto it = DicAITypeData.find(typeId);
    return it == DicAITypeData.end() ? nullptr : &it->second;
}

}  // namespace sim
