#pragma once
// Which rooms of the match map are drawn, and which walls are see-through. Only the room of the
// player the camera follows is drawn with its neighbours (nine-room mode), or alone with the room it
// just left for a moment (one-room mode); every room-bound view, effect and positional sound asks
// IsRenderRoom. When the followed player changes rooms, visibility is pushed to the room, chest and
// dropped-item views, then the ball views, then the player views. Walls between the camera and the
// followed player are made see-through or hidden while a sphere cast from the camera keeps hitting
// them, and get their materials back on the first frame it misses them.
//
// Not the simulation's room manager component: this one lives on the view side only.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "client/content/CommonDefine.h"
#include "client/foundation/MonoObjectSingletonInScene.h"
#include "platform/engine/Material.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Renderer.h"
#include "simulation/GamePlaySettings.h"

namespace client {

class RoomInfoObject;
class RunPlayer;

// A view bound to one room (a chest, a dropped item, a ball): its room and how it is shown or hidden.
class IRoomBoundView {
public:
    virtual ~IRoomBoundView() = default;
    [[nodiscard]] virtual std::uint8_t BoundRoomID() const = 0;
    virtual void SetRoomVisible(bool isVisible) = 0;
};

// A wall that the camera's cast turned see-through or hid: the shared materials its renderers had.
struct WallRenderInfo {
    engine::Ref<engine::GameObject> TargetWall;
    std::vector<std::pair<engine::Ref<engine::Renderer>, std::shared_ptr<engine::Material>>> DicRednerer;
    std::uint32_t RenderCheck = 0;
};

class RoomManager : public MonoObjectSingletonInScene<RoomManager> {
public:
    using RoomRenderTypes = CommonDefine::RoomRenderTypes;
    using WallRenderTypes = CommonDefine::WallRenderTypes;

    static constexpr int kMapSize = 10;
    static constexpr float kOneRoomMoveTime = 3;
    static constexpr float kWallCastRadius = 0.5f;
    static constexpr float kWallCastRange = 1.5f;  // times the camera's distance
    static constexpr float kWallAlpha = 0.3f;
    static constexpr const char* kWallShader = "Custom/TransparentWithZWriteAndAlpha";

    // The room grid: MapData[X][Y] is the room at column X and row Y, 0 for none; Up is Y + 1.
    std::array<std::array<std::uint8_t, kMapSize>, kMapSize> MapData{};

    // The ball views, each an IRoomBoundView, as their manager holds them. Unset: none.
    std::function<std::vector<engine::Component*>()> ballViews;

    void LateUpdate() override;

    [[nodiscard]] bool IsRenderRoom(std::uint8_t roomID) const;

    // ---- Registries; adding an entry already present does nothing.
    void AddRoomObject(RoomInfoObject* room);
    // `obj` must implement IRoomBoundView.
    void AddItemBoxObject(engine::Component* obj);
    void AddDropInGameItemObject(engine::Component* obj);
    void RemoveDropInGameItemObject(engine::Component* obj);
    [[nodiscard]] std::vector<engine::Component*> GetItemBoxObject(std::uint8_t roomID) const;
    [[nodiscard]] std::vector<engine::Component*> GetItemBoxObjects() const;
    [[nodiscard]] RoomInfoObject* GetRoomInfo(std::uint8_t roomID) const;
    bool GetRoomPosition(std::uint8_t roomID, engine::Vector3& roomPos) const;

    // ---- The grid.
    void GetMapIndex(std::uint8_t roomID, int& x, int& y) const;
    void CalculateCenterRoom() { GetMapIndex(m_ActiveRoomID, m_ActiveX, m_ActiveY); }
    void ClearMapData();
    void SetRoomRenderType();
    void SetRoomRenderType(bool isTopView);
    // The game flow's layout of a match: the grid cleared, the modes chosen for the view, the cells set.
    void SetRoomMap(const std::vector<sim::MapInfo>& rooms, bool isTopView);

    void Clear();
    void ClearRoomRender();
    void ClearWallRender() { ResetWallRender(true); }

    // ---- State, for the HUD and tests.
    [[nodiscard]] RoomRenderTypes RoomRenderType() const { return m_RoomRenderType; }
    void RoomRenderType(RoomRenderTypes type) { m_RoomRenderType = type; }
    [[nodiscard]] WallRenderTypes WallRenderType() const { return m_WallRednerType; }
    void WallRenderType(WallRenderTypes type) { m_WallRednerType = type; }
    [[nodiscard]] std::uint8_t ActiveRoomID() const { return m_ActiveRoomID; }
    [[nodiscard]] std::uint8_t PrevRoomID() const { return m_PrevRoomID; }
    [[nodiscard]] int ActiveX() const { return m_ActiveX; }
    [[nodiscard]] int ActiveY() const { return m_ActiveY; }
    [[nodiscard]] int MaxX() const { return m_MaxX; }
    [[nodiscard]] int MaxY() const { return m_MaxY; }
    [[nodiscard]] float RoomMoveTimer() const { return m_RoomMoveTimer; }
    [[nodiscard]] const std::map<const engine::GameObject*, WallRenderInfo>& WallRenderInfos() const {
        return m_dicWallRenderInfo;
    }
    [[nodiscard]] std::uint32_t RenderCheck() const { return m_RenderCheck; }

private:
    [[nodiscard]] RunPlayer* CameraTarget() const;
    void UpdateNineRoom(const RunPlayer& target);
    void UpdateOneRoom(const RunPlayer& target);
    void HidePrevRoom();
    void ApplyRoomVisibility();
    void UpdateWallRender();
    void ChangeWallRender(WallRenderInfo& info);
    void ResetWallRender(bool isClear);

    std::vector<engine::Ref<RoomInfoObject>> m_ListRoomObject;
    std::vector<engine::Ref<engine::Component>> m_ListItemBoxObject;
    std::vector<engine::Ref<engine::Component>> m_ListInGameItemObject;
    engine::Ref<RunPlayer> m_TargetPlayer;
    std::uint8_t m_ActiveRoomID = 0;
    std::uint8_t m_PrevRoomID = 0;
    RoomRenderTypes m_RoomRenderType = RoomRenderTypes::NineRoom;
    float m_RoomMoveTimer = 0;
    int m_MaxX = kMapSize;
    int m_MaxY = kMapSize;
    int m_ActiveX = -1;
    int m_ActiveY = -1;
    std::map<const engine::GameObject*, WallRenderInfo> m_dicWallRenderInfo;
    WallRenderTypes m_WallRednerType = WallRenderTypes::None;
    std::vector<engine::RaycastHit> m_HitInfos;
    std::uint32_t m_RenderCheck = 0;
};

}  // namespace client
