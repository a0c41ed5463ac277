/*
 * Draws a scrolling map: room icons sit on one layer, which is shifted so that the followed
 * player's place stays in the middle under a turning arrow. Create measures the rooms and makes
 * their icons, Initialize starts the per-frame routine, and StartIngame swaps the placeholder for
 * the live map. World positions pass through UIPoint, so the scale and centres set by Create must
 * exist before anything is placed. UpdateCurrRoom picks the active room, without which the routine
 * changes nothing. Clear stops the routine and destroys the icons, after which Create can run
 * again.
 */
#include "client/screens/UIMinimap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "client/content/AssetLoaderImage.h"
#include "client/content/CReferenceManager.h"
#include "client/content/ResourceManager.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/foundation/Utility.h"
#include "client/foundation/ui/UIUtility.h"
#include "client/screens/HudMatchSource.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "platform/lockstep/Transform3D.h"
#include "platform/ui/UIBuilder.h"
#include "simulation/Frame.h"
#include "simulation/RoomInfo.h"

namespace client {
namespace {

using GOU = GameObjectUtility;
using Osvek::NetworkCommon::EPlayerType;
using VRAX::ReferenceTable::CReferenceManager;
using AreaState = sim::QRestrictedAreaState;

constexpr float kRadToDeg = 57.29577951308232f;
constexpr int kMapSize = 240;

// A player without a view or without player info counts as not being a monster.
bool IsMonster(const RunPlayerBase* player) {
    const IHudPlayerView* view = HudView(player);
    return view && view->PlayerInfo() && view->PlayerInfo()->PlayerType() == EPlayerType::Monster;
}

// Whole seconds left, rounded up and never below 0, as the timers show them.
std::string TimeLeft(float seconds) {
    // Rounding up means 12.2 reads as 13 and 0 appears only once the time has run out; an overdue
    // -0.4 also gives 0.
    return UIUtility::GetTimeString(std::max(0.0, std::ceil(static_cast<double>(seconds))), false);
}

}  // namespace

// ---- One room icon.

void UIMinimapRoom::Awake() {
    sprTargetIcon = GetGameObject()->GetComponent<ui::UISprite>();
    (void)ObjSelf();
    (void)TransSelf();
}

// Looked up on first use as well as in Awake, because Create places icons whose Awake may not have
// run yet. TransSelf works the same way.
engine::GameObject* UIMinimapRoom::ObjSelf() {
    if (!m_objSelf) m_objSelf = GetGameObject();
    return m_objSelf.Get();
}

engine::Transform* UIMinimapRoom::TransSelf() {
    if (!m_transSelf) m_transSelf = GetTransform();
    return m_transSelf.Get();
}

void UIMinimapRoom::SetState(RoomState state) {
    m_state = state;
    // Icons are made under the hidden live layer, before their creation callback has run.
    if (!sprTargetIcon) sprTargetIcon = GetGameObject()->GetComponent<ui::UISprite>();
    // The current room is told by the arrow, so it shares the visited sprite.
    GOU::SafeSpriteName(sprTargetIcon.Get(),
                        state == RoomState::NotVisit ? NOTVISIT_BG_SPR_NAME : NORMAL_BG_SPR_NAME);
}

// Giving the icon another room also drops its visited look, so no state carries over from the room
// it showed before.
void UIMinimapRoom::SetRoomID(int room_id) {
    SetState(RoomState::NotVisit);
    m_roomID = room_id;
}

void UIMinimapRoom::Clear() {
    m_roomID = 0;
    SetState(RoomState::NotVisit);
}

// ---- The minimap.

std::unique_ptr<engine::Component> UIMinimap::Clone() const {
    // Only the size settings are carried over. The widget references are left out because they
    // point into the source's own hierarchy; the copy's Awake finds its own.
    auto copy = std::make_unique<UIMinimap>();
    copy->RoomImgSize = RoomImgSize;
    copy->MFReduceRate_BackView = MFReduceRate_BackView;
    copy->MFReduceRate_TopView = MFReduceRate_TopView;
    return copy;
}

void UIMinimap::Awake() {
    // The paths below mirror the tree made in BuildTemplate, so renaming or moving a child there
    // needs the same change here.
    engine::GameObject& root = *GetGameObject();
    auto transformOf = [&root](const char* path) {
        engine::Transform* t = root.GetTransform()->Find(path);
        return engine::Ref<engine::Transform>(t);
    };
    scriptRoom = menu::Find<UIMinimapRoom>(root, "Root/MovePointer/Icons/Room");
    transRotPointer = transformOf("Root/Arrow");
    transMovePointer = transformOf("Root/MovePointer");
    // The layer that holds the room template also becomes the parent of the icon copies, so they
    // move together with MovePointer.
    transRoot = transformOf("Root/MovePointer/Icons");
    transUp = transformOf("Edges/Up");
    transRight = transformOf("Edges/Right");
    transBottom = transformOf("Edges/Bottom");
    transLeft = transformOf("Edges/Left");
    panelRestrict = menu::Find<ui::UIPanel>(root, "Root/MovePointer/Restrict");
    m_objSpawnTime = menu::FindObject(root, "SpawnTime");
    m_labelSpawnTime = menu::Find<ui::UILabel>(root, "SpawnTime/Label");
    m_objNextMoveTime = menu::FindObject(root, "NextMoveTime");
    m_labelNextMoveTime = menu::Find<ui::UILabel>(root, "NextMoveTime/Label");
    m_sprNextCircle = menu::Find<ui::UISprite>(root, "Root/MovePointer/Icons/NextCircle");
    objBoxIcon = menu::FindObject(root, "Root/MovePointer/Icons/BoxIcon");
    textureBoxIcon = menu::Find<ui::UITexture>(root, "Root/MovePointer/Icons/BoxIcon");
    objMonsterIcon = menu::FindObject(root, "Root/MovePointer/Icons/MonsterIcon");
    textureMonsterIcon = menu::Find<ui::UITexture>(root, "Root/MovePointer/Icons/MonsterIcon");
    objRoot = menu::FindObject(root, "Root");
    objNotIntialized = menu::FindObject(root, "NotInitialized");
    // The box, monster and room objects are templates to copy from. They stay hidden, and each
    // copy is switched on after it is made.
    GOU::SafeSetActive(objBoxIcon.Get(), false);
    GOU::SafeSetActive(objMonsterIcon.Get(), false);
    if (UIMinimapRoom* room = scriptRoom.Get()) room->GetGameObject()->SetActive(false);
}

void UIMinimap::OnEnable() {
    // The dispatcher is remembered so that OnDisable can tell whether it is still the running
    // game's. If there is none yet, nothing is subscribed until the next enable.
    m_events = IHudMatchSource::Get().Events();
    if (!m_events) return;
    m_events->Subscribe<sim::EventInteractionObject>(
        this, [this](const sim::EventInteractionObject& e) { OnEventInteractionObject(e); });
    m_events->Subscribe<sim::EventPlayerState>(
        this, [this](const sim::EventPlayerState& e) { OnEventPlayerState(e); });
}

void UIMinimap::OnDisable() {
    // A game that ended took its dispatcher with it: only the running game's is still there.
    if (m_events && m_events == IHudMatchSource::Get().Events()) m_events->Unsubscribe(this);
    // Dropped in either case, so a dispatcher of an ended game is only ever compared by address
    // and not called.
    m_events = nullptr;
}

engine::GameObject* UIMinimap::ObjRestrict() {
    if (!m_objRestrict && panelRestrict) m_objRestrict = panelRestrict->GetGameObject();
    return m_objRestrict.Get();
}

// Turns a world X/Z point into map pixels: the distance from the middle of the rooms times the
// pixels per world unit, plus the middle of the widget. m_mapCenter.y holds a world Z. With a rate
// of 2, a map centre of 50 and a UI centre of 0, x = 60 lands at 20.
engine::Vector2 UIMinimap::UIPoint(float x, float z) const {
    return {m_rate.x * (x - m_mapCenter.x) + m_uiCenter.x, m_rate.y * (z - m_mapCenter.y) + m_uiCenter.y};
}

float UIMinimap::ReduceRate() const {
    return IHudMatchSource::Get().IsTopView() ? MFReduceRate_TopView : MFReduceRate_BackView;
}

// Shows the placeholder and starts the frame routine, which idles until UpdateCurrRoom has set an
// active room. Clear stops the routine, so a new round needs this call again.
void UIMinimap::Initialize() {
    GOU::SafeSetActive(objNotIntialized.Get(), true);
    GOU::SafeSetActive(objRoot.Get(), false);
    UtilCoroutine::PlayCoroutine(m_updateRoutine, UpdateCharPosition(), this);
}

void UIMinimap::StartIngame() {
    GOU::SafeSetActive(objNotIntialized.Get(), false);
    GOU::SafeSetActive(objRoot.Get(), true);
}

// Gathers the entities that have both a RoomInfo and a transform, and turns their fixed-point
// positions into floats. The height is dropped, since the map is a view from above.
bool UIMinimap::Create(sim::Frame& frame) {
    if (m_isCreated) return false;
    std::vector<MinimapRoomPoint> rooms;
    auto filter = frame.Filter<sim::RoomInfo, lockstep::Transform3D>();
    lockstep::EntityRef entity;
    sim::RoomInfo* info = nullptr;
    lockstep::Transform3D* transform = nullptr;
    while (filter.Next(&entity, &info, &transform))
        rooms.push_back({info->RoomID, transform->Position.X.AsFloat(), transform->Position.Z.AsFloat()});
    const sim::CommonDefine& common = frame.Run().Common;
    return Create(rooms, common.RoomOneSideLenght.AsFloat(), common.RoomCalculateRate.AsFloat());
}

bool UIMinimap::Create(const std::vector<MinimapRoomPoint>& rooms, float roomSide, float calculateRate) {
    if (m_isCreated) return false;
    // Set before any work, so a second call returns false until Clear resets it, even if no icon
    // could be made.
    m_isCreated = true;
    const auto localOf = [](const engine::Ref<engine::Transform>& t) {
        return t ? t->LocalPosition() : engine::Vector3::Zero();
    };
    const engine::Vector3 left = localOf(transLeft), right = localOf(transRight);
    const engine::Vector3 bottom = localOf(transBottom), up = localOf(transUp);
    // The middle between opposite edge markers: with left at -120 and right at 120 it is -120 +
    // 240 / 2 = 0.
    m_uiCenter = {left.x + (right.x - left.x) / 2, bottom.y + (up.y - bottom.y) / 2};

    float minX = std::numeric_limits<float>::max(), minZ = minX;
    // lowest() is the most negative float, whereas min() is the smallest positive one and would
    // give a wrong maximum for rooms that all lie at negative coordinates.
    float maxX = std::numeric_limits<float>::lowest(), maxZ = maxX;
    for (const MinimapRoomPoint& room : rooms) {
        minX = std::min(minX, room.X), maxX = std::max(maxX, room.X);
        minZ = std::min(minZ, room.Z), maxZ = std::max(maxZ, room.Z);
    }
    // The midpoint of the extremes, not the average: rooms at x = 0, 0 and 60 give 30. Without
    // rooms the limits are still the extreme start values, so the old centre is kept.
    if (!rooms.empty()) m_mapCenter = {minX + (maxX - minX) / 2, minZ + (maxZ - minZ) / 2};
    // One room side spans one room image, so neighbouring rooms meet edge to edge: an image of 40
    // for a side of 20 gives 2 pixels per unit. A side of 0 would divide by zero; the zero rate
    // puts every point on the UI centre instead.
    m_rate = roomSide != 0 ? engine::Vector2{RoomImgSize.x / roomSide, RoomImgSize.y / roomSide}
                           : engine::Vector2{};
    m_calculateRate = calculateRate;

    for (const MinimapRoomPoint& room : rooms) {
        // Without a template or a parent no icons are made, yet the map still counts as created.
        if (!scriptRoom || !transRoot) break;
        UIMinimapRoom* icon =
            UIUtility::CreateObject<UIMinimapRoom>(scriptRoom->GetGameObject(), transRoot.Get());
        if (!icon) continue;
        icon->GetGameObject()->SetActive(true);
        icon->SetState(UIMinimapRoom::RoomState::NotVisit);
        icon->m_roomID = room.RoomID;
        const engine::Vector2 p = UIPoint(room.X, room.Z);
        icon->TransSelf()->SetLocalPosition({p.x, p.y, 0});
        m_listRooms.emplace_back(icon);
    }
    // Comes after the centres and the rate are set, because it places the area through UIPoint.
    InitRestrictedArea();
    return true;
}

void UIMinimap::InitRestrictedArea() {
    IRestrictedAreaView* area = IHudMatchSource::Get().ObjRestrictedArea();
    // Without an area or its panel the flag stays false, and UpdateFrame then skips the circle and
    // the timers. The clip size of 1000 is only a start value that UpdateFrame replaces.
    if (area && panelRestrict) {
        const engine::Vector3 pos = area->Position();
        const engine::Vector2 p = UIPoint(pos.x, pos.z);
        panelRestrict->baseClipRegion = {p.x, p.y, 1000, 1000};
        m_isRestirctedInited = true;
    } else {
        m_isRestirctedInited = false;
    }
    GOU::SafeSetActive(ObjRestrict(), false);
    GOU::SafeSetActive(m_objSpawnTime.Get(), false);
    GOU::SafeSetActive(m_objNextMoveTime.Get(), false);
}

UIMinimapRoom* UIMinimap::FindRoom(int roomID) const {
    for (const auto& room : m_listRooms)
        if (room && room->m_roomID == roomID) return room.Get();
    return nullptr;
}

// Adds one monster or chest icon to a room. `own` holds the icons of the same kind and allows one
// per room; `other` holds the other kind, which has to make space when both share a room. Returns
// null when nothing was added.
engine::GameObject* UIMinimap::AddObjectIcon(std::uint8_t roomID, engine::GameObject* iconTemplate,
                                             ui::UITexture* texture, const std::string* iconAsset,
                                             std::map<std::uint8_t, engine::Ref<engine::GameObject>>& own,
                                             std::map<std::uint8_t, engine::Ref<engine::GameObject>>& other,
                                             float offset) {
    UIMinimapRoom* room = FindRoom(roomID);
    // A hidden icon keeps its entry in `own`, so the room gets no second one before Clear.
    if (!room || own.contains(roomID) || !iconTemplate || !transRoot) return nullptr;
    // The picture is set on the template before the copy is made from it. Without an asset name
    // the template keeps the picture it already has.
    if (iconAsset && texture)
        texture->mainTexture =
            VRAXAssets::AssetLoaderImage::TextureOf(VRAXAssets::ResourceManager::GetMinimapIcon(*iconAsset));
    auto* icon =
        dynamic_cast<engine::GameObject*>(Utility::InstantiateGameObject(iconTemplate, transRoot.Get(), {}));
    if (!icon) return nullptr;
    icon->SetActive(true);
    const engine::Vector3 at = room->TransSelf()->LocalPosition();
    float x = at.x;
    // The two kinds move apart around the room's middle: for a room at x = 100 and an offset of
    // 10, the icon already there moves to 90 and the new one goes to 110.
    if (auto it = other.find(roomID); it != other.end() && it->second) {
        engine::Transform* t = it->second->GetTransform();
        engine::Vector3 p = t->LocalPosition();
        p.x -= offset;
        t->SetLocalPosition(p);
        x += offset;
    }
    own[roomID] = icon;
    icon->GetTransform()->SetLocalPosition({x, at.y, at.z});
    return icon;
}

void UIMinimap::AddObjectIcon_Monster(std::uint8_t roomID, std::int32_t monsterID) {
    const auto row = CReferenceManager::Instance().FindRefMonster(monsterID);
    const std::string asset = row ? row->IconAsset.value_or("") : std::string();
    // A monster without a table row passes null instead of a name, so the icon is still added,
    // with the template's present picture. Chests are handled in the same way.
    AddObjectIcon(roomID, objMonsterIcon.Get(), textureMonsterIcon.Get(), row ? &asset : nullptr,
                  m_dicMonsterIcons, m_dicBoxIcons, kMonsterOffset);
}

void UIMinimap::AddObjectIcon_Chest(std::uint8_t roomID, std::int32_t chestID) {
    const auto row = CReferenceManager::Instance().FindRefChest(chestID);
    const std::string asset = row ? row->IconAsset.value_or("") : std::string();
    AddObjectIcon(roomID, objBoxIcon.Get(), textureBoxIcon.Get(), row ? &asset : nullptr, m_dicBoxIcons,
                  m_dicMonsterIcons, kChestOffset);
}

void UIMinimap::UpdateCurrRoom(std::uint8_t roomID, RunPlayerBase* target_player) {
    IHudMatchSource& match = IHudMatchSource::Get();
    // Only the followed player moves the map's current room; room changes of others are ignored.
    if (!match.IsTarget(target_player)) return;
    if (UIMinimapRoom* active = m_ActivatedRoom.Get()) {
        // A room enters the history when the local player leaves it, and only once. Rooms passed
        // through while following someone else are shown as visited but not recorded.
        if (match.IsLocalPlayer(target_player) &&
            std::find(m_listVisitedRoom.begin(), m_listVisitedRoom.end(), active->m_roomID) ==
                m_listVisitedRoom.end())
            m_listVisitedRoom.push_back(active->m_roomID);
        active->SetState(UIMinimapRoom::RoomState::Visit);
        m_ActivatedRoom = nullptr;
    }
    // An unknown room ID leaves no active room, and UpdateFrame then does nothing until a known
    // one arrives.
    if (UIMinimapRoom* room = FindRoom(roomID)) {
        m_ActivatedRoom = room;
        room->SetState(UIMinimapRoom::RoomState::Curr);
    }
}

void UIMinimap::ResetHistory(bool load_local) {
    // Dropped first, so that the UpdateCurrRoom call at the end neither records the old room nor
    // repaints it over the states set here.
    m_ActivatedRoom = nullptr;
    for (const auto& room : m_listRooms) {
        if (!room) continue;
        // With load_local the icons follow the local player's recorded rooms; without it every
        // room is painted as visited.
        const bool visited = !load_local || std::find(m_listVisitedRoom.begin(), m_listVisitedRoom.end(),
                                                      room->m_roomID) != m_listVisitedRoom.end();
        room->SetState(visited ? UIMinimapRoom::RoomState::Visit : UIMinimapRoom::RoomState::NotVisit);
    }
    if (RunPlayerBase* target = IHudMatchSource::Get().CameraTargetPlayer())
        UpdateCurrRoom(target->RoomID(), target);
}

engine::Vector2 UIMinimap::GetRelativePos() const {
    const RunPlayerBase* target = IHudMatchSource::Get().CameraTargetPlayer();
    if (!target) return {};
    const engine::Vector3 pos = target->GetTransform()->Position();
    const engine::Vector2 p = UIPoint(pos.x, pos.z);
    // Negated because the layer moves against the player: a player at map point (30, -10) needs
    // the layer at (-30, 10) to appear in the middle.
    return {-p.x, -p.y};
}

engine::Routine UIMinimap::UpdateCharPosition() {
    // Kept in the routine, so it lasts from frame to frame. Max serves as a start value, so the
    // first real state counts as a change.
    AreaState remembered = AreaState::Max;
    while (true) {
        co_await engine::WaitForEndOfFrame();
        UpdateFrame(remembered);
    }
}

void UIMinimap::UpdateFrame(AreaState& remembered) {
    if (!m_ActivatedRoom) return;
    IHudMatchSource& match = IHudMatchSource::Get();
    if (RunPlayerBase* target = match.CameraTargetPlayer()) {
        const IHudPlayerView* view = HudView(target);
        const engine::Transform* model = view ? view->PlayerModelTransform() : nullptr;
        engine::Vector3 facing = model ? model->Forward() : engine::Vector3::Forward();
        // Looking up or down must not affect the arrow, so the facing is flattened to the ground
        // before it is normalized.
        facing.y = 0;
        facing = facing.Normalized();
        // The signed angle from the facing to the world forward about the up axis.
        const float cosine =
            std::clamp(engine::Vector3::Dot(facing, engine::Vector3::Forward()), -1.0f, 1.0f);
        float angle = facing == engine::Vector3::Zero() ? 0.0f : std::acos(cosine) * kRadToDeg;
        // acos gives no side, so facing.x supplies the sign: facing +X gives 90, turned to -90,
        // which rotates the upward arrow clockwise to the right. Facing -X keeps +90 and points
        // left.
        if (facing.x > 0) angle = -angle;
        if (transRotPointer) transRotPointer->SetLocalRotation(engine::Quaternion::Euler({0, 0, angle}));
        if (transMovePointer) {
            const engine::Vector2 offset = GetRelativePos();
            transMovePointer->SetLocalPosition({offset.x, offset.y, 0});
        }
    }
    IRestrictedAreaView* area = match.ObjRestrictedArea();
    if (!m_isRestirctedInited || !area) return;
    // The world radius is multiplied by the view's reduce rate and divided by the calculate rate:
    // radius 100, reduce rate 2 and calculate rate 4 give 50 pixels. A calculate rate of 0 counts
    // as 1.
    const float r = m_calculateRate != 0 ? 1.0f / m_calculateRate : 1.0f;
    if (area->IsActiveRestrictedArea()) GOU::SafeSetActive(ObjRestrict(), true);
    if (m_sprNextCircle && transRoot && panelRestrict) {
        const engine::Vector3 circle = m_sprNextCircle->GetTransform()->LocalPosition();
        const engine::Vector3 root = transRoot->LocalPosition();
        // The circle lies under Icons while the panel sits beside Icons, so the layer's own
        // position is added to bring the circle into the space they share. The panel is kept at
        // zero and its base region centred, so this offset alone places the window.
        panelRestrict->clipOffset({circle.x + root.x, circle.y + root.y});
        const float size = area->Radius() * ReduceRate() * r;
        panelRestrict->baseClipRegion = {0, 0, size, size};
        panelRestrict->GetTransform()->SetLocalPosition(engine::Vector3::Zero());
    }
    const AreaState state = area->AreaState();
    switch (state) {
        case AreaState::None:
            GOU::SafeSetActive(m_objSpawnTime.Get(), true);
            m_StringBuilder = TimeLeft(area->AreaSpawnTime() - area->AreaTimer());
            GOU::SafeText(m_labelSpawnTime.Get(), m_StringBuilder);
            if (remembered != AreaState::None) GOU::SafeSetActive(m_sprNextCircle.Get(), false);
            break;
        case AreaState::Waiting:
            GOU::SafeSetActive(m_objNextMoveTime.Get(), true);
            m_StringBuilder = TimeLeft(area->AreaWaitingTime() - area->AreaTimer());
            GOU::SafeText(m_labelNextMoveTime.Get(), m_StringBuilder);
            // The next circle is fetched only on entering the waiting state. If that fails, the
            // marker is hidden and not tried again while the state lasts.
            if (remembered != AreaState::Waiting) {
                engine::Vector3 center;
                float radius = 0;
                if (area->GetNextCircle(center, radius, false) && m_sprNextCircle) {
                    m_sprNextCircle->GetGameObject()->SetActive(true);
                    const engine::Vector2 p = UIPoint(center.x, center.z);
                    m_CircleCenterPos = {p.x, p.y, 0};
                    // The cast cuts off the fraction, so 50.9 becomes 50.
                    const int size = static_cast<int>(radius * ReduceRate() * r);
                    m_sprNextCircle->width = size;
                    m_sprNextCircle->height = size;
                } else {
                    GOU::SafeSetActive(m_sprNextCircle.Get(), false);
                }
            }
            break;
        case AreaState::Decrease:
        case AreaState::Stop:
            if (remembered != AreaState::Decrease) {
                GOU::SafeSetActive(m_objSpawnTime.Get(), false);
                GOU::SafeSetActive(m_objNextMoveTime.Get(), false);
            }
            break;
        default:
            break;
    }
    // The stored centre is applied while the marker is shown, including frames in which the state
    // did not change and no circle was fetched.
    if (m_sprNextCircle && m_sprNextCircle->GetGameObject()->ActiveSelf())
        m_sprNextCircle->GetTransform()->SetLocalPosition(m_CircleCenterPos);
    // Stored last, since the cases above compare against the previous frame's state. The early
    // returns skip it, so a state first met later still counts as new.
    remembered = state;
}

void UIMinimap::OnEventInteractionObject(const sim::EventInteractionObject& interaction) {
    if (interaction.InteractionType != sim::QInteractionType::Box ||
        interaction.InteractionState != sim::QInteractionState::Complete)
        return;
    IHudMatchSource& match = IHudMatchSource::Get();
    const std::vector<IItemBoxView*> boxes = match.GetItemBoxObject(interaction.roomID);
    if (boxes.empty()) return;
    // The box from the event counts as opened whatever it reports itself. A single other closed
    // box in the room keeps the icon.
    for (const IItemBoxView* box : boxes)
        if (box && box->SelfEntity() != interaction.InteractionEntity && !box->IsOpenChest()) return;
    // A nonzero setting keeps the icons of emptied rooms on the map; the monster handler has a
    // matching setting.
    if (match.GetCommonConfigInt("IsShowEmptyChestOnMap") != 0) return;
    if (auto it = m_dicBoxIcons.find(interaction.roomID); it != m_dicBoxIcons.end())
        GOU::SafeSetActive(it->second.Get(), false);
}

void UIMinimap::OnEventPlayerState(const sim::EventPlayerState& playerState) {
    if (playerState.AgentState != sim::QAgentState::Failed) return;
    IHudMatchSource& match = IHudMatchSource::Get();
    const std::vector<RunPlayerBase*> players = match.ListPlayers();
    const auto dead = std::find_if(players.begin(), players.end(), [&](const RunPlayerBase* p) {
        return p && p->Entity() == playerState.Entity;
    });
    // The event may concern any player, so an unlisted entity or one that is not a monster ends
    // here.
    if (dead == players.end() || !IsMonster(*dead)) return;
    const std::uint8_t roomID = (*dead)->RoomID();
    // Another living monster in the room keeps the icon. The failed one is in this list too, so
    // its icon goes only if its own state no longer reads Alive.
    for (const RunPlayerBase* other : players)
        if (IsMonster(other) && other->RoomID() == roomID && other->AgentState() == sim::QAgentState::Alive)
            return;
    if (match.GetCommonConfigInt("IsShowDeadMonsterOnMap") != 0) return;
    if (auto it = m_dicMonsterIcons.find(roomID); it != m_dicMonsterIcons.end())
        GOU::SafeSetActive(it->second.Get(), false);
}

void UIMinimap::Clear() {
    // The routine stops before the icons it works with are destroyed.
    UtilCoroutine::ClearCoroutine(m_updateRoutine, this);
    m_ActivatedRoom = nullptr;
    m_listVisitedRoom.clear();
    // Allows Create to run again. The scale and centres need no reset, as Create sets them anew
    // from its rooms.
    m_isCreated = false;
    for (auto* icons : {&m_dicMonsterIcons, &m_dicBoxIcons}) {
        for (auto& [room, icon] : *icons)
            engine::Object::Destroy(icon.Get());
        icons->clear();
    }
    for (const auto& room : m_listRooms)
        if (room) engine::Object::Destroy(room->ObjSelf());
    // The references are dropped after their objects are destroyed, so FindRoom cannot meet icons
    // of the previous map.
    m_listRooms.clear();
    m_isRestirctedInited = false;
    m_CircleCenterPos = engine::Vector3::Zero();
}

// Builds the tree that Awake reads by path. The order of nesting matters: icons and the restricted
// area sit under MovePointer and scroll, while the arrow sits directly under Root and stays in the
// middle.
void UIMinimap::BuildTemplate(engine::GameObject& root) {
    constexpr float half = kMapSize / 2.0f;
    ui::UIPanel* panel = ui::build::Panel(root, 20);
    panel->clipping = ui::UIPanel::Clipping::SoftClip;
    panel->baseClipRegion = {0, 0, kMapSize, kMapSize};
    menu::Box(root, "Back", {0, 0, 0}, kMapSize, kMapSize, 0, engine::Color(0.1f, 0.14f, 0.2f, 1));
    engine::GameObject* edges = ui::build::Child(root, "Edges");
    ui::build::Child(*edges, "Up", {0, half, 0});
    ui::build::Child(*edges, "Right", {half, 0, 0});
    ui::build::Child(*edges, "Bottom", {0, -half, 0});
    ui::build::Child(*edges, "Left", {-half, 0, 0});
    menu::Box(root, "NotInitialized", {0, 0, 0}, kMapSize - 20, kMapSize - 20, 1,
              engine::Color(0.3f, 0.3f, 0.3f, 1));

    engine::GameObject* live = ui::build::Child(root, "Root");
    engine::GameObject* move = ui::build::Child(*live, "MovePointer");
    engine::GameObject* restrict = ui::build::Child(*move, "Restrict");
    ui::UIPanel* area = ui::build::Panel(*restrict, 21);
    area->clipping = ui::UIPanel::Clipping::SoftClip;
    // Far larger than the 240-wide map, because only the part inside the panel's clip region
    // shows; UpdateFrame sizes and moves that region, not this box.
    menu::Box(*restrict, "Area", {0, 0, 0}, 4000, 4000, 0, engine::Color(0.35f, 0.6f, 0.9f, 1));
    engine::GameObject* icons = ui::build::Child(*move, "Icons");
    ui::UISprite* room =
        menu::Box(*icons, "Room", {0, 0, 0}, 47, 47, 2, engine::Color(0.85f, 0.85f, 0.9f, 1));
    room->spriteName(UIMinimapRoom::NOTVISIT_BG_SPR_NAME);
    room->GetGameObject()->AddComponent<UIMinimapRoom>();
    for (const char* name : {"MonsterIcon", "BoxIcon"}) {
        auto* icon = ui::build::Child(*icons, name)->AddComponent<ui::UITexture>();
        icon->width = 20;
        icon->height = 20;
        icon->depth = 3;
    }
    menu::Box(*icons, "NextCircle", {0, 0, 0}, 10, 10, 4, engine::Color(1, 1, 1, 1))
        ->GetGameObject()
        ->SetActive(false);
    engine::GameObject* arrow = ui::build::Child(*live, "Arrow");
    menu::Box(*arrow, "Head", {0, 8, 0}, 10, 16, 6, engine::Color(1.0f, 0.85f, 0.1f, 1));
    // Hidden until StartIngame, while the placeholder stands in for it.
    live->SetActive(false);

    // With half = 120 the timers sit at y = -140 and -165, below the map's lower edge at -120.
    for (const auto& [name, y] :
         {std::pair{"SpawnTime", -half - 20}, std::pair{"NextMoveTime", -half - 45}}) {
        engine::GameObject* timer = ui::build::Child(root, name, {0, y, 0});
        ui::build::Label(*timer, "Label", {0, 0, 0}, 200, 22, 7);
        timer->SetActive(false);
    }
    root.AddComponent<UIMinimap>();
}

}  // namespace client
