/*
 * Sets up one room's walls and corner pillars and later shows or hides them around a centre room.
 * LateUpdate retries CalculateRoom until the room's component is in the predicted frame; after
 * that RoomManager drives the view through SetActiveRoom. Both paths follow one rule: a pillar
 * stands only where both of its adjoining walls are shown.
 */
#include "client/presentation/RoomInfoObject.h"

#include "client/flow/ClientManager.h"
#include "client/presentation/RoomManager.h"
#include "simulation/Frame.h"
#include "simulation/RoomInfo.h"

namespace client {

namespace {

void SetShown(const engine::Ref<engine::Transform>& tr, bool shown) {
    if (tr) tr->GetGameObject()->SetActive(shown);
}

void SetShown(const engine::Ref<RoomWallInfo>& wall, bool shown) {
    if (wall) wall->GetGameObject()->SetActive(shown);
}

}  // namespace

void RoomInfoObject::Awake() {
    if (!m_EntityView) m_EntityView = GetComponent<EntityView>();
    if (RoomManager* rooms = RoomManager::Instance()) rooms->AddRoomObject(this);
}

void RoomInfoObject::LateUpdate() {
    if (!m_isInit && m_EntityView && m_EntityView->IsBound()) CalculateRoom();
}

void RoomInfoObject::CalculateRoom() {
    lockstep::Runner* game = ClientManager::DefaultRunner();
    if (!game || !game->IsRunning() || !m_EntityView) return;
    auto& frame = static_cast<sim::Frame&>(game->Predicted());
    if (!std::as_const(frame).GetPointer<sim::RoomInfo>(m_EntityView->EntityRef)) return;
    // Set only after the component was found, so each earlier return leaves the room to be tried
    // again.
    m_isInit = true;
    auto wallShown = [&frame](const engine::Ref<RoomWallInfo>& wall) {
        return wall && wall->SetRoomWallInfo(&frame);
    };
    // All four results are stored before they are combined, because each call also sets up its
    // wall and a short-circuited && would skip some of them.
    const bool left = wallShown(m_RoomWallInfoLeft);
    const bool right = wallShown(m_RoomWallInfoRight);
    const bool up = wallShown(m_RoomWallInfoUp);
    const bool down = wallShown(m_RoomWallInfoDown);
    SetShown(m_trVertex_LeftUp, left && up);
    SetShown(m_trVertex_RightUp, right && up);
    SetShown(m_trVertex_LeftDown, left && down);
    SetShown(m_trVertex_RightDown, right && down);
}

// The grid's sizes are part of the call; the view's own cell comes from the room manager's grid.
void RoomInfoObject::SetActiveRoom(CommonDefine::RoomRenderTypes renderType, int centerX, int centerY,
                                   int /*maxX*/, int /*maxY*/) {
    if (renderType == CommonDefine::RoomRenderTypes::None) return;
    // Done before the walls are chosen, since a later first calculation would overwrite the
    // pillars set here.
    if (!m_isInit) CalculateRoom();
    if (renderType == CommonDefine::RoomRenderTypes::OneRoom) {
        ShowWalls(true, true, true, true);
        return;
    }
    const RoomManager* rooms = RoomManager::Instance();
    if (!rooms) return;
    int x = -1;
    int y = -1;
    rooms->GetMapIndex(m_RoomID, x, y);
    if (x < 0 || y < 0) return;
    const int dx = x - centerX;
    const int dy = y - centerY;
    // Hides the walls on the side towards the centre. With the centre at (4,4), room (5,3) has dx
    // 1 and dy -1, so it loses its left and up walls and keeps only the right-down pillar. A room
    // level with the centre on an axis keeps both walls of that axis.
    ShowWalls(!(dx > 0), !(dx < 0), !(dy < 0), !(dy > 0));
}

void RoomInfoObject::ShowWalls(bool left, bool right, bool up, bool down) {
    SetShown(m_RoomWallInfoLeft, left);
    SetShown(m_RoomWallInfoRight, right);
    SetShown(m_RoomWallInfoUp, up);
    SetShown(m_RoomWallInfoDown, down);
    SetShown(m_trVertex_LeftUp, left && up);
    SetShown(m_trVertex_RightUp, right && up);
    SetShown(m_trVertex_LeftDown, left && down);
    SetShown(m_trVertex_RightDown, right && down);
}

void RoomInfoObject::SetVertexPos(float oneSideLength) {
    // Pillars sit around the room's local origin, with right as +x and up as +z: a side of 20 puts
    // them at 10 and -10.
    const float half = oneSideLength / 2;
    if (m_trVertex_LeftUp) m_trVertex_LeftUp->SetLocalPosition({-half, 0, half});
    if (m_trVertex_RightUp) m_trVertex_RightUp->SetLocalPosition({half, 0, half});
    if (m_trVertex_LeftDown) m_trVertex_LeftDown->SetLocalPosition({-half, 0, -half});
    if (m_trVertex_RightDown) m_trVertex_RightDown->SetLocalPosition({half, 0, -half});
}

}  // namespace client
