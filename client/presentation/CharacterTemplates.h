#pragma once
// The application's own character resources, built in code: the character animator controller
// (the triggers, integers and floats the model drives, an "Attack" state that returns to the
// locomotion state named by "ReturnAttack", and a lobby idle), the base character
// "Character/PlayerModel" (the model component, its animator, blob shadow and overlay material) and
// the bone rig "Character/Bone_Char" with its named bones. Poses are procedural: arms swing when
// running and rise on a win, the head bows on a defeat.

#include <memory>

#include "platform/engine/AnimatorController.h"

namespace client {

class CharacterTemplates {
public:
    static constexpr const char* PlayerModelPath = "Character/PlayerModel";
    static constexpr const char* BonePath = "Character/Bone_Char";

    // The controller shared by every character model.
    [[nodiscard]] static std::shared_ptr<const engine::AnimatorController> Controller();
    // Registers both templates in the current world.
    static void Register();
};

}  // namespace client
