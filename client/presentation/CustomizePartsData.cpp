/*
 * Rebinds the parts of a character model when the skeleton or parent beneath them changes. Skinned
 * parts remember bone names and look them up again in a new rig, while attached objects remember
 * their local pose and take it back under a new parent. In both cases SetData must capture the
 * state before a change call has any effect, and Clear removes the object from the model.
 */
#include "client/presentation/CustomizePartsData.h"

#include "platform/engine/Object.h"

namespace client {

namespace {

// Leaves the model at once, so that nothing finds it there before it is freed at the end of the frame.
void Discard(engine::GameObject* go) {
    go->SetActive(false);
    go->GetTransform()->SetParent(nullptr, false);
    engine::Object::Destroy(go);
}

// The first match wins when names repeat; empty references are skipped, and an unknown name gives
// null.
engine::Transform* FirstNamed(const std::vector<engine::Ref<engine::Transform>>& bones,
                              const std::string& name) {
    for (const auto& t : bones)
        if (t && t->GetGameObject()->Name() == name) return t.Get();
    return nullptr;
}

}  // namespace

void ShapePartsData::SetData(engine::SkinnedMeshRenderer* skinned) {
    if (!skinned) return;
    objShape = skinned->GetGameObject();
    renderer = skinned;
    rootbone = skinned->rootBoneName.empty() ? std::nullopt : std::optional(skinned->rootBoneName);
    bones = skinned->boneNames.empty() ? std::nullopt : std::optional(skinned->boneNames);
}

void ShapePartsData::ChangeBones(const std::vector<engine::Ref<engine::Transform>>& target_bones) {
    if (!renderer) return;
    renderer->rootBone = rootbone ? FirstNamed(target_bones, *rootbone) : nullptr;
    if (!bones) return;
    renderer->bones.clear();
    for (const std::string& name : *bones)
        renderer->bones.emplace_back(FirstNamed(target_bones, name));
}

void ShapePartsData::Clear() {
    renderer = nullptr;
    bones.reset();
    rootbone.reset();
    if (objShape) Discard(objShape.Get());
    objShape = nullptr;
}

void LinkPartsData::SetData(engine::GameObject* obj) {
    if (!obj) return;
    objShape = obj;
    transShape = obj->GetTransform();
    localpos = transShape->LocalPosition();
    localrot = transShape->LocalRotation();
    localscale = transShape->LocalScale();
}

void LinkPartsData::ChangeParent(engine::Transform* target) {
    if (!transShape) return;
    // The pose is written after the move because local values are relative to the new parent.
    transShape->SetParent(target, false);
    transShape->SetLocalPosition(localpos);
    transShape->SetLocalRotation(localrot);
    transShape->SetLocalScale(localscale);
}

void LinkPartsData::Clear() {
    if (!objShape) return;
    transShape = nullptr;
    Discard(objShape.Get());
    objShape = nullptr;
}

}  // namespace client
