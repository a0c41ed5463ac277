/*
 * Turns the JSON of the framework's components into prototypes and keeps the table that maps a
 * component name to its parser. Each parser checks that it has an object, refuses unknown members
 * and then reads the fields through the PrototypeReader, which throws on bad input, so a prototype
 * is returned complete or not at all. Callers look a parser up with Find and call it with the
 * component's JSON value.
 */
#include "platform/lockstep/maps/ComponentParsers.h"

#include "platform/lockstep/PhysicsPrototypes.h"

namespace lockstep {

namespace {

std::shared_ptr<const ComponentPrototype> ParseTransform(const Json& v, PrototypeReader& r) {
    r.RequireObject(v);
    r.CheckKeys(v, {"Position", "Rotation"});
    auto p = std::make_shared<Transform3D_Prototype>();
    p->Position = r.ReadVector3(v, "Position", physics::Zero3());
    p->Rotation = r.ReadRotation(v, "Rotation");
    return p;
}

std::shared_ptr<const ComponentPrototype> ParseCollider(const Json& v, PrototypeReader& r) {
    r.RequireObject(v);
    r.CheckKeys(v, {"Shape", "Layer", "IsTrigger", "UserTag", "Enabled"});
    auto p = std::make_shared<PhysicsCollider3D_Prototype>();
    p->Shape = r.ReadShape(v, "Shape");
    // Set after the shape, because assigning Shape replaces the whole value, tag included. The
    // range given to ReadInt makes the narrowing cast lossless.
    p->Shape.UserTag = static_cast<int16_t>(r.ReadInt(v, "UserTag", INT16_MIN, INT16_MAX, 0));
    p->Value.Layer = r.ReadLayer(v, "Layer");
    p->Value.IsTrigger = r.ReadBool(v, "IsTrigger", false);
    p->Value.SetEnabled(r.ReadBool(v, "Enabled", true));
    return p;
}

std::shared_ptr<const ComponentPrototype> ParseBody(const Json& v, PrototypeReader& r) {
    r.RequireObject(v);
    r.CheckKeys(v, {"Status", "IsKinematic", "GravityScale"});
    auto p = std::make_shared<PhysicsBody3D_Prototype>();
    const std::string status = r.ReadString(v, "Status", "Active");
    if (status == "None") {
        p->Value.Status = PhysicsBodyStatus::None;
    } else if (status == "Active") {
        p->Value.Status = PhysicsBodyStatus::Active;
    } else if (status == "Asleep") {
        p->Value.Status = PhysicsBodyStatus::Asleep;
    } else {
        // The scope adds the member name to the error's path. Fail throws, so a misspelt status
        // never falls through to a default.
        PrototypeReader::Scope s(r, "Status");
        r.Fail("Status is \"None\", \"Active\" or \"Asleep\"");
    }
    p->Value.IsKinematic = r.ReadBool(v, "IsKinematic", false);
    p->Value.GravityScale = r.ReadFP(v, "GravityScale", physics::FromInt(1));
    return p;
}

std::shared_ptr<const ComponentPrototype> ParseController(const Json& v, PrototypeReader& r) {
    r.RequireObject(v);
    r.CheckKeys(v, {"Config"});
    auto p = std::make_shared<CharacterController3D_Prototype>();
    // An absent Config gives the reference 0 rather than an error.
    p->Config = r.ReadAssetRef(v, "Config");
    return p;
}

}  // namespace

ComponentParsers ComponentParsers::WithFrameworkComponents() {
    ComponentParsers parsers;
    parsers.Register(std::string(Transform3D_Prototype::kName), ParseTransform);
    parsers.Register(std::string(PhysicsCollider3D_Prototype::kName), ParseCollider);
    parsers.Register(std::string(PhysicsBody3D_Prototype::kName), ParseBody);
    parsers.Register(std::string(CharacterController3D_Prototype::kName), ParseController);
    return parsers;
}

// A later registration under the same name wins, so a game can replace a framework parser.
void ComponentParsers::Register(std::string name, ComponentParser parser) {
    m_parsers[std::move(name)] = std::move(parser);
}

// The map's transparent comparison lets a string_view be looked up without building a string. The
// returned pointer stays valid when other names are registered, as std::map does not move its
// elements.
const ComponentParser* ComponentParsers::Find(std::string_view name) const {
    auto it = m_parsers.find(name);
    return it == m_parsers.end() ? nullptr : &it->second;
}

}  // namespace lockstep
