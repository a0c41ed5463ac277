#pragma once
// A handle on one frame-heap list of entity references (the agents or balls of a room).

#include <cstdint>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

struct QListEntity {
    static constexpr int32_t HASH_START = 193;

    ListPtr<EntityRef> ListEntitiesPtr{};

    // The frame-heap handles, by the names without the suffix.
    ListPtr<EntityRef>& ListEntities() { return ListEntitiesPtr; }
    const ListPtr<EntityRef>& ListEntities() const { return ListEntitiesPtr; }

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("ListEntitiesPtr", self.ListEntitiesPtr);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<QListEntity*>(p), s);
    }
};

}  // namespace sim
