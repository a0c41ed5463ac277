/*
 * Turns an instantiated rig object into a set of attachment points for a character model. SetBone
 * flattens the rig's hierarchy into transBones and resolves the named bones from that list, so
 * both GetLinkTarget overloads only read stored references. A bone that the rig lacks stays null,
 * and the lookups then answer with the caller's root transform. Clear undoes SetBone and gives up
 * the rig object.
 */
#include "client/presentation/BoneData.h"

#include "client/content/CommonDefine.h"
#include "platform/engine/Object.h"

namespace client {

using Osvek::NetworkCommon::ECustomizeType;

namespace {

// Walks depth first and puts a parent before its children, which fixes the order in which a name
// search meets the transforms.
void CollectTransforms(engine::Transform* t, std::vector<engine::Ref<engine::Transform>>& out) {
    out.emplace_back(t);
    for (engine::Transform* child : t->Children())
        CollectTransforms(child, out);
}

engine::Transform* OrRoot(const engine::Ref<engine::Transform>& bone, engine::Transform* root) {
    return bone ? bone.Get() : root;
}

}  // namespace

// A null object leaves the current rig and its bones as they were.
void BoneData::SetBone(engine::GameObject* obj) {
    if (!obj) return;
    objBone = obj;
    // Emptied first, or the search below could still return a transform of the previous rig.
    transBones.clear();
    CollectTransforms(obj->GetTransform(), transBones);
    const auto find = [this](std::string_view name) -> engine::Ref<engine::Transform> {
        // The first match in walk order wins if two transforms share a name.
        for (const auto& t : transBones)
            if (t && t->GetGameObject()->Name() == name) return t;
        return nullptr;
    };
    transHead = find(HEAD_BONENAME);
    transLHand = find(LHAND_BONENAME);
    transRHand = find(RHAND_BONENAME);
    transCenter = find(CENTER_BONENAME);
    transPelvis = find(PELVIS_BONENAME);
    transLForeArm = find(LFOREARM_BONENAME);
    transRForeArm = find(RFOREARM_BONENAME);
    transLUpperArm = find(LUPPERARM_BONENAME);
    transRUpperArm = find(RUPPERARM_BONENAME);
}

void BoneData::Clear() {
    for (auto* bone : {&transHead, &transRHand, &transLHand, &transCenter, &transPelvis, &transLForeArm,
                       &transRForeArm, &transLUpperArm, &transRUpperArm})
        *bone = nullptr;
    transBones.clear();
    if (objBone) {
        // Leaves the model at once; it is freed at the end of the frame.
        objBone->SetActive(false);
        objBone->GetTransform()->SetParent(nullptr, false);
        engine::Object::Destroy(objBone.Get());
    }
    // With the reference gone, a second Clear skips the destruction.
    objBone = nullptr;
}

engine::Transform* BoneData::GetLinkTarget(ECustomizeType type, engine::Transform* trans_root,
                                           bool is_right) const {
    switch (type) {
        case ECustomizeType::Hair:
        case ECustomizeType::Face:
        case ECustomizeType::Beard:
        case ECustomizeType::Earrings:
        case ECustomizeType::Mask:
        case ECustomizeType::Hat:
            return OrRoot(transHead, trans_root);
        case ECustomizeType::Armor:
        case ECustomizeType::Cape:
            return OrRoot(transCenter, trans_root);
        case ECustomizeType::Shoulder:
            // The side matters only for shoulders and bracelets; the other types ignore is_right.
            return OrRoot(is_right ? transRUpperArm : transLUpperArm, trans_root);
        case ECustomizeType::Bracelet:
            return OrRoot(is_right ? transRForeArm : transLForeArm, trans_root);
        case ECustomizeType::Belt:
            return OrRoot(transPelvis, trans_root);
        case ECustomizeType::Weapon:
            return OrRoot(transRHand, trans_root);
        case ECustomizeType::Shield:
            return OrRoot(transLHand, trans_root);
        default:
            return trans_root;
    }
}

// The raw number is cast to a slot, and one that matches no case below yields trans_root.
engine::Transform* BoneData::GetLinkTarget(std::int32_t type, engine::Transform* trans_root) const {
    using Slot = CommonDefine::IngameItemType;
    switch (static_cast<Slot>(type)) {
        case Slot::RHand:
            return OrRoot(transRHand, trans_root);
        case Slot::LHand:
            return OrRoot(transLHand, trans_root);
        case Slot::Head:
            return OrRoot(transHead, trans_root);
        case Slot::Back:
            return OrRoot(transCenter, trans_root);
        default:
            return trans_root;
    }
}

}  // namespace client
