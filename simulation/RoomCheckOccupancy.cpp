// The occupancy registry of RoomCheck: per-room lists of agents and active balls in the frame heap,
// rebuilt at the start of every tick of the playing states, and the two player counts.
#include "simulation/Agent.h"
#include "simulation/Ball.h"
#include "simulation/Frame.h"
#include "simulation/QListEntity.h"
#include "simulation/RoomCheck.h"
#include "simulation/RoomRegistry.h"

namespace sim {

namespace {

using RoomLists = lockstep::QDictionary<uint8_t, QListEntity>;

// Makes a typed view of the dictionary behind the heap pointer. The pointer must not be none, so
// callers test it first.
RoomLists ListsOf(Frame& f, lockstep::Ptr& map) {
    return f.ResolveDictionary<uint8_t, QListEntity>(map);
}

// Null stands for a missing map as well as for a room without an entry. Otherwise the pointer
// leads into the dictionary, and changes made through it reach the stored list.
QListEntity* FindList(Frame& f, lockstep::Ptr& map, uint8_t roomId) {
    if (map.IsNone()) return nullptr;
    return ListsOf(f, map).GetPointer(roomId);
}

// A missing map or room gives an empty span, which lets callers loop without a test of their own.
std::span<const EntityRef> ListOf(Frame& f, lockstep::Ptr& map, uint8_t roomId) {
    QListEntity* list = FindList(f, map, roomId);
    return list ? list->ResolveList(f) : std::span<const EntityRef>{};
}

// Appends unless listed already, making the room's list and map entry on first use.
void AddTo(Frame& f, lockstep::Ptr& map, uint8_t roomId, EntityRef entity) {
    if (map.IsNone()) return;
    if (QListEntity* list = FindList(f, map, roomId)) {
        // An entry can exist without a list behind it, so the list is allocated before anything is
        // added.
        if (list->ListEntitiesPtr.IsNone()) list->AllocateList(f);
        list->AddEntity(f, entity);
        return;
    }
    QListEntity list;
    list.AllocateList(f);
    list.AddEntity(f, entity);
    // Added last, because the dictionary stores the small struct with its heap pointer: the list
    // has to be allocated before the struct is stored, or the entry would hold no list.
    ListsOf(f, map).Add(roomId, list);
}

void RemoveFrom(Frame& f, lockstep::Ptr& map, uint8_t roomId, EntityRef entity) {
    if (QListEntity* list = FindList(f, map, roomId)) list->RemoveEntity(f, entity);
}

void ClearRoom(Frame& f, lockstep::Ptr& map, uint8_t roomId) {
    if (QListEntity* list = FindList(f, map, roomId)) list->ClearList(f);
}

// Empties the lists but keeps the entries, so the next sweep fills existing lists instead of
// allocating again. The reference in the loop is needed to reach the stored entries.
void ClearAll(Frame& f, lockstep::Ptr& map) {
    if (map.IsNone()) return;
    for (auto& entry : ListsOf(f, map))
        entry.Value.ClearList(f);
}

// The lists go first: their pointers are held in the map's entries and could not be reached once
// the map is freed.
void FreeAll(Frame& f, lockstep::Ptr& map) {
    if (map.IsNone()) return;
    for (auto& entry : ListsOf(f, map))
        entry.Value.FreeList(f);
    f.FreeCollection(map);
}

}  // namespace

// Has to run before rooms are filled or grids created, since AddTo and CreateArea silently do
// nothing while their map is none. The pointers are overwritten without freeing what they held, so
// a second call needs a Deinitialize before it.
void RoomCheck::Initialize(Frame& f) {
    Globals& g = *f.Global;
    // The capacities are for map entries, keyed by room id; they do not limit how many balls or
    // agents one room lists.
    static_cast<lockstep::Ptr&>(g.DicRoomBallPtr) =
        f.AllocateDictionary<uint8_t, QListEntity>(ROOM_BALLS_CAPACITY);
    static_cast<lockstep::Ptr&>(g.DicRoomAgentsPtr) =
        f.AllocateDictionary<uint8_t, QListEntity>(ROOM_AGENTS_CAPACITY);
    static_cast<lockstep::Ptr&>(g.DicRoomChunkPtr) =
        f.AllocateDictionary<uint8_t, QNodeChunk>(ROOM_CHUNKS_CAPACITY);
}

void RoomCheck::Deinitialize(Frame& f) {
    FreeAll(f, f.Global->DicRoomBallPtr);
    FreeAll(f, f.Global->DicRoomAgentsPtr);
    ClearArea(f);
}

// Belongs before UpdateRoomCheck in a tick. The sweeps there only add, so without this an entity
// that changed room would stay listed in its old room as well. Grids keep their nodes and lose
// only their risk values.
void RoomCheck::ClearRoomCheck(Frame& f) {
    ClearPlayer(f);
    ClearBalls(f, 0);
    ResetArea(f);
}

void RoomCheck::UpdateRoomCheck(Frame& f) {
    CheckRoomPlayer(f, true);
    CheckRoomBall(f);
}

// The per-tick sweeps empty every room's list, not only those of the room ids 1 to RoomMax: when the
// match's grid keeps rooms whose ids are not contiguous (a part of a larger map), a room above RoomMax
// would otherwise keep agents and balls that have left it. For contiguous ids this is the same sweep.
void RoomCheck::ClearPlayer(Frame& f) {
    ClearAll(f, f.Global->DicRoomAgentsPtr);
}

void RoomCheck::ClearBalls(Frame& f, uint8_t roomId) {
    if (roomId != 0) {
        ClearRoom(f, f.Global->DicRoomBallPtr, roomId);
        return;
    }
    ClearAll(f, f.Global->DicRoomBallPtr);
}

// Monsters are listed in their room but enter neither count, and failed agents are counted but not
// listed. Three active players, one failed player and two monsters give 3 alive and a maximum of
// 4, with five entities listed.
void RoomCheck::CheckRoomPlayer(Frame& f, bool updateList) {
    uint8_t alive = 0;
    uint8_t failed = 0;
    f.ForEach<Agent>([&](EntityRef entity, Agent& agent) {
        const bool monster = agent.AgentType == QAgentType::Monster;
        if (agent.AgentState == QAgentState::Failed) {
            if (!monster) ++failed;
            return;
        }
        if (updateList) AddRoomAgents(f, agent.RoomID, entity);
        // Counts every player state other than Failed, which is wider than the Alive state tested
        // in GetAliveRoomAgents.
        if (!monster) ++alive;
    });
    f.Global->CurrAlivePlayerCount = alive;
    f.Global->CurrMaxPlayerCount = static_cast<uint8_t>(alive + failed);
}

void RoomCheck::CheckRoomBall(Frame& f) {
    f.ForEach<Ball>([&](EntityRef entity, Ball& ball) {
        // Inactive balls are left out, so the ball queries below do not see them until a sweep
        // finds them active.
        if (ball.IsActiveBall) AddRoomBall(f, ball.RoomID, entity);
    });
}

void RoomCheck::AddRoomAgents(Frame& f, uint8_t roomId, EntityRef entity) {
    AddTo(f, f.Global->DicRoomAgentsPtr, roomId, entity);
}

void RoomCheck::AddRoomBall(Frame& f, uint8_t roomId, EntityRef entity) {
    AddTo(f, f.Global->DicRoomBallPtr, roomId, entity);
}

void RoomCheck::RemoveRoomAgents(Frame& f, uint8_t roomId, EntityRef entity) {
    RemoveFrom(f, f.Global->DicRoomAgentsPtr, roomId, entity);
}

void RoomCheck::RemoveRoomBall(Frame& f, uint8_t roomId, EntityRef entity) {
    RemoveFrom(f, f.Global->DicRoomBallPtr, roomId, entity);
}

// Moves an agent between lists at once, without waiting for the next sweep. The agent's own RoomID
// is not written here; the caller must keep it in step, because the next CheckRoomPlayer files the
// agent by that field.
void RoomCheck::ChangeRoomAgent(Frame& f, EntityRef entity, uint8_t previousRoomId, uint8_t newRoomId) {
    RemoveRoomAgents(f, previousRoomId, entity);
    AddRoomAgents(f, newRoomId, entity);
}

std::span<const EntityRef> RoomCheck::GetRoomPlayers(Frame& f, uint8_t roomId) {
    return ListOf(f, f.Global->DicRoomAgentsPtr, roomId);
}

bool RoomCheck::IsRoomPlayer(Frame& f, uint8_t roomId, EntityRef entity) {
    for (EntityRef e : GetRoomPlayers(f, roomId))
        if (e == entity) return true;
    return false;
}

// Answers from the list alone and reads no agent state: whoever is listed counts, including an
// agent that is neither Alive nor Failed.
bool RoomCheck::IsAliveRoomAgents(Frame& f, uint8_t roomId) {
    return !GetRoomPlayers(f, roomId).empty();
}

int32_t RoomCheck::GetAliveRoomAgents(Frame& f, uint8_t roomId, bool checkTeam, bool onlyAlive) {
    const std::span<const EntityRef> list = GetRoomPlayers(f, roomId);
    const int32_t count = static_cast<int32_t>(list.size());
    if (!checkTeam) {
        if (!onlyAlive) return count;
        int32_t alive = 0;
        for (EntityRef e : list) {
            const Agent* agent = f.TryGet<Agent>(e);
            // Only the exact Alive state counts here, and an entity without an Agent component is
            // skipped.
            if (agent && agent->AgentState == QAgentState::Alive) ++alive;
        }
        return alive;
    }
    int32_t monsters = 0;
    for (EntityRef e : list) {
        const Agent* agent = f.TryGet<Agent>(e);
        if (!agent || agent->AgentType != QAgentType::Monster) continue;
        if (onlyAlive && agent->AgentState != QAgentState::Alive) continue;
        ++monsters;
    }
    // The counted monsters collapse into one side: five listed agents with three monsters give 5 -
    // 3 + 1 = 3. When no monster was counted, no side is added and the list size stands.
    return monsters > 0 ? count - monsters + 1 : count;
}

// Three living monsters alone make one side and give false; one monster and one player make two
// and give true, as do two players. Agents that are listed but not Alive add no side.
bool RoomCheck::CheckRoomNeedBall(Frame& f, uint8_t roomId) {
    bool livingMonster = false;
    int32_t livingOthers = 0;
    for (EntityRef e : GetRoomPlayers(f, roomId)) {
        const Agent* agent = f.TryGet<Agent>(e);
        if (!agent || agent->AgentState != QAgentState::Alive) continue;
        if (agent->AgentType == QAgentType::Monster) {
            livingMonster = true;
        } else {
            ++livingOthers;
        }
    }
    return (livingMonster ? 1 : 0) + livingOthers > 1;
}

std::span<const EntityRef> RoomCheck::GetListRoomBall(Frame& f, uint8_t roomId) {
    return ListOf(f, f.Global->DicRoomBallPtr, roomId);
}

bool RoomCheck::IsAliveRoomBalls(Frame& f, uint8_t roomId) {
    return !GetListRoomBall(f, roomId).empty();
}

Ball* RoomCheck::GetRoomBall(Frame& f, uint8_t roomId, EntityRef target, bool isTarget) {
    for (EntityRef e : GetListRoomBall(f, roomId)) {
        Ball* ball = f.TryGet<Ball>(e);
        if (!ball) continue;
        // With isTarget false the first ball not aimed at the target is returned, which includes a
        // ball that has no target at all. A none target makes isTarget irrelevant.
        if (target == EntityRef::None || (ball->TargetEntity == target) == isTarget) return ball;
    }
    return nullptr;
}

// Takes the first ball with any target; balls aimed at nobody are passed over, and null means no
// listed ball is chasing.
Ball* RoomCheck::GetRoomBall(Frame& f, uint8_t roomId) {
    for (EntityRef e : GetListRoomBall(f, roomId)) {
        Ball* ball = f.TryGet<Ball>(e);
        if (ball && ball->TargetEntity != EntityRef::None) return ball;
    }
    return nullptr;
}

}  // namespace sim
