#pragma once
// The sphere character controller: a component that holds a character's velocity, speed limit and
// grounded flag, and the one-tick move that accelerates it towards a wanted direction, brakes it,
// applies gravity, and slides the sphere along the solid colliders it meets.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/lockstep/Asset.h"
#include "platform/lockstep/EntityRef.h"
#include "platform/lockstep/FP.h"
#include "platform/lockstep/PhysicsMath.h"
#include "platform/lockstep/PhysicsScene3D.h"

namespace lockstep {

class Frame;
class FrameSerializer;
class ICharacterController3DCallbacks;

// Settings of a controller, an asset shared by every character that uses it.
struct CharacterController3DConfig : Asset {
    // Centre of the controller's sphere relative to the entity's position.
    FPVector3 Offset = physics::Vec(physics::FromRaw(0), physics::FromRaw(32768), physics::FromRaw(0));
    FP Radius = physics::FromRaw(32768);
    FP MaxSpeed = physics::FromInt(5);
    // Change of horizontal speed per second towards the wanted velocity; 0 or less reaches it at once.
    FP Acceleration = physics::FromInt(40);
    // Loss of horizontal speed per second with no wanted direction; 0 or less stops at once.
    FP Braking = physics::FromInt(40);
    FPVector3 Gravity = physics::Vec(physics::FromRaw(0), physics::FromInt(-20), physics::FromRaw(0));
    FP JumpImpulse = physics::FromInt(8);
    // A contact whose normal has at least this upward component is ground (0.7071: slopes to 45°).
    FP MinGroundNormalY = physics::FromRaw(46341);
    // Layers the controller collides with; triggers and the character's own collider never block.
    int32_t LayerMask = -1;
    // Passes of push-out per sub-step.
    int32_t Iterations = 4;
};

// Receives the colliders a move touches. OnCollision answers whether the collider blocks the move.
class ICharacterContacts3D {
public:
    virtual ~ICharacterContacts3D() = default;
    virtual bool OnCharacterCollision3D(EntityRef character, const Hit3D& hit) = 0;
    virtual void OnCharacterTrigger3D(EntityRef character, const Hit3D& hit) = 0;
};

struct CharacterController3D {
    FPVector3 Velocity = physics::Zero3();
    FP MaxSpeed = physics::FromRaw(0);
    bool Grounded = false;
    AssetRef Config{};

    // Sets the config and takes its speed limit, as a newly made controller does.
    void Init(const CharacterController3DConfig& config) noexcept;
    // Switches to another config; the speed limit stays as it is.
    void SetConfig(const CharacterController3DConfig& config) noexcept { Config = config.Id; }

    // Launches upwards with the given impulse, or the config's; nothing when airborne unless told to
    // ignore the grounded flag.
    void Jump(const CharacterController3DConfig& config, bool ignoreGrounded = false,
              std::optional<FP> impulse = std::nullopt) noexcept;

    // Moves one tick of dt along direction (its horizontal part; longer than 1 is cut to 1) in the
    // scene, updating Velocity and Grounded and the entity position. contacts may be null.
    void Move(const PhysicsScene3D& scene, EntityRef self, const CharacterController3DConfig& config,
              FPVector3& position, FPVector3 direction, FP dt, ICharacterContacts3D* contacts);

    // The same on a frame: this controller belongs to self; its config comes from the run's assets
    // and its position from the entity's transform, which the move writes. Nothing happens without
    // a config or a transform.
    void Move(Frame& frame, EntityRef self, FPVector3 direction,
              ICharacterController3DCallbacks* callbacks = nullptr);
    void Jump(Frame& frame, bool ignoreGrounded = false, std::optional<FP> impulse = std::nullopt);
    // Switches to the config asset; false (nothing changed) when the run has no such config.
    bool SetConfig(Frame& frame, AssetRef config);

    static void Serialize(void* value, FrameSerializer& s);
};

}  // namespace lockstep
