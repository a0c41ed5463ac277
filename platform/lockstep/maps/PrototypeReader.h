#pragma once
// Reads the values of map and asset files with checks, naming the place of the first fault:
// "entities[2].components.PhysicsCollider3D.Shape.Extents: expected 3 numbers". Component parsers,
// the framework's and the game's, use it for every field they take.

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lockstep/ComponentPrototype.h"
#include "platform/lockstep/FP.h"
#include "platform/lockstep/PhysicsLayers.h"
#include "platform/lockstep/Shape3D.h"

namespace lockstep {

using Json = nlohmann::ordered_json;

// The fault of a file, with the place it was found; caught by the loaders and turned into a result.
class MapFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PrototypeReader {
public:
    explicit PrototypeReader(const PhysicsLayers& layers, bool allowMapEntities) noexcept
        : m_layers(layers), m_allowMapEntities(allowMapEntities) {}

    // A segment of the place named in errors, for as long as the scope lives.
    class Scope {
    public:
        Scope(PrototypeReader& reader, std::string segment) : m_reader(reader) {
            m_reader.m_path.push_back(std::move(segment));
        }
        ~Scope() { m_reader.m_path.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        PrototypeReader& m_reader;
    };

    [[noreturn]] void Fail(std::string_view what) const;
    [[nodiscard]] std::string Path() const;

    // Refuses members not in the list (a misspelt field is a fault, not a default).
    void CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed) const;
    const Json& RequireObject(const Json& value) const;
    const Json& RequireArray(const Json& value, size_t maxCount) const;

    // Each Read takes a member of an object; a missing member gives the default when one is given
    // and is a fault otherwise.
    [[nodiscard]] FP ReadFP(const Json& object, std::string_view key,
                            std::optional<FP> fallback = std::nullopt);
    [[nodiscard]] int64_t ReadInt(const Json& object, std::string_view key, int64_t min, int64_t max,
                                  std::optional<int64_t> fallback = std::nullopt);
    [[nodiscard]] bool ReadBool(const Json& object, std::string_view key,
                                std::optional<bool> fallback = std::nullopt);
    [[nodiscard]] std::string ReadString(const Json& object, std::string_view key,
                                         std::optional<std::string> fallback = std::nullopt);
    [[nodiscard]] FPVector3 ReadVector3(const Json& object, std::string_view key,
                                        std::optional<FPVector3> fallback = std::nullopt);
    // A unit quaternion [x, y, z, w]; identity when missing.
    [[nodiscard]] FPQuaternion ReadRotation(const Json& object, std::string_view key);
    // A 64-bit asset id, 1 or more; none (0) when missing.
    [[nodiscard]] AssetRef ReadAssetRef(const Json& object, std::string_view key);
    // A layer by name (or by index) in the simulation configuration's table.
    [[nodiscard]] int32_t ReadLayer(const Json& object, std::string_view key);
    // A layer mask: a list of layer names; every layer when missing.
    [[nodiscard]] int32_t ReadLayerMask(const Json& object, std::string_view key);
    [[nodiscard]] Shape3D ReadShape(const Json& object, std::string_view key);
    // Another entity of the map by its map entity id (0 for none); remembered for the check that
    // every named entity exists.
    [[nodiscard]] MapEntityId ReadMapEntity(const Json& object, std::string_view key);
    [[nodiscard]] std::vector<MapEntityId> ReadMapEntityList(const Json& object, std::string_view key,
                                                             size_t maxCount);

    // Plain values, outside an object.
    [[nodiscard]] FP ToFP(const Json& value);
    [[nodiscard]] FPVector3 ToVector3(const Json& value);

    [[nodiscard]] const PhysicsLayers& Layers() const noexcept { return m_layers; }
    [[nodiscard]] const std::vector<std::pair<MapEntityId, std::string>>& MapEntityReferences()
        const noexcept {
        return m_references;
    }

private:
    [[nodiscard]] const Json* Member(const Json& object, std::string_view key) const;
    [[nodiscard]] Shape3D ReadShapeValue(const Json& shape, bool isPart);

    const PhysicsLayers& m_layers;
    bool m_allowMapEntities;
    std::vector<std::string> m_path;
    std::vector<std::pair<MapEntityId, std::string>> m_references;
};

}  // namespace lockstep
