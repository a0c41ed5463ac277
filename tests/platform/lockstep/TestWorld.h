/*
 * Provides the globals, component types and context factory that the frame tests build on.
 * MakeContext creates a context, registers the types in a fixed order and then hands over the
 * systems; a test creates its frame from the result. Each type brings a static Serialize that
 * takes an untyped pointer, so the registry can handle all of them alike.
 */
#pragma once
// A small world for the frame tests: a globals block with the framework fields and a heap list, and a
// few component types.

#include <memory>
#include <string>
#include <vector>

#include "platform/lockstep/Frame.h"
#include "tests/platform/lockstep/FrameworkGlobals.h"

namespace lockstep::test {

struct TestGlobals {
    int32_t Counter;
    Ptr ListPtr;
    AssetRef Map;
    BitSet48 PlayerLastConnectionState;
    FP DeltaTime;
    uint64_t input[kMaxPlayers];
    RNGSession RngSession;
    BitSet1024 Systems;

    // The pointer must refer to the type this function was registered for, as the cast is not
    // checked. The call order sets the layout: Counter, the list, then the framework fields.
    static void Serialize(void* p, FrameSerializer& s) {
        auto* g = static_cast<TestGlobals*>(p);
        s.Stream().Serialize(g->Counter);
        s.SerializeList<int32_t>(g->ListPtr, &FrameSerializer::SerializeInt32);
        lockstep::testing::SerializeFrameworkFields(*g, s);
    }
};

struct Position {
    FPVector3 Value;
    static void Serialize(void* p, FrameSerializer& s) {
        s.Stream().Serialize(static_cast<Position*>(p)->Value);
    }
};

struct Health {
    int32_t HP;
    Ptr HitsPtr;  // heap list of int32, freed by the removal hook
    static void Serialize(void* p, FrameSerializer& s) {
        auto* h = static_cast<Health*>(p);
        s.Stream().Serialize(h->HP);
        s.SerializeList<int32_t>(h->HitsPtr, &FrameSerializer::SerializeInt32);
    }
    // The list lives on the frame heap and the component holds just its pointer, so it must be
    // freed before that pointer is lost with the component.
    static void OnRemoved(Frame& f, EntityRef, void* c) {
        f.FreeCollection(static_cast<Health*>(c)->HitsPtr);
    }
};

struct Marker {
    int32_t Kind;
    static void Serialize(void* p, FrameSerializer& s) {
        s.Stream().Serialize(static_cast<Marker*>(p)->Kind);
    }
};

struct Manager {
    int32_t Ticks;
    static void Serialize(void* p, FrameSerializer& s) {
        s.Stream().Serialize(static_cast<Manager*>(p)->Ticks);
    }
};

/// Registers the test types in a fixed order: Position, Health, Marker (at most 8), Manager (singleton).
inline void RegisterTestTypes(FrameContext& ctx) {
    // Registration order decides the type ids. DestroyTest needs Position to come before Health,
    // so add new types at the end.
    auto& reg = ctx.Components();
    reg.SetGlobals(GlobalsLayout::Of<TestGlobals>());
    reg.Register<Position>("Position");
    ComponentOptions health;
    health.OnRemoved = &Health::OnRemoved;
    reg.Register<Health>("Health", health);
    ComponentOptions marker;
    marker.Capacity = 8;
    reg.Register<Marker>("Marker", marker);
    ComponentOptions manager;
    manager.Singleton = true;
    reg.Register<Manager>("Manager", manager);
}

inline FrameConfig SmallConfig() {
    FrameConfig config;
    config.EntityCapacity = 200;
    // 65536 bytes.
    config.HeapBytes = 1 << 16;
    return config;
}

// Takes ownership of the systems. By default the pipeline is empty.
inline std::unique_ptr<FrameContext> MakeContext(std::vector<std::unique_ptr<SystemBase>> systems = {},
                                                 FrameConfig config = SmallConfig()) {
    auto ctx = std::make_unique<FrameContext>(config);
    RegisterTestTypes(*ctx);
    ctx->SetSystems(std::move(systems));
    return ctx;
}

}  // namespace lockstep::test
