#pragma once
// Entities from prototypes and maps, on the game's frame. Map and asset files are read by the
// framework's loader with the game's component parsers registered beside the framework's; the
// component prototypes are then materialised here: the framework's transform and collider, and
// every game component with the values its prototype gives (zero elsewhere).

#include <memory>
#include <string_view>

#include "platform/lockstep/ComponentPrototype.h"
#include "platform/lockstep/Map.h"
#include "platform/lockstep/maps/ComponentParsers.h"
#include "platform/lockstep/maps/MapLoader.h"
#include "simulation/FieldTypes.h"

namespace sim {

class AssetDatabase;
class Frame;

// The prototype of one game component: the component's value as the file gives it.
class SimComponentPrototype : public lockstep::ComponentPrototype {
public:
    // Adds the component to an entity of the game's frame; true when newly added.
    virtual bool AddTo(Frame& f, EntityRef entity) const = 0;
    // The game's components are not made on the framework's own frame.
    bool AddToEntity(lockstep::Frame&, EntityRef, const lockstep::MaterializeContext&) const override {
        return false;
    }
};

class EntityPrototypes {
public:
    // The framework's component parsers and the game's.
    static lockstep::ComponentParsers Parsers();
    // Adds the prototypes and controller configurations of an asset file to the run's assets.
    static void AddAssets(AssetDatabase& assets, const lockstep::AssetFileContents& contents);

    // Makes an entity from a prototype asset; none when the asset is missing.
    static EntityRef Create(Frame& f, AssetId prototype);
    static void Materialize(Frame& f, EntityRef entity, const lockstep::ComponentPrototypeList& components);
    // Makes the map's entities in map order; answers how many were made.
    static int32_t LoadMap(Frame& f, const lockstep::Map& map);
};

}  // namespace sim
