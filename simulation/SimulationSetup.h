#pragma once
// Sets up the frame context of one simulation run: the component types in registration order, the
// globals block, the pipeline of systems, the registered commands, the game's frame class, the run
// context and the assets. Every peer sets up its run the same way from the same configuration.

#include <cstdint>
#include <memory>

#include <type_traits>

#include "platform/lockstep/Asset.h"
#include "platform/lockstep/FrameContext.h"
#include "simulation/AssetContent.h"
#include "simulation/RuntimeConfig.h"

namespace sim {

// The session's shape: number of player slots and ticks per second.
struct SessionConfig {
    int32_t PlayerCount = 16;
    int32_t UpdateRate = 60;
    int32_t EntityCapacity = 1024;
    size_t HeapBytes = size_t{1} << 20;
    // Pools that the match bounds get only the slots it needs (SizePools). A test world that adds
    // rooms, doors or player slots by code, beyond what its map and settings give, keeps one slot per
    // entity in every pool instead.
    bool SizePools = true;
};

struct SimulationSetup {
    // A context ready to make frames of this run; the caller adds the run's assets (AddAsset) before
    // the first frame is made.
    static std::unique_ptr<lockstep::FrameContext> CreateContext(const RuntimeConfig& runtimeConfig,
                                                                 const SessionConfig& session = {});

    // The framework's component types first (transform, physics, character controller, map link,
    // physics state), then the game's 18 in ordinal order of their names.
    static void RegisterComponents(lockstep::ComponentRegistry& registry);
    // The framework's debug command, then StartGame, EndGame, RemovePlayer, Cheat, PlayerAction and
    // Tutorial.
    static void RegisterCommands(lockstep::CommandRegistry& registry);

    // Adds an asset of the run with the checksum of its content (shown by the frame dump).
    template <class T>
    static void AddAsset(lockstep::FrameContext& context, int64_t id, std::shared_ptr<const T> asset) {
        uint64_t checksum = 0;
        if constexpr (std::is_base_of_v<lockstep::Asset, T>)
            checksum = asset ? asset->ContentChecksum : 0;
        else
            checksum = asset ? ContentChecksum(*asset) : 0;
        context.Assets().Add<T>(id, std::move(asset), checksum);
        NoteAssetId(context, id);
    }

    // Sizes the pools that the match bounds (the player slots, the characters, the map's rooms and
    // points) from the run's settings, map and prototypes; runs before the first frame is made.
    static void SizePools(lockstep::FrameContext& context);

private:
    static void NoteAssetId(lockstep::FrameContext& context, int64_t id);
};

}  // namespace sim
