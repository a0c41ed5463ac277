#include "simulation/FrameworkSystems.h"

#include <algorithm>

#include "simulation/EntityPrototypes.h"
#include "simulation/Frame.h"

namespace sim {

void EntityPrototypeSystem::OnInit(Frame& f) {
    if (const lockstep::Map* map = f.Context().Assets.FindMap(f.Map().Id)) EntityPrototypes::LoadMap(f, *map);
}

void PlayerConnectedSystem::Update(Frame& f) {
    if (!f.IsVerified()) return;
    const int32_t slots = std::min(f.PlayerCount(), Frame::PLAYER_COUNT);
    for (int32_t player = 0; player < slots; ++player) {
        const bool connected = (f.GetPlayerInputFlags(player) & InputFlags::PlayerNotPresent) == 0;
        if (f.Global->PlayerLastConnectionState.IsSet(player) == connected) continue;
        if (connected) {
            f.Global->PlayerLastConnectionState.Set(player);
            f.SignalPlayerConnected(player);
        } else {
            f.Global->PlayerLastConnectionState.Clear(player);
            f.SignalPlayerDisconnected(player);
        }
    }
}

}  // namespace sim
