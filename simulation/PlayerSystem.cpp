/*
 * Creates one entity per player slot at start, humans first and then bots, and on later ticks
 * moves the slots of absent players out of their loading states. Slots are told apart by the
 * player index stored in them, which also selects the input flags to read. The removal hooks hand
 * cleanup to the removed component itself.
 */
#include "simulation/PlayerSystem.h"

#include "simulation/Agent.h"
#include "simulation/Frame.h"
#include "simulation/GamePlay.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/PlayerData.h"
#include "simulation/PlayerMove.h"

namespace sim {

// Missing settings give 32, and so does a GamePlayerMax of 40; a value of 8 gives 8.
int32_t PlayerSystem::HumanSlots(const GamePlaySettings* settings) noexcept {
    return !settings || settings->GamePlayerMax >= MAX_HUMAN_SLOTS ? MAX_HUMAN_SLOTS
                                                                   : settings->GamePlayerMax;
}

void PlayerSystem::OnInit(lockstep::Frame& frame) {
    Frame& f = static_cast<Frame&>(frame);
    const int32_t humans = HumanSlots(f.Assets.GamePlaySettings(f.RuntimeConfig().GamePlaySettings));
    auto makeSlot = [&](int32_t player) {
        const EntityRef entity = f.Create();
        PlayerData slot;
        // The slot starts with no character entity and is filled before it is added.
        slot.Initialize(f, player, EntityRef::None, nullptr, QPlayerState::None);
        f.Add<PlayerData>(entity, slot);
    };
    for (int32_t player = 0; player < humans; ++player)
        makeSlot(player);
    for (int32_t bot = 0; bot < BOT_SLOTS; ++bot)
        makeSlot(GamePlay::AI_REF_VALUE + bot);
}

void PlayerSystem::Update(lockstep::Frame& frame) {
    Frame& f = static_cast<Frame&>(frame);
    const bool fromWarmup = f.Global->GamePlayState >= QGameplayState::Warmup;
    f.ForEach<PlayerData>([&](EntityRef, PlayerData& slot) {
        // Only these two states are examined, so a slot changed below is skipped on later ticks.
        if (slot.State != QPlayerState::Loading && slot.State != QPlayerState::PlayerLoadComplete) return;
        const int32_t player = slot.PlayerRef.Index;
        // Bot slots are numbered from AI_REF_VALUE upwards, so presence is asked only for human
        // indices.
        if (player < 0 || player >= GamePlay::AI_REF_VALUE) return;
        if ((f.GetPlayerInputFlags(player) & InputFlags::PlayerNotPresent) == 0) return;
        // An absent player keeps its character in the match from Warmup on; it gets no input.
        slot.State = fromWarmup ? QPlayerState::Disconnecting : QPlayerState::None;
    });
}

void PlayerSystem::OnRemoved(lockstep::Frame& f, EntityRef entity, PlayerData* component) {
    (void)entity;
    component->Deinitialize(static_cast<Frame&>(f));
}
void PlayerSystem::OnRemoved(lockstep::Frame& f, EntityRef entity, Agent* component) {
    component->Deinitialize(static_cast<Frame&>(f), entity);
}
void PlayerSystem::OnRemoved(lockstep::Frame& f, EntityRef entity, PlayerMove* component) {
    component->Deinitialize(static_cast<Frame&>(f), entity);
}

}  // namespace sim
