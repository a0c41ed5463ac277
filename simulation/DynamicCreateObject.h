#pragma once
// The entity prototypes that the rules create at run time; a creator whose reference is empty
// creates nothing.

#include <cstdint>

#include "simulation/FieldTypes.h"

namespace sim {

class DynamicCreateObject {
public:
    int64_t Id = 0;  // the asset id

    AssetId BallPrototype{};
    AssetId ItemBoxPrototype{};
    AssetId InGameItemPrototype{};
    AssetId RestrictedAreaPrototype{};

    void Clear() {}
};

}  // namespace sim
