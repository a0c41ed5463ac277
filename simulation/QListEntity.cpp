/*
 * Wraps a single frame-heap list of entity references: the struct stores just the handle, and the
 * methods resolve it through the Frame they are given. AllocateList has to run first; until then
 * the handle is none and the instance methods return an empty result instead of resolving it. The
 * two static RemoveEntity overloads skip that test, so their caller must pass the handle of a live
 * list.
 */
#include "simulation/QListEntity.h"

#include "simulation/Frame.h"

namespace sim {

void QListEntity::AllocateList(Frame& f, int32_t capacity) {
    ListEntitiesPtr = f.AllocateList<EntityRef>(capacity);
}

void QListEntity::FreeList(Frame& f) {
    if (!ListEntitiesPtr.IsNone()) f.FreeList(ListEntitiesPtr);
}

bool QListEntity::IsContain(Frame& f, EntityRef entity) {
    return !ListEntitiesPtr.IsNone() && f.List(ListEntitiesPtr).Contains(entity);
}

int32_t QListEntity::AddEntity(Frame& f, EntityRef entity) {
    if (ListEntitiesPtr.IsNone()) return 0;
    lockstep::QList<EntityRef> list = f.List(ListEntitiesPtr);
    // A duplicate and a failed Add both give 0. A successful add leaves at least one entry, so 0
    // can't be mistaken for a count.
    if (list.Contains(entity) || !list.Add(entity)) return 0;
    return list.Count();
}

int32_t QListEntity::RemoveEntity(Frame& f, EntityRef entity) {
    if (ListEntitiesPtr.IsNone()) return -1;
    return RemoveEntity(f, ListEntitiesPtr, entity);
}

int32_t QListEntity::RemoveEntity(Frame& f, ListPtr<EntityRef>& list, EntityRef entity) {
    lockstep::QList<EntityRef> entries = f.List(list);
    if (entries.Count() == 0 || !entries.Remove(entity)) return -1;
    return entries.Count();
}

void QListEntity::RemoveEntity(Frame& f, ListPtr<EntityRef>& list, int32_t index) {
    lockstep::QList<EntityRef> entries = f.List(list);
    if (entries.Count() > 0 && index < entries.Count()) entries.RemoveAt(index);
}

void QListEntity::ClearList(Frame& f) {
    if (!ListEntitiesPtr.IsNone()) f.List(ListEntitiesPtr).Clear();
}

std::span<const EntityRef> QListEntity::ResolveList(Frame& f) {
    if (ListEntitiesPtr.IsNone()) return {};
    lockstep::QList<EntityRef> list = f.List(ListEntitiesPtr);
    if (list.Count() == 0) return {};
    return {list.begin(), static_cast<size_t>(list.Count())};
}

int32_t QListEntity::GetCount(Frame& f) {
    return ListEntitiesPtr.IsNone() ? 0 : f.List(ListEntitiesPtr).Count();
}

}  // namespace sim
