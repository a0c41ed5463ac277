/*
 * Holds a player's input in unpacked form, with separate button flags and fixed-point directions
 * in place of the bit steps of Input, plus the visitor list behind its hash and its serialised
 * form.
 */
#pragma once
// The decoded input of a tick, kept by the movement component.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

struct InputData {
    static constexpr int32_t HASH_START = 223;

    int16_t UseInteraction{};
    Bool32 Attack{};
    Bool32 Jump{};
    Bool32 UseSkill{};
    FPVector2 MoveDirection{};
    FPVector3 CamDirection{};

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        // The order of these calls is part of the format, so moving one changes the serialised
        // data.
        v("UseInteraction", self.UseInteraction);
        v("Attack", self.Attack);
        v("Jump", self.Jump);
        v("UseSkill", self.UseSkill);
        v("MoveDirection", self.MoveDirection);
        v("CamDirection", self.CamDirection);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<InputData*>(p), s);
    }
};

}  // namespace sim
