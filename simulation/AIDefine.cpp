// The AI set-up, filled in with the bots; the rule set-up of the match spine calls it.
#include "simulation/AIDefine.h"

#include "simulation/AIConfigData.h"
#include "simulation/GamePlaySettings.h"

namespace sim {

void AIDefine::SetAIConfig(const AIConfigData& config, const std::vector<AITableData>& tables) {
    (void)config, (void)tables;
}

}  // namespace sim
