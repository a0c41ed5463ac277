/*
 * Picks which of two object sets of a wall is active and puts the wall on its side of a room.
 * SetRoomWallInfo reads the door's TeleportRoom from the frame and calls one of the two variant
 * setters; the closed wall is the fallback for a missing or unbound door or a target id of 0.
 * SetWallPos depends only on the wall type, so it can run before or after.
 */
#include "client/presentation/RoomWallInfo.h"

#include "simulation/TeleportRoom.h"

namespace client {

namespace {

void SafeSetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

bool RoomWallInfo::SetRoomWallInfo(sim::Frame* frame) {
    if (!frame) return false;
    if (const EntityView* door = m_DoorEntityView.Get(); door && door->IsBound()) {
        const auto* teleport = std::as_const(*frame).GetPointer<sim::TeleportRoom>(door->EntityRef);
        // Without the component the wall counts as shown, and its objects keep the state they had.
        if (!teleport) return true;
        if (teleport->MoveRoomID != 0) {
            SetWithDoorWall();
            // Room 3 with a door to room 5 shows its wall (5 >= 3); room 5 with a door back to 3
            // hides its own, so one wall stands between them.
            const bool shown = teleport->MoveRoomID >= teleport->RoomID;
            GetGameObject()->SetActive(shown);
            return shown;
        }
    }
    GetGameObject()->SetActive(true);
    SetLongWall();
    return true;
}

void RoomWallInfo::SetLongWall() {
    SafeSetActive(m_objLongWall, true);
    SafeSetActive(m_objLongWallBush, true);
    SafeSetActive(m_objDoorLongWall, false);
    SafeSetActive(m_objDoorBush, false);
}

void RoomWallInfo::SetWithDoorWall() {
    SafeSetActive(m_objLongWall, false);
    SafeSetActive(m_objLongWallBush, false);
    SafeSetActive(m_objDoorLongWall, true);
    SafeSetActive(m_objDoorBush, true);
}

void RoomWallInfo::SetWallPos(float oneSideLength) {
    engine::Transform* tr = GetTransform();
    engine::Vector3 pos = tr->LocalPosition();
    // The room is centred on the parent's origin: side length 10 puts Left at x = -5 and Up at z =
    // 5. The other coordinates stay, and a wall without a side is not moved.
    const float half = oneSideLength / 2;
    switch (m_WallType) {
        case sim::QMoveRoomType::Left:
            pos.x = -half;
            break;
        case sim::QMoveRoomType::Right:
            pos.x = half;
            break;
        case sim::QMoveRoomType::Up:
            pos.z = half;
            break;
        case sim::QMoveRoomType::Down:
            pos.z = -half;
            break;
        default:
            return;
    }
    tr->SetLocalPosition(pos);
}

}  // namespace client
