#pragma once
// One phase of the restricted area, as the area tests and the whole-match tests write their circles.

#include "simulation/RestrictionData.h"

namespace simtest {

// A phase that starts at `startMs` with a safe circle of `radius`, holds for `holdMs`, and hurts
// whoever stands outside by `damage` every `intervalMs`.
inline sim::RestrictionData Phase(int startMs, int holdMs, int radius, int damage, int intervalMs) {
    sim::RestrictionData d;
    d.RestrictionStartTimeMS = startMs;
    d.RestrictionIntervalTimeMS = holdMs;
    d.SafeAreaStartRadius = radius;
    d.DoTDamageAmount = damage;
    d.DoTIntervalMS = intervalMs;
    return d;
}

}  // namespace simtest
