#pragma once
// The collider of an entity as the rules read it: the framework's shape (a sphere, a box or a
// compound of ordered parts, with its user tag), its layer and whether it is a trigger. It holds the
// physics layer's shape type, so the shape can be placed and tested with the framework's queries.

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/lockstep/Shape3D.h"
#include "simulation/Fields.h"

namespace sim {

struct PhysicsCollider3D {
    static constexpr int32_t HASH_START = 467;

    lockstep::Shape3D Shape{};
    int32_t Layer{};
    Bool32 IsTrigger{};
    Bool32 Disabled{};

    bool Enabled() const { return !Disabled; }
    int16_t UserTag() const { return Shape.UserTag; }

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        auto& shape = self.Shape;
        v("Shape.Type", AsByte(shape.Type));
        v("Shape.CompoundCount", shape.CompoundCount);
        v("Shape.UserTag", shape.UserTag);
        v("Shape.LocalPosition", shape.LocalPosition);
        v("Shape.LocalRotation", shape.LocalRotation);
        v("Shape.SphereRadius", shape.SphereRadius);
        v("Shape.BoxExtents", shape.BoxExtents);
        for (size_t i = 0; i < shape.Compound.size(); ++i) {
            auto& part = shape.Compound[i];
            const std::string_view* names = &PART_FIELD_NAMES[i * 5];
            v(names[0], AsByte(part.Type));
            v(names[1], part.LocalPosition);
            v(names[2], part.LocalRotation);
            v(names[3], part.BoxExtents);
            v(names[4], part.SphereRadius);
        }
        v("Layer", self.Layer);
        v("IsTrigger", self.IsTrigger);
        v("Disabled", self.Disabled);
    }

private:
    static constexpr std::array<std::string_view, lockstep::Shape3D::kMaxCompoundShapes* 5> PART_FIELD_NAMES =
        {"Shape.Compound[0].Type",          "Shape.Compound[0].LocalPosition",
         "Shape.Compound[0].LocalRotation", "Shape.Compound[0].BoxExtents",
         "Shape.Compound[0].SphereRadius",  "Shape.Compound[1].Type",
         "Shape.Compound[1].LocalPosition", "Shape.Compound[1].LocalRotation",
         "Shape.Compound[1].BoxExtents",    "Shape.Compound[1].SphereRadius",
         "Shape.Compound[2].Type",          "Shape.Compound[2].LocalPosition",
         "Shape.Compound[2].LocalRotation", "Shape.Compound[2].BoxExtents",
         "Shape.Compound[2].SphereRadius",  "Shape.Compound[3].Type",
         "Shape.Compound[3].LocalPosition", "Shape.Compound[3].LocalRotation",
         "Shape.Compound[3].BoxExtents",    "Shape.Compound[3].SphereRadius",
         "Shape.Compound[4].Type",          "Shape.Compound[4].LocalPosition",
         "Shape.Compound[4].LocalRotation", "Shape.Compound[4].BoxExtents",
         "Shape.Compound[4].SphereRadius",  "Shape.Compound[5].Type",
         "Shape.Compound[5].LocalPosition", "Shape.Compound[5].LocalRotation",
         "Shape.Compound[5].BoxExtents",    "Shape.Compound[5].SphereRadius",
         "Shape.Compound[6].Type",          "Shape.Compound[6].LocalPosition",
         "Shape.Compound[6].LocalRotation", "Shape.Compound[6].BoxExtents",
         "Shape.Compound[6].SphereRadius",  "Shape.Compound[7].Type",
         "Shape.Compound[7].LocalPosition", "Shape.Compound[7].LocalRotation",
         "Shape.Compound[7].BoxExtents",    "Shape.Compound[7].SphereRadius"};

    // The shape type is a one-byte enumeration of the physics layer; it travels as its byte.
    static uint8_t& AsByte(lockstep::Shape3DType& t) { return reinterpret_cast<uint8_t&>(t); }
    static const uint8_t& AsByte(const lockstep::Shape3DType& t) {
        return reinterpret_cast<const uint8_t&>(t);
    }
};

}  // namespace sim
