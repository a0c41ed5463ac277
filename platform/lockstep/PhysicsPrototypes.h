#pragma once
// Prototypes of the framework's own components, as map files and entity prototypes give them.

#include <string_view>

#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/ComponentPrototype.h"
#include "platform/lockstep/PhysicsBody3D.h"
#include "platform/lockstep/PhysicsCollider3D.h"

namespace lockstep {

class Transform3D_Prototype final : public ComponentPrototype {
public:
    static constexpr std::string_view kName = "Transform3D";
    FPVector3 Position = physics::Zero3();
    FPQuaternion Rotation = physics::IdentityQ();

    [[nodiscard]] std::string_view ComponentName() const noexcept override { return kName; }
    bool AddToEntity(Frame& frame, EntityRef entity, const MaterializeContext& context) const override;
};

// The collider's shape is kept whole here and taken into the run's compound table when it is made.
class PhysicsCollider3D_Prototype final : public ComponentPrototype {
public:
    static constexpr std::string_view kName = "PhysicsCollider3D";
    Shape3D Shape;
    PhysicsCollider3D Value;  // all but the shape

    [[nodiscard]] std::string_view ComponentName() const noexcept override { return kName; }
    bool AddToEntity(Frame& frame, EntityRef entity, const MaterializeContext& context) const override;
};

class PhysicsBody3D_Prototype final : public ComponentPrototype {
public:
    static constexpr std::string_view kName = "PhysicsBody3D";
    PhysicsBody3D Value;

    [[nodiscard]] std::string_view ComponentName() const noexcept override { return kName; }
    bool AddToEntity(Frame& frame, EntityRef entity, const MaterializeContext& context) const override;
};

// A controller takes its speed limit from its config when it is made.
class CharacterController3D_Prototype final : public ComponentPrototype {
public:
    static constexpr std::string_view kName = "CharacterController3D";
    AssetRef Config{};

    [[nodiscard]] std::string_view ComponentName() const noexcept override { return kName; }
    bool AddToEntity(Frame& frame, EntityRef entity, const MaterializeContext& context) const override;
};

}  // namespace lockstep
