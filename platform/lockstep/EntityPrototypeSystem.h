#pragma once
// Entities from prototypes and maps. The system makes the current map's entities on the first frame
// and again whenever the map changes, after destroying the entities of the previous map. A map is
// made in two passes: every entity first, then their components, so that map entity ids resolve to
// the entities made for them.

#include "platform/lockstep/EntityPrototype.h"
#include "platform/lockstep/Map.h"
#include "platform/lockstep/SystemBase.h"

namespace lockstep {

class EntityPrototypeSystem final : public SystemMainThread, public ISignalOnMapChanged {
public:
    EntityPrototypeSystem() : SystemMainThread("EntityPrototype") {}
    void OnInit(Frame& frame) override;
    void OnMapChanged(Frame& frame, AssetRef previousMap) override;

    // Makes an entity from a prototype asset and raises the materialised signal; none when the
    // asset is missing or no entity is free.
    static EntityRef Create(Frame& frame, AssetRef prototype);
    // Adds the prototype's components to an existing entity.
    static void Materialize(Frame& frame, EntityRef entity, const ComponentPrototypeList& components,
                            const MaterializeContext& context);
    // Makes the entities of a map; answers how many were made.
    static int LoadMap(Frame& frame, const Map& map);
    // Destroys the entities made for the map (every map when the reference is none).
    static int UnloadMap(Frame& frame, AssetRef map);
    // The entity made for a map entity id of the current map, or none.
    [[nodiscard]] static EntityRef FindMapEntity(Frame& frame, MapEntityId id);
};

}  // namespace lockstep
