#include "simulation/PlayerSystem.h"

#include "simulation/Agent.h"
#include "simulation/Frame.h"
#include "simulation/GamePlay.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/PlayerData.h"
#include "simulation/PlayerMove.h"

namespace sim {

void PlayerSystem::OnInit(Frame& f) {
    const GamePlaySettings* settings = f.Assets.GamePlaySettings(f.RuntimeConfig().GamePlaySettings);
    const int32_t humans =
        !settings || settings->GamePlayerMax >= MAX_HUMAN_SLOTS ? MAX_HUMAN_SLOTS : settings->GamePlayerMax;
    auto makeSlot = [&](int32_t player) {
        const EntityRef entity = f.Create();
        PlayerData slot;
        slot.Initialize(f, player, EntityRef::None, nullptr, QPlayerState::None);
        f.Add<PlayerData>(entity, slot);
    };
    for (int32_t player = 0; player < humans; ++player)
        makeSlot(player);
    for (int32_t bot = 0; bot < BOT_SLOTS; ++bot)
        makeSlot(GamePlay::AI_REF_VALUE + bot);
}

void PlayerSystem::Update(Frame& f) {
    const bool fromWarmup = f.Global->GamePlayState >= QGameplayState::Warmup;
    f.ForEach<PlayerData>([&](EntityRef, PlayerData& slot) {
        if (slot.State != QPlayerState::Loading && slot.State != QPlayerState::PlayerLoadComplete) return;
        const int32_t player = slot.PlayerRef.Index;
        if (player < 0 || player >= GamePlay::AI_REF_VALUE) return;
        if ((f.GetPlayerInputFlags(player) & InputFlags::PlayerNotPresent) == 0) return;
        // An absent player keeps its character in the match from Warmup on; it gets no input.
        slot.State = fromWarmup ? QPlayerState::Disconnecting : QPlayerState::None;
    });
}

void PlayerSystem::OnComponentRemoved(Frame& f, EntityRef entity, int32_t componentId) {
    if (componentId == ComponentId<PlayerData>) {
        if (PlayerData* slot = f.TryGet<PlayerData>(entity)) slot->Deinitialize(f);
    } else if (componentId == ComponentId<Agent>) {
        if (Agent* agent = f.TryGet<Agent>(entity)) agent->Deinitialize(f, entity);
    } else if (componentId == ComponentId<PlayerMove>) {
        if (PlayerMove* move = f.TryGet<PlayerMove>(entity)) move->Deinitialize(f, entity);
    }
}

}  // namespace sim
