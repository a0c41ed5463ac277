/*
 * Reads component values from JSON into typed prototypes and later adds those values to entities.
 * Parsers builds the table of readers, each of which yields a GameComponentPrototype. AddAssets
 * stores loaded prototypes in the asset database, where Create looks them up by id, while LoadMap
 * takes its entities straight from a map; both end in Materialize. An asset must therefore be
 * added before Create can find it.
 */
#include "simulation/EntityPrototypes.h"

#include "platform/lockstep/PhysicsPrototypes.h"
#include "simulation/Frame.h"

namespace sim {

namespace {

using lockstep::Json;
using lockstep::PrototypeReader;

// Carries one parsed value together with its type, so Materialize can add the component through
// the base class without knowing T. The same prototype can serve many entities, since AddTo is
// const and leaves m_Value as it was.
template <class T>
class GameComponentPrototype final : public SimComponentPrototype {
public:
    GameComponentPrototype(std::string_view name, const T& value) : m_Name(name), m_Value(value) {}
    std::string_view ComponentName() const noexcept override { return m_Name; }
    bool AddTo(Frame& f, EntityRef entity) const override { return f.Add<T>(entity, m_Value); }

private:
    // A view, not a copy: the text must outlive the prototype. The names registered below are
    // string literals, which do.
    std::string_view m_Name;
    T m_Value;
};

// The bounds 0 to 255 are the full range of uint8_t, so a value within them survives the cast
// unchanged.
uint8_t ReadByte(const Json& v, PrototypeReader& r, std::string_view key) {
    return static_cast<uint8_t>(r.ReadInt(v, key, 0, 255, 0));
}

// The side is stored as a number under the fixed key MoveType, so a component that uses this
// helper must also list that key.
QMoveRoomType ReadSide(const Json& v, PrototypeReader& r) {
    return static_cast<QMoveRoomType>(r.ReadInt(v, "MoveType", 0, 4, 0));
}

// A component whose prototype sets the listed fields; read(value, json, reader) fills them.
template <class T, class Read>
void Register(lockstep::ComponentParsers& parsers, std::string_view name,
              std::initializer_list<std::string_view> keys, Read read) {
    // The keys are copied into a vector because the array behind an initializer_list ends with the
    // registering call, while the parser runs later.
    parsers.Register(std::string(name), [name, keys = std::vector<std::string_view>(keys), read](
                                            const Json& v, PrototypeReader& r) {
        r.RequireObject(v);
        // Unlisted members are reported, so a misspelt key doesn't quietly leave its field at
        // zero. The key list and the read function have to be changed together: a field that is
        // read but not listed would be refused here.
        for (const auto& [key, _] : v.items()) {
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                PrototypeReader::Scope scope(r, key);
                r.Fail("unknown member");
            }
        }
        // Value-initialised, so fields that the read function doesn't set keep their defaults.
        T value{};
        read(value, v, r);
        return std::make_shared<GameComponentPrototype<T>>(name, value);
    });
}

// With an empty key list, any member in the JSON object is reported as unknown; the component
// starts from its default values.
template <class T>
void RegisterEmpty(lockstep::ComponentParsers& parsers, std::string_view name) {
    Register<T>(parsers, name, {}, [](T&, const Json&, PrototypeReader&) {});
}

}  // namespace

lockstep::ComponentParsers EntityPrototypes::Parsers() {
    // Starts from the framework's table, so that one loader can read both kinds of component in
    // the same file.
    lockstep::ComponentParsers parsers = lockstep::ComponentParsers::WithFrameworkComponents();
    Register<RoomInfo>(parsers, "RoomInfo", {"RoomID", "OneSideLength", "PlayableSideLength"},
                       [](RoomInfo& c, const Json& v, PrototypeReader& r) {
                           c.RoomID = ReadByte(v, r, "RoomID");
                           c.OneSideLength = r.ReadFP(v, "OneSideLength", FP::Zero);
                           c.PlayableSideLength = r.ReadFP(v, "PlayableSideLength", FP::Zero);
                       });
    Register<TeleportRoom>(parsers, "TeleportRoom", {"RoomID", "MoveType"},
                           [](TeleportRoom& c, const Json& v, PrototypeReader& r) {
                               c.RoomID = ReadByte(v, r, "RoomID");
                               c.MoveType = ReadSide(v, r);
                           });
    Register<PlayerSpawnPoint>(parsers, "PlayerSpawnPoint", {"RoomID", "SpawnIndex", "MoveType"},
                               [](PlayerSpawnPoint& c, const Json& v, PrototypeReader& r) {
                                   c.RoomID = ReadByte(v, r, "RoomID");
                                   c.SpawnIndex = ReadByte(v, r, "SpawnIndex");
                                   c.MoveType = ReadSide(v, r);
                               });
    Register<BallSpawnPoint>(
        parsers, "BallSpawnPoint", {"RoomID"},
        [](BallSpawnPoint& c, const Json& v, PrototypeReader& r) { c.RoomID = ReadByte(v, r, "RoomID"); });
    Register<ItemBoxPoint>(parsers, "ItemBoxPoint", {"RoomID", "SpawnIndex"},
                           [](ItemBoxPoint& c, const Json& v, PrototypeReader& r) {
                               c.RoomID = ReadByte(v, r, "RoomID");
                               c.SpawnIndex = ReadByte(v, r, "SpawnIndex");
                           });
    // The two controller configurations are kept as asset references, not as values.
    Register<PlayerMove>(parsers, "PlayerMove", {"DefaultConfig", "DoubleJumpConfig", "MaxJumpCount"},
                         [](PlayerMove& c, const Json& v, PrototypeReader& r) {
                             c.DefaultConfig = r.ReadAssetRef(v, "DefaultConfig");
                             c.DoubleJumpConfig = r.ReadAssetRef(v, "DoubleJumpConfig");
                             c.MaxJumpCount = ReadByte(v, r, "MaxJumpCount");
                         });
    // These six carry no prototype data. Together with the six above, twelve of the eighteen types
    // in ComponentList can be named in a file.
    RegisterEmpty<Agent>(parsers, "Agent");
    RegisterEmpty<AIUnit>(parsers, "AIUnit");
    RegisterEmpty<Ball>(parsers, "Ball");
    RegisterEmpty<ItemBox>(parsers, "ItemBox");
    RegisterEmpty<DropInGameItem>(parsers, "DropInGameItem");
    RegisterEmpty<RestrictedArea>(parsers, "RestrictedArea");
    return parsers;
}

void EntityPrototypes::AddAssets(AssetDatabase& assets, const lockstep::AssetFileContents& contents) {
    for (const auto& prototype : contents.EntityPrototypes)
        assets.Add(std::shared_ptr<const lockstep::EntityPrototype>(prototype));
    for (const auto& config : contents.CharacterControllerConfigs) {
        // A new configuration object is filled field by field, with the id unwrapped to its plain
        // number. Fields not copied here keep their defaults, so a newly needed one has to be
        // added to this list.
        auto rules = std::make_shared<CharacterController3DConfig>();
        rules->Id = config->Id.Id;
        rules->Offset = config->Offset;
        rules->Radius = config->Radius;
        rules->MaxSpeed = config->MaxSpeed;
        assets.Add(std::shared_ptr<const CharacterController3DConfig>(rules));
    }
}

EntityRef EntityPrototypes::Create(Frame& f, AssetId prototype) {
    const lockstep::EntityPrototype* asset = f.Context().Assets.FindEntityPrototype(prototype.Id);
    // Checked before f.Create, so a missing prototype leaves no empty entity behind.
    if (!asset) return EntityRef::None;
    const EntityRef entity = f.Create();
    Materialize(f, entity, asset->Components);
    return entity;
}

// Adds components in list order, finding each one's kind by dynamic_cast. A kind that matches no
// branch is skipped without an error, so a new framework component needs its own branch to reach
// this frame.
void EntityPrototypes::Materialize(Frame& f, EntityRef entity,
                                   const lockstep::ComponentPrototypeList& components) {
    for (const auto& component : components) {
        if (const auto* game = dynamic_cast<const SimComponentPrototype*>(component.get())) {
            game->AddTo(f, entity);
        } else if (const auto* t = dynamic_cast<const lockstep::Transform3D_Prototype*>(component.get())) {
            f.Add<Transform3D>(entity, Transform3D{t->Position, t->Rotation});
        } else if (const auto* c =
                       dynamic_cast<const lockstep::PhysicsCollider3D_Prototype*>(component.get())) {
            // Starts from a default collider and takes over four values; the rest of the collider
            // keeps its defaults.
            PhysicsCollider3D collider;
            collider.Shape = c->Value.Shape;
            collider.Layer = c->Value.Layer;
            collider.IsTrigger = c->Value.IsTrigger;
            collider.Disabled = c->Value.Disabled;
            f.Add<PhysicsCollider3D>(entity, collider);
        }
        // Bodies and character controllers are stepped by the physics layer, not kept in this frame.
    }
}

// Entities are created in the order of the map's list, so peers need the same map to get the same
// sequence of creations. An entity without components is still created and counted.
int32_t EntityPrototypes::LoadMap(Frame& f, const lockstep::Map& map) {
    int32_t made = 0;
    for (const lockstep::MapEntity& mapEntity : map.Entities) {
        const EntityRef entity = f.Create();
        Materialize(f, entity, mapEntity.Components);
        ++made;
    }
    return made;
}

}  // namespace sim
