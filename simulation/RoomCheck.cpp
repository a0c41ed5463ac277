// The room registry and layout of RoomCheck: built from the map's room, door and marker components
// at the start of the run, then answering lookups by room id.
#include "simulation/RoomCheck.h"

#include <string>

#include "platform/lockstep/EntityPrototypeSystem.h"
#include "simulation/Agent.h"
#include "simulation/DynamicCreateObject.h"
#include "simulation/Frame.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/RestrictedArea.h"
#include "simulation/RoomRegistry.h"

namespace sim {

namespace {

// The asset is looked up through the reference in the runtime config on each call and may be null;
// InitRoomInfo and GetDiffIndex test the result before they use it.
const GamePlaySettings* SettingsOf(Frame& f) {
    return f.Assets.GamePlaySettings(f.RuntimeConfig().GamePlaySettings);
}

// Registers each component's entity in the list of its room, in component order.
template <class T>
void FillLists(Frame& f, RoomIdMap<std::vector<EntityRef>>& lists) {
    // Clearing first lets InitRoomInfo run again without listing an entity twice. Rooms without a
    // component of this type get no entry, so a later Find returns null for them.
    lists.Clear();
    f.ForEach<T>([&](EntityRef entity, T& c) { lists[c.RoomID].push_back(entity); });
}

// Takes a room's markers out of the match together with their registry entry. Entities are
// destroyed from the last to the first, and the key is removed last because the list lives inside
// the map entry. An id without a list is accepted.
void DestroyList(Frame& f, RoomIdMap<std::vector<EntityRef>>& lists, uint8_t roomId) {
    if (std::vector<EntityRef>* list = lists.Find(roomId)) {
        for (auto it = list->rbegin(); it != list->rend(); ++it)
            f.Destroy(*it);
        list->clear();
    }
    lists.Remove(roomId);
}

// Linear search that returns the first row with the id, or null. The pointer goes into the given
// vector, so it holds only while that vector is unchanged. A null answer is what marks a room as
// unused in InitRoomInfo.
const MapInfo* FindRow(const std::vector<MapInfo>& rows, uint8_t roomId) {
    for (const MapInfo& row : rows)
        if (row.RoomID == roomId) return &row;
    return nullptr;
}

}  // namespace

// The registry belongs to the run, not to the frame's component data, so the reference stays
// shared by every caller during the run.
RoomRegistry& RoomCheck::Registry(Frame& f) {
    return f.Run().Rooms;
}

// The order matters: register the markers and rooms, remove the rooms without a map row, lay out
// what is left, then count it. Without settings nothing is touched, and the registry keeps
// whatever it held.
void RoomCheck::InitRoomInfo(Frame& f) {
    const GamePlaySettings* settings = SettingsOf(f);
    if (!settings) return;
    RoomRegistry& registry = Registry(f);

    FillLists<PlayerSpawnPoint>(f, registry.DicPlayerSpawnPoints);
    FillLists<TeleportRoom>(f, registry.DicTeleportRoomInfos);

    // Ids to remove are only collected here. The removal waits until the ball and item box points
    // are registered too, as it finds a room's markers through those maps.
    std::vector<uint8_t> deleted;
    registry.DicRoomInfos.Clear();
    f.ForEach<RoomInfo>([&](EntityRef entity, RoomInfo& room) {
        if (registry.DicRoomInfos.Contains(room.RoomID)) {
            f.LogError("????Room....is already????");
        } else if (registry.DicRoomInfos.Count() >= RoomRegistry::MAX_ROOMS) {
            // Room ids and the sweeps over them are bytes: a room beyond the last one that fits is
            // removed from the match like an unused room.
            f.LogError("InitRoomInfo : more than " + std::to_string(RoomRegistry::MAX_ROOMS) +
                       " rooms, room " + std::to_string(room.RoomID) + " removed");
            deleted.push_back(room.RoomID);
            f.Destroy(entity);
            return;
        }
        registry.DicRoomInfos[room.RoomID] = entity;
        // A room is in use when the settings have a map row for its id. Only such rooms are
        // initialized; the others stay registered until the removal loop below destroys them.
        if (FindRow(settings->ListMapInfo, room.RoomID)) {
            room.Initialize(f, entity);
        } else {
            deleted.push_back(room.RoomID);
        }
    });

    registry.DicRoomBallSpawnPoint.Clear();
    f.ForEach<BallSpawnPoint>([&](EntityRef entity, BallSpawnPoint& point) {
        if (registry.DicRoomBallSpawnPoint.Contains(point.RoomID)) f.LogError("????Room....is already????");
        registry.DicRoomBallSpawnPoint[point.RoomID] = entity;
    });
    FillLists<ItemBoxPoint>(f, registry.DicItemBoxSpawnPoints);
    // The groups are copied into the registry, because the removal loop erases rows from them and
    // the settings asset must stay as it is.
    registry.ListRoomGroupDatas = settings->ListRoomGroupData;

    // Each removed room takes its ball point, start points, item boxes, doors and group row with
    // it. A room dropped for exceeding the limit was already destroyed and never registered, so
    // the room lookup finds nothing for it and only its markers are left to remove.
    for (uint8_t roomId : deleted) {
        if (const EntityRef* ball = registry.DicRoomBallSpawnPoint.Find(roomId)) f.Destroy(*ball);
        registry.DicRoomBallSpawnPoint.Remove(roomId);
        DestroyList(f, registry.DicPlayerSpawnPoints, roomId);
        DestroyList(f, registry.DicItemBoxSpawnPoints, roomId);
        DestroyList(f, registry.DicTeleportRoomInfos, roomId);
        if (const EntityRef* room = registry.DicRoomInfos.Find(roomId)) f.Destroy(*room);
        registry.DicRoomInfos.Remove(roomId);
        auto& groups = registry.ListRoomGroupDatas;
        for (auto it = groups.begin(); it != groups.end(); ++it) {
            if (it->RoomIndex == roomId) {
                // Erasing invalidates the iterator, so the loop has to stop here; one group row is
                // removed per deleted id.
                groups.erase(it);
                break;
            }
        }
    }

    uint8_t maxX = 0, maxY = 0;
    // A negative side length is treated as 0. The value is passed on by reference, so
    // CalculateRoom may change it before the restricted area receives it.
    FP roomSize = FP::FromInt(settings->RoomSideLength < 0 ? 0 : settings->RoomSideLength);
    CalculateRoom(f, settings->ListMapInfo, maxX, maxY, roomSize);
    // Must follow CalculateRoom, which finds the largest used column and row. Without restriction
    // data the match gets no restricted area.
    if (!settings->ListRestrictionDatas.empty()) CalculateRestrictedArea(f, maxX, maxY, roomSize);
    // Counted after the removals, so it is the number of rooms kept. It equals the highest room id
    // only when the kept ids run from 1 without gaps: rooms 2, 3 and 7 give 3.
    registry.RoomMax = static_cast<uint8_t>(registry.DicRoomInfos.Count());
}

void RoomCheck::CalculateRoom(Frame& f, const std::vector<MapInfo>& rows, uint8_t& maxX, uint8_t& maxY,
                              FP& roomSize) {
    maxX = 0;
    maxY = 0;
    RoomRegistry& registry = Registry(f);
    // These live outside the loop and are not reset between rows. Within a row the room is handled
    // first, and its markers and doors then receive the same variables.
    FPVector3 oriRoomPos{}, moveRoomPos{};
    FP rate = FP::_1;
    FP ableSideLength{};
    for (const MapInfo& row : rows) {
        RoomInfo* room = GetRoomInfo(f, row.RoomID);
        if (room) {
            // The registry entry can be dereferenced directly, since GetRoomInfo has just found
            // the room through it.
            room->CalculateRoom(f, *registry.DicRoomInfos.Find(row.RoomID), row, oriRoomPos, moveRoomPos,
                                roomSize, rate, ableSideLength);
        }
        if (const EntityRef* ball = registry.DicRoomBallSpawnPoint.Find(row.RoomID)) {
            // Registered entities are looked up again instead of assumed: one that no longer has
            // its component is skipped, here and in the loops below.
            if (const BallSpawnPoint* point = f.TryGet<BallSpawnPoint>(*ball))
                point->CalculateRoom(f, *ball, oriRoomPos, moveRoomPos, roomSize, rate);
        }
        if (const std::vector<EntityRef>* spawns = registry.DicPlayerSpawnPoints.Find(row.RoomID)) {
            for (auto it = spawns->rbegin(); it != spawns->rend(); ++it)
                if (const PlayerSpawnPoint* point = f.TryGet<PlayerSpawnPoint>(*it))
                    point->CalculateRoom(f, *it, oriRoomPos, moveRoomPos, roomSize, rate, ableSideLength);
        }
        if (const std::vector<EntityRef>* chests = registry.DicItemBoxSpawnPoints.Find(row.RoomID)) {
            for (auto it = chests->rbegin(); it != chests->rend(); ++it)
                if (const ItemBoxPoint* point = f.TryGet<ItemBoxPoint>(*it))
                    point->CalculateRoom(f, *it, oriRoomPos, moveRoomPos, roomSize, rate, ableSideLength);
        }
        if (std::vector<EntityRef>* doors = registry.DicTeleportRoomInfos.Find(row.RoomID)) {
            // Going backwards by index allows erasing on the way. With three doors, erasing index
            // 1 moves door 2 into slot 1, which has been visited already, and the loop goes on
            // with 0. The test happens before the decrement, so the unsigned index ends the loop
            // at 0 without wrapping.
            for (size_t i = doors->size(); i-- > 0;) {
                const EntityRef door = (*doors)[i];
                TeleportRoom* teleport = f.TryGet<TeleportRoom>(door);
                if (!teleport) continue;
                // A false result means the door is not kept: its entity is destroyed and it leaves
                // the list, so GetTeleportRoomEntity returns only the doors that remain.
                if (!teleport->CalculateRoom(f, door, row, room, oriRoomPos, moveRoomPos, roomSize)) {
                    f.Destroy(door);
                    doors->erase(doors->begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
        }
        // Every row counts towards the extent, even one whose room does not exist on the map.
        if (row.X > maxX) maxX = row.X;
        if (row.Y > maxY) maxY = row.Y;
    }
}

EntityRef RoomCheck::GetRoomInfoEntity(Frame& f, uint8_t roomId) {
    const EntityRef* entity = Registry(f).DicRoomInfos.Find(roomId);
    return entity ? *entity : EntityRef::None;
}

// Null both for an unregistered id and for a registered entity that has lost its component, so
// callers need one test only.
RoomInfo* RoomCheck::GetRoomInfo(Frame& f, uint8_t roomId) {
    const EntityRef* entity = Registry(f).DicRoomInfos.Find(roomId);
    return entity ? f.TryGet<RoomInfo>(*entity) : nullptr;
}

int32_t RoomCheck::GetPlayerSpanwPointCount(Frame& f, uint8_t roomId) {
    const std::vector<EntityRef>* list = Registry(f).DicPlayerSpawnPoints.Find(roomId);
    return list ? static_cast<int32_t>(list->size()) : 0;
}

// No random number is drawn: the room supplies the index, and the first listed point with that
// index wins. None is returned when no point carries it, even if the room has other points.
EntityRef RoomCheck::GetRandomPlayerSpawnPointEntity(Frame& f, uint8_t roomId) {
    RoomInfo* room = GetRoomInfo(f, roomId);
    const std::vector<EntityRef>* list = Registry(f).DicPlayerSpawnPoints.Find(roomId);
    // Tested before GetStartSpawnIndex is called, so a room without a list does not use up an
    // index of its cycle.
    if (!room || !list) return EntityRef::None;
    const uint8_t index = room->GetStartSpawnIndex();
    for (EntityRef e : *list) {
        const PlayerSpawnPoint* point = f.TryGet<PlayerSpawnPoint>(e);
        if (point && point->SpawnIndex == index) return e;
    }
    return EntityRef::None;
}

EntityRef RoomCheck::GetTutorialPlayerSpawnPointEntity(Frame& f, uint8_t roomId, const Agent& agent) {
    const std::vector<EntityRef>* list = Registry(f).DicPlayerSpawnPoints.Find(roomId);
    if (!list) return EntityRef::None;
    const uint8_t index = agent.AgentType == QAgentType::AI ? 1 : 0;
    for (EntityRef e : *list) {
        const PlayerSpawnPoint* point = f.TryGet<PlayerSpawnPoint>(e);
        if (point && point->SpawnIndex == index) return e;
    }
    return EntityRef::None;
}

// Points are tried in component order, so the first one registered wins when several serve the
// same side.
EntityRef RoomCheck::GetPlayerSpawnPointEntity(Frame& f, uint8_t roomId, QMoveRoomType side) {
    const std::vector<EntityRef>* list = Registry(f).DicPlayerSpawnPoints.Find(roomId);
    if (!list) return EntityRef::None;
    for (EntityRef e : *list) {
        const PlayerSpawnPoint* point = f.TryGet<PlayerSpawnPoint>(e);
        if (point && point->MoveType == side) return e;
    }
    return EntityRef::None;
}

EntityRef RoomCheck::GetBallSpawnPoint(Frame& f, uint8_t roomId) {
    const EntityRef* entity = Registry(f).DicRoomBallSpawnPoint.Find(roomId);
    return entity ? *entity : EntityRef::None;
}

int32_t RoomCheck::GetItemBoxSpanwPointCount(Frame& f, uint8_t roomId) {
    const std::vector<EntityRef>* list = Registry(f).DicItemBoxSpawnPoints.Find(roomId);
    return list ? static_cast<int32_t>(list->size()) : 0;
}

const std::vector<EntityRef>* RoomCheck::GetItemBoxSpawnPointEntity(Frame& f, uint8_t roomId) {
    return Registry(f).DicItemBoxSpawnPoints.Find(roomId);
}

// Null when the room never had a door. A room whose doors were all closed by CalculateRoom keeps
// its entry and gives an empty list, so callers must handle both.
const std::vector<EntityRef>* RoomCheck::GetTeleportRoomEntity(Frame& f, uint8_t roomId) {
    return Registry(f).DicTeleportRoomInfos.Find(roomId);
}

bool RoomCheck::GetDiffIndex(Frame& f, uint8_t fromRoomId, uint8_t toRoomId, int32_t& x, int32_t& z) {
    x = 0;
    z = 0;
    const GamePlaySettings* settings = SettingsOf(f);
    if (!settings) return false;
    const MapInfo* from = FindRow(settings->ListMapInfo, fromRoomId);
    const MapInfo* to = FindRow(settings->ListMapInfo, toRoomId);
    if (!from || !to) return false;
    // Widened to signed values so the offset can be negative: from cell (3, 1) to cell (1, 2)
    // gives x = -2 and z = 1. The map's Y is the world's Z. Two rooms on one cell also give (0,
    // 0), so only the return value tells failure apart.
    x = int32_t{to->X} - from->X;
    z = int32_t{to->Y} - from->Y;
    return true;
}

void RoomCheck::CalculateRestrictedArea(Frame& f, uint8_t maxX, uint8_t maxY, FP roomSize) {
    const DynamicCreateObject* objects =
        f.Assets.DynamicCreateObject(f.RuntimeConfig().DynamicCreateObjectRef);
    // A prototype id of 0 means none is configured; the match then runs without a restricted area.
    if (!objects || objects->RestrictedAreaPrototype.Id == 0) return;
    const EntityRef entity = lockstep::EntityPrototypeSystem::Create(f, objects->RestrictedAreaPrototype);
    if (RestrictedArea* area = f.TryGet<RestrictedArea>(entity))
        area->Initialize(f, entity, maxX, maxY, roomSize);
}

bool RoomCheck::NeedToMoveRestriced(Frame& f) {
    const RestrictedArea* area = f.TryGet<RestrictedArea>(f.Global->RestrictedAreaEntity);
    return area && area->AreaState != QRestrictedAreaState::None;
}

uint8_t RoomCheck::GetReststricSafeArea(Frame& f) {
    RestrictedArea* area = f.TryGet<RestrictedArea>(f.Global->RestrictedAreaEntity);
    if (!area) return 0;
    // The centre is a marker for "not set" when all three components are -32768; a match in that
    // state has no nearest room.
    const FPVector3 centre = area->GetCenterPos(f);
    const FP unset = FP::FromInt(-32768);
    if (centre.X == unset && centre.Y == unset && centre.Z == unset) return 0;
    FP best = FP::UseableMax;
    uint8_t result = 0;
    for (const auto& [roomId, entity] : Registry(f).DicRoomInfos) {
        const RoomInfo* room = f.TryGet<RoomInfo>(entity);
        if (!room) continue;
        // Squared distances order the rooms as real ones would, without a root. The strict
        // comparison keeps the first room on a tie: squared distances 9, 4, 4 select the second
        // room visited.
        const FP d = FPVector3::DistanceSquared(room->CurrPosition, centre);
        if (d < best) {
            best = d;
            result = roomId;
        }
    }
    return result;
}

}  // namespace sim
