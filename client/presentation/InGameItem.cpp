/*
 * Gives a dropped item's entity its model and plays a drop animation followed by a loop. Awake
 * hooks the item to the link's notifications; the created one registers it with the world view
 * source and tries InitItem, which LateUpdate repeats until the predicted frame has the item's
 * data. SetVisible then picks the animation.
 */
#include "client/presentation/InGameItem.h"

#include "client/presentation/WorldViewSource.h"
#include "simulation/DropInGameItem.h"
#include "simulation/Frame.h"

namespace client {

void DropItemOjbect::Awake() {
    if (!m_Animation) m_Animation = _animation();
}

void DropItemOjbect::PlayLoopAnimation() {
    if (!m_Animation || !m_clipLoop) return;
    m_Animation->Stop();
    m_Animation->Play(m_clipLoop->name);
}

void DropItemOjbect::PlayDropItem() {
    StartCoroutine(DropAnimationCoroutine());
}

engine::Routine DropItemOjbect::DropAnimationCoroutine() {
    // Without the loop clip the drop clip is not played either.
    if (!m_clipDrop || !m_clipLoop || !m_Animation) co_return;
    m_Animation->Stop();
    m_Animation->Play(m_clipDrop->name);
    co_await engine::WaitForSeconds(m_clipDrop->length);
    // The animation may have gone during the wait, so it is checked again.
    if (!m_Animation) co_return;
    m_Animation->Stop();
    m_Animation->Play(m_clipLoop->name);
}

std::unique_ptr<engine::Component> DropItemOjbect::Clone() const {
    auto copy = std::make_unique<DropItemOjbect>();
    copy->m_clipDrop = m_clipDrop;
    // The animation is left unset, so the copy's own Awake looks it up.
    copy->m_clipLoop = m_clipLoop;
    CopyEnabledTo(*copy);
    return copy;
}

void InGameItem::Awake() {
    if (!m_EntityView) m_EntityView = GetGameObject()->GetComponent<EntityViewLink>();
    if (m_EntityView) {
        // The link keeps its handlers after this item is destroyed; the reference turns them into
        // no-ops then.
        m_EntityView->OnEntityInstantiated.emplace_back([ref = engine::Ref<InGameItem>(this)] {
            if (ref) ref->OnInstantiated();
        });
        m_EntityView->OnEntityDestroyed.emplace_back([ref = engine::Ref<InGameItem>(this)] {
            if (ref) ref->OnEntityDestroyed();
        });
    }
}

void InGameItem::OnDestroy() {
    // The destroyed notification clears the flag, so an item removed there is not removed twice.
    if (m_registered) WorldViewSource::Get().RemoveDropInGameItemObject(this);
    m_registered = false;
}

void InGameItem::LateUpdate() {
    if (!m_IsInit) InitItem();
}

void InGameItem::OnInstantiated() {
    if (!m_EntityView) return;
    WorldViewSource::Get().AddDropInGameItemObject(this);
    m_registered = true;
    InitItem();
}

void InGameItem::OnEntityDestroyed() {
    WorldViewSource::Get().RemoveDropInGameItemObject(this);
    m_registered = false;
}

void InGameItem::InitItem() {
    if (m_IsInit || !m_EntityView) return;
    const WorldViewSource& source = WorldViewSource::Get();
    sim::Frame* frame = source.FramePredicted();
    const auto* item = frame ? frame->GetPointer<sim::DropInGameItem>(m_EntityView->EntityRef) : nullptr;
    // Returning before m_IsInit is set makes LateUpdate try again; an unknown type or a null
    // model, in contrast, ends the attempts.
    if (!item) return;
    m_RoomID = item->RoomID;
    if (const std::optional<int> type = source.IngameItemType(item->ItemID)) {
        if (engine::GameObject* model = source.InstantiateDropItem(*type, m_EntityView->GetTransform())) {
            model->GetTransform()->SetLocalPosition({});
            model->GetTransform()->SetLocalRotation(engine::Quaternion::Identity());
            model->SetActive(true);
            m_DropItemModel = model->GetComponent<DropItemOjbect>();
            const bool visible = source.IsRenderRoom(m_RoomID);
            // In a room that is not drawn the item is hidden without its drop animation, and a
            // later show starts the loop.
            SetVisible(visible, visible);
        }
    }
    m_IsInit = true;
}

void InGameItem::SetVisible(bool isVisible, bool isInit) {
    engine::GameObject* self = GetGameObject();
    if (!isVisible) {
        self->SetActive(false);
        return;
    }
    // An active object keeps its running animation, except at initialisation, when the drop has
    // yet to start.
    if (self->ActiveSelf() && !isInit) return;
    self->SetActive(true);
    if (!m_DropItemModel) return;
    if (isInit)
        m_DropItemModel->PlayDropItem();
    else
        m_DropItemModel->PlayLoopAnimation();
}

}  // namespace client
