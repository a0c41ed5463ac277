/*
 * Builds the systems of a run, makes its frames and steps them tick by tick. The frames share
 * m_Context and one system list, whose order is the order of OnInit and Update. StartFrame
 * prepares the first frame, and Simulate then advances a frame by one tick.
 */
#include "simulation/SimulationRun.h"

#include "simulation/SystemSetup.h"

namespace sim {

SimulationRun::SimulationRun(RuntimeConfig runtimeConfig, SessionConfig sessionConfig)
    : m_RuntimeConfig(runtimeConfig), m_SessionConfig(sessionConfig) {
    m_Owned = SystemSetup::CreateSystems(m_RuntimeConfig);
    // m_Owned keeps the systems alive; m_Systems holds plain pointers to them in the same order.
    for (auto& system : m_Owned)
        m_Systems.push_back(system.get());
}

std::unique_ptr<Frame> SimulationRun::MakeFrame() {
    return std::make_unique<Frame>(m_Context, m_Systems, m_RuntimeConfig, m_SessionConfig);
}

std::unique_ptr<Frame> SimulationRun::StartFrame() {
    std::unique_ptr<Frame> frame = MakeFrame();
    frame->SetVerified(true);
    for (SystemBase* system : m_Systems)
        if (frame->SystemIsEnabledInHierarchy(system)) system->OnInit(*frame);
    frame->CommitDestroys();
    return frame;
}

void SimulationRun::Simulate(Frame& frame, const TickInput& tick) {
    frame.SetNumber(frame.Number() + 1);
    for (int32_t player = 0; player < Frame::PLAYER_COUNT; ++player) {
        // An absent player's character gets no input at all, never a repeated one.
        const bool present =
            (tick.Slots[static_cast<size_t>(player)].Flags & InputFlags::PlayerNotPresent) == 0;
        frame.SetPlayerInput(player, present ? tick.Inputs[static_cast<size_t>(player)] : Input{});
        frame.SetSlotTick(player, tick.Slots[static_cast<size_t>(player)]);
    }
    frame.UpdatePlayerData();
    // Enablement is asked just before each system, so one switched off by an earlier system is
    // skipped in the same tick.
    for (SystemBase* system : m_Systems)
        if (frame.SystemIsEnabledInHierarchy(system)) system->Update(frame);
    frame.CommitDestroys();
    frame.ClearTickData();
}

}  // namespace sim
