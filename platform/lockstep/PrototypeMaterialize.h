#pragma once
// Helpers for component prototypes that follow the materialising rules of map data: an array
// becomes a frame-heap list of its length filled in order (an empty array leaves the reference
// none), a list of map entity ids becomes a list of the entities made for them, and an array for a
// fixed array fills at most the fixed array's capacity, in order.

#include <cstddef>
#include <span>
#include <vector>

#include "platform/lockstep/ComponentPrototype.h"
#include "platform/lockstep/Frame.h"

namespace lockstep {

template <class T>
[[nodiscard]] Ptr MaterializeList(Frame& frame, std::span<const T> values) {
    if (values.empty()) return Ptr{};
    Ptr list = frame.AllocateList<T>(static_cast<int32_t>(values.size()));
    QList<T> view = frame.ResolveList<T>(list);
    for (const T& v : values)
        view.Add(v);
    return list;
}

[[nodiscard]] inline Ptr MaterializeEntityList(Frame& frame, std::span<const MapEntityId> ids,
                                               const MaterializeContext& context) {
    std::vector<EntityRef> entities;
    entities.reserve(ids.size());
    for (MapEntityId id : ids)
        entities.push_back(context.ResolveMapEntity(id));
    return MaterializeList<EntityRef>(frame, entities);
}

// Copies at most capacity values into the fixed array; the rest of it is left as it is. Answers how
// many were copied.
template <class T, size_t N>
size_t MaterializeFixedArray(std::span<const T> values, T (&array)[N]) {
    const size_t count = values.size() < N ? values.size() : N;
    for (size_t i = 0; i < count; ++i)
        array[i] = values[i];
    return count;
}

}  // namespace lockstep
