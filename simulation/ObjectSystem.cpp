#include "simulation/ObjectSystem.h"

#include "simulation/Ball.h"
#include "simulation/Frame.h"
#include "simulation/ItemManager.h"
#include "simulation/RestrictedArea.h"
#include "simulation/RoomInfo.h"

namespace sim {

void ObjectSystem::Update(Frame& f) {
    switch (f.Global->GamePlayState) {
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
            f.Global->RestrictedAreaEntity = EntityRef::None;
        }
    }
}

void ObjectSystem::OnComponentRemoved(Frame& f, EntityRef entity, int32_t componentId) {
    if (componentId == ComponentId<Ball>) {
        if (Ball* ball = f.TryGet<Ball>(entity)) ball->Deinitialize(f, entity);
    } else if (componentId == ComponentId<ItemManager>) {
        if (ItemManager* items = f.TryGet<ItemManager>(entity)) items->Deinitialize(f);
    } else if (componentId == ComponentId<RoomInfo>) {
        if (RoomInfo* room = f.TryGet<RoomInfo>(entity)) room->Deinitialize(f, entity);
    } else if (componentId == ComponentId<RestrictedArea>) {
        if (RestrictedArea* area = f.TryGet<RestrictedArea>(entity)) area->Deinitialize(f, entity);
    }
}

}  // namespace sim
