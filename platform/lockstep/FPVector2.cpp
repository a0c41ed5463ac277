/*
 * Scales a 2D vector to unit length by its floored magnitude.
 */
#include "platform/lockstep/FPVector2.h"

namespace lockstep {

FPVector2 FPVector2::Normalized() const noexcept {
    FP m = Magnitude();
    if (m.RawValue == 0) return Zero;
    return {X / m, Y / m};
}

}  // namespace lockstep
