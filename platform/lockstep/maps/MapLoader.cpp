/*
 * Loads map and asset files from JSON and adds the results to an AssetDatabase. The file variants
 * read the text under a size limit and pass it to LoadMap or LoadAssets, which check the header,
 * then walk the document with a PrototypeReader that tracks the current place for error messages.
 * Format faults travel as exceptions inside the loader and come out as a result with an error
 * text. AddAssets and AddMap are a separate later step, which refuses ids already in the database.
 */
#include "platform/lockstep/maps/MapLoader.h"

#include <fstream>

#include <set>
#include <sstream>
#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/Checksum64.h"

namespace lockstep {

// Grows `text` piece by piece up to limit + 1 bytes; holding that extra byte is what proves the
// file too large. On failure `text` is empty and `error` is set, while success leaves `error` as
// it was.
bool ReadFileAtMost(const std::filesystem::path& path, size_t limit, std::string& text, std::string& error) {
    text.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot read the file";
        return false;
    }
    // Read in pieces and stop one byte past the limit: a device or pipe that never ends, or a file
    // that grows while it is read, is refused without holding more than the limit.
    constexpr size_t kPiece = 64 * 1024;
    while (true) {
        // Here text.size() is at most limit, so room is at least 1 and the subtraction cannot
        // wrap. With a limit of 16 MiB, 256 full pieces leave room for 1 byte: if it arrives the
        // file is refused, otherwise the read comes up short and the loop ends.
        const size_t room = limit + 1 - text.size();
        const size_t want = room < kPiece ? room : kPiece;
        const size_t at = text.size();
        text.resize(at + want);
        in.read(text.data() + at, static_cast<std::streamsize>(want));
        const auto got = static_cast<size_t>(in.gcount());
        // Cuts off the part of the piece that was not filled, so that the size again counts bytes
        // really read.
        text.resize(at + got);
        if (text.size() > limit) {
            text.clear();
            error = path.string() + ": file larger than " + std::to_string(limit) + " bytes";
            return false;
        }
        // A short read means either the end of the file or a failure; the bad() test after the
        // loop tells them apart.
        if (got < want) break;
    }
    if (in.bad()) {
        text.clear();
        error = path.string() + ": cannot read the file";
        return false;
    }
    return true;
}

namespace {

using Scope = PrototypeReader::Scope;

// The content checksum of an asset read from text: of the map file, or of one asset's JSON object.
uint64_t TextChecksum(std::string_view text) {
    return Checksum64(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0);
}

std::string Index(size_t i) {
    return "[" + std::to_string(i) + "]";
}

// Checks what both file kinds share: size, valid JSON, an object at the top, the format name and
// version 1. Members of the format's own body are left to the caller. Format and version have no
// fallback, so leaving one out is an error.
Json ParseDocument(std::string_view text, PrototypeReader& r, std::string_view format) {
    if (text.size() > MapLoader::kMaxFileBytes) r.Fail("file larger than 16 MiB");
    // The last argument turns parse exceptions off; a syntax error comes back as a discarded
    // value, which the next line turns into a format error.
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) r.Fail("not valid JSON");
    r.RequireObject(doc);
    if (r.ReadString(doc, "format") != format) {
        Scope s(r, "format");
        r.Fail("expected \"" + std::string(format) + "\"");
    }
    (void)r.ReadInt(doc, "version", 1, 1);
    return doc;
}

// An entity without "components" gets an empty list. Otherwise each member's key picks the parser
// and its value is handed over, with the key on the reader's path, so a fault reads like
// "entities[3].components.Transform3D.Position: ...".
ComponentPrototypeList ReadComponents(const Json& entity, PrototypeReader& r,
                                      const ComponentParsers& parsers) {
    ComponentPrototypeList components;
    auto it = entity.find("components");
    if (it == entity.end()) return components;
    Scope s(r, "components");
    r.RequireObject(*it);
    if (it->size() > MapLoader::kMaxComponents) r.Fail("more than 64 components");
    for (auto c = it->begin(); c != it->end(); ++c) {
        Scope sc(r, c.key());
        const ComponentParser* parser = parsers.Find(c.key());
        if (parser == nullptr) r.Fail("unknown component");
        std::shared_ptr<const ComponentPrototype> prototype = (*parser)(c.value(), r);
        // A parser can refuse by throwing through the reader or by returning null. Null is caught
        // here so that the list never holds an empty pointer.
        if (prototype == nullptr) r.Fail("refused by its parser");
        components.push_back(std::move(prototype));
    }
    return components;
}

StaticCollider3D ReadStatic(const Json& v, PrototypeReader& r) {
    r.RequireObject(v);
    r.CheckKeys(v, {"Name", "Position", "Rotation", "Layer", "IsTrigger", "UserTag", "Shape"});
    StaticCollider3D s;
    s.Name = r.ReadString(v, "Name", "");
    s.Position = r.ReadVector3(v, "Position", physics::Zero3());
    s.Rotation = r.ReadRotation(v, "Rotation");
    s.Layer = r.ReadLayer(v, "Layer");
    s.IsTrigger = r.ReadBool(v, "IsTrigger", false);
    s.Shape = r.ReadShape(v, "Shape");
    // Has to follow the Shape assignment, which would otherwise overwrite the tag.
    s.Shape.UserTag = static_cast<int16_t>(r.ReadInt(v, "UserTag", INT16_MIN, INT16_MAX, 0));
    return s;
}

// Callers must test `error`, not the text: an empty file also gives an empty string, but without
// an error, and is then refused as invalid JSON.
std::string ReadFileText(const std::filesystem::path& path, std::string& error) {
    std::string text;
    if (!ReadFileAtMost(path, MapLoader::kMaxFileBytes, text, error)) return {};
    return text;
}

CharacterController3DConfig ReadControllerConfig(const Json& v, PrototypeReader& r) {
    r.RequireObject(v);
    r.CheckKeys(v, {"id", "name", "Offset", "Radius", "MaxSpeed", "Acceleration", "Braking", "Gravity",
                    "JumpImpulse", "MinGroundNormalY", "Layers", "Iterations"});
    CharacterController3DConfig c;
    c.Id = AssetRef{r.ReadInt(v, "id", 1, INT64_MAX)};
    c.Name = r.ReadString(v, "name", "");
    // The struct's own initial values serve as fallbacks here and below, so a member left out
    // keeps its default.
    c.Radius = r.ReadFP(v, "Radius", c.Radius);
    // Tests the fixed-point value after rounding. A radius of 0.000001 is 0.065 raw units, rounds
    // to 0 and is refused.
    if (physics::Raw(c.Radius) <= 0) {
        Scope s(r, "Radius");
        r.Fail("must be above 0");
    }
    // The default offset is the radius straight up, so Radius must be read first. A radius of 0.5
    // without an Offset gives (0, 0.5, 0).
    c.Offset = r.ReadVector3(v, "Offset", physics::Vec(physics::FromRaw(0), c.Radius, physics::FromRaw(0)));
    c.MaxSpeed = r.ReadFP(v, "MaxSpeed", c.MaxSpeed);
    c.Acceleration = r.ReadFP(v, "Acceleration", c.Acceleration);
    c.Braking = r.ReadFP(v, "Braking", c.Braking);
    c.Gravity = r.ReadVector3(v, "Gravity", c.Gravity);
    c.JumpImpulse = r.ReadFP(v, "JumpImpulse", c.JumpImpulse);
    c.MinGroundNormalY = r.ReadFP(v, "MinGroundNormalY", c.MinGroundNormalY);
    // Without "Layers" the mask is -1, which has all bits set; an empty list gives 0.
    c.LayerMask = r.ReadLayerMask(v, "Layers");
    c.Iterations = static_cast<int32_t>(r.ReadInt(v, "Iterations", 1, 16, c.Iterations));
    return c;
}

// Builds a new layer table from the names, then switches off collision for the listed pairs. Names
// come first because the pairs are looked up in the table being built, not in the one the reader
// was given.
PhysicsLayers ReadLayers(const Json& v, PrototypeReader& r) {
    r.RequireObject(v);
    r.CheckKeys(v, {"Layers", "IgnoredPairs"});
    PhysicsLayers layers;
    {
        auto it = v.find("Layers");
        Scope s(r, "Layers");
        if (it == v.end()) r.Fail("missing");
        r.RequireArray(*it, PhysicsLayers::kMaxLayers);
        for (size_t i = 0; i < it->size(); ++i) {
            Scope si(r, Index(i));
            const Json& name = (*it)[i];
            if (!name.is_string() || name.get<std::string>().empty()) r.Fail("expected a layer name");
            // A negative result from AddLayer is reported as a repeated name.
            if (layers.AddLayer(name.get<std::string>()) < 0)
                r.Fail("layer \"" + name.get<std::string>() + "\" is named twice");
        }
    }
    if (auto it = v.find("IgnoredPairs"); it != v.end()) {
        Scope s(r, "IgnoredPairs");
        r.RequireArray(*it, PhysicsLayers::kMaxLayers * PhysicsLayers::kMaxLayers);
        for (size_t i = 0; i < it->size(); ++i) {
            Scope si(r, Index(i));
            const Json& pair = (*it)[i];
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                r.Fail("expected two layer names");
            }
            const int a = layers.GetLayerIndex(pair[0].get<std::string>());
            const int b = layers.GetLayerIndex(pair[1].get<std::string>());
            // Names the first of the two that is unknown; if both are, the message shows pair[0].
            if (a < 0 || b < 0) r.Fail("unknown layer \"" + pair[a < 0 ? 0 : 1].get<std::string>() + "\"");
            layers.SetLayersCollide(a, b, false);
        }
    }
    return layers;
}

}  // namespace

// Reads the whole map before returning it, so a caller sees either a complete map or a null
// pointer with a message. The reader is created with map entity references allowed, unlike the
// ones in LoadAssets.
MapLoadResult MapLoader::LoadMap(std::string_view text) const {
    PrototypeReader r(m_layers, true);
    try {
        const Json doc = ParseDocument(text, r, "lockstep-map");
        r.CheckKeys(doc, {"format", "version", "id", "name", "entities", "staticColliders"});
        auto map = std::make_shared<lockstep::Map>();
        map->Id = AssetRef{r.ReadInt(doc, "id", 1, INT64_MAX)};
        // Hashes the parsed document written out again, not the raw text, so a change of
        // indentation or line endings in the file does not change the checksum.
        map->ContentChecksum = TextChecksum(doc.dump());
        map->Name = r.ReadString(doc, "name", "");

        std::set<MapEntityId> ids;
        if (auto it = doc.find("entities"); it != doc.end()) {
            Scope s(r, "entities");
            r.RequireArray(*it, kMaxEntities);
            for (size_t i = 0; i < it->size(); ++i) {
                Scope se(r, Index(i));
                const Json& e = (*it)[i];
                r.RequireObject(e);
                r.CheckKeys(e, {"id", "name", "components"});
                MapEntity entity;
                entity.Id = static_cast<MapEntityId>(r.ReadInt(e, "id", 1, INT32_MAX));
                // insert reports false when the id is already in the set. The same set later
                // resolves the references between entities.
                if (!ids.insert(entity.Id).second) {
                    Scope sid(r, "id");
                    r.Fail("map entity id " + std::to_string(entity.Id) + " is used twice");
                }
                entity.Name = r.ReadString(e, "name", "");
                entity.Components = ReadComponents(e, r, m_parsers);
                map->Entities.push_back(std::move(entity));
            }
        }
        if (auto it = doc.find("staticColliders"); it != doc.end()) {
            Scope s(r, "staticColliders");
            r.RequireArray(*it, kMaxStaticColliders);
            for (size_t i = 0; i < it->size(); ++i) {
                Scope ss(r, Index(i));
                map->StaticColliders.push_back(ReadStatic((*it)[i], r));
            }
        }
        // References can be checked only once all entities are read, because an entity may name
        // one that comes later in the list. Each reference carries the path saved when it was
        // read, so the error is thrown directly instead of through Fail, which would use the
        // reader's current path.
        for (const auto& [id, where] : r.MapEntityReferences()) {
            if (ids.count(id) == 0)
                throw MapFormatError(where + ": no map entity has the id " + std::to_string(id));
        }
        return MapLoadResult{std::move(map), {}};
    } catch (const MapFormatError& e) {
        return MapLoadResult{nullptr, e.what()};
    } catch (const Json::exception& e) {
        return MapLoadResult{nullptr, r.Path() + ": " + e.what()};
    }
}

MapLoadResult MapLoader::LoadMapFile(const std::filesystem::path& path) const {
    std::string error;
    const std::string text = ReadFileText(path, error);
    if (!error.empty()) return MapLoadResult{nullptr, error};
    MapLoadResult result = LoadMap(text);
    // Errors from the text do not name the file, so the name is put in front here. Read errors
    // returned above already contain the path.
    if (!result.Ok()) result.Error = path.filename().string() + ": " + result.Error;
    return result;
}

// Works in two passes with two readers. The first checks the header and reads "physicsLayers"; the
// second reads the configurations and prototypes, whose layer names depend on that table. Both
// readers refuse references to map entities, since an asset belongs to no map.
AssetLoadResult MapLoader::LoadAssets(std::string_view text) const {
    AssetLoadResult result;
    Json doc;
    {
        PrototypeReader header(m_layers, false);
        try {
            doc = ParseDocument(text, header, "lockstep-assets");
            header.CheckKeys(doc, {"format", "version", "physicsLayers", "characterControllerConfigs",
                                   "entityPrototypes"});
            if (auto it = doc.find("physicsLayers"); it != doc.end()) {
                Scope s(header, "physicsLayers");
                result.Assets.Layers = ReadLayers(*it, header);
            }
        } catch (const MapFormatError& e) {
            return AssetLoadResult{{}, e.what()};
        }
    }
    // A layer table in the file replaces the loader's own for the rest of this file; the two are
    // not merged.
    PrototypeReader r(result.Assets.Layers ? *result.Assets.Layers : m_layers, false);
    try {
        std::set<int64_t> ids;
        // One id set serves both lists, so a controller configuration and an entity prototype in
        // the same file cannot share an id. It is called while the entry's scope is open, which
        // puts the entry's index in the message.
        auto claim = [&](AssetRef id) {
            if (!ids.insert(id.Id).second) {
                Scope s(r, "id");
                r.Fail("asset id " + std::to_string(id.Id) + " is used twice");
            }
        };
        if (auto it = doc.find("characterControllerConfigs"); it != doc.end()) {
            Scope s(r, "characterControllerConfigs");
            r.RequireArray(*it, kMaxAssets);
            for (size_t i = 0; i < it->size(); ++i) {
                Scope si(r, Index(i));
                auto config =
                    std::make_shared<CharacterController3DConfig>(ReadControllerConfig((*it)[i], r));
                // Covers this entry's object alone, so editing one asset leaves the checksums of
                // the others unchanged.
                config->ContentChecksum = TextChecksum((*it)[i].dump());
                claim(config->Id);
                result.Assets.CharacterControllerConfigs.push_back(std::move(config));
            }
        }
        if (auto it = doc.find("entityPrototypes"); it != doc.end()) {
            Scope s(r, "entityPrototypes");
            r.RequireArray(*it, kMaxAssets);
            for (size_t i = 0; i < it->size(); ++i) {
                Scope si(r, Index(i));
                const Json& e = (*it)[i];
                r.RequireObject(e);
                r.CheckKeys(e, {"id", "name", "components"});
                auto prototype = std::make_shared<EntityPrototype>();
                prototype->Id = AssetRef{r.ReadInt(e, "id", 1, INT64_MAX)};
                claim(prototype->Id);
                prototype->Name = r.ReadString(e, "name", "");
                prototype->Components = ReadComponents(e, r, m_parsers);
                prototype->ContentChecksum = TextChecksum(e.dump());
                result.Assets.EntityPrototypes.push_back(std::move(prototype));
            }
        }
    } catch (const MapFormatError& e) {
        // Returns a fresh result, which drops the layers and assets gathered before the fault.
        return AssetLoadResult{{}, e.what()};
    } catch (const Json::exception& e) {
        return AssetLoadResult{{}, r.Path() + ": " + e.what()};
    }
    return result;
}

AssetLoadResult MapLoader::LoadAssetFile(const std::filesystem::path& path) const {
    std::string error;
    const std::string text = ReadFileText(path, error);
    if (!error.empty()) return AssetLoadResult{{}, error};
    AssetLoadResult result = LoadAssets(text);
    if (!result.Ok()) result.Error = path.filename().string() + ": " + result.Error;
    return result;
}

// An id counts as taken if an entity prototype, a controller configuration or a map holds it. Ids
// must be unique within `assets`, as LoadAssets ensures, because the check looks only at the
// database. The layer table is not stored here and stays with the caller.
bool AddAssets(AssetDatabase& database, const AssetFileContents& assets, std::string* error) {
    auto taken = [&](int64_t id) {
        const bool used = database.Find<EntityPrototype>(id) != nullptr ||
                          database.Find<CharacterController3DConfig>(id) != nullptr ||
                          database.Find<Map>(id) != nullptr;
        if (used && error != nullptr) *error = "asset id " + std::to_string(id) + " is taken";
        return used;
    };
    // Both lists are checked in full before the first Add, so a clash in the last entry still
    // leaves the database unchanged.
    for (const auto& p : assets.EntityPrototypes) {
        if (taken(p->Id.Id)) return false;
    }
    for (const auto& c : assets.CharacterControllerConfigs) {
        if (taken(c->Id.Id)) return false;
    }
    for (const auto& p : assets.EntityPrototypes)
        database.Add<EntityPrototype>(p->Id.Id, p);
    for (const auto& c : assets.CharacterControllerConfigs)
        database.Add<CharacterController3DConfig>(c->Id.Id, c);
    return true;
}

// Applies the same id rule as AddAssets to a single map. A null map returns false and leaves
// `error` as it was.
bool AddMap(AssetDatabase& database, std::shared_ptr<const Map> map, std::string* error) {
    if (map == nullptr) return false;
    // Copied out first because the map pointer is moved away in the call to Add.
    const int64_t id = map->Id.Id;
    if (database.Find<EntityPrototype>(id) != nullptr ||
        database.Find<CharacterController3DConfig>(id) != nullptr || database.Find<Map>(id) != nullptr) {
        if (error != nullptr) *error = "asset id " + std::to_string(id) + " is taken";
        return false;
    }
    database.Add<Map>(id, std::move(map));
    return true;
}

}  // namespace lockstep
