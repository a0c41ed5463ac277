#pragma once
// A 3D transform component (position and rotation). The framework's physics layer owns the real one;
// this is the shape the spine's filters need until it is wired in.

#include <cstdint>

#include "platform/lockstep/FPQuaternion.h"
#include "simulation/Fields.h"

namespace sim {

struct Transform3D {
    static constexpr int32_t HASH_START = 461;

    FPVector3 Position{};
    lockstep::FPQuaternion Rotation{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Position", self.Position);
        v("Rotation", self.Rotation);
    }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<Transform3D*>(p), s);
    }
};

}  // namespace sim
