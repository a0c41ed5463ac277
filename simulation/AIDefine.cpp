// The AI set-up, filled in with the bots; the rule set-up of the match spine calls it.
#include "simulation/AIDefine.h"

#include <algorithm>

#include "simulation/AIConfigData.h"
#include "simulation/GamePlaySettings.h"

namespace sim {

void AIDefine::SetAIConfig(const AIConfigData& config, const std::vector<AITableData>& tables) {
    (void)tables;
    NodePosRiskCenterValue = std::max(0, config.NodePosRiskCenterValue);
    NodePosRiskSize = std::max(0, config.NodePosRiskSize);
    NodePosRiskDecrease = std::max(0, config.NodePosRiskDecrease);
    NodeSelectPosRiskCenterValue = std::max(0, config.NodeSelectPosRiskCenterValue);
    NodeSelectPosRiskSize = std::max(0, config.NodeSelectPosRiskSize);
    NodeSelectPosRiskDecrease = std::max(0, config.NodeSelectPosRiskDecrease);
}

}  // namespace sim
