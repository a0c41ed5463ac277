#pragma once
// One simulation run: its context, its systems in pipeline order and the way a tick is stepped on a
// frame. The runner (verified and predicted frames, roll-back) drives it; tests drive it directly.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "simulation/Frame.h"
#include "simulation/FrameContext.h"
#include "simulation/SystemBase.h"

namespace sim {

// Everything the participants agree on for one tick: each slot's input, flags and payload.
struct TickInput {
    std::array<Input, Frame::PLAYER_COUNT> Inputs{};
    std::array<SlotTick, Frame::PLAYER_COUNT> Slots{};
};

class SimulationRun {
public:
    SimulationRun(RuntimeConfig runtimeConfig, SessionConfig sessionConfig);

    FrameContext& Context() { return m_Context; }
    const RuntimeConfig& Config() const { return m_RuntimeConfig; }
    const sim::SessionConfig& Session() const { return m_SessionConfig; }

    // A new frame of this run, not yet initialised.
    std::unique_ptr<Frame> MakeFrame();
    // The first frame of the run: every enabled system's OnInit in pipeline order; verified.
    std::unique_ptr<Frame> StartFrame();
    // Advances the frame by one tick: the tick's input and join data, then every system enabled in
    // the hierarchy in pipeline order, then the deferred destroys.
    void Simulate(Frame& frame, const TickInput& tick);

private:
    RuntimeConfig m_RuntimeConfig;
    sim::SessionConfig m_SessionConfig;
    FrameContext m_Context;
    std::vector<std::unique_ptr<SystemBase>> m_Owned;
    std::vector<SystemBase*> m_Systems;
};

}  // namespace sim
