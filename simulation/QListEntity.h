#pragma once
// A handle on one frame-heap list of entity references (the agents or balls of a room). Lists keep
// insertion order, hold an entity at most once and close the gap on removal.

#include <cstdint>
#include <span>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;

struct QListEntity {
    static constexpr int32_t HASH_START = 193;
    static constexpr int32_t DEFAULT_CAPACITY = 8;

    ListPtr<EntityRef> ListEntitiesPtr{};

    // The frame-heap handles, by the names without the suffix.
    ListPtr<EntityRef>& ListEntities() { return ListEntitiesPtr; }
    const ListPtr<EntityRef>& ListEntities() const { return ListEntitiesPtr; }

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("ListEntitiesPtr", self.ListEntitiesPtr);
    }

    int32_t GetHashCode() const { return ComputeHash(*this); }

    void AllocateList(Frame& f, int32_t capacity = DEFAULT_CAPACITY);
    // Frees the list when there is one and sets the reference to none.
    void FreeList(Frame& f);
    bool IsContain(Frame& f, EntityRef entity);
    // The new count; 0 when there is no list or the entity is listed already.
    int32_t AddEntity(Frame& f, EntityRef entity);
    // The new count; -1 when there is no list, the list is empty or does not hold the entity.
    int32_t RemoveEntity(Frame& f, EntityRef entity);
    static int32_t RemoveEntity(Frame& f, ListPtr<EntityRef>& list, EntityRef entity);
    // Removes the entry at index when it is within the list.
    static void RemoveEntity(Frame& f, ListPtr<EntityRef>& list, int32_t index);
    void ClearList(Frame& f);
    // The list's entries, empty when there is none; valid until the list changes.
    std::span<const EntityRef> ResolveList(Frame& f);
    int32_t GetCount(Frame& f);
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<QListEntity*>(p), s);
    }
};

}  // namespace sim
