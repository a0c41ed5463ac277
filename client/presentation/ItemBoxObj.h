#pragma once
// The view of a chest: the look of its rarity, the lid opening and closing while the player the
// camera follows opens it, and the open pose once the chest has been emptied.

#include <cstdint>
#include <memory>
#include <vector>

#include "client/foundation/MonoBehaviourObject.h"
#include "client/presentation/EntityViewLink.h"
#include "platform/engine/Animation.h"
#include "platform/engine/AnimationClip.h"
#include "platform/engine/Ref.h"
#include "simulation/Enums.h"
#include "simulation/Events.h"

namespace client {

// One look of the chest, for one rarity.
struct ChestBox {
    std::int32_t rarity = 0;
    engine::Ref<engine::GameObject> boxObj;
    engine::Ref<engine::Animation> animation;
    std::shared_ptr<const engine::AnimationClip> closeClip;
    std::shared_ptr<const engine::AnimationClip> openClip;
};

class ItemBoxObj : public MonoBehaviourObject {
public:
    // A shown lid closes once the followed opener is this far from the chest.
    static constexpr float kCloseDistance = 5.0f;

    engine::Ref<EntityViewLink> m_EntityView;
    std::vector<ChestBox> chestList;

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    [[nodiscard]] bool IsOpenChest() const { return m_State == sim::QInteractionState::Complete; }
    [[nodiscard]] std::uint8_t RoomID() const { return m_RoomID; }
    [[nodiscard]] std::int32_t ChestID() const { return m_chestID; }
    [[nodiscard]] lockstep::EntityRef SelfEntity() const;
    [[nodiscard]] bool IsOpenChestAni() const { return m_isOpenChestAni; }
    [[nodiscard]] lockstep::EntityRef TargetPlayer() const { return m_TargetPlayer; }

    void SetVisibleModel(bool isVisible);
    void SetInitialChestType(std::int32_t chestID);
    void InitAnimation();
    void PlayAnimation(bool isOpen);
    void OnEventItemBoxAnimation(const sim::EventItemBoxAnimation& e);

private:
    // The look of the chest's rarity, or null without a row or a look of that rarity.
    ChestBox* Look(std::int32_t chestID);
    void CloseLid();

    sim::QInteractionState m_State = sim::QInteractionState::None;
    bool m_isOpenChestAni = false;
    lockstep::EntityRef m_TargetPlayer;
    std::uint8_t m_RoomID = 0;
    std::int32_t m_chestID = 0;
    lockstep::EventDispatcher* m_events = nullptr;
};

}  // namespace client
