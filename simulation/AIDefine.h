#pragma once
// The bots' tuning of a run: the AI type table and the risk and distance constants.

#include <cstdint>
#include <vector>

namespace sim {

class AIConfigData;
struct AITableData;

struct AIDefine {
    // The risk patterns of the rooms' risk grids: what an agent adds around its own node, and what a
    // running bot adds around the node it chose (centre value, rings, decrease per ring).
    int32_t NodePosRiskCenterValue = 10;
    int32_t NodePosRiskSize = 3;
    int32_t NodePosRiskDecrease = 1;
    int32_t NodeSelectPosRiskCenterValue = 5;
    int32_t NodeSelectPosRiskSize = 2;
    int32_t NodeSelectPosRiskDecrease = 1;

    void SetAIConfig(const AIConfigData& config, const std::vector<AITableData>& tables);
};

}  // namespace sim
