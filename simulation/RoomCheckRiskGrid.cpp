// The risk grids of RoomCheck: one grid of square nodes over each room's playable floor, in the frame
// heap. Risk values are reset at the start of every playing tick, raised around every living agent
// and around the nodes that running bots choose.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/lockstep/Transform3D.h"
#include "simulation/Frame.h"
#include "simulation/RoomCheck.h"
#include "simulation/RoomRegistry.h"

namespace sim {

namespace {

using lockstep::FPMath;

// Every component at the largest usable value: "no place found".
const FPVector3 kFarAway{FP::UseableMax, FP::UseableMax, FP::UseableMax};

// Node numbers are bytes and 255 means none, so a grid holds at most 255 nodes.
constexpr int64_t kMaxNodes = 255;

// The span points at the list's storage in the frame heap, not at the local view, so it can be
// returned. It holds until the list is freed. A missing or empty list gives an empty span.
std::span<QNodeData> NodesOf(Frame& f, QNodeChunk& grid) {
    if (grid.ListNodesPtr.IsNone()) return {};
    lockstep::QList<QNodeData> nodes = f.List(grid.ListNodesPtr);
    if (nodes.Count() == 0) return {};
    return {nodes.begin(), static_cast<size_t>(nodes.Count())};
}

lockstep::QDictionary<uint8_t, QNodeChunk> GridsOf(Frame& f) {
    return f.ResolveDictionary<uint8_t, QNodeChunk>(f.Global->DicRoomChunkPtr);
}

void AddRisk(QNodeData& node, int64_t value) {
    // The sum is made in unsigned arithmetic, so it wraps on overflow, where a signed sum would be
    // undefined. Negative amounts still work: 10 plus -3 wraps round to 7.
    node.RiskValue =
        static_cast<int32_t>(static_cast<uint32_t>(node.RiskValue) + static_cast<uint32_t>(value));
}

// The cell under a position, not clamped to the grid.
void CellOf(const QNodeChunk& grid, FPVector3 position, int32_t& column, int32_t& row) {
    // The centre minus half the size is the corner where cell (0, 0) starts.
    const FP left = grid.RoomCenterPos.X - grid.HalfRoomWidth;
    const FP bottom = grid.RoomCenterPos.Z - grid.HalfRoomHeight;
    // Floor keeps positions before the corner out of cell 0. With centre 10, half width 5 and node
    // width 2 the corner is 5: X = 8.5 gives 1.75 and column 1, X = 4 gives -0.5 and column -1. A
    // node size of 0 must not get here; CreateArea refuses it.
    column = FPMath::Floor((position.X - left) / grid.NodeWidth).AsInt();
    row = FPMath::Floor((position.Z - bottom) / grid.NodeHeight).AsInt();
}

bool InGrid(const QNodeChunk& grid, int32_t column, int32_t row) {
    return column >= 0 && column < grid.HorizontalNodesCount && row >= 0 && row < grid.VerticalNodesCount;
}

}  // namespace

QNodeChunk* RoomCheck::GetArea(Frame& f, uint8_t roomId) {
    if (f.Global->DicRoomChunkPtr.IsNone()) return nullptr;
    return GridsOf(f).GetPointer(roomId);
}

// Does nothing until Initialize has made the map. The old grid is freed before the new size is
// checked, so a refused grid leaves the room with none and GetArea returns null.
void RoomCheck::CreateArea(Frame& f, uint8_t roomId, FPVector3 centre, FP width, FP height, FP nodeWidth,
                           FP nodeHeight) {
    if (f.Global->DicRoomChunkPtr.IsNone()) return;
    ClearArea(f, roomId);

    if (nodeWidth == FP::Zero || nodeHeight == FP::Zero) {
        f.LogError("CreateArea : room " + std::to_string(roomId) + " has a node size of 0, no risk grid");
        return;
    }
    QNodeChunk grid;
    grid.HalfRoomWidth = width / 2;
    grid.HalfRoomHeight = height / 2;
    grid.NodeWidth = nodeWidth;
    grid.NodeHeight = nodeHeight;
    grid.RoomCenterPos = centre;
    // Rounded up so the floor is covered to its edge: width 25 with nodes of 2 gives 13 columns,
    // the last reaching 1 beyond the floor.
    const int64_t columns = FPMath::Ceil(width / nodeWidth).AsLong();
    const int64_t rows = FPMath::Ceil(height / nodeHeight).AsLong();
    // The product is formed in 64 bits before narrowing. 15 x 17 = 255 nodes pass with numbers 0
    // to 254, leaving 255 free for NO_NODE; 16 x 16 = 256 are refused.
    if (columns < 0 || rows < 0 || columns * rows > kMaxNodes) {
        f.LogError("CreateArea : room " + std::to_string(roomId) + " would have " + std::to_string(columns) +
                   " x " + std::to_string(rows) + " nodes, more than 255, no risk grid");
        return;
    }
    grid.HorizontalNodesCount = static_cast<int32_t>(columns);
    grid.VerticalNodesCount = static_cast<int32_t>(rows);
    // May be 0 when the room has no width or height. The loop below then does not run, so its
    // division by the column count is never reached.
    const int32_t count = grid.HorizontalNodesCount * grid.VerticalNodesCount;
    grid.ListNodesPtr = f.AllocateList<QNodeData>(count);
    lockstep::QList<QNodeData> nodes = f.List(grid.ListNodesPtr);
    for (int32_t n = 0; n < count; ++n) {
        QNodeData node;
        node.Index = static_cast<uint8_t>(n);
        node.RiskValue = 0;
        // Nodes are numbered row by row. With 13 columns node 17 is column 4 of row 1, and
        // GetNodeIndex leads back with 4 + 1 * 13 = 17. GetNodePos and SetNodeData rely on this
        // order too.
        node.xIndex = n % grid.HorizontalNodesCount;
        node.zIndex = n / grid.HorizontalNodesCount;
        nodes.Add(node);
    }
    // Stored once the nodes are filled in; the stored grid refers to the same heap list.
    GridsOf(f).Set(roomId, grid);
}

// Node lists are freed before the map that holds their pointers. The scratch lists live in the
// run's registry, outside the frame heap, so they are emptied even when there is no map.
void RoomCheck::ClearArea(Frame& f) {
    if (!f.Global->DicRoomChunkPtr.IsNone()) {
        for (auto& entry : GridsOf(f))
            if (!entry.Value.ListNodesPtr.IsNone()) f.FreeList(entry.Value.ListNodesPtr);
        f.FreeCollection(f.Global->DicRoomChunkPtr);
    }
    RoomRegistry& registry = Registry(f);
    registry.s_listTempProcessed.clear();
    registry.s_listTempResult.clear();
}

void RoomCheck::ClearArea(Frame& f, uint8_t roomId) {
    QNodeChunk* grid = GetArea(f, roomId);
    if (!grid) return;
    // Freed while the entry still exists, as the entry holds the pointer to the list. After the
    // removal the grid pointer must not be used.
    if (!grid->ListNodesPtr.IsNone()) f.FreeList(grid->ListNodesPtr);
    GridsOf(f).Remove(roomId);
}

void RoomCheck::ResetArea(Frame& f) {
    if (f.Global->DicRoomChunkPtr.IsNone()) return;
    for (auto& entry : GridsOf(f))
        for (QNodeData& node : NodesOf(f, entry.Value))
            node.RiskValue = 0;
}

// The cell is not clamped: an agent outside the grid still raises the nodes its rings reach.
// Centre value, size and decrease come from the run's AI settings.
void RoomCheck::UpdateArea(Frame& f, uint8_t roomId, const Transform3D& transform) {
    QNodeChunk* grid = GetArea(f, roomId);
    if (!grid) return;
    int32_t column = 0, row = 0;
    CellOf(*grid, transform.Position, column, row);
    const AIDefine& ai = f.Run().AI;
    SetNodeData(f, *grid, column, row, ai.NodePosRiskCenterValue, ai.NodePosRiskSize, ai.NodePosRiskDecrease);
}

void RoomCheck::SetNodeData(Frame& f, QNodeChunk& grid, int32_t column, int32_t row, int32_t value,
                            int32_t size, int32_t decrease) {
    const std::span<QNodeData> nodes = NodesOf(f, grid);
    const int32_t columns = grid.HorizontalNodesCount;
    const int32_t rows = grid.VerticalNodesCount;
    // Cells are indexed straight into the list below, so a list shorter than columns times rows is
    // refused as a whole.
    if (nodes.size() < static_cast<size_t>(columns) * static_cast<size_t>(rows)) return;
    // Beyond this ring every cell of the grid has been reached, so later rings add nothing; the
    // bound keeps a pattern that never weakens (decrease 0) from looping without end.
    const int64_t lastUsefulRing =
        std::max({std::abs(int64_t{column}), std::abs(int64_t{column} - (columns - 1)),
                  std::abs(int64_t{row}), std::abs(int64_t{row} - (rows - 1))});
    for (int64_t ring = 0;; ++ring) {
        // Each ring is weaker by the decrease. Value 10, decrease 4 and size 5 add 10 at the
        // centre, 6 on ring 1 and 2 on ring 2; ring 3 would be -2, so the pattern stops.
        const int64_t add = int64_t{value} - ring * decrease;
        // Each cell at Chebyshev distance `ring` from the centre gains the ring's value once.
        const int64_t j0 = std::max<int64_t>(row - ring, 0), j1 = std::min<int64_t>(row + ring, rows - 1);
        // Both ranges are clipped to the grid. A ring that lies wholly outside ends up with an
        // empty range and adds nothing.
        const int64_t k0 = std::max<int64_t>(column - ring, 0),
                      k1 = std::min<int64_t>(column + ring, columns - 1);
        for (int64_t j = j0; j <= j1; ++j) {
            // The ring's top and bottom rows are filled across. Ring 0 is handled here as well, so
            // the centre does not reach the side-cell step, where both cells would be the same and
            // gain twice.
            if (std::abs(j - row) == ring) {
                for (int64_t k = k0; k <= k1; ++k)
                    AddRisk(nodes[static_cast<size_t>(j * columns + k)], add);
                continue;
            }
            // Between the ring's first and last rows only its two side cells lie on it.
            for (const int64_t k : {column - ring, column + ring}) {
                if (k >= k0 && k <= k1) AddRisk(nodes[static_cast<size_t>(j * columns + k)], add);
            }
        }
        // Tested after the ring is applied, so the centre is raised even with a size of 0 or 1. A
        // size of 3 allows rings 0, 1 and 2.
        if (ring + 1 >= size || int64_t{value} - (ring + 1) * decrease < 0 || ring >= lastUsefulRing) break;
    }
}

// The result may lie outside the grid; GetNodeIndex turns such a cell into -1.
void RoomCheck::GetNodeCoordIndex(const QNodeChunk& grid, FPVector3 position, int32_t& column, int32_t& row) {
    CellOf(grid, position, column, row);
}

int32_t RoomCheck::GetNodeIndex(const QNodeChunk& grid, int32_t column, int32_t row) {
    // Column and row are checked separately, because the sum alone can hide an overrun: with 13
    // columns, column 13 of row 0 would pass for node 13, the first of row 1.
    return InGrid(grid, column, row) ? column + row * grid.HorizontalNodesCount : -1;
}

FPVector3 RoomCheck::GetNodePos(Frame& f, uint8_t roomId, uint8_t node, bool random) {
    const QNodeChunk* grid = GetArea(f, roomId);
    // Also stops a grid without columns before the division below. The node number is not compared
    // with the node count, so it should come from this room's grid.
    if (node == NO_NODE || !grid || grid->HorizontalNodesCount <= 0) return kFarAway;
    const int32_t column = node % grid->HorizontalNodesCount;
    const int32_t row = node / grid->HorizontalNodesCount;
    FP offsetX = grid->NodeWidth / 2;
    FP offsetZ = grid->NodeHeight / 2;
    if (random) {
        // Two draws, X before Z, and only in the random case. Their number and order affect every
        // later draw from the frame's generator.
        offsetX = grid->NodeWidth * f.RNG().Next();
        offsetZ = grid->NodeHeight * f.RNG().Next();
    }
    // With centre 10, half width 5 and node width 2, the middle of column 1 is 10 - 5 + 2 + 1 = 8.
    // The height is that of the room's centre.
    return {grid->RoomCenterPos.X - grid->HalfRoomWidth + grid->NodeWidth * column + offsetX,
            grid->RoomCenterPos.Y,
            grid->RoomCenterPos.Z - grid->HalfRoomHeight + grid->NodeHeight * row + offsetZ};
}

uint8_t RoomCheck::GetLeastRiskNodeIndex(Frame& f, uint8_t roomId, FPVector3 position, int32_t value,
                                         int32_t size, int32_t decrease) {
    QNodeChunk* found = GetArea(f, roomId);
    if (!found || found->ListNodesPtr.IsNone()) return NO_NODE;
    QNodeChunk& grid = *found;
    const std::span<QNodeData> nodes = NodesOf(f, grid);
    // A scratch list kept in the registry to avoid an allocation per call. It still holds the
    // previous call's nodes, so it is cleared first.
    std::vector<int32_t>& candidates = Registry(f).s_listTempResult;
    candidates.clear();
    Registry(f).s_listTempProcessed.clear();

    int32_t least = 0;
    for (size_t n = 0; n < nodes.size(); ++n) {
        // One pass collects all nodes sharing the lowest risk. The empty test makes the first node
        // set the starting value, and a lower one restarts the list: risks 4, 2, 2, 5 leave nodes
        // 1 and 2.
        if (candidates.empty() || nodes[n].RiskValue < least) {
            least = nodes[n].RiskValue;
            candidates.clear();
        }
        if (nodes[n].RiskValue == least) candidates.push_back(static_cast<int32_t>(n));
    }

    int32_t column = 0, row = 0;
    CellOf(grid, position, column, row);
    // Is -1 for a position outside the grid, which matches no candidate, so nothing is excluded
    // then.
    const int32_t own = GetNodeIndex(grid, column, row);
    // Staying put is chosen only when no other node is left.
    if (candidates.size() >= 2) std::erase(candidates, own);

    // Distance in steps along columns and rows from the position's cell, which also works for a
    // cell outside the grid.
    auto distance = [&](int32_t n) {
        const QNodeData& node = nodes[static_cast<size_t>(n)];
        return std::abs(int64_t{node.xIndex} - column) + std::abs(int64_t{node.zIndex} - row);
    };
    int64_t nearest = INT64_MAX;
    for (int32_t n : candidates)
        nearest = std::min(nearest, distance(n));
    // Keeps some choice beyond the very nearest: if the nearest candidate is 1 step away, those up
    // to 4 steps stay. With no candidates the predicate never runs, so adding 3 to the INT64_MAX
    // start value cannot overflow.
    std::erase_if(candidates, [&](int32_t n) { return distance(n) > nearest + 3; });

    const int32_t pick = f.RNG().Next(0, static_cast<int32_t>(candidates.size()));
    if (candidates.empty()) return NO_NODE;
    const QNodeData& chosen = nodes[static_cast<size_t>(candidates[static_cast<size_t>(pick)])];
    // Raising the risk around the chosen node steers the next bot that asks in the same tick to
    // another place. A value of 0 or less only asks and leaves the grid as it was.
    if (value > 0) SetNodeData(f, grid, chosen.xIndex, chosen.zIndex, value, size, decrease);
    return chosen.Index;
}

}  // namespace sim
