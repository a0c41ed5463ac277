/*
 * Reads typed values out of JSON objects and throws MapFormatError, with the place of the fault,
 * when a value is absent, of the wrong type or out of range. Named reads find the member, open a
 * Scope that puts its key on the path, and then either return the fallback or check and convert
 * the value. Decimals become fixed-point in ToFP, which the vector, rotation and shape reads build
 * on. References to map entities are also collected with their paths, so that the loader can check
 * them once the whole map is read.
 */
#include "platform/lockstep/maps/PrototypeReader.h"

#include <cmath>

namespace lockstep {

using namespace physics;

namespace {

// Largest magnitude a file may give a fixed-point value: the usable range of the simulation.
constexpr double kMaxFPValue = 32767.0;
// A rotation must be a unit quaternion to this tolerance on its squared length.
constexpr double kUnitTolerance = 0.001;

}  // namespace

// Never returns. Readers rely on this: code after a failed check assumes the check held, and
// several functions end in Fail without a return value. The path is built while the scopes are
// still open, so it shows the exact member.
void PrototypeReader::Fail(std::string_view what) const {
    const std::string where = Path();
    throw MapFormatError(where.empty() ? std::string(what) : where + ": " + std::string(what));
}

// Joins names with dots but attaches indexes directly: the segments "entities", "[3]", "id" give
// "entities[3].id".
std::string PrototypeReader::Path() const {
    std::string out;
    for (const std::string& segment : m_path) {
        if (!out.empty() && segment.front() != '[') out += '.';
        out += segment;
    }
    return out;
}

// Refuses misspelt members, which would otherwise silently take their fallback. The value must
// already be known to be an object.
void PrototypeReader::CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed) const {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (std::string_view name : allowed)
            known |= it.key() == name;
        if (!known) Fail("unknown member \"" + it.key() + "\"");
    }
}

const Json& PrototypeReader::RequireObject(const Json& value) const {
    if (!value.is_object()) Fail("expected an object");
    return value;
}

const Json& PrototypeReader::RequireArray(const Json& value, size_t maxCount) const {
    if (!value.is_array()) Fail("expected a list");
    if (value.size() > maxCount) Fail("more than " + std::to_string(maxCount) + " entries");
    return value;
}

// Null means the key is absent. A member whose JSON value is null is still found, so it gets no
// fallback and fails the caller's type check. The pointer leads into `object` and lives no longer
// than it does.
const Json* PrototypeReader::Member(const Json& object, std::string_view key) const {
    if (!object.is_object()) Fail("expected an object");
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Whole numbers are converted directly and decimals are rounded to the nearest raw unit: 3 becomes
// 3 * 65536 raw units, and 0.1 gives 6553.6, stored as 6554.
FP PrototypeReader::ToFP(const Json& value) {
    if (value.is_number_integer()) {
        // Unsigned numbers are compared as unsigned, because one above INT64_MAX would turn
        // negative when read as int64_t.
        if (value.is_number_unsigned()
                ? value.get<uint64_t>() > static_cast<uint64_t>(kMaxFPValue)
                : std::llabs(value.get<int64_t>()) > static_cast<int64_t>(kMaxFPValue)) {
            Fail("number outside -32767 .. 32767");
        }
        return FromInt(value.get<int64_t>());
    }
    if (!value.is_number_float()) Fail("expected a number");
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > kMaxFPValue) Fail("number outside -32767 .. 32767");
    // Exact: the decimal is parsed to the nearest double on every machine, scaled by 2^16 exactly and
    // rounded to the nearest raw unit.
    return FromRaw(std::llround(d * 65536.0));
}

FPVector3 PrototypeReader::ToVector3(const Json& value) {
    if (!value.is_array() || value.size() != 3) Fail("expected 3 numbers [x, y, z]");
    return Vec(ToFP(value[0]), ToFP(value[1]), ToFP(value[2]));
}

// The pattern of the named reads: a key that is absent gives the fallback, or an error if there is
// none. The scope opens after Member, so "expected an object" points at the parent while later
// errors point at the key. The fallback is returned without a range check.
FP PrototypeReader::ReadFP(const Json& object, std::string_view key, std::optional<FP> fallback) {
    const Json* v = Member(object, key);
    Scope scope(*this, std::string(key));
    if (v == nullptr) {
        if (!fallback) Fail("missing");
        return *fallback;
    }
    return ToFP(*v);
}

// Both bounds are inclusive. A number written as a decimal, such as 2.0, is refused because JSON
// parsing makes it a float.
int64_t PrototypeReader::ReadInt(const Json& object, std::string_view key, int64_t min, int64_t max,
                                 std::optional<int64_t> fallback) {
    const Json* v = Member(object, key);
    Scope scope(*this, std::string(key));
    if (v == nullptr) {
        if (!fallback) Fail("missing");
        return *fallback;
    }
    if (!v->is_number_integer()) Fail("expected a whole number");
    // Must come before the conversion: 9223372036854775808 does not fit int64_t and would
    // otherwise reach the range check as a negative number.
    if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
        Fail("number out of range");
    }
    const int64_t n = v->get<int64_t>();
    if (n < min || n > max)
        Fail("expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    return n;
}

bool PrototypeReader::ReadBool(const Json& object, std::string_view key, std::optional<bool> fallback) {
    const Json* v = Member(object, key);
    Scope scope(*this, std::string(key));
    if (v == nullptr) {
        if (!fallback) Fail("missing");
        return *fallback;
    }
    if (!v->is_boolean()) Fail("expected true or false");
    return v->get<bool>();
}

std::string PrototypeReader::ReadString(const Json& object, std::string_view key,
                                        std::optional<std::string> fallback) {
    const Json* v = Member(object, key);
    Scope scope(*this, std::string(key));
    if (v == nullptr) {
        if (!fallback) Fail("missing");
        return *fallback;
    }
    if (!v->is_string()) Fail("expected a text");
    std::string s = v->get<std::string>();
    // Counts bytes, not characters, so text with multi-byte UTF-8 characters reaches the limit
    // sooner.
    if (s.size() > 256) Fail("text longer than 256 bytes");
    return s;
}

FPVector3 PrototypeReader::ReadVector3(const Json& object, std::string_view key,
                                       std::optional<FPVector3> fallback) {
    const Json* v = Member(object, key);
    Scope scope(*this, std::string(key));
    if (v == nullptr) {
        if (!fallback) Fail("missing");
        return *fallback;
    }
    return ToVector3(*v);
}

// An absent rotation is the identity. A given one is returned as read, without normalizing, so it
// must already have unit length.
FPQuaternion PrototypeReader::ReadRotation(const Json& object, std::string_view key) {
    const Json* v = Member(object, key);
    Scope scope(*this, std::string(key));
    if (v == nullptr) return IdentityQ();
    if (!v->is_array() || v->size() != 4) Fail("expected a quaternion [x, y, z, w]");
    FPQuaternion q = IdentityQ();
    q.X = ToFP((*v)[0]);
    q.Y = ToFP((*v)[1]);
    q.Z = ToFP((*v)[2]);
    q.W = ToFP((*v)[3]);
    // Sums the squares of the rounded fixed-point components, so the value tested is the one the
    // simulation gets. [0, 0.7, 0, 0.7] gives about 0.98, which is 0.02 off and refused; 0.7071 in
    // place of 0.7 passes.
    double lengthSq = 0;
    for (FP c : {q.X, q.Y, q.Z, q.W}) {
        const double d = static_cast<double>(Raw(c)) / 65536.0;
        lengthSq += d * d;
    }
    if (std::fabs(lengthSq - 1.0) > kUnitTolerance) Fail("rotation must be a unit quaternion");
    return q;
}

// An absent reference and an explicit 0 give the same result. Whether an asset with the id exists
// is not checked here.
AssetRef PrototypeReader::ReadAssetRef(const Json& object, std::string_view key) {
    return AssetRef{ReadInt(object, key, 0, INT64_MAX, 0)};
}

// Accepts a layer name or an index into the reader's table; an absent member means layer 0.
int32_t PrototypeReader::ReadLayer(const Json& object, std::string_view key) {
    const Json* v = Member(object, key);
    Scope scope(*this, std::string(key));
    if (v == nullptr) return 0;
    if (v->is_string()) {
        const int index = m_layers.GetLayerIndex(v->get<std::string>());
        if (index < 0) Fail("unknown layer \"" + v->get<std::string>() + "\"");
        return index;
    }
    if (v->is_number_integer() && v->get<int64_t>() >= 0 && v->get<int64_t>() < m_layers.Count()) {
        return static_cast<int32_t>(v->get<int64_t>());
    }
    Fail("expected a layer name");
}

// An absent list gives -1, all bits set, whereas an empty list gives 0, no layer at all. Unlike
// ReadLayer, entries must be names.
int32_t PrototypeReader::ReadLayerMask(const Json& object, std::string_view key) {
    const Json* v = Member(object, key);
    Scope scope(*this, std::string(key));
    if (v == nullptr) return -1;
    RequireArray(*v, PhysicsLayers::kMaxLayers);
    int32_t mask = 0;
    for (size_t i = 0; i < v->size(); ++i) {
        Scope item(*this, "[" + std::to_string(i) + "]");
        const Json& name = (*v)[i];
        if (!name.is_string()) Fail("expected a layer name");
        const int index = m_layers.GetLayerIndex(name.get<std::string>());
        if (index < 0) Fail("unknown layer \"" + name.get<std::string>() + "\"");
        // Naming a layer twice has no further effect, since its bit is already set.
        mask |= LayerBit(index);
    }
    return mask;
}

Shape3D PrototypeReader::ReadShape(const Json& object, std::string_view key) {
    const Json* v = Member(object, key);
    Scope scope(*this, std::string(key));
    if (v == nullptr) Fail("missing");
    return ReadShapeValue(*v, false);
}

// Reads the type first, because the allowed members depend on it. `isPart` is true for the entries
// of a compound and rules out a compound inside another, so the recursion goes one level deep at
// most.
Shape3D PrototypeReader::ReadShapeValue(const Json& shape, bool isPart) {
    RequireObject(shape);
    const std::string type = ReadString(shape, "Type");
    // Looks at the raw value, so a size too small for fixed-point, which rounds to 0, is refused
    // like 0 itself.
    auto positive = [&](FP value, const char* what) {
        if (Raw(value) <= 0) Fail(std::string(what) + " must be above 0");
    };
    if (type == "Sphere") {
        CheckKeys(shape, {"Type", "Radius", "Center"});
        const FP radius = ReadFP(shape, "Radius");
        {
            // ReadFP has already closed its own scope, so the key is put back on the path for this
            // check.
            Scope r(*this, "Radius");
            positive(radius, "the radius");
        }
        return Shape3D::CreateSphere(radius, ReadVector3(shape, "Center", Zero3()));
    }
    if (type == "Box") {
        CheckKeys(shape, {"Type", "Extents", "Position", "Rotation"});
        const FPVector3 extents = ReadVector3(shape, "Extents");
        {
            Scope e(*this, "Extents");
            positive(extents.X, "every extent");
            positive(extents.Y, "every extent");
            positive(extents.Z, "every extent");
        }
        return Shape3D::CreateBox(extents, ReadVector3(shape, "Position", Zero3()),
                                  ReadRotation(shape, "Rotation"));
    }
    if (type == "Compound" && !isPart) {
        CheckKeys(shape, {"Type", "Parts", "Position", "Rotation"});
        Shape3D compound = Shape3D::CreateCompound();
        compound.LocalPosition = ReadVector3(shape, "Position", Zero3());
        compound.LocalRotation = ReadRotation(shape, "Rotation");
        const Json* parts = Member(shape, "Parts");
        Scope p(*this, "Parts");
        if (parts == nullptr) Fail("missing");
        RequireArray(*parts, Shape3D::kMaxCompoundShapes);
        if (parts->empty()) Fail("a compound needs at least one part");
        for (size_t i = 0; i < parts->size(); ++i) {
            Scope item(*this, "[" + std::to_string(i) + "]");
            const Shape3D part = ReadShapeValue((*parts)[i], true);
            // A part read with isPart set is a box or a sphere, so the else branch can take it as
            // a sphere.
            if (part.Type == Shape3DType::Box) {
                compound.AddBox(part.BoxExtents, part.LocalPosition, part.LocalRotation);
            } else {
                compound.AddSphere(part.SphereRadius, part.LocalPosition);
            }
        }
        return compound;
    }
    Fail(isPart ? "a part is a \"Sphere\" or a \"Box\"" : "Type is \"Sphere\", \"Box\" or \"Compound\"");
}

// 0 stands for no reference: it is accepted in asset files too and is not recorded. Any other id
// needs a reader that allows map entities.
MapEntityId PrototypeReader::ReadMapEntity(const Json& object, std::string_view key) {
    const MapEntityId id = static_cast<MapEntityId>(ReadInt(object, key, 0, INT32_MAX, 0));
    if (id != 0) {
        Scope scope(*this, std::string(key));
        if (!m_allowMapEntities) Fail("only map entities may name other map entities");
        // Saves the id with its path instead of checking it now, as the named entity may not have
        // been read yet.
        m_references.emplace_back(id, Path());
    }
    return id;
}

// Keeps the order of the list and any repeated ids. An absent or empty list is accepted by both
// kinds of reader.
std::vector<MapEntityId> PrototypeReader::ReadMapEntityList(const Json& object, std::string_view key,
                                                            size_t maxCount) {
    std::vector<MapEntityId> ids;
    const Json* v = Member(object, key);
    if (v == nullptr) return ids;
    Scope scope(*this, std::string(key));
    RequireArray(*v, maxCount);
    if (!v->empty() && !m_allowMapEntities) Fail("only map entities may name other map entities");
    for (size_t i = 0; i < v->size(); ++i) {
        Scope item(*this, "[" + std::to_string(i) + "]");
        const Json& e = (*v)[i];
        // Entries start at 1: unlike in ReadMapEntity, 0 is refused here, because an entry that
        // names nothing can simply be left out.
        if (!e.is_number_integer() || e.get<int64_t>() < 1 || e.get<int64_t>() > INT32_MAX) {
            Fail("expected a map entity id");
        }
        ids.push_back(static_cast<MapEntityId>(e.get<int64_t>()));
        m_references.emplace_back(ids.back(), Path());
    }
    return ids;
}

}  // namespace lockstep
