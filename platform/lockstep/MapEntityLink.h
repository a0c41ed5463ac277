#pragma once
// Marks an entity made for a map: which map and which of its entities. The entity-prototype system
// finds a map's entities by it to resolve map entity ids and to destroy them on a map change.

#include <cstdint>

#include "platform/lockstep/ComponentPrototype.h"
#include "platform/lockstep/EntityRef.h"

namespace lockstep {

class FrameSerializer;

struct MapEntityLink {
    AssetRef Map{};
    MapEntityId Id = 0;

    static void Serialize(void* value, FrameSerializer& s);
};

}  // namespace lockstep
