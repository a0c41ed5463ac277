#pragma once
// A small game on the lockstep framework, used by the determinism test, the benchmarks and the demo:
// players steer avatars that collect pickups in a walled arena, drop new pickups with a button, and send
// a command that bursts out bouncing particles. It uses every part of the framework a real game does:
// globals with heap lists, component pools with a singleton and a dictionary, random draws, filters,
// deferred destroys, commands and events.

#include <cstdint>
#include <memory>

#include "platform/lockstep/Frame.h"
#include "platform/lockstep/FrameContext.h"

namespace lockstep::demo {

struct DemoGlobals {
    int32_t Bounces;
    Ptr HistoryPtr;  // QList<int32_t>: the last collected values
    AssetRef Map;
    BitSet48 PlayerLastConnectionState;
    FP DeltaTime;
    uint64_t input[kMaxPlayers];
    RNGSession RngSession;
    BitSet1024 Systems;

    static void Serialize(void* p, FrameSerializer& s);
};

/// Anything that moves.
struct Mover {
    FPVector3 Position;
    FPVector3 Velocity;
    int32_t Age;
    static void Serialize(void* p, FrameSerializer& s);
};

/// A player's character.
struct Avatar {
    int32_t Player;
    int32_t Score;
    Ptr TrailPtr;  // QList<int32_t>: values collected, at most 8
    static void Serialize(void* p, FrameSerializer& s);
    static void OnRemoved(Frame& f, EntityRef e, void* c);
};

struct Pickup {
    int32_t Value;
    static void Serialize(void* p, FrameSerializer& s);
};

/// Singleton: match totals and the score per player.
struct Arena {
    int32_t Spawned;
    int32_t Collected;
    Ptr ScoresPtr;  // QDictionary<uint8_t, int32_t>
    static void Serialize(void* p, FrameSerializer& s);
};

/// The 8-byte input: move X and Z as signed bytes, then a button byte (bit 0: drop a pickup).
struct DemoInput {
    int8_t MoveX = 0;
    int8_t MoveZ = 0;
    bool Drop = false;

    [[nodiscard]] uint64_t Pack() const noexcept;
    [[nodiscard]] static DemoInput Unpack(uint64_t word) noexcept;
};

/// Bursts `Count` particles (at most 16) out of the sender's avatar.
struct CommandSpawnBurst : DeterministicCommand {
    int32_t Count = 0;
    FP Speed;
    void Serialize(BitStream& s) override {
        s.Serialize(Count);
        s.Serialize(Speed);
    }
};

struct EventBounce : EventBase {
    EntityRef Entity;
    FPVector3 Position;
    int32_t ID() const override { return 0; }
    int32_t GetHashCode() const override;
};
struct EventCollected : EventBase {
    int32_t Player = 0;
    int32_t Value = 0;
    int32_t ID() const override { return 1; }
    int32_t GetHashCode() const override;
};
struct EventBurst : EventBase {
    int32_t Player = 0;
    int32_t Count = 0;
    int32_t ID() const override { return 2; }
    int32_t GetHashCode() const override;
};

/// Arena half size: movers bounce off the walls at +-ArenaHalf on X and Z.
inline constexpr int32_t kArenaHalf = 20;

/// Registers the game's components, globals, commands and systems on a fresh context.
void SetupDemoGame(FrameContext& context);
/// The configuration the demo runs with.
[[nodiscard]] FrameConfig DemoFrameConfig(int32_t playerCount, int32_t seed);
/// A context ready to run the game.
[[nodiscard]] std::unique_ptr<FrameContext> MakeDemoContext(int32_t playerCount, int32_t seed);
/// Adds `count` free movers (particles) with random velocities, for benchmarks.
void SpawnParticles(Frame& frame, int32_t count);

}  // namespace lockstep::demo
