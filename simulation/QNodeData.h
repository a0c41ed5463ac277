/*
 * Describes one grid node as a small value with its position indices and risk, exposed to visitors
 * through Fields.
 */
#pragma once
// One node of a room's risk grid.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

struct QNodeData {
    static constexpr int32_t HASH_START = 181;

    // One byte wide, so it can tell apart at most 256 nodes, while the grid indices below are full
    // integers.
    uint8_t Index{};
    int32_t RiskValue{};
    int32_t xIndex{};
    int32_t zIndex{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Index", self.Index);
        v("RiskValue", self.RiskValue);
        v("xIndex", self.xIndex);
        v("zIndex", self.zIndex);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<QNodeData*>(p), s);
    }
};

}  // namespace sim
