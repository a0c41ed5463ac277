#include "platform/lockstep/FPVector3.h"

namespace lockstep {

FPVector3 FPVector3::Normalized() const noexcept {
    FP m = Magnitude();
    if (m.RawValue == 0) return Zero;
    return {X / m, Y / m, Z / m};
}

FP FPVector3::Angle(FPVector3 a, FPVector3 b) noexcept {
    FP ma = a.Magnitude();
    FP mb = b.Magnitude();
    if (ma.RawValue == 0 || mb.RawValue == 0) return FP::Zero;
    // Normalise first so the dot product stays in range for long vectors.
    FP cosine = Dot(a / ma, b / mb);
    return FPMath::Acos(cosine) * FP::Rad2Deg;
}

}  // namespace lockstep
