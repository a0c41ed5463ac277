#pragma once
// The view of one simulated room: its floor, four walls and four corner pillars. Once the simulation
// has laid the room out, each wall chooses its variant; in nine-room mode the walls that face the
// centre room are hidden so that two rooms drawn side by side never both draw the wall they share.

#include <cstdint>

#include "client/content/CommonDefine.h"
#include "client/foundation/MonoBehaviourObject.h"
#include "client/presentation/EntityView.h"
#include "client/presentation/RoomWallInfo.h"
#include "platform/engine/Ref.h"

namespace client {

class RoomInfoObject : public MonoBehaviourObject {
public:
    // Set in the room template.
    engine::Ref<engine::GameObject> m_objBottom;
    engine::Ref<engine::Transform> m_trVertex_LeftUp;
    engine::Ref<engine::Transform> m_trVertex_RightUp;
    engine::Ref<engine::Transform> m_trVertex_LeftDown;
    engine::Ref<engine::Transform> m_trVertex_RightDown;
    engine::Ref<RoomWallInfo> m_RoomWallInfoLeft;
    engine::Ref<RoomWallInfo> m_RoomWallInfoRight;
    engine::Ref<RoomWallInfo> m_RoomWallInfoUp;
    engine::Ref<RoomWallInfo> m_RoomWallInfoDown;
    engine::Ref<EntityView> m_EntityView;
    // The room id of the map's room prototype; 0 until known.
    std::uint8_t m_RoomID = 0;

    void Awake() override;
    void LateUpdate() override;

    [[nodiscard]] std::uint8_t RoomID() const { return m_RoomID; }
    [[nodiscard]] bool IsInit() const { return m_isInit; }
    void SetActiveRoom(CommonDefine::RoomRenderTypes renderType, int centerX, int centerY, int maxX,
                       int maxY);
    void SetVertexPos(float oneSideLength);
    // Sets the walls from the predicted frame once the room is in it.
    void CalculateRoom();

private:
    void ShowWalls(bool left, bool right, bool up, bool down);

    bool m_isInit = false;
};

}  // namespace client
