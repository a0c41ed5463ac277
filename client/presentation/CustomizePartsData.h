#pragma once
// The bookkeeping records of a dressed character model: one entry of an outfit request, a skinned
// part bound to the rig by bone names, and an object attached to a bone with its captured pose.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/content/CommonDefine.h"
#include "net/protocol/ProtocolEnums.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Transform.h"

namespace client {

// One outfit entry of a request: a part's template and material names (none for "0" or empty).
struct LoadData {
    std::int32_t Type = 0;
    bool IsRight = false;
    std::optional<std::string> GameObjectName;
    std::optional<std::string> MaterialName;

    static LoadData GetNew(std::int32_t type, bool is_right, std::optional<std::string> objname,
                           std::optional<std::string> materialname) {
        return {type, is_right, std::move(objname), std::move(materialname)};
    }
};

// A skinned part of the base body: its renderer and the names of the bones it was made for.
struct ShapePartsData {
    engine::Ref<engine::GameObject> objShape;
    engine::Ref<engine::SkinnedMeshRenderer> renderer;
    std::optional<std::vector<std::string>> bones;
    std::optional<std::string> rootbone;

    void SetData(engine::SkinnedMeshRenderer* skinned);
    // Binds the renderer to the first transform of each bone name among `target_bones`.
    void ChangeBones(const std::vector<engine::Ref<engine::Transform>>& target_bones);
    void Clear();
};

// An object attached to a bone, with the local pose it had when it was made.
struct LinkPartsData {
    engine::Ref<engine::GameObject> objShape;
    engine::Ref<engine::Transform> transShape;
    engine::Vector3 localpos;
    engine::Quaternion localrot;
    engine::Vector3 localscale = engine::Vector3::One();

    void SetData(engine::GameObject* obj);
    // Parents the object to `target` and restores the captured local pose.
    void ChangeParent(engine::Transform* target);
    void Clear();
};

struct CustomizeLinkPartsData : LinkPartsData {
    Osvek::NetworkCommon::ECustomizeType Type = Osvek::NetworkCommon::ECustomizeType::None;
    bool IsRight = false;

    void SetData(engine::GameObject* obj, Osvek::NetworkCommon::ECustomizeType type, bool is_right) {
        LinkPartsData::SetData(obj);
        Type = type;
        IsRight = is_right;
    }
};

struct IngameLinkPartsData : LinkPartsData {
    CommonDefine::IngameItemType Type = CommonDefine::IngameItemType::None;

    void SetData(engine::GameObject* obj, CommonDefine::IngameItemType type) {
        LinkPartsData::SetData(obj);
        Type = type;
    }
};

}  // namespace client
