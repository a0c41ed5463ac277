/*
 * Compares each slot's not-present input flag with the connection state last recorded in the
 * frame, and signals just the changes.
 */
#include "simulation/FrameworkSystems.h"

#include <algorithm>

#include "platform/lockstep/Frame.h"

namespace sim {

void PlayerConnectedSystem::Update(lockstep::Frame& f) {
    // Input on an unverified frame may be predicted, and a wrong guess would raise a false signal.
    if (!f.IsVerified()) return;
    const int32_t slots = std::min(f.PlayerCount(), lockstep::kMaxPlayers);
    for (int32_t player = 0; player < slots; ++player) {
        const bool connected = (f.GetPlayerInputFlags(player) & lockstep::InputFlags::PlayerNotPresent) == 0;
        lockstep::BitSet48& bits = f.PlayerLastConnectionState();
        if (bits.IsSet(player) == connected) continue;
        if (connected) {
            // The bit changes before the signal, so handlers already see the new state.
            bits.Set(player);
            f.Signal<lockstep::ISignalOnPlayerConnected>(
                [&](lockstep::ISignalOnPlayerConnected& s) { s.OnPlayerConnected(f, player); });
        } else {
            bits.Clear(player);
            f.Signal<lockstep::ISignalOnPlayerDisconnected>(
                [&](lockstep::ISignalOnPlayerDisconnected& s) { s.OnPlayerDisconnected(f, player); });
        }
    }
}

}  // namespace sim
