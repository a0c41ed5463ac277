/*
 * Carries one phase's damage, timing and circle as whole numbers, which RestrictedArea converts to
 * fixed-point values when it loads the phase. Initialize copies the settings rows into a frame
 * list and works out the centres there.
 */
#pragma once
// One phase of the restricted area.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

struct RestrictionData {
    static constexpr int32_t HASH_START = 199;

    int32_t DoTDamageAmount{};
    int32_t DoTIntervalMS{};
    // How long the circle holds still before it starts closing towards the next phase.
    int32_t RestrictionIntervalTimeMS{};
    int32_t RestrictionStartTimeMS{};
    int32_t SafeAreaStartRadius{};
    // Set on the frame's copy of the row, so the centre can differ per match.
    FPVector3 CenterPos{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("DoTDamageAmount", self.DoTDamageAmount);
        v("DoTIntervalMS", self.DoTIntervalMS);
        v("RestrictionIntervalTimeMS", self.RestrictionIntervalTimeMS);
        v("RestrictionStartTimeMS", self.RestrictionStartTimeMS);
        v("SafeAreaStartRadius", self.SafeAreaStartRadius);
        v("CenterPos", self.CenterPos);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<RestrictionData*>(p), s);
    }
};

}  // namespace sim
