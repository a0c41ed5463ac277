/*
 * Decides each frame which rooms and room-bound views are visible and which walls are see-through.
 * LateUpdate follows the camera's RunPlayer; when that player's room ID changes, the nine-room or
 * one-room update sets the active and previous room and then pushes the result through
 * ApplyRoomVisibility, which asks IsRenderRoom for each view. Wall handling runs separately: a
 * sphere cast stamps the walls it hits with the current check number, and ResetWallRender restores
 * those with an older one. The grid and the modes have to be set through SetRoomMap before the
 * room logic has anything to work on.
 */
#include "client/presentation/RoomManager.h"

#include <algorithm>

#include "client/content/DataManager.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/RoundManager.h"
#include "client/foundation/TimeHelper.h"
#include "client/presentation/CameraManager.h"
#include "client/presentation/PlayerManager.h"
#include "client/presentation/RoomInfoObject.h"
#include "client/presentation/RunPlayer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Shader.h"

namespace client {

namespace {

template <class T>
void AddOnce(std::vector<engine::Ref<T>>& list, T* item) {
    if (!item) return;
    if (std::find(list.begin(), list.end(), engine::Ref<T>(item)) == list.end()) list.emplace_back(item);
}

// A view that does not implement IRoomBoundView counts as room 0, and SetBoundVisible leaves it
// alone.
std::uint8_t BoundRoom(const engine::Component* view) {
    const auto* bound = dynamic_cast<const IRoomBoundView*>(view);
    return bound ? bound->BoundRoomID() : 0;
}

void SetBoundVisible(engine::Component* view, bool visible) {
    if (auto* bound = dynamic_cast<IRoomBoundView*>(view)) bound->SetRoomVisible(visible);
}

}  // namespace

// ---- Which rooms are drawn.

bool RoomManager::IsRenderRoom(std::uint8_t roomID) const {
    switch (m_RoomRenderType) {
        case RoomRenderTypes::NineRoom:
            // Without a known centre every room is drawn. GetMapIndex sets both coordinates or
            // neither, so they are negative together.
            if (m_ActiveX < 0 && m_ActiveY < 0) return true;
            for (int x = m_ActiveX - 1; x <= m_ActiveX + 1; ++x) {
                // Neighbours off the grid are skipped, so a centre at (0,0) checks four cells
                // instead of nine.
                if (x < 0 || x >= m_MaxX || x >= kMapSize) continue;
                for (int y = m_ActiveY - 1; y <= m_ActiveY + 1; ++y) {
                    if (y < 0 || y >= m_MaxY || y >= kMapSize) continue;
                    if (MapData[x][y] == roomID) return true;
                }
            }
            return false;
        case RoomRenderTypes::OneRoom:
            // The room just left stays visible only while the timer runs; HidePrevRoom ends this
            // by zeroing it.
            if (m_RoomMoveTimer > 0 && roomID == m_PrevRoomID) return true;
            return roomID == m_ActiveRoomID;
        default:
            return true;
    }
}

// ---- Registries.

void RoomManager::AddRoomObject(RoomInfoObject* room) {
    AddOnce(m_ListRoomObject, room);
}
void RoomManager::AddItemBoxObject(engine::Component* obj) {
    AddOnce(m_ListItemBoxObject, obj);
}
void RoomManager::AddDropInGameItemObject(engine::Component* obj) {
    AddOnce(m_ListInGameItemObject, obj);
}

void RoomManager::RemoveDropInGameItemObject(engine::Component* obj) {
    std::erase(m_ListInGameItemObject, engine::Ref<engine::Component>(obj));
}

std::vector<engine::Component*> RoomManager::GetItemBoxObject(std::uint8_t roomID) const {
    std::vector<engine::Component*> out;
    // Registered references can become null, so they are tested before use here and in the other
    // loops over these lists.
    for (const auto& box : m_ListItemBoxObject)
        if (box && BoundRoom(box.Get()) == roomID) out.push_back(box.Get());
    return out;
}

std::vector<engine::Component*> RoomManager::GetItemBoxObjects() const {
    std::vector<engine::Component*> out;
    for (const auto& box : m_ListItemBoxObject)
        if (box) out.push_back(box.Get());
    return out;
}

RoomInfoObject* RoomManager::GetRoomInfo(std::uint8_t roomID) const {
    for (const auto& room : m_ListRoomObject)
        if (room && room->RoomID() == roomID) return room.Get();
    return nullptr;
}

// On false, roomPos keeps the caller's value.
bool RoomManager::GetRoomPosition(std::uint8_t roomID, engine::Vector3& roomPos) const {
    const RoomInfoObject* room = GetRoomInfo(roomID);
    if (!room) return false;
    roomPos = room->GetTransform()->Position();
    return true;
}

// ---- The grid.

void RoomManager::GetMapIndex(std::uint8_t roomID, int& x, int& y) const {
    // Stays at -1, -1 when the ID is not in the grid; callers test for negative values. The break
    // leaves only the inner loop, so the remaining columns are still searched.
    x = y = -1;
    for (int i = 0; i < m_MaxX && i < kMapSize; ++i)
        for (int j = 0; j < m_MaxY && j < kMapSize; ++j)
            if (MapData[i][j] == roomID) {
                x = i;
                y = j;
                break;
            }
}

void RoomManager::ClearMapData() {
    m_MaxX = static_cast<int>(MapData.size());
    m_MaxY = static_cast<int>(MapData[0].size());
    for (auto& column : MapData)
        column.fill(0);
    m_ActiveX = 0;
    m_ActiveY = 0;
    // With the mode at None, IsRenderRoom accepts every room until a mode is chosen again.
    m_RoomRenderType = RoomRenderTypes::None;
}

void RoomManager::SetRoomRenderType() {
    const RoundManager* round = RoundManager::Instance();
    SetRoomRenderType(round && round->IsTopView);
}

void RoomManager::SetRoomRenderType(bool isTopView) {
    const DataManager& data = DataManager::Instance();
    if (isTopView) {
        m_RoomRenderType =
            static_cast<RoomRenderTypes>(data.GetInGameConfig<int>("RoomRenderingType_TopView"));
        // The top view never alters walls; in the back view the configuration decides.
        m_WallRednerType = WallRenderTypes::None;
    } else {
        m_WallRednerType = static_cast<WallRenderTypes>(data.GetInGameConfig<int>("WallVisibilityType"));
        m_RoomRenderType =
            static_cast<RoomRenderTypes>(data.GetInGameConfig<int>("RoomRenderingType_BackView"));
    }
}

void RoomManager::SetRoomMap(const std::vector<sim::MapInfo>& rooms, bool isTopView) {
    // The clear has to come first, because it also resets the render mode that the next call
    // chooses.
    ClearMapData();
    SetRoomRenderType(isTopView);
    // Rooms that lie outside the 10 by 10 grid are dropped.
    for (const sim::MapInfo& room : rooms)
        if (room.X < kMapSize && room.Y < kMapSize) MapData[room.X][room.Y] = room.RoomID;
}

void RoomManager::Clear() {
    m_ListRoomObject.clear();
    m_ListItemBoxObject.clear();
    m_ListInGameItemObject.clear();
    ClearRoomRender();
    // Puts the original materials back before the wall entries are dropped.
    ResetWallRender(true);
}

void RoomManager::ClearRoomRender() {
    // With the active ID at 0, the next followed player in a nonzero room counts as a room change,
    // which triggers a fresh visibility pass.
    m_ActiveRoomID = 0;
    m_PrevRoomID = 0;
    m_RoomMoveTimer = 0;
    ClearMapData();
}

// ---- Per frame.

RunPlayer* RoomManager::CameraTarget() const {
    const CameraManager* camera = CameraManager::Instance();
    // The cast gives null for a target that is not a RunPlayer; LateUpdate then keeps following
    // the previous one.
    return camera ? dynamic_cast<RunPlayer*>(camera->TargetPlayer()) : nullptr;
}

void RoomManager::LateUpdate() {
    const GamePlayManager* game = GamePlayManager::Instance();
    if (!game || !game->IsActiveGame()) return;
    RunPlayer* target = CameraTarget();
    if (target && target != m_TargetPlayer.Get()) {
        m_TargetPlayer = target;
        // Walls changed for the former player are restored at once; those in front of the new one
        // are found by the cast below.
        ResetWallRender(true);
    }
    if (const RunPlayer* followed = m_TargetPlayer.Get()) {
        if (m_RoomRenderType == RoomRenderTypes::NineRoom)
            UpdateNineRoom(*followed);
        else if (m_RoomRenderType == RoomRenderTypes::OneRoom)
            UpdateOneRoom(*followed);
    }
    UpdateWallRender();
}

void RoomManager::UpdateNineRoom(const RunPlayer& target) {
    if (target.RoomID() == m_ActiveRoomID) return;
    m_RoomMoveTimer = 0;
    // Previous and active are set equal, so no room lingers in this mode.
    m_ActiveRoomID = m_PrevRoomID = target.RoomID();
    // Has to precede the visibility pass, which reads the centre both to pick rooms and to choose
    // their walls.
    CalculateCenterRoom();
    ApplyRoomVisibility();
}

void RoomManager::UpdateOneRoom(const RunPlayer& target) {
    if (target.RoomID() != m_ActiveRoomID) {
        // A second move during the delay first drops the oldest room. Going from 3 to 5 and soon
        // on to 6 hides 3 here, then leaves 5 as the previous room and 6 as the active one.
        if (m_RoomMoveTimer > 0) HidePrevRoom();
        m_RoomMoveTimer = kOneRoomMoveTime;
        m_PrevRoomID = m_ActiveRoomID;
        m_ActiveRoomID = target.RoomID();
        ApplyRoomVisibility();
    } else if (m_PrevRoomID != m_ActiveRoomID) {
        // Counts down from 3 seconds after a move; at zero or below the previous room is hidden
        // and both IDs match, so this branch goes idle.
        if (m_RoomMoveTimer > 0) m_RoomMoveTimer -= TimeHelper::CheckDeltaTime();
        if (m_RoomMoveTimer <= 0) HidePrevRoom();
    }
}

void RoomManager::HidePrevRoom() {
    // Timer and previous ID are both changed before the visibility pass, since IsRenderRoom reads
    // them.
    m_RoomMoveTimer = 0;
    if (m_PrevRoomID == m_ActiveRoomID) return;
    m_PrevRoomID = m_ActiveRoomID;
    ApplyRoomVisibility();
}

void RoomManager::ApplyRoomVisibility() {
    for (const auto& room : m_ListRoomObject) {
        RoomInfoObject* view = room.Get();
        if (!view) continue;
        if (IsRenderRoom(view->RoomID())) {
            view->GetGameObject()->SetActive(true);
            view->SetActiveRoom(m_RoomRenderType, m_ActiveX, m_ActiveY, m_MaxX, m_MaxY);
        } else {
            view->GetGameObject()->SetActive(false);
        }
    }
    for (const auto& box : m_ListItemBoxObject)
        if (box) SetBoundVisible(box.Get(), IsRenderRoom(BoundRoom(box.Get())));
    for (const auto& item : m_ListInGameItemObject)
        if (item) SetBoundVisible(item.Get(), IsRenderRoom(BoundRoom(item.Get())));
    // Calling an empty std::function throws, so an unset source is skipped.
    if (ballViews)
        for (engine::Component* ball : ballViews())
            if (ball) SetBoundVisible(ball, IsRenderRoom(BoundRoom(ball)));
    // Finished players are passed over and keep whatever visibility they had.
    if (const PlayerManager* players = PlayerManager::Instance())
        for (const auto& view : players->ListPlayers())
            if (auto* player = dynamic_cast<RunPlayer*>(view.Get()); player && !player->IsFinished())
                player->SetShowRoom(IsRenderRoom(player->RoomID()));
}

// ---- See-through walls.

void RoomManager::UpdateWallRender() {
    if (m_WallRednerType == WallRenderTypes::None) return;
    const RunPlayer* target = m_TargetPlayer.Get();
    const CameraManager* manager = CameraManager::Instance();
    const engine::Camera* camera = manager ? manager->MainCamera() : nullptr;
    if (!target || !camera) return;
    // Each pass gets a new number; a wall still carrying an older one after the hits are processed
    // was missed this time.
    ++m_RenderCheck;
    const engine::Vector3 from = camera->GetTransform()->Position();
    const engine::Vector3 to = target->GetTransform()->Position();
    // The reach comes from the camera's maximum distance, not from the gap to the player: a
    // maximum of 10 casts 15 units.
    m_HitInfos =
        engine::Physics::SphereCastAll(from, kWallCastRadius, (to - from).Normalized(),
                                       kWallCastRange * manager->MaxDistance(), CommonDefine::WallLayerMask);
    for (const engine::RaycastHit& hit : m_HitInfos) {
        engine::GameObject* wall = hit.gameObject();
        if (!wall) continue;
        auto it = m_dicWallRenderInfo.find(wall);
        // A wall already changed is only stamped. Recording it anew in Visible mode would find its
        // renderers disabled, skip them and lose the list needed to enable them again. An entry
        // whose wall is gone is replaced, as the map is keyed by raw pointer and an address can be
        // reused.
        if (it != m_dicWallRenderInfo.end() && it->second.TargetWall) {
            it->second.RenderCheck = m_RenderCheck;
            continue;
        }
        WallRenderInfo info;
        info.TargetWall = wall;
        info.RenderCheck = m_RenderCheck;
        ChangeWallRender(info);
        m_dicWallRenderInfo[wall] = std::move(info);
    }
    ResetWallRender(false);
}

void RoomManager::ChangeWallRender(WallRenderInfo& info) {
    info.DicRednerer.clear();
    const auto shader = engine::Shader::Find(kWallShader);
    engine::GameObject* wall = info.TargetWall.Get();
    // Without the shader nothing is changed in either mode, and the entry's list stays empty.
    if (!shader || !wall) return;
    for (engine::Renderer* renderer : wall->GetComponentsInChildren<engine::Renderer>(false)) {
        // A renderer that was already off is not recorded, so ResetWallRender will not switch it
        // on.
        if (!renderer->enabled) continue;
        const bool known =
            std::any_of(info.DicRednerer.begin(), info.DicRednerer.end(),
                        [renderer](const auto& entry) { return entry.first.Get() == renderer; });
        // The shared material has to be saved before the change below, because it is what gets
        // restored. A renderer listed twice keeps its first record.
        if (!known) info.DicRednerer.emplace_back(renderer, renderer->sharedMaterial());
        if (m_WallRednerType == WallRenderTypes::Alpha) {
            std::shared_ptr<engine::Material> own = renderer->material();
            if (!own) continue;
            own->shader(shader);
            if (own->HasProperty("_Color")) {
                engine::Color color = own->GetColor("_Color");
                // Only alpha changes; the wall keeps its own colour.
                color.a = kWallAlpha;
                own->SetColor("_Color", color);
            }
        } else if (m_WallRednerType == WallRenderTypes::Visible) {
            renderer->enabled = false;
        }
    }
}

// Restores walls and removes their entries: all of them when isClear is set, otherwise just those
// the latest cast missed. With the check at 42, an entry stamped 42 stays and one stamped 41 is
// restored.
void RoomManager::ResetWallRender(bool isClear) {
    for (auto it = m_dicWallRenderInfo.begin(); it != m_dicWallRenderInfo.end();) {
        WallRenderInfo& info = it->second;
        if (!info.TargetWall) {
            // The erase returns the next valid iterator, which is why the loop header does not
            // advance.
            it = m_dicWallRenderInfo.erase(it);
            continue;
        }
        if (!isClear && info.RenderCheck == m_RenderCheck) {
            ++it;
            continue;
        }
        for (auto& [renderer, material] : info.DicRednerer) {
            if (!renderer) continue;
            // Both the enabled flag and the material are put back, which undoes either mode even
            // if the mode has changed since.
            renderer->enabled = true;
            renderer->sharedMaterial(material);
        }
        info.DicRednerer.clear();
        it = m_dicWallRenderInfo.erase(it);
    }
    if (isClear) {
        m_HitInfos.clear();
        // The count can restart because no entry with an old stamp is left.
        m_RenderCheck = 0;
        m_dicWallRenderInfo.clear();
    }
}

}  // namespace client
