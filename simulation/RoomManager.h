#pragma once
// The simulation's ball rooms (a singleton component without data: one placeholder word, a constant
// hash, nothing serialised).

#include <cstdint>

#include "simulation/Fields.h"

namespace sim {

class Frame;

struct RoomManager {
    static constexpr int32_t HASH_START = 239;

    int32_t _placeholder = 0;

    template <class Self, class V>
    static void Fields(Self&, V&&) {}
    int32_t GetHashCode() const { return HASH_START; }
    static void Serialize(void*, lockstep::FrameSerializer&) {}

    void Initialize(Frame& f);
    void Update(Frame& f);
    void Deinitialize(Frame& f);
};

}  // namespace sim
