#pragma once
// Our map and asset files (JSON). A map file holds one map: its entities with their map entity ids
// and component prototypes, and its static colliders. An asset file holds entity prototypes and
// character-controller configurations. A file with any fault is refused whole, with the place and
// kind of the fault; nothing of it is kept.
//
// Map file:
//   { "format": "lockstep-map", "version": 1, "id": <asset id>, "name": "...",
//     "entities": [ { "id": <map entity id>, "name": "...", "components": { "<Component>": {...} } } ],
//     "staticColliders": [ { "Name": "...", "Position": [x, y, z], "Rotation": [x, y, z, w],
//                            "Layer": "<layer>", "IsTrigger": false, "UserTag": 0, "Shape": {...} } ] }
// Asset file:
//   { "format": "lockstep-assets", "version": 1,
//     "physicsLayers": { "Layers": [ "Default", ... ], "IgnoredPairs": [ [ "Player", "Player" ] ] },
//     "characterControllerConfigs": [ { "id": ..., "name": ..., "Radius": ..., ... } ],
//     "entityPrototypes": [ { "id": ..., "name": ..., "components": { ... } } ] }
// Shapes: { "Type": "Sphere", "Radius": r, "Center": [..] }, { "Type": "Box", "Extents": [..],
// "Position": [..], "Rotation": [..] }, { "Type": "Compound", "Parts": [ up to 8 spheres or boxes ] }.
// Numbers are decimals within ±32767, taken to the nearest 1/65536.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/EntityPrototype.h"
#include "platform/lockstep/Map.h"
#include "platform/lockstep/PhysicsLayers.h"
#include "platform/lockstep/maps/ComponentParsers.h"

namespace lockstep {

struct MapLoadResult {
    std::shared_ptr<lockstep::Map> Map;
    std::string Error;  // empty on success
    [[nodiscard]] bool Ok() const noexcept { return Map != nullptr; }
};

struct AssetFileContents {
    // The file's layer table, when it gives one; its layer names are then the ones the rest of the
    // file uses.
    std::optional<PhysicsLayers> Layers;
    std::vector<std::shared_ptr<EntityPrototype>> EntityPrototypes;
    std::vector<std::shared_ptr<CharacterController3DConfig>> CharacterControllerConfigs;
};

struct AssetLoadResult {
    AssetFileContents Assets;
    std::string Error;  // empty on success
    [[nodiscard]] bool Ok() const noexcept { return Error.empty(); }
};

class AssetDatabase;

// Adds what a file gave to the run's assets; false with the id when an asset of the same kind already
// has it (nothing is added then).
bool AddAssets(AssetDatabase& database, const AssetFileContents& assets, std::string* error = nullptr);
bool AddMap(AssetDatabase& database, std::shared_ptr<const Map> map, std::string* error = nullptr);

// Reads a whole file of at most `limit` bytes; false with a message naming the file when it cannot be
// read or holds more (an endless device or pipe is refused after limit + 1 bytes).
bool ReadFileAtMost(const std::filesystem::path& path, size_t limit, std::string& text, std::string& error);

class MapLoader {
public:
    static constexpr size_t kMaxFileBytes = 16u << 20;
    static constexpr size_t kMaxEntities = 16384;
    static constexpr size_t kMaxStaticColliders = 16384;
    static constexpr size_t kMaxComponents = 64;
    static constexpr size_t kMaxAssets = 4096;

    MapLoader(const ComponentParsers& parsers, const PhysicsLayers& layers) noexcept
        : m_parsers(parsers), m_layers(layers) {}

    [[nodiscard]] MapLoadResult LoadMap(std::string_view text) const;
    [[nodiscard]] MapLoadResult LoadMapFile(const std::filesystem::path& path) const;
    [[nodiscard]] AssetLoadResult LoadAssets(std::string_view text) const;
    [[nodiscard]] AssetLoadResult LoadAssetFile(const std::filesystem::path& path) const;

private:
    const ComponentParsers& m_parsers;
    const PhysicsLayers& m_layers;
};

}  // namespace lockstep
