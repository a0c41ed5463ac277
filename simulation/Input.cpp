/*
 * Packs the move and camera directions into a few bits per component and turns the whole input
 * into its stream and word forms. Setters store a magnitude step from EncodeStep plus a sign bit,
 * and getters rebuild the value with DecodeStep and Signed. Directions lose precision on the way,
 * while stream and word carry the packed bytes unchanged.
 */
#include "simulation/Input.h"

#include <cmath>

namespace sim {

namespace InputPacking {

// With 63 steps, 0.5 has the raw value 32768; times 63 this is 2064384, and rounding up gives step
// 32. Any non-zero deflection yields at least step 1, so slight movement is not lost.
uint8_t EncodeStep(lockstep::FP value, int steps) {
    // |v| * steps in fixed point, then rounded up to a whole step; anything beyond full deflection
    // is full deflection.
    int64_t raw = value.RawValue;
    // Negating as unsigned also works for the smallest int64_t, whose positive counterpart does
    // not fit the signed type.
    uint64_t magnitude = raw < 0 ? uint64_t{0} - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    // Returning here also keeps the multiplication below from overflowing, as the magnitude is now
    // less than one.
    if (magnitude >= static_cast<uint64_t>(lockstep::FP::One)) return static_cast<uint8_t>(steps);
    uint64_t scaled = magnitude * static_cast<uint64_t>(steps);
    uint64_t step = (scaled + static_cast<uint64_t>(lockstep::FP::One) - 1) >> lockstep::FP::Precision;
    return static_cast<uint8_t>(step < static_cast<uint64_t>(steps) ? step : static_cast<uint64_t>(steps));
}

// Full deflection comes back slightly below 1: step 63 times 0.01587 is 0.99981, which truncates
// to the raw value 65523 of 65536.
lockstep::FP DecodeStep(int step, float factor) {
    // Single precision on purpose: the wire's readers on every platform compute exactly this.
    float value = static_cast<float>(step) * factor;
    float scaled = value * 65536.0f;
    int64_t raw = static_cast<int64_t>(std::trunc(scaled));
    if (raw > lockstep::FP::One) raw = lockstep::FP::One;
    return lockstep::FP::FromRaw(raw);
}

}  // namespace InputPacking

namespace {

lockstep::FP Signed(lockstep::FP magnitude, bool negative) {
    return negative ? -magnitude : magnitude;
}

}  // namespace

lockstep::FPVector2 Input::Direction3D() const {
    lockstep::FPVector2 v;
    // X is in Flags2 and Y in Flags; the mask 0x3F drops the sign and button bits that share each
    // byte.
    v.X = Signed(InputPacking::DecodeStep(Flags2 & 0x3F, InputPacking::MoveFactor), (Flags2 & 0x40) != 0);
    v.Y = Signed(InputPacking::DecodeStep(Flags & 0x3F, InputPacking::MoveFactor), (Flags & 0x40) != 0);
    return v;
}

void Input::Direction3D(const lockstep::FPVector2& direction) {
    Flags = static_cast<uint8_t>(InputPacking::EncodeStep(direction.Y, 63) |
                                 (direction.Y.RawValue < 0 ? 0x40 : 0));
    Flags2 = static_cast<uint8_t>(InputPacking::EncodeStep(direction.X, 63) |
                                  (direction.X.RawValue < 0 ? 0x40 : 0));
}

lockstep::FPVector3 Input::CamDirection() const {
    lockstep::FPVector3 v;
    v.X = Signed(InputPacking::DecodeStep(CamDir1 & 0x0F, InputPacking::CameraFactor), (CamDir2 & 0x10) != 0);
    v.Y = Signed(InputPacking::DecodeStep(CamDir1 >> 4, InputPacking::CameraFactor), (CamDir2 & 0x20) != 0);
    v.Z = Signed(InputPacking::DecodeStep(CamDir2 & 0x0F, InputPacking::CameraFactor), (CamDir2 & 0x40) != 0);
    return v;
}

void Input::CamDirection(const lockstep::FPVector3& direction) {
    // For the direction (-1, 0, 0.5) the steps are 15, 0 and 8, so CamDir1 becomes 0x0F and
    // CamDir2 becomes 0x18, step 8 with the X sign bit.
    CamDir1 = static_cast<uint8_t>(InputPacking::EncodeStep(direction.X, 15) |
                                   (InputPacking::EncodeStep(direction.Y, 15) << 4));
    CamDir2 = static_cast<uint8_t>(
        InputPacking::EncodeStep(direction.Z, 15) | (direction.X.RawValue < 0 ? 0x10 : 0) |
        (direction.Y.RawValue < 0 ? 0x20 : 0) | (direction.Z.RawValue < 0 ? 0x40 : 0));
}

// Read and Write both go through this one routine, so the field order cannot differ between them.
// The padding byte is not sent.
void Input::Serialize(BitStream& s) {
    s.Serialize(CamDir1);
    s.Serialize(CamDir2);
    s.Serialize(Flags);
    s.Serialize(Flags2);
    s.Serialize(UseInGameSkill);
    s.Serialize(UseInGameInteraction);
}

Input Input::Read(BitStream& stream) {
    Input input;
    input.Serialize(stream);
    return input;
}

// Bits 40 to 47 stay 0, where the padding byte lies. An interaction of -1 travels as 0xFFFF in the
// top 16 bits, and FromWord turns it back into -1.
uint64_t Input::ToWord() const {
    return uint64_t{CamDir1} | (uint64_t{CamDir2} << 8) | (uint64_t{Flags} << 16) | (uint64_t{Flags2} << 24) |
           (uint64_t{UseInGameSkill} << 32) | (uint64_t{static_cast<uint16_t>(UseInGameInteraction)} << 48);
}

Input Input::FromWord(uint64_t word) {
    Input input;
    input.CamDir1 = static_cast<uint8_t>(word);
    input.CamDir2 = static_cast<uint8_t>(word >> 8);
    input.Flags = static_cast<uint8_t>(word >> 16);
    input.Flags2 = static_cast<uint8_t>(word >> 24);
    input.UseInGameSkill = static_cast<uint8_t>(word >> 32);
    input.UseInGameInteraction = static_cast<int16_t>(static_cast<uint16_t>(word >> 48));
    return input;
}

}  // namespace sim
