#pragma once
// The rooms of a match, answered by room id (a byte, rooms from 1, 0 for none):
// - the room registry and layout: room entities, markers and doors found on the map, unused rooms
//   removed, the used ones placed on their grid cells with the doors that lead nowhere closed;
// - the occupancy registry: which agents and active balls are in each room, in frame-heap lists
//   rebuilt at the start of every tick of the playing states, and the two player counts;
// - the risk grid of each room, which the bots read to find a place where nobody is.
// The registry lives in the run context (it is built once per run), the lists and grids in the frame.

#include <cstdint>
#include <span>
#include <vector>

#include "simulation/Enums.h"
#include "simulation/Fields.h"
#include "simulation/QNodeChunk.h"

namespace sim {

class Frame;
struct Agent;
struct Ball;
struct MapInfo;
struct RoomInfo;
struct RoomRegistry;

class RoomCheck {
public:
    // Node number meaning no node.
    static constexpr uint8_t NO_NODE = 255;
    static constexpr int32_t ROOM_AGENTS_CAPACITY = 16;
    static constexpr int32_t ROOM_BALLS_CAPACITY = 25;
    static constexpr int32_t ROOM_CHUNKS_CAPACITY = 25;

    static RoomRegistry& Registry(Frame& f);

    // ---- Registry and layout ----
    // Builds the registry from the map's components and lays the rooms out on the match's grid.
    static void InitRoomInfo(Frame& f);
    static EntityRef GetRoomInfoEntity(Frame& f, uint8_t roomId);
    static RoomInfo* GetRoomInfo(Frame& f, uint8_t roomId);
    static int32_t GetPlayerSpanwPointCount(Frame& f, uint8_t roomId);
    // The start point of the room's next match start (the room's spawn index cycles), or none.
    static EntityRef GetRandomPlayerSpawnPointEntity(Frame& f, uint8_t roomId);
    // The first spawn point with index 1 for a bot, 0 for anyone else; none when nothing matches.
    static EntityRef GetTutorialPlayerSpawnPointEntity(Frame& f, uint8_t roomId, const Agent& agent);
    // The arrival point of the room for a character coming in through the given side, or none.
    static EntityRef GetPlayerSpawnPointEntity(Frame& f, uint8_t roomId, QMoveRoomType side);
    static EntityRef GetBallSpawnPoint(Frame& f, uint8_t roomId);
    static int32_t GetItemBoxSpanwPointCount(Frame& f, uint8_t roomId);
    static const std::vector<EntityRef>* GetItemBoxSpawnPointEntity(Frame& f, uint8_t roomId);
    static const std::vector<EntityRef>* GetTeleportRoomEntity(Frame& f, uint8_t roomId);
    // The grid offset between two rooms' cells; false with (0, 0) when either has no map row.
    static bool GetDiffIndex(Frame& f, uint8_t fromRoomId, uint8_t toRoomId, int32_t& x, int32_t& z);
    static void CalculateRestrictedArea(Frame& f, uint8_t maxX, uint8_t maxY, FP roomSize);
    static bool NeedToMoveRestriced(Frame& f);
    // The room nearest the restricted area's centre, 0 when there is none.
    static uint8_t GetReststricSafeArea(Frame& f);
    // Places every room of the rows with its markers and doors; updates the largest cell and the
    // room size.
    static void CalculateRoom(Frame& f, const std::vector<MapInfo>& rows, uint8_t& maxX, uint8_t& maxY,
                              FP& roomSize);

    // ---- Occupancy ----
    static void Initialize(Frame& f);
    static void Deinitialize(Frame& f);
    static void ClearRoomCheck(Frame& f);
    static void UpdateRoomCheck(Frame& f);
    // Empties the agent list of every room.
    static void ClearPlayer(Frame& f);
    // Room 0 empties the ball lists of every room.
    static void ClearBalls(Frame& f, uint8_t roomId);
    // Recounts the players; with `updateList` the per-room agent lists are refilled too.
    static void CheckRoomPlayer(Frame& f, bool updateList);
    static void CheckRoomBall(Frame& f);
    static void AddRoomAgents(Frame& f, uint8_t roomId, EntityRef entity);
    static void AddRoomBall(Frame& f, uint8_t roomId, EntityRef entity);
    static void RemoveRoomAgents(Frame& f, uint8_t roomId, EntityRef entity);
    static void RemoveRoomBall(Frame& f, uint8_t roomId, EntityRef entity);
    static void ChangeRoomAgent(Frame& f, EntityRef entity, uint8_t previousRoomId, uint8_t newRoomId);
    // The room's agents in list order; valid until the list changes.
    static std::span<const EntityRef> GetRoomPlayers(Frame& f, uint8_t roomId);
    static bool IsRoomPlayer(Frame& f, uint8_t roomId, EntityRef entity);
    static bool IsAliveRoomAgents(Frame& f, uint8_t roomId);
    // With `checkTeam` all the listed monsters count as one side.
    static int32_t GetAliveRoomAgents(Frame& f, uint8_t roomId, bool checkTeam, bool onlyAlive);
    // Whether the room holds more than one living side (the monsters being one side).
    static bool CheckRoomNeedBall(Frame& f, uint8_t roomId);
    static std::span<const EntityRef> GetListRoomBall(Frame& f, uint8_t roomId);
    static bool IsAliveRoomBalls(Frame& f, uint8_t roomId);
    // The first ball of the room whose aim at target equals isTarget (any ball for a none target).
    static Ball* GetRoomBall(Frame& f, uint8_t roomId, EntityRef target, bool isTarget);
    // The first ball of the room that chases somebody.
    static Ball* GetRoomBall(Frame& f, uint8_t roomId);

    // ---- Risk grid ----
    // Builds the room's grid, replacing an existing one. A grid with a node size of 0 or more nodes
    // than a node number holds is refused, with a log line.
    static void CreateArea(Frame& f, uint8_t roomId, FPVector3 centre, FP width, FP height, FP nodeWidth,
                           FP nodeHeight);
    // Frees every grid and the grid map.
    static void ClearArea(Frame& f);
    static void ClearArea(Frame& f, uint8_t roomId);
    static void ResetArea(Frame& f);
    // Adds an agent's risk pattern around the node under the transform.
    static void UpdateArea(Frame& f, uint8_t roomId, const Transform3D& transform);
    static void SetNodeData(Frame& f, QNodeChunk& grid, int32_t column, int32_t row, int32_t value,
                            int32_t size, int32_t decrease);
    static void GetNodeCoordIndex(const QNodeChunk& grid, FPVector3 position, int32_t& column, int32_t& row);
    // The node number of a cell, -1 outside the grid.
    static int32_t GetNodeIndex(const QNodeChunk& grid, int32_t column, int32_t row);
    // A point in the node (its centre, or a random point); the far-away marker when there is none.
    static FPVector3 GetNodePos(Frame& f, uint8_t roomId, uint8_t node, bool random);
    // A least-risk node near the position for a running bot, marked with the pattern when value > 0;
    // NO_NODE when there is none.
    static uint8_t GetLeastRiskNodeIndex(Frame& f, uint8_t roomId, FPVector3 position, int32_t value,
                                         int32_t size, int32_t decrease);
    static QNodeChunk* GetArea(Frame& f, uint8_t roomId);
};

}  // namespace sim
