#pragma once
// A map asset: the entities a map makes (each with its map entity id and component prototypes) and
// the static colliders of its floors, walls and volumes.

#include <string>
#include <vector>

#include "platform/lockstep/Asset.h"
#include "platform/lockstep/ComponentPrototype.h"
#include "platform/lockstep/StaticCollider3D.h"

namespace lockstep {

struct MapEntity {
    MapEntityId Id = 0;
    std::string Name;
    ComponentPrototypeList Components;

    [[nodiscard]] const ComponentPrototype* Find(std::string_view componentName) const noexcept {
        for (const auto& c : Components) {
            if (c->ComponentName() == componentName) return c.get();
        }
        return nullptr;
    }
};

class Map : public Asset {
public:
    std::vector<MapEntity> Entities;
    std::vector<StaticCollider3D> StaticColliders;

    // Index of the entity with that map entity id in Entities, -1 when there is none.
    [[nodiscard]] int IndexOf(MapEntityId id) const noexcept {
        for (size_t i = 0; i < Entities.size(); ++i) {
            if (Entities[i].Id == id) return static_cast<int>(i);
        }
        return -1;
    }
};

}  // namespace lockstep
