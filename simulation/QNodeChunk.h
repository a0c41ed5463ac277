/*
 * Holds one room's risk grid as plain frame state, with the nodes in a separate frame-heap list
 * reached through a handle. Fields names the members one after another for a visitor, while
 * hashing and serializing are handed the whole struct.
 */
#pragma once
// A room's risk grid: the node counts, the nodes and the grid's geometry.

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"
#include "simulation/QNodeData.h"

namespace sim {

struct QNodeChunk {
    static constexpr int32_t HASH_START = 191;

    int32_t HorizontalNodesCount{};
    int32_t VerticalNodesCount{};
    // Just the handle lives here, so copying the struct copies the reference and both copies name
    // the same node list.
    ListPtr<QNodeData> ListNodesPtr{};
    FP HalfRoomHeight{};
    FP HalfRoomWidth{};
    FP NodeHeight{};
    FP NodeWidth{};
    FPVector3 RoomCenterPos{};

    // The frame-heap handles, by the names without the suffix.
    ListPtr<QNodeData>& ListNodes() { return ListNodesPtr; }
    const ListPtr<QNodeData>& ListNodes() const { return ListNodesPtr; }

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        // A member added to the struct needs its own line here, or visitors won't see it.
        v("HorizontalNodesCount", self.HorizontalNodesCount);
        v("VerticalNodesCount", self.VerticalNodesCount);
        v("ListNodesPtr", self.ListNodesPtr);
        v("HalfRoomHeight", self.HalfRoomHeight);
        v("HalfRoomWidth", self.HalfRoomWidth);
        v("NodeHeight", self.NodeHeight);
        v("NodeWidth", self.NodeWidth);
        v("RoomCenterPos", self.RoomCenterPos);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<QNodeChunk*>(p), s);
    }
};

}  // namespace sim
