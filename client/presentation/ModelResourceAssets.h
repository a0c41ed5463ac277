#pragma once
// The model assets of the application's built-in resources, asked of the resource manager's getters
// by kind: outfit parts from the folder of their slot, their materials, in-game items and monsters.
// A template written as an object document is copied with its placeholder shapes (as the bundle
// templates are); a template that holds no object, as the sample content's placeholders that name
// only themselves, is stood in for by a primitive of its slot, item type or a monster's body, so
// that every character model shows one.

#include <string>

#include "client/presentation/ModelAssets.h"

namespace client {

class ModelResourceAssets final : public ModelAssets {
public:
    void GetCustomizeItem(int type, const std::string& name, const TemplateCallback& callback) override;
    void GetCustomizeItemMaterial(const std::string& name, const MaterialCallback& callback) override;
    void GetIngameItem(const std::string& name, const TemplateCallback& callback) override;
    void GetMonster(const std::string& name, const TemplateCallback& callback) override;

    // The stand-ins. An outfit part by its ECustomizeType: the base body is skinned to the rig's
    // bones (torso, head, legs and arms), every other slot is one shape placed for its bone. An
    // in-game item by its slot type (sword, shield, helmet, cloak, shoes); a monster is a body
    // that brings its own centre and head bones.
    [[nodiscard]] static ModelTemplatePtr PartPlaceholder(int customizeType, const std::string& name);
    [[nodiscard]] static ModelTemplatePtr ItemPlaceholder(int itemType, const std::string& name);
    [[nodiscard]] static ModelTemplatePtr MonsterPlaceholder(const std::string& name);
};

}  // namespace client
