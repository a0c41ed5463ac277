#pragma once
// The match's item records and the chest opening delay, filled by the game flow before each match.

#include <cstdint>
#include <vector>

#include "simulation/FieldTypes.h"
#include "simulation/InGameItemInfo.h"

namespace sim {

class InGameItemData {
public:
    int64_t Id = 0;  // the asset id

    std::vector<InGameItemInfo> ListInGameItemData;
    FP ItemBoxOpenDelayTime{};

    void Clear() {
        ListInGameItemData.clear();
        ItemBoxOpenDelayTime = FP{};
    }
};

}  // namespace sim
