#pragma once
// Position 7 of the tick: the item manager and the restricted area, from MatchStart to Finished; and
// the removal hooks of balls, the item manager, rooms and the restricted area.

#include "platform/lockstep/SystemBase.h"
#include "simulation/Ball.h"
#include "simulation/ItemManager.h"
#include "simulation/RestrictedArea.h"
#include "simulation/RoomInfo.h"

namespace sim {

class ObjectSystem final : public lockstep::SystemMainThread,
                           public lockstep::ISignalOnComponentRemoved<Ball>,
                           public lockstep::ISignalOnComponentRemoved<ItemManager>,
                           public lockstep::ISignalOnComponentRemoved<RoomInfo>,
                           public lockstep::ISignalOnComponentRemoved<RestrictedArea> {
public:
    ObjectSystem() : SystemMainThread("ObjectSystem") {}

    void Update(lockstep::Frame& f) override;
    void OnRemoved(lockstep::Frame& f, EntityRef entity, Ball* component) override;
    void OnRemoved(lockstep::Frame& f, EntityRef entity, ItemManager* component) override;
    void OnRemoved(lockstep::Frame& f, EntityRef entity, RoomInfo* component) override;
    void OnRemoved(lockstep::Frame& f, EntityRef entity, RestrictedArea* component) override;
};

}  // namespace sim
