#pragma once
// Component prototypes: the part of an entity prototype or a map entity that makes one component.
// Map data names other map entities by their map entity id; materialising turns those ids into the
// entity references of the entities made for them.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/lockstep/EntityRef.h"

namespace lockstep {

class Frame;

// Id of an entity inside one map's data; 0 is none.
using MapEntityId = int32_t;

// Resolves map entity ids while a map or prototype is materialised.
class MaterializeContext {
public:
    virtual ~MaterializeContext() = default;
    // The entity made for the id in the map being materialised; none for 0 or an unknown id.
    [[nodiscard]] virtual EntityRef ResolveMapEntity(MapEntityId id) const noexcept = 0;
};

// A context that knows no map: every map entity id resolves to none (prototypes made at run time).
class NoMapContext final : public MaterializeContext {
public:
    [[nodiscard]] EntityRef ResolveMapEntity(MapEntityId) const noexcept override { return EntityRef::None; }
};

class ComponentPrototype {
public:
    virtual ~ComponentPrototype() = default;
    // The component's type name as it appears in map files ("PhysicsCollider3D", "RoomInfo").
    [[nodiscard]] virtual std::string_view ComponentName() const noexcept = 0;
    // Starts from an all-zero component, materialises the prototype into it and adds it to the
    // entity; answers whether the component was newly added.
    virtual bool AddToEntity(Frame& frame, EntityRef entity, const MaterializeContext& context) const = 0;
};

using ComponentPrototypeList = std::vector<std::shared_ptr<const ComponentPrototype>>;

}  // namespace lockstep
