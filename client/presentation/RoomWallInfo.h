#pragma once
// One wall of a room view: a closed variant and a variant with a door opening, each with its bush.
// Which variant stands is decided once from the simulated door in the wall; room visibility then only
// switches the wall on or off.

#include <cstdint>

#include "client/foundation/MonoBehaviourObject.h"
#include "client/presentation/EntityView.h"
#include "platform/engine/Ref.h"
#include "simulation/Enums.h"
#include "simulation/Frame.h"

namespace client {

class RoomWallInfo : public MonoBehaviourObject {
public:
    // Set in the room template.
    sim::QMoveRoomType m_WallType = sim::QMoveRoomType::None;
    engine::Ref<EntityView> m_DoorEntityView;
    engine::Ref<engine::GameObject> m_objDoorLongWall;
    engine::Ref<engine::GameObject> m_objDoorBush;
    engine::Ref<engine::GameObject> m_objLongWall;
    engine::Ref<engine::GameObject> m_objLongWallBush;

    // Chooses the variant from the frame; whether the wall is shown. A door leading to a room with a
    // lower id leaves the shared wall to that room.
    bool SetRoomWallInfo(sim::Frame* frame);
    void SetLongWall();
    void SetWithDoorWall();
    // Moves the wall to its edge of a room of that side length.
    void SetWallPos(float oneSideLength);
};

}  // namespace client
