#include "simulation/QListEntity.h"

#include "simulation/Frame.h"

namespace sim {

namespace {

// Position of the first occurrence, or -1.
int32_t IndexIn(std::span<const EntityRef> list, EntityRef entity) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == entity) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

void QListEntity::AllocateList(Frame& f, int32_t capacity) {
    ListEntitiesPtr = f.AllocateList<EntityRef>(capacity);
}

void QListEntity::FreeList(Frame& f) {
    f.FreeList(ListEntitiesPtr);
}

bool QListEntity::IsContain(Frame& f, EntityRef entity) const {
    return IndexIn(ResolveList(f), entity) >= 0;
}

int32_t QListEntity::AddEntity(Frame& f, EntityRef entity) const {
    if (!f.Heap().Exists(ListEntitiesPtr) || IsContain(f, entity)) return 0;
    f.ListAdd(ListEntitiesPtr, entity);
    return GetCount(f);
}

int32_t QListEntity::RemoveEntity(Frame& f, EntityRef entity) const {
    if (!f.Heap().Exists(ListEntitiesPtr)) return -1;
    return RemoveEntity(f, ListEntitiesPtr, entity);
}

int32_t QListEntity::RemoveEntity(Frame& f, ListPtr<EntityRef> list, EntityRef entity) {
    const int32_t index = IndexIn(f.Heap().List(list), entity);
    if (index < 0) return -1;
    f.Heap().ListRemoveAt(list, static_cast<size_t>(index));
    return static_cast<int32_t>(f.Heap().List(list).size());
}

void QListEntity::RemoveEntity(Frame& f, ListPtr<EntityRef> list, int32_t index) {
    if (index < 0) return;
    f.Heap().ListRemoveAt(list, static_cast<size_t>(index));
}

void QListEntity::ClearList(Frame& f) const {
    f.Heap().ListClear(ListEntitiesPtr);
}

std::span<const EntityRef> QListEntity::ResolveList(Frame& f) const {
    return f.Heap().List(ListEntitiesPtr);
}

int32_t QListEntity::GetCount(Frame& f) const {
    return static_cast<int32_t>(ResolveList(f).size());
}

}  // namespace sim
