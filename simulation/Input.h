#pragma once
// One player's packed input of one tick, as it travels on the wire and sits in the frame's input slots.

#include <cstdint>
#include <cstring>

#include "platform/lockstep/FP.h"
#include "platform/lockstep/FPVector2.h"
#include "platform/lockstep/FPVector3.h"
#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

struct Input {
    static constexpr int SIZE = 8;
    static constexpr int ALIGNMENT = 2;
    static constexpr int MAX_COUNT = 48;
    static constexpr int32_t HASH_START = 23;

    uint8_t CamDir1 = 0;         // camera X step (bits 0-3), Y step (bits 4-7)
    uint8_t CamDir2 = 0;         // camera Z step (bits 0-3); X, Y, Z negative (bits 4, 5, 6)
    uint8_t Flags = 0;           // move Y step (bits 0-5), Y negative (bit 6), attack (bit 7)
    uint8_t Flags2 = 0;          // move X step (bits 0-5), X negative (bit 6), jump (bit 7)
    uint8_t UseInGameSkill = 0;  // skill (bit 0)
    uint8_t _pad = 0;
    int16_t UseInGameInteraction = 0;

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("CamDir1", self.CamDir1);
        v("CamDir2", self.CamDir2);
        v("Flags", self.Flags);
        v("Flags2", self.Flags2);
        v("UseInGameSkill", self.UseInGameSkill);
        v("UseInGameInteraction", self.UseInGameInteraction);
    }

    bool Jump() const { return (Flags2 & 0x80) != 0; }
    void Jump(bool value) { Flags2 = ByteExtensions::SetBit(Flags2, 7, value); }
    bool Attack() const { return (Flags & 0x80) != 0; }
    void Attack(bool value) { Flags = ByteExtensions::SetBit(Flags, 7, value); }
    bool Skill() const { return (UseInGameSkill & 0x01) != 0; }
    void Skill(bool value) { UseInGameSkill = ByteExtensions::SetBit(UseInGameSkill, 0, value); }
    int16_t Interaction() const { return UseInGameInteraction; }
    void Interaction(int32_t value) {
        UseInGameInteraction = static_cast<int16_t>(static_cast<uint16_t>(value));
    }

    // The move direction on the ground plane. Setting it clears the attack and jump bits too, so a
    // writer sets the direction before the buttons.
    lockstep::FPVector2 Direction3D() const;
    void Direction3D(const lockstep::FPVector2& direction);

    lockstep::FPVector3 CamDirection() const;
    void CamDirection(const lockstep::FPVector3& direction);

    void Clear() { *this = Input{}; }

    // The stream form: the six fields, 56 bits.
    void Serialize(BitStream& stream);
    static Input Read(BitStream& stream);
    static void Write(BitStream& stream, Input input) { input.Serialize(stream); }
    bool IsDown(InputButtons) const { return false; }
    bool WasPressed(InputButtons) const { return false; }

    // The little-endian 64-bit word form used by the input poll and the input slots.
    uint64_t ToWord() const;
    static Input FromWord(uint64_t word);

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<Input*>(p), s);
    }

    friend bool operator==(const Input& a, const Input& b) {
        return a.CamDir1 == b.CamDir1 && a.CamDir2 == b.CamDir2 && a.Flags == b.Flags &&
               a.Flags2 == b.Flags2 && a.UseInGameSkill == b.UseInGameSkill &&
               a.UseInGameInteraction == b.UseInGameInteraction;
    }
};
static_assert(sizeof(Input) == Input::SIZE);

// Direction steps: magnitude steps of a packed component and their decoded fixed-point values.
namespace InputPacking {
// min(ceil(|v| * steps), steps) for a fixed-point component, |v| * steps being the exact product.
uint8_t EncodeStep(lockstep::FP value, int steps);
// n * factor in single precision, converted to fixed point by truncation and capped at 1.
lockstep::FP DecodeStep(int step, float factor);
inline constexpr float MoveFactor = 0.01587f;
inline constexpr float CameraFactor = 0.06666f;
}  // namespace InputPacking

}  // namespace sim
