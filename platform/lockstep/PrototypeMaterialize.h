#pragma once
// Shared steps for turning prototype fields into frame values the way map data does: arrays turn into
// frame-heap lists in order (an empty one gives no list), map entity ids into the entities created for
// them, and fixed arrays are filled from the front up to their capacity.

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
