/*
 * Implements the rules of a small arena game as five systems over shared frame state. In each tick
 * player input becomes avatar velocity, movers advance and bounce, avatars collect what lies
 * within reach, and commands add particles last, so these first move in the next tick. Random
 * draws come from the frame's generator, which makes the number and order of draws part of the
 * result. The rest turns components, globals and input into their stored form, hashes events, and
 * builds a context whose setup registers the game before a run.
 */
#include "platform/lockstep/demo/DemoGame.h"

namespace lockstep::demo {

namespace {

// Mixes both halves of the raw value so the sign and high bits count too: raw -65536 gives
// 0xFFFF0000 ^ 0xFFFFFFFF = 65535.
int32_t HashFP(FP v) {
    auto raw = static_cast<uint64_t>(v.RawValue);
    return static_cast<int32_t>(static_cast<uint32_t>(raw) ^ static_cast<uint32_t>(raw >> 32));
}
int32_t HashVector(FPVector3 v) {
    uint32_t h = static_cast<uint32_t>(HashFP(v.X)) * 31u + static_cast<uint32_t>(HashFP(v.Y));
    return static_cast<int32_t>(h * 31u + static_cast<uint32_t>(HashFP(v.Z)));
}
// Works in unsigned so that overflow wraps instead of being undefined, as it is for signed
// integers.
int32_t Fold(int32_t hash, int32_t field) {
    return static_cast<int32_t>(static_cast<uint32_t>(hash) * 31u + static_cast<uint32_t>(field));
}

const FP kAvatarSpeed = FP::_5;
const FP kPickupRadiusSq = FP::FromRaw(147456);  // 1.5^2
constexpr int32_t kTrailLength = 8;
// Counted in ticks: 5 seconds at the 60 updates per second of DemoFrameConfig.
constexpr int32_t kParticleLifetime = 300;
constexpr int32_t kMaxPickups = 12;

FPVector3 RandomPoint(RNGSession& rng) {
    FP h = FP::FromInt(kArenaHalf - 1);
    // Braces evaluate left to right, so X is drawn before Z on every compiler; as plain call
    // arguments the order could differ between builds.
    return {rng.Next(-h, h), FP::Zero, rng.Next(-h, h)};
}

EntityRef SpawnPickup(Frame& f, FPVector3 at) {
    EntityRef e = f.Create();
    if (!e.IsValid()) return e;
    f.Add<Mover>(e, {at, FPVector3::Zero, 0});
    f.Add<Pickup>(e, {f.RNG().Next(1, 10)});
    if (Arena* arena = f.GetSingletonPointer<Arena>()) arena->Spawned += 1;
    return e;
}

EntityRef FindAvatar(Frame& f, int32_t player) {
    auto filter = f.Filter<Avatar>();
    EntityRef e;
    Avatar* a = nullptr;
    while (filter.Next(&e, &a)) {
        if (a->Player == player) return e;
    }
    return EntityRef::None;
}

class ArenaSystem : public SystemMainThread {
public:
    ArenaSystem() : SystemMainThread("ArenaSystem") {}
    void OnInit(Frame& f) override {
        Arena* arena = f.GetOrAddSingleton<Arena>();
        arena->ScoresPtr = f.AllocateDictionary<uint8_t, int32_t>();
        for (int i = 0; i < 4; ++i)
            SpawnPickup(f, RandomPoint(f.RNG()));
        f.Global<DemoGlobals>()->HistoryPtr = f.AllocateList<int32_t>();
    }
};

class AvatarSystem : public SystemMainThread {
public:
    AvatarSystem() : SystemMainThread("AvatarSystem") {}
    void Update(Frame& f) override {
        for (int32_t p = 0; p < f.PlayerCount(); ++p) {
            if (f.GetPlayerInputFlags(p) & InputFlags::PlayerNotPresent) continue;
            EntityRef e = FindAvatar(f, p);
            if (!e.IsValid()) {
                e = f.Create();
                if (!e.IsValid()) continue;
                // Players start two units apart on X: player 0 at -2, player 1 at 0, player 2 at
                // 2.
                f.Add<Mover>(e, {{FP::FromInt(p * 2 - 2), FP::Zero, FP::Zero}, FPVector3::Zero, 0});
                f.Add<Avatar>(e, {p, 0, f.AllocateList<int32_t>(kTrailLength)});
            }
            uint64_t word = 0;
            std::memcpy(&word, f.PlayerInputSlot(p), sizeof(word));
            DemoInput in = DemoInput::Unpack(word);
            Mover* m = f.GetPointer<Mover>(e);
            FPVector3 dir{FP::FromInt(in.MoveX) / 127, FP::Zero, FP::FromInt(in.MoveZ) / 127};
            m->Velocity = dir * kAvatarSpeed;
            // Drop is a level, not an edge: holding it spawns one pickup per tick up to the cap.
            // Three units is beyond the 1.5 reach, so away from the walls the dropper does not
            // collect it at once.
            if (in.Drop && f.ComponentCount<Pickup>() < kMaxPickups)
                SpawnPickup(f, m->Position + FPVector3::Forward * FP::_3);
        }
    }
};

class MovementSystem : public SystemMainThread {
public:
    MovementSystem() : SystemMainThread("MovementSystem") {}
    void Update(Frame& f) override {
        const FP half = FP::FromInt(kArenaHalf);
        const FP dt = f.DeltaTime();
        auto filter = f.Filter<Mover>();
        EntityRef e;
        Mover* m = nullptr;
        while (filter.Next(&e, &m)) {
            m->Position += m->Velocity * dt;
            m->Age += 1;
            bool bounced = false;
            for (FP* axis : {&m->Position.X, &m->Position.Z}) {
                FP* vel = axis == &m->Position.X ? &m->Velocity.X : &m->Velocity.Z;
                // Standing exactly on the wall is no bounce. A mover at 20.3 with velocity 5 is
                // put back to 20 with velocity -5; an avatar still steered outward gets its
                // velocity anew next tick and bounces again.
                if (*axis > half || *axis < -half) {
                    *axis = FPMath::Clamp(*axis, -half, half);
                    *vel = -*vel;
                    bounced = true;
                }
            }
            // One count and one event per mover and tick, even when a corner hit reverses both
            // axes.
            if (bounced) {
                f.Global<DemoGlobals>()->Bounces += 1;
                if (auto* ev = f.RaiseEvent<EventBounce>()) {
                    ev->Entity = e;
                    ev->Position = m->Position;
                }
            }
            // Particles have no component of their own, so a mover without Avatar or Pickup is
            // taken for one; it goes when its age reaches 301.
            bool particle = !f.Has<Avatar>(e) && !f.Has<Pickup>(e);
            if (particle && m->Age > kParticleLifetime) f.Destroy(e);
        }
    }
};

class PickupSystem : public SystemMainThread {
public:
    PickupSystem() : SystemMainThread("PickupSystem") {}
    void Update(Frame& f) override {
        Arena* arena = f.GetSingletonPointer<Arena>();
        auto avatars = f.Filter<Avatar, Mover>();
        EntityRef a;
        Avatar* avatar = nullptr;
        Mover* am = nullptr;
        while (avatars.Next(&a, &avatar, &am)) {
            auto pickups = f.Filter<Pickup, Mover>();
            EntityRef p;
            Pickup* pickup = nullptr;
            Mover* pm = nullptr;
            while (pickups.Next(&p, &pickup, &pm)) {
                // A collected pickup can still turn up in the filter until its destroy is carried
                // out; without this test a second avatar in reach would score it too.
                if (f.IsDestroyPending(p)) continue;
                if (FPVector3::DistanceSquared(am->Position, pm->Position) > kPickupRadiusSq) continue;
                avatar->Score += pickup->Value;
                auto trail = f.ResolveList<int32_t>(avatar->TrailPtr);
                if (trail.Count() >= kTrailLength) trail.RemoveAt(0);
                trail.Add(pickup->Value);
                auto history = f.ResolveList<int32_t>(f.Global<DemoGlobals>()->HistoryPtr);
                if (history.Count() >= 32) history.RemoveAt(0);
                history.Add(pickup->Value);
                if (arena) {
                    arena->Collected += 1;
                    auto scores = f.ResolveDictionary<uint8_t, int32_t>(arena->ScoresPtr);
                    int32_t total = 0;
                    scores.TryGetValue(static_cast<uint8_t>(avatar->Player), &total);
                    scores.Set(static_cast<uint8_t>(avatar->Player), total + pickup->Value);
                }
                if (auto* ev = f.RaiseEvent<EventCollected>()) {
                    ev->Player = avatar->Player;
                    ev->Value = pickup->Value;
                }
                f.Destroy(p);
            }
        }
        // Keep a few pickups around, never too many.
        int32_t pickups = f.ComponentCount<Pickup>();
        // Below 3 pickups the refill is certain and no chance is drawn. From 3 up the draw comes
        // before the cap test, so it happens even at 12; swapping the operands would shift the
        // later random numbers.
        if (pickups < 3 || (f.RNG().Next(0, 100) < 2 && pickups < kMaxPickups))
            SpawnPickup(f, RandomPoint(f.RNG()));
    }
};

class CommandSystem : public SystemMainThread {
public:
    CommandSystem() : SystemMainThread("CommandSystem") {}
    void Update(Frame& f) override {
        for (int32_t p = 0; p < f.PlayerCount(); ++p) {
            auto* burst = dynamic_cast<CommandSpawnBurst*>(f.GetPlayerCommand(p));
            if (burst == nullptr) continue;
            EntityRef avatar = FindAvatar(f, p);
            FPVector3 origin = avatar.IsValid() ? f.Get<Mover>(avatar).Position : FPVector3::Zero;
            // Count and Speed come from the sender, so both are bounded here: a Count of 50 makes
            // 16 particles and -3 makes none. The lower bound on Speed also keeps -speed from
            // exceeding speed in the draws.
            int32_t count = std::clamp(burst->Count, 0, 16);
            FP speed = FPMath::Clamp(burst->Speed, FP::Zero, FP::_10);
            int32_t made = 0;
            for (; made < count; ++made) {
                EntityRef e = f.Create();
                if (!e.IsValid()) break;
                FPVector3 v{f.RNG().NextInclusive(-speed, speed), FP::Zero,
                            f.RNG().NextInclusive(-speed, speed)};
                f.Add<Mover>(e, {origin, v, 0});
            }
            // Reports the particles really made, which is fewer than asked for when entities run
            // out and may be 0.
            if (auto* ev = f.RaiseEvent<EventBurst>()) {
                ev->Player = p;
                ev->Count = made;
            }
        }
    }
};

}  // namespace

void DemoGlobals::Serialize(void* p, FrameSerializer& s) {
    auto* g = static_cast<DemoGlobals*>(p);
    BitStream& st = s.Stream();
    st.Serialize(g->Bounces);
    s.SerializeList<int32_t>(g->HistoryPtr, &FrameSerializer::SerializeInt32);
    st.Serialize(g->Map);
    g->PlayerLastConnectionState.Serialize(st);
    st.Serialize(g->DeltaTime);
    for (auto& i : g->input)
        st.Serialize(i);
    g->RngSession.Serialize(st);
    g->Systems.Serialize(st);
}

void Mover::Serialize(void* p, FrameSerializer& s) {
    auto* m = static_cast<Mover*>(p);
    s.Stream().Serialize(m->Position);
    s.Stream().Serialize(m->Velocity);
    s.Stream().Serialize(m->Age);
}

void Avatar::Serialize(void* p, FrameSerializer& s) {
    auto* a = static_cast<Avatar*>(p);
    s.Stream().Serialize(a->Player);
    s.Stream().Serialize(a->Score);
    s.SerializeList<int32_t>(a->TrailPtr, &FrameSerializer::SerializeInt32);
}

// Releases the trail list that AvatarSystem allocated; SetupDemoGame registers this as the removal
// hook, since the component holds only a handle to the list.
void Avatar::OnRemoved(Frame& f, EntityRef, void* c) {
    f.FreeCollection(static_cast<Avatar*>(c)->TrailPtr);
}

void Pickup::Serialize(void* p, FrameSerializer& s) {
    s.Stream().Serialize(static_cast<Pickup*>(p)->Value);
}

void Arena::Serialize(void* p, FrameSerializer& s) {
    auto* a = static_cast<Arena*>(p);
    s.Stream().Serialize(a->Spawned);
    s.Stream().Serialize(a->Collected);
    s.SerializeDictionary<uint8_t, int32_t>(a->ScoresPtr, &FrameSerializer::SerializeByte,
                                            &FrameSerializer::SerializeInt32);
}

// The casts to uint8_t stop a negative move from spreading sign bits over the other fields: MoveX
// -1, MoveZ 2 and Drop give 0x102FF.
uint64_t DemoInput::Pack() const noexcept {
    return static_cast<uint64_t>(static_cast<uint8_t>(MoveX)) |
           (static_cast<uint64_t>(static_cast<uint8_t>(MoveZ)) << 8) |
           (static_cast<uint64_t>(Drop ? 1 : 0) << 16);
}

// Reads the layout of Pack and ignores bits 17 and up. A packed -128 comes back as -127.
DemoInput DemoInput::Unpack(uint64_t word) noexcept {
    DemoInput in;
    in.MoveX = static_cast<int8_t>(static_cast<uint8_t>(word));
    in.MoveZ = static_cast<int8_t>(static_cast<uint8_t>(word >> 8));
    in.Drop = ((word >> 16) & 1) != 0;
    // -128 would steer faster than full deflection.
    if (in.MoveX == -128) in.MoveX = -127;
    if (in.MoveZ == -128) in.MoveZ = -127;
    return in;
}

// The different seeds keep events with equal fields apart: player 1 with value 5 hashes to 39437
// in EventCollected, and player 1 with count 5 to 41359 in EventBurst.
int32_t EventBounce::GetHashCode() const {
    return Fold(Fold(37, Entity.GetHashCode()), HashVector(Position));
}
int32_t EventCollected::GetHashCode() const {
    return Fold(Fold(41, Player), Value);
}
int32_t EventBurst::GetHashCode() const {
    return Fold(Fold(43, Player), Count);
}

void SetupDemoGame(FrameContext& context) {
    auto& reg = context.Components();
    reg.SetGlobals(GlobalsLayout::Of<DemoGlobals>());
    reg.Register<Mover>("Mover");
    ComponentOptions avatar;
    avatar.OnRemoved = &Avatar::OnRemoved;
    reg.Register<Avatar>("Avatar", avatar);
    reg.Register<Pickup>("Pickup");
    ComponentOptions arena;
    arena.Singleton = true;
    reg.Register<Arena>("Arena", arena);
    context.Commands().Register<CommandSpawnBurst>();
    // This order is the update order: steering before movement, and movement before the pickup
    // test, so that collecting uses the positions of the same tick.
    std::vector<std::unique_ptr<SystemBase>> systems;
    systems.push_back(std::make_unique<ArenaSystem>());
    systems.push_back(std::make_unique<AvatarSystem>());
    systems.push_back(std::make_unique<MovementSystem>());
    systems.push_back(std::make_unique<PickupSystem>());
    systems.push_back(std::make_unique<CommandSystem>());
    context.SetSystems(std::move(systems));
}

FrameConfig DemoFrameConfig(int32_t playerCount, int32_t seed) {
    FrameConfig config;
    config.EntityCapacity = 256;
    config.HeapBytes = 64 * 1024;
    config.PlayerCount = playerCount;
    config.UpdateRate = 60;
    config.Seed = seed;
    return config;
}

std::unique_ptr<FrameContext> MakeDemoContext(int32_t playerCount, int32_t seed) {
    auto context = std::make_unique<FrameContext>(DemoFrameConfig(playerCount, seed));
    SetupDemoGame(*context);
    return context;
}

void SpawnParticles(Frame& frame, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        EntityRef e = frame.Create();
        if (!e.IsValid()) return;
        FPVector3 v{frame.RNG().Next(-FP::_5, FP::_5), FP::Zero, frame.RNG().Next(-FP::_5, FP::_5)};
        // Starting at -1000000, the age passes the limit of 300 only after 1000301 moves, about
        // 4.6 hours at 60 ticks per second.
        frame.Add<Mover>(e, {RandomPoint(frame.RNG()), v, -1000000});  // long-lived
    }
}

}  // namespace lockstep::demo
