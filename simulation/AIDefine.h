#pragma once
// The bots' tuning of a run: the AI type table built from the settings' AI rows, the chase
// distances and the risk patterns. Rebuilt by every match's rule set-up; one per run, shared by the
// run's frames and never written during the ticks.

#include <cstdint>
#include <map>
#include <vector>

#include "simulation/AIConfigData.h"
#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"

namespace sim {

struct AITableData;

struct AIDefine {
    // The tuning of one AI type: rates are chances in [0, 1], delays and times are in seconds.
    class AITypeData {
    public:
        QFindTargetType FindTargetType = QFindTargetType::RandomAll;
        QDistantType DistanceType = QDistantType::Middle;
        FP RunoutRate{};
        FP ChaseRate{};
        FP HitRate{};
        FP HitDecisionDelay{};
        FP SkillRate{};
        FP SkillRandomExeRate{};
        FP SkillDecisionDelay{};
        FP ComboDecreaseRate{};  // carried, read by no rule
        FP ComboDecreaseMax{};   // carried, read by no rule
        FP IdleStateMinTime{};
        FP IdleStateMaxTime{};
        FP ChaseStateMinTime{};
        FP ChaseStateMaxTime{};
        FP RunoutStateMinTime{};
        FP RunoutStateMaxTime{};
        FP MoveRoomRateWhenRst{};
        FP MoveRoomDecisionDelayWhenRst{};
        FP MoveRoomRate{};
        FP MoveRoomDecisionDelay{};
        FP ItemFarmingRate{};
        FP ItemFarmingDelay{};
        FP MinRandomJumpRate{};
        FP MaxRandomJumpRate{};

        // Fills the entry from a table row: the table holds hundredths (percent, or hundredths of a
        // second), each taken as raw × 655.
        void Copy(const AITableData& row);
    };

    // One hundredth as the table's rows are converted: raw 655.
    static constexpr int64_t HUNDREDTH_RAW = 655;

    std::map<int32_t, AITypeData> DicAITypeData;
    FP DistanceNear = kAIConfigDefaults.DistanceNear;
    FP DistanceMiddle = kAIConfigDefaults.DistanceMiddle;
    FP DistanceFar = kAIConfigDefaults.DistanceFar;
    FP DistanceMaxRandom = kAIConfigDefaults.DistanceRandomMax;
    FP ResetTargetRate = kAIConfigDefaults.ResetTargetRate;
    // The risk patterns of the rooms' risk grids: what an agent adds around its own node, and what a
    // running bot adds around the node it chose (centre value, rings, decrease per ring).
    int32_t NodePosRiskCenterValue = kAIConfigDefaults.NodePosRiskCenterValue;
    int32_t NodePosRiskSize = kAIConfigDefaults.NodePosRiskSize;
    int32_t NodePosRiskDecrease = kAIConfigDefaults.NodePosRiskDecrease;
    int32_t NodeSelectPosRiskCenterValue = kAIConfigDefaults.NodeSelectPosRiskCenterValue;
    int32_t NodeSelectPosRiskSize = kAIConfigDefaults.NodeSelectPosRiskSize;
    int32_t NodeSelectPosRiskDecrease = kAIConfigDefaults.NodeSelectPosRiskDecrease;

    // Rebuilds the type table (the first row of an id wins; a repeated id is logged) and copies the
    // distances and the risk values, negative ones raised to 0.
    void SetAIConfig(const AIConfigData& config, const std::vector<AITableData>& tables);
    // The entry of the type, or null.
    const AITypeData* GetAITypeData(int32_t typeId) const;
};

}  // namespace sim
