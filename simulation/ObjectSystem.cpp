/*
 * Runs the item manager and then the restricted area on each tick of a running match, and passes a
 * component's removal on to that component's own Deinitialize. The restricted area is reached
 * through the entity reference held in the frame's globals.
 */
#include "simulation/ObjectSystem.h"

#include "simulation/Ball.h"
#include "simulation/Frame.h"
#include "simulation/ItemManager.h"
#include "simulation/RestrictedArea.h"
#include "simulation/RoomInfo.h"

namespace sim {

void ObjectSystem::Update(lockstep::Frame& frame) {
    Frame& f = static_cast<Frame&>(frame);
    switch (f.Global->GamePlayState) {
        // These four states return before anything is touched; a state not named here falls to the
        // default and runs the updates.
        case QGameplayState::None:
        case QGameplayState::WaitingForPlayers:
        case QGameplayState::Warmup:
        case QGameplayState::CustomMapLoadFailed:
            return;
        default:
            break;
    }
    if (ItemManager* items = f.TryGetSingleton<ItemManager>()) items->Update(f);
    if (f.Global->IsActiveRestrictedArea != 0 && f.Global->RestrictedAreaEntity != EntityRef::None) {
        const EntityRef area = f.Global->RestrictedAreaEntity;
        if (RestrictedArea* restricted = f.TryGet<RestrictedArea>(area)) {
            restricted->Update(f, area);
        } else {
            // The entity no longer carries the component, so the reference is dropped and later
            // ticks skip the lookup until another is stored.
            f.Global->RestrictedAreaEntity = EntityRef::None;
        }
    }
}

void ObjectSystem::OnRemoved(lockstep::Frame& f, EntityRef entity, Ball* component) {
    component->Deinitialize(static_cast<Frame&>(f), entity);
}

void ObjectSystem::OnRemoved(lockstep::Frame& f, EntityRef, ItemManager* component) {
    component->Deinitialize(static_cast<Frame&>(f));
}

void ObjectSystem::OnRemoved(lockstep::Frame& f, EntityRef entity, RoomInfo* component) {
    component->Deinitialize(static_cast<Frame&>(f), entity);
}

void ObjectSystem::OnRemoved(lockstep::Frame& f, EntityRef entity, RestrictedArea* component) {
    component->Deinitialize(static_cast<Frame&>(f), entity);
}

}  // namespace sim
