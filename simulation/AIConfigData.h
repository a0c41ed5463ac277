/*
 * Default numbers for how bots weigh risky nodes, keep their distance and time their decisions.
 * AIDefine takes its starting distances and risk patterns from kAIConfigDefaults, and SetAIConfig
 * later overwrites them from a config of this type.
 */
#pragma once
// The bots' risk grid and distance tuning.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"

namespace sim {

class AIConfigData {
public:
    int64_t Id = 0;  // the asset id

    // Each risk pattern is a centre value, a number of rings and a drop per ring; SetAIConfig
    // raises negative values to 0.
    int32_t NodePosRiskCenterValue = 10;
    int32_t NodePosRiskSize = 3;
    int32_t NodePosRiskDecrease = 1;
    int32_t NodeSelectPosRiskCenterValue = 5;
    int32_t NodeSelectPosRiskSize = 2;
    int32_t NodeSelectPosRiskDecrease = 1;
    // FP keeps 16 fractional bits, so 10 << 16 is 10.0.
    FP DistanceNear = FP::FromRaw(10 << 16);
    FP DistanceMiddle = FP::FromRaw(20 << 16);
    FP DistanceFar = FP::FromRaw(40 << 16);
    FP DistanceRandomMax = FP::FromRaw(2 << 16);
    // Raw 32768 is 0.5, so about half of the chases that already have a target search again.
    FP ResetTargetRate = FP::FromRaw(32768);
    QFindTargetType FindTargetType = QFindTargetType::RandomAll;
    QDistantType DistantType = QDistantType::Middle;
    // Rates are whole percents here, unlike the FP fields above.
    int32_t RunoutRate = 40;
    int32_t ChaseRate = 20;
    int32_t HitRate = 75;
    int32_t HitDecisionDelay = 50;
    int32_t SkillRate = 75;
    int32_t SkillRandomExeRate = 20;
    int32_t SkillDecisionDelay = 30;
    int32_t ComboDecreaseRate = 2;
    int32_t ComboDecreaseMax = 10;
    int32_t AIIdleStateMinTime = 500;
    int32_t AIIdleStateMaxTime = 1000;
    int32_t AIChaseStateMinTime = 200;
    int32_t AIChaseStateMaxTime = 500;
    int32_t AIRunoutStateMinTime = 200;
    int32_t AIRunoutStateMaxTime = 400;
    int32_t MoveRoomRateWhenRst = 80;
    int32_t MoveRoomDesicionDelayWhenRst = 100;
    int32_t MoveRoomRate = 50;
    int32_t MoveRoomDecisionDelay = 200;
    int32_t ItemFarmingRate = 70;
    int32_t ItemFarmingDelay = 100;

    void Clear() {}
};

// The defaults of the AI configuration, which the AI type rows and the run's AI tuning start from.
inline constexpr AIConfigData kAIConfigDefaults{};

}  // namespace sim
