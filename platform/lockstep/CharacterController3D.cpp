#include "platform/lockstep/CharacterController3D.h"

#include <array>
#include <vector>

#include "platform/lockstep/Frame.h"
#include "platform/lockstep/Physics3D.h"
#include "platform/lockstep/PhysicsSignals3D.h"
#include "platform/lockstep/Transform3D.h"

namespace lockstep {

using namespace physics;

namespace {

// Colliders that answered "do not block" during one move; a move meets only a few.
struct IgnoreList {
    static constexpr int kCapacity = 16;
    std::array<const SceneCollider3D*, kCapacity> Items{};
    int Count = 0;
    [[nodiscard]] bool Contains(const SceneCollider3D* c) const noexcept {
        for (int i = 0; i < Count; ++i) {
            if (Items[static_cast<size_t>(i)] == c) return true;
        }
        return false;
    }
    void Add(const SceneCollider3D* c) noexcept {
        if (Count < kCapacity) Items[static_cast<size_t>(Count++)] = c;
    }
};

// Moves the 2D vector (x, z) towards the target by at most maxDelta; maxDelta 0 or less jumps there.
void MoveTowards(FP& x, FP& z, FP targetX, FP targetZ, FP maxDelta) noexcept {
    const FPVector3 diff = Vec(targetX - x, FromRaw(0), targetZ - z);
    const FP distance = Length(diff);
    if (Raw(maxDelta) <= 0 || distance <= maxDelta) {
        x = targetX;
        z = targetZ;
        return;
    }
    const FPVector3 step = Scale(NormalizeWithLength(diff, distance), maxDelta);
    x = x + step.X;
    z = z + step.Z;
}

bool IsSelf(const SceneCollider3D& c, EntityRef self) noexcept {
    return c.StaticIndex < 0 && c.Entity == self;
}

bool Contains(const Aabb3D& outer, const Aabb3D& inner) noexcept {
    return outer.Min.X <= inner.Min.X && outer.Min.Y <= inner.Min.Y && outer.Min.Z <= inner.Min.Z &&
           inner.Max.X <= outer.Max.X && inner.Max.Y <= outer.Max.Y && inner.Max.Z <= outer.Max.Z;
}

// The colliders near a whole move, looked up once. A pass whose box lies inside the move's box visits
// those of them that its box meets: the colliders a look at the scene would visit, in the same order
// (statics by index, then entities in scene order), since any collider meeting the pass's box meets
// the move's. A pass outside it (pushed far) looks at the scene itself. Moves nest when a contact
// callback moves another character, so each depth has its own list.
class NearColliders {
public:
    NearColliders(const PhysicsScene3D& scene, const Aabb3D& bounds) : m_scene(scene), m_bounds(bounds) {
        thread_local std::vector<std::vector<const SceneCollider3D*>> lists;
        thread_local size_t depth = 0;
        if (lists.size() <= depth) lists.emplace_back();
        m_list = &lists[depth];
        m_depth = &depth;
        ++depth;
        m_list->clear();
        scene.ForEachNear(bounds, [this](const SceneCollider3D& c) { m_list->push_back(&c); });
    }
    ~NearColliders() { --*m_depth; }
    NearColliders(const NearColliders&) = delete;
    NearColliders& operator=(const NearColliders&) = delete;

    template <class F>
    void ForEachNear(const Aabb3D& bounds, F&& visit) const {
        if (!Contains(m_bounds, bounds)) {
            m_scene.ForEachNear(bounds, visit);
            return;
        }
        for (const SceneCollider3D* c : *m_list) {
            if (c->Bounds.Overlaps(bounds)) visit(*c);
        }
    }

private:
    const PhysicsScene3D& m_scene;
    Aabb3D m_bounds;
    std::vector<const SceneCollider3D*>* m_list = nullptr;
    size_t* m_depth = nullptr;
};

// Hands the contacts of a move on a frame to the frame's callback object.
class FrameContacts final : public ICharacterContacts3D {
public:
    FrameContacts(Frame& frame, ICharacterController3DCallbacks& callbacks)
        : m_frame(frame), m_callbacks(callbacks) {}
    bool OnCharacterCollision3D(EntityRef character, const Hit3D& hit) override {
        return m_callbacks.OnCharacterCollision3D(m_frame, character, hit);
    }
    void OnCharacterTrigger3D(EntityRef character, const Hit3D& hit) override {
        m_callbacks.OnCharacterTrigger3D(m_frame, character, hit);
    }

private:
    Frame& m_frame;
    ICharacterController3DCallbacks& m_callbacks;
};

}  // namespace

void CharacterController3D::Init(const CharacterController3DConfig& config) noexcept {
    Config = config.Id;
    MaxSpeed = config.MaxSpeed;
    Velocity = Zero3();
    Grounded = false;
}

void CharacterController3D::Jump(const CharacterController3DConfig& config, bool ignoreGrounded,
                                 std::optional<FP> impulse) noexcept {
    if (!ignoreGrounded && !Grounded) return;
    Velocity.Y = impulse.value_or(config.JumpImpulse);
    Grounded = false;
}

void CharacterController3D::Move(const PhysicsScene3D& scene, EntityRef self,
                                 const CharacterController3DConfig& config, FPVector3& position,
                                 FPVector3 direction, FP dt, ICharacterContacts3D* contacts) {
    // Wanted horizontal velocity.
    FPVector3 wanted = Vec(direction.X, FromRaw(0), direction.Z);
    if (LengthSq(wanted) > FromInt(1)) wanted = Normalize(wanted);
    FPVector3 v = Velocity;
    if (IsZero(wanted)) {
        MoveTowards(v.X, v.Z, FromRaw(0), FromRaw(0), Mul(config.Braking, dt));
    } else {
        MoveTowards(v.X, v.Z, Mul(wanted.X, MaxSpeed), Mul(wanted.Z, MaxSpeed), Mul(config.Acceleration, dt));
    }
    if (Grounded && Raw(v.Y) < 0) v.Y = FromRaw(0);
    v = Add(v, Scale(config.Gravity, dt));

    const FP radius = config.Radius;
    FPVector3 centre = Add(position, config.Offset);
    const FPVector3 displacement = Scale(v, dt);

    // Sub-steps of at most half a radius, so that a fast fall never passes through a thin floor.
    const FP half = Max(FromRaw(1), Div(radius, FromInt(2)));
    int steps = 1 + static_cast<int>(Raw(Div(Length(displacement), half)) >> 16);
    if (steps > 16) steps = 16;
    const FPVector3 step = Vec(Div(displacement.X, FromInt(steps)), Div(displacement.Y, FromInt(steps)),
                               Div(displacement.Z, FromInt(steps)));

    bool grounded = false;
    IgnoreList ignored;
    IgnoreList reported;
    const FP reach = radius + FromRaw(1);
    // The sweep of the sphere with a radius to spare for the push-outs.
    const FP margin = reach + radius;
    const FPVector3 end = Add(centre, Scale(step, FromInt(steps)));
    const NearColliders near(scene, Aabb3D{Sub(MinV(centre, end), Vec(margin, margin, margin)),
                                           Add(MaxV(centre, end), Vec(margin, margin, margin))});
    const int iterations = config.Iterations < 1 ? 1 : (config.Iterations > 16 ? 16 : config.Iterations);
    for (int s = 0; s < steps; ++s) {
        centre = Add(centre, step);
        for (int pass = 0; pass < iterations; ++pass) {
            bool pushed = false;
            const Aabb3D bounds{Sub(centre, Vec(reach, reach, reach)), Add(centre, Vec(reach, reach, reach))};
            near.ForEachNear(bounds, [&](const SceneCollider3D& c) {
                if (c.IsTrigger || IsSelf(c, self) || (config.LayerMask & LayerBit(c.Layer)) == 0) return;
                if (ignored.Contains(&c)) return;
                for (const WorldPrimitive3D& p : scene.Primitives(c)) {
                    FPVector3 normal;
                    FP depth;
                    if (!SpherePenetration(centre, radius, p, normal, depth)) continue;
                    if (!reported.Contains(&c)) {
                        reported.Add(&c);
                        if (contacts != nullptr) {
                            Hit3D hit = PhysicsScene3D::MakeHit(c);
                            hit.Point = Sub(centre, Scale(normal, radius - depth));
                            if (!contacts->OnCharacterCollision3D(self, hit)) {
                                ignored.Add(&c);
                                break;
                            }
                        }
                    }
                    if (Raw(depth) > 0) {
                        centre = Add(centre, Scale(normal, depth));
                        pushed = true;
                    }
                    const FP into = Dot(v, normal);
                    if (Raw(into) < 0) v = Sub(v, Scale(normal, into));
                    if (normal.Y >= config.MinGroundNormalY) grounded = true;
                }
            });
            if (!pushed) break;
        }
    }

    if (contacts != nullptr) {
        const Aabb3D bounds{Sub(centre, Vec(reach, reach, reach)), Add(centre, Vec(reach, reach, reach))};
        near.ForEachNear(bounds, [&](const SceneCollider3D& c) {
            if (!c.IsTrigger || IsSelf(c, self) || (config.LayerMask & LayerBit(c.Layer)) == 0) return;
            for (const WorldPrimitive3D& p : scene.Primitives(c)) {
                FPVector3 normal;
                FP depth;
                if (SpherePenetration(centre, radius, p, normal, depth)) {
                    contacts->OnCharacterTrigger3D(self, PhysicsScene3D::MakeHit(c));
                    break;
                }
            }
        });
    }

    if (grounded && Raw(v.Y) < 0) v.Y = FromRaw(0);
    Velocity = v;
    Grounded = grounded;
    position = Sub(centre, config.Offset);
}

void CharacterController3D::Move(Frame& frame, EntityRef self, FPVector3 direction,
                                 ICharacterController3DCallbacks* callbacks) {
    const auto* config = frame.FindAsset<CharacterController3DConfig>(Config.Id);
    if (config == nullptr || !frame.Has<Transform3D>(self)) return;
    // Held, since a contact callback may query the physics again. Gathering never moves components,
    // so the transform stays where it is.
    const Physics3D::SceneLease lease(frame);
    const PhysicsScene3D& scene = lease.Scene();
    Transform3D* transform = frame.GetPointer<Transform3D>(self);
    FPVector3 position = transform->Position;
    if (callbacks != nullptr) {
        FrameContacts contacts(frame, *callbacks);
        Move(scene, self, *config, position, direction, frame.DeltaTime(), &contacts);
    } else {
        Move(scene, self, *config, position, direction, frame.DeltaTime(), nullptr);
    }
    transform->Position = position;
}

void CharacterController3D::Jump(Frame& frame, bool ignoreGrounded, std::optional<FP> impulse) {
    if (const auto* config = frame.FindAsset<CharacterController3DConfig>(Config.Id)) {
        Jump(*config, ignoreGrounded, impulse);
    } else if (impulse && (ignoreGrounded || Grounded)) {
        Velocity.Y = *impulse;
        Grounded = false;
    }
}

bool CharacterController3D::SetConfig(Frame& frame, AssetRef config) {
    const auto* asset = frame.FindAsset<CharacterController3DConfig>(config.Id);
    if (asset == nullptr) return false;
    SetConfig(*asset);
    return true;
}

}  // namespace lockstep
