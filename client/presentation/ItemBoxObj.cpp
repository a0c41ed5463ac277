/*
 * Keeps a chest view in step with the simulation along two paths: LateUpdate polls the predicted
 * frame for room, chest id and state, while item box events open and close the lid. Awake
 * registers the view with WorldViewSource and hides the looks, and the first poll that finds the
 * box shows the look of its rarity. Both paths share m_isOpenChestAni, which tells whether the lid
 * is shown open, and both return at the top once m_State is Complete.
 */
#include "client/presentation/ItemBoxObj.h"

#include "client/foundation/Utility.h"
#include "client/presentation/CameraManager.h"
#include "client/presentation/WorldViewSource.h"
#include "simulation/Frame.h"
#include "simulation/ItemBox.h"

namespace client {

void ItemBoxObj::Awake() {
    if (!m_EntityView) m_EntityView = GetGameObject()->GetComponent<EntityViewLink>();
    WorldViewSource::Get().AddItemBoxObject(this);
    if ((m_events = WorldViewSource::Get().Events()))
        m_events->Subscribe<sim::EventItemBoxAnimation>(
            this, [this](const sim::EventItemBoxAnimation& e) { OnEventItemBoxAnimation(e); });
    SetVisibleModel(false);
}

void ItemBoxObj::OnDestroy() {
    // Uses the dispatcher kept from Awake, so the handler, which captures this, is removed from
    // the one it was added to.
    if (m_events) m_events->Unsubscribe(this);
    m_events = nullptr;
    WorldViewSource::Get().RemoveItemBoxObject(this);
}

lockstep::EntityRef ItemBoxObj::SelfEntity() const {
    return m_EntityView ? m_EntityView->EntityRef : lockstep::EntityRef{};
}

void ItemBoxObj::LateUpdate() {
    if (IsOpenChest() || !m_EntityView) return;
    sim::Frame* frame = WorldViewSource::Get().FramePredicted();
    if (!frame) return;
    if (const auto* box = frame->GetPointer<sim::ItemBox>(SelfEntity())) {
        if (m_RoomID == 0) m_RoomID = box->RoomID;
        // Zero stands for not read yet, so this test must come before m_chestID is overwritten on
        // the next line.
        if (m_chestID == 0) SetInitialChestType(box->ChestID);
        m_chestID = box->ChestID;
        if (box->State != m_State) {
            m_State = box->State;
            if (m_State == sim::QInteractionState::Complete) InitAnimation();
        }
    }
    if (!m_isOpenChestAni) return;
    const CameraManager* camera = CameraManager::Instance();
    if (camera && camera->IsTarget(m_TargetPlayer)) {
        const engine::Component* follower = camera->TargetPlayer();
        // At exactly 5 units the lid already closes. Without a follower object there is no
        // distance to measure and the lid stays open.
        if (follower &&
            (follower->GetTransform()->Position() - GetTransform()->Position()).Magnitude() >= kCloseDistance)
            CloseLid();
    } else {
        CloseLid();
    }
}

void ItemBoxObj::CloseLid() {
    PlayAnimation(false);
    m_isOpenChestAni = false;
    m_TargetPlayer = {};
}

void ItemBoxObj::SetVisibleModel(bool isVisible) {
    for (auto& look : chestList)
        if (look.boxObj) look.boxObj->SetActive(isVisible);
}

ChestBox* ItemBoxObj::Look(std::int32_t chestID) {
    const std::optional<int> rarity = WorldViewSource::Get().ChestRarity(chestID);
    if (!rarity) return nullptr;
    for (auto& look : chestList)
        if (look.rarity == *rarity) return &look;
    return nullptr;
}

void ItemBoxObj::SetInitialChestType(std::int32_t chestID) {
    if (ChestBox* look = Look(chestID); look && look->boxObj) look->boxObj->SetActive(true);
}

void ItemBoxObj::InitAnimation() {
    if (ChestBox* look = Look(m_chestID); look && look->animation && look->openClip)
        Utility::InitAnimation(look->animation.Get(), look->openClip, -1);
}

void ItemBoxObj::PlayAnimation(bool isOpen) {
    ChestBox* look = Look(m_chestID);
    if (!look || !look->animation) return;
    const auto& clip = isOpen ? look->openClip : look->closeClip;
    // The running clip is stopped even when the look has no clip for the new direction.
    look->animation->Stop();
    if (clip) look->animation->Play(clip->name);
}

void ItemBoxObj::OnEventItemBoxAnimation(const sim::EventItemBoxAnimation& e) {
    if (IsOpenChest() || !m_EntityView || e.Entity != SelfEntity()) return;
    const CameraManager* camera = CameraManager::Instance();
    if (!camera || !camera->IsTarget(e.TargetPlayer)) return;
    m_TargetPlayer = e.TargetPlayer;
    const bool open = static_cast<bool>(e.IsOpen);
    // Both tests use the old m_isOpenChestAni, which is stored last, so a repeated open or close
    // event does not restart the clip.
    if (open && !m_isOpenChestAni) PlayAnimation(true);
    if (!open && m_isOpenChestAni) PlayAnimation(false);
    m_isOpenChestAni = open;
}

}  // namespace client
