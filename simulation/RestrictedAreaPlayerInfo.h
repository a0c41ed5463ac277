#pragma once
// A character exposed to the restricted area and its time outside the circle.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

struct RestrictedAreaPlayerInfo {
    static constexpr int32_t HASH_START = 197;

    EntityRef PlayerEntity{};
    FP Time{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("PlayerEntity", self.PlayerEntity);
        v("Time", self.Time);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<RestrictedAreaPlayerInfo*>(p), s);
    }
};

}  // namespace sim
