#pragma once
// The bone rig of a character model: the instantiated rig object, every transform under it and the
// nine bones that outfit parts and in-game items are attached to, found by exact name.

#include <string_view>
#include <vector>

#include "net/protocol/ProtocolEnums.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace client {

class BoneData {
public:
    static constexpr std::string_view HEAD_BONENAME = "Bip001 Head";
    static constexpr std::string_view RHAND_BONENAME = "Bip001 R Hand";
    static constexpr std::string_view LHAND_BONENAME = "Bip001 L Hand";
    static constexpr std::string_view CENTER_BONENAME = "Bip001 Spine1";
    static constexpr std::string_view PELVIS_BONENAME = "Bip001 Pelvis";
    static constexpr std::string_view LFOREARM_BONENAME = "Bip001 L Forearm";
    static constexpr std::string_view RFOREARM_BONENAME = "Bip001 R Forearm";
    static constexpr std::string_view LUPPERARM_BONENAME = "Bip001 L UpperArm";
    static constexpr std::string_view RUPPERARM_BONENAME = "Bip001 R UpperArm";

    engine::Ref<engine::GameObject> objBone;
    std::vector<engine::Ref<engine::Transform>> transBones;
    engine::Ref<engine::Transform> transHead;
    engine::Ref<engine::Transform> transRHand;
    engine::Ref<engine::Transform> transLHand;
    engine::Ref<engine::Transform> transCenter;
    engine::Ref<engine::Transform> transPelvis;
    engine::Ref<engine::Transform> transLForeArm;
    engine::Ref<engine::Transform> transRForeArm;
    engine::Ref<engine::Transform> transLUpperArm;
    engine::Ref<engine::Transform> transRUpperArm;

    // Takes `obj` as the rig (nothing for none).
    void SetBone(engine::GameObject* obj);
    // Forgets every bone and destroys the rig object.
    void Clear();

    // The bone of an outfit part type and side, else `trans_root`.
    [[nodiscard]] engine::Transform* GetLinkTarget(Osvek::NetworkCommon::ECustomizeType type,
                                                   engine::Transform* trans_root, bool is_right) const;
    // The bone of an in-game item slot type, else `trans_root`.
    [[nodiscard]] engine::Transform* GetLinkTarget(std::int32_t type, engine::Transform* trans_root) const;
};

}  // namespace client
