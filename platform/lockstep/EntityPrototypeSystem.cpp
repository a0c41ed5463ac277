/*
 * Creates entities from prototype assets and from maps, and removes a map's entities when the map
 * changes. Both ways of creating share one step that adds components; they differ in the context
 * that resolves map entity ids. Each entity made from a map carries a link with the map and its id
 * there, and unloading and look-up work by scanning those links.
 */
#include "platform/lockstep/EntityPrototypeSystem.h"

#include <vector>

#include "platform/lockstep/Frame.h"
#include "platform/lockstep/MapEntityLink.h"

namespace lockstep {

namespace {

// Map entity ids of the map being made, in the map's order, beside the entities made for them.
class MapMaterializeContext final : public MaterializeContext {
public:
    MapMaterializeContext(const Map& map, const std::vector<EntityRef>& made) : m_map(map), m_made(made) {}
    [[nodiscard]] EntityRef ResolveMapEntity(MapEntityId id) const noexcept override {
        if (id == 0) return EntityRef::None;
        const int index = m_map.IndexOf(id);
        // Relies on the made list having one entry per map entity, in the map's order.
        return index < 0 ? EntityRef::None : m_made[static_cast<size_t>(index)];
    }

private:
    // Held by reference, so the map and the list must outlive the context.
    const Map& m_map;
    const std::vector<EntityRef>& m_made;
};

}  // namespace

void EntityPrototypeSystem::OnInit(Frame& frame) {
    if (const Map* map = frame.FindAsset<Map>(frame.Map().Id)) LoadMap(frame, *map);
}

void EntityPrototypeSystem::OnMapChanged(Frame& frame, AssetRef previousMap) {
    // Unloading comes first: if previousMap is none, it takes the entities of every map, which
    // would include those just loaded.
    UnloadMap(frame, previousMap);
    if (const Map* map = frame.FindAsset<Map>(frame.Map().Id)) LoadMap(frame, *map);
}

EntityRef EntityPrototypeSystem::Create(Frame& frame, AssetRef prototype) {
    const EntityPrototype* asset = frame.FindAsset<EntityPrototype>(prototype.Id);
    if (asset == nullptr) return EntityRef::None;
    const EntityRef entity = frame.Create();
    if (!entity.IsValid()) return EntityRef::None;
    Materialize(frame, entity, asset->Components, NoMapContext{});
    // Raised after all components are added, so listeners see the complete entity.
    frame.Signal<ISignalOnEntityPrototypeMaterialized>([&](ISignalOnEntityPrototypeMaterialized& s) {
        s.OnEntityPrototypeMaterialized(frame, entity, prototype);
    });
    return entity;
}

void EntityPrototypeSystem::Materialize(Frame& frame, EntityRef entity,
                                        const ComponentPrototypeList& components,
                                        const MaterializeContext& context) {
    for (const auto& component : components)
        component->AddToEntity(frame, entity, context);
}

int EntityPrototypeSystem::LoadMap(Frame& frame, const Map& map) {
    // First pass: an entity for every map entity, so that any of them can be named by the others.
    std::vector<EntityRef> made;
    made.reserve(map.Entities.size());
    for (size_t i = 0; i < map.Entities.size(); ++i) {
        const EntityRef e = frame.Create();
        // Pushed even when creation failed, to keep indexes in step with the map; ids naming that
        // entity then resolve to none.
        made.push_back(e);
        if (e.IsValid()) {
            MapEntityLink link;
            link.Map = map.Id;
            link.Id = map.Entities[i].Id;
            frame.Add(e, link);
        }
    }
    // Second pass: the components, in map order.
    const MapMaterializeContext context(map, made);
    int count = 0;
    for (size_t i = 0; i < map.Entities.size(); ++i) {
        if (!made[i].IsValid()) continue;
        Materialize(frame, made[i], map.Entities[i].Components, context);
        ++count;
    }
    return count;
}

int EntityPrototypeSystem::UnloadMap(Frame& frame, AssetRef map) {
    int count = 0;
    frame.ForEach<MapEntityLink>([&](EntityRef e, MapEntityLink& link) {
        if (map.IsValid() && link.Map != map) return;
        // Entities already due for destruction are neither destroyed again nor counted.
        if (!frame.IsDestroyPending(e)) {
            frame.Destroy(e);
            ++count;
        }
    });
    return count;
}

EntityRef EntityPrototypeSystem::FindMapEntity(Frame& frame, MapEntityId id) {
    const AssetRef current = frame.Map();
    EntityRef found = EntityRef::None;
    frame.ForEach<MapEntityLink>([&](EntityRef e, MapEntityLink& link) {
        // The first match is kept while the scan runs on. Skipping entities due for destruction
        // keeps a reload of the same map from returning an old one.
        if (!found.IsValid() && link.Map == current && link.Id == id && !frame.IsDestroyPending(e)) found = e;
    });
    return found;
}

}  // namespace lockstep
