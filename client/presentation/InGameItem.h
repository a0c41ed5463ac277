#pragma once
// The view of an item dropped on the floor: the drop model of the item's slot type placed under the
// view, its fall clip the first time it is shown in a drawn room and its idle loop afterwards.

#include <cstdint>
#include <memory>

#include "client/foundation/MonoBehaviourObject.h"
#include "client/presentation/EntityViewLink.h"
#include "platform/engine/Animation.h"
#include "platform/engine/AnimationClip.h"
#include "platform/engine/Ref.h"

namespace client {

// The clip player of a drop model.
class DropItemOjbect : public MonoBehaviourObject {
public:
    engine::Ref<engine::Animation> m_Animation;
    std::shared_ptr<const engine::AnimationClip> m_clipDrop;
    std::shared_ptr<const engine::AnimationClip> m_clipLoop;

    // Takes the object's own clip player when the template names none.
    void Awake() override;
    void PlayLoopAnimation();
    void PlayDropItem();
    engine::Routine DropAnimationCoroutine();
    std::unique_ptr<engine::Component> Clone() const override;
};

// Marks the item models; no behaviour of its own.
class InGameItemModel : public engine::Behaviour {
public:
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<InGameItemModel>(); }
};

class InGameItem : public engine::Behaviour {
public:
    engine::Ref<EntityViewLink> m_EntityView;

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    [[nodiscard]] std::uint8_t RoomID() const { return m_RoomID; }
    [[nodiscard]] bool IsInit() const { return m_IsInit; }
    [[nodiscard]] DropItemOjbect* DropItemModel() const { return m_DropItemModel.Get(); }

    void OnInstantiated();
    void OnEntityDestroyed();
    void InitItem();
    // Room visibility calls it with `isInit` false; the first showing after the model is placed plays
    // the fall clip.
    void SetVisible(bool isVisible, bool isInit);

private:
    bool m_IsInit = false;
    bool m_registered = false;
    engine::Ref<DropItemOjbect> m_DropItemModel;
    std::uint8_t m_RoomID = 0;
};

}  // namespace client
