#pragma once
// The bots' tuning of a run: the AI type table and the risk and distance constants.

#include <vector>

namespace sim {

class AIConfigData;
struct AITableData;

struct AIDefine {
    void SetAIConfig(const AIConfigData& config, const std::vector<AITableData>& tables);
};

}  // namespace sim
