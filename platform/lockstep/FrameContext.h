#pragma once
// Everything the frames of one run share: the component registry and frame layout, the system
// pipeline, the command registry, the event queue, the asset database, and per-run state of the game
// (what would otherwise be process-wide statics; two runs in one process never see each other's).

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/ComponentRegistry.h"
#include "platform/lockstep/CompoundParts3D.h"
#include "platform/lockstep/DeterministicCommand.h"
#include "platform/lockstep/EventBase.h"
#include "platform/lockstep/SystemBase.h"
#include "platform/lockstep/TypeKey.h"

namespace lockstep {

class Frame;

struct FrameConfig {
    int32_t EntityCapacity = 1024;
    size_t HeapBytes = size_t{1} << 20;
    /// Player slots of the session (at most kMaxPlayers).
    int32_t PlayerCount = 16;
    /// Ticks per second; the frame's DeltaTime is 1 / UpdateRate.
    int32_t UpdateRate = 60;
    int32_t Seed = 0;
    AssetRef Map;
};

class FrameContext {
public:
    explicit FrameContext(FrameConfig config = {});
    ~FrameContext();
    FrameContext(const FrameContext&) = delete;
    FrameContext& operator=(const FrameContext&) = delete;

    [[nodiscard]] const FrameConfig& Config() const noexcept { return m_config; }
    [[nodiscard]] ComponentRegistry& Components() noexcept { return m_components; }
    [[nodiscard]] const ComponentRegistry& Components() const noexcept { return m_components; }
    [[nodiscard]] CommandRegistry& Commands() noexcept { return m_commands; }
    [[nodiscard]] EventQueue& Events() noexcept { return m_events; }
    [[nodiscard]] AssetDatabase& Assets() noexcept { return m_assets; }
    [[nodiscard]] const SystemPipeline& Systems() const noexcept { return m_systems; }
    /// The compound parts of the run's entity colliders.
    [[nodiscard]] CompoundParts3D& Compounds() noexcept { return m_compounds; }
    [[nodiscard]] const CompoundParts3D& Compounds() const noexcept { return m_compounds; }

    /// Sets the pipeline (before the first frame is made).
    void SetSystems(std::vector<std::unique_ptr<SystemBase>> roots) {
        m_systems = SystemPipeline(std::move(roots));
    }

    /// Makes frames of the game's frame class (the default makes plain frames).
    void SetFrameFactory(std::function<std::unique_ptr<Frame>(FrameContext&)> factory) {
        m_factory = std::move(factory);
    }
    /// A new empty frame; the first call fixes the frame layout.
    [[nodiscard]] std::unique_ptr<Frame> CreateFrame();

    /// Runs once, just before the frame layout is fixed: where a game sizes its pools from the run's
    /// assets (ComponentRegistry::SetCapacity).
    void SetLayoutHook(std::function<void(FrameContext&)> hook) { m_layoutHook = std::move(hook); }
    /// Fixes the frame layout, after the layout hook, unless it is fixed already.
    void SealLayout();

    /// The run's instance of T, made on first use.
    template <class T>
    T& RunState() {
        auto& slot = m_runState[TypeKey<T>()];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    /// A reusable stream for checksums (single-threaded use).
    [[nodiscard]] BitStream& ScratchStream() noexcept { return m_scratch; }

private:
    FrameConfig m_config;
    ComponentRegistry m_components;
    CommandRegistry m_commands;
    EventQueue m_events;
    AssetDatabase m_assets;
    SystemPipeline m_systems;
    CompoundParts3D m_compounds;
    std::function<std::unique_ptr<Frame>(FrameContext&)> m_factory;
    std::function<void(FrameContext&)> m_layoutHook;
    std::unordered_map<uint32_t, std::shared_ptr<void>> m_runState;
    BitStream m_scratch;
};

}  // namespace lockstep
