#include "platform/lockstep/FP.h"

#include <cmath>

namespace lockstep {

FP FP::FromFloat(float f) noexcept {
    if (std::isnan(f)) return FP{};
    float scaled = f * 65536.0f;
    // Compare in float so no out-of-range float reaches the integer conversion.
    if (scaled >= 2147483647.0f) return UseableMax;
    if (scaled <= -2147483648.0f) return UseableMin;
    return FromRaw(static_cast<int64_t>(scaled));
}

FP FPMath::Acos(FP a) noexcept {
    // acos(x) = sqrt(1 - x) * poly(x) for 0 <= x <= 1 (a classic 8-term minimax polynomial),
    // acos(-x) = pi - acos(x). Coefficients are raw 16.16 scaled by 2^16 again (32 fractional bits)
    // so the Horner steps keep precision.
    static constexpr int64_t kCoeff[8] = {
        6746518759,  // 1.5707963050
        -921694835,  // -0.2145988016
        382161841,   // 0.0889789874
        -215496997,  // -0.0501743046
        132679619,   // 0.0308918810
        -73392941,   // -0.0170881256
        28647819,    // 0.0066700901
        -5422358,    // -0.0012624911
    };
    FP x = FPMath::Clamp(a, -FP::_1, FP::_1);
    bool negative = x.RawValue < 0;
    if (negative) x = -x;
    // Horner in 32 fractional bits; x has 16 fractional bits.
    Int128 acc = kCoeff[7];
    for (int i = 6; i >= 0; --i)
        acc = ((acc * x.RawValue) >> 16) + kCoeff[i];
    FP root = FPMath::Sqrt(FP::_1 - x);
    Int128 r = (acc * root.RawValue) >> 32;
    FP result = FP::FromRaw(static_cast<int64_t>(r));
    return negative ? FP::Pi - result : result;
}

}  // namespace lockstep
