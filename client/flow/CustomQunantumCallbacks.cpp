/*
 * Answers two events of a running match: at game start a routine waits out any pause, fills
 * PlayerData from the hooks and sends it, and on a checksum error the client leaves the room.
 * Hooks may be unset, and each use checks for that first.
 */
#include "client/flow/CustomQunantumCallbacks.h"

#include "client/flow/FlowHooks.h"

#include "client/flow/ClientManager.h"

namespace client {

CustomQunantumCallbacks::Hooks& CustomQunantumCallbacks::hooks() noexcept {
    return FlowHooks::Current().RelayCallbacks;
}

void CustomQunantumCallbacks::OnGameStart(lockstep::Runner& game) {
    // Stops a routine left from an earlier start, so two can't both send join data.
    Clear();
    m_OnGameStartCoroutine = StartCoroutine(JoinDataRoutine(&game));
}

void CustomQunantumCallbacks::Clear() {
    if (m_OnGameStartCoroutine != 0) StopCoroutine(m_OnGameStartCoroutine);
    m_OnGameStartCoroutine = 0;
}

engine::Routine CustomQunantumCallbacks::JoinDataRoutine(lockstep::Runner* game) {
    // The pointer is compared with the current runner before it is used, so a game that was
    // replaced during a wait isn't touched. The test is repeated after each waited frame for that
    // reason.
    const auto running = [game] { return ClientManager::DefaultRunner() == game && game->IsRunning(); };
    if (!running()) co_return;
    while (hooks().IsPaused && hooks().IsPaused()) {
        co_await engine::NextFrame();
        if (!running()) co_return;
    }
    const std::optional<OwnPlayer> own = hooks().GetOwnPlayer ? hooks().GetOwnPlayer() : std::nullopt;
    if (!own) co_return;  // a client that only watches sends no join data
    PlayerData.SkillData = own->SkillData;
    PlayerData.PID = hooks().PID ? hooks().PID() : 0;
    PlayerData.HP = own->HP;
    PlayerData.StartRoomID = own->StartRoomID;
    PlayerData.IsTutorialMatch = hooks().IsTutorialMatch && hooks().IsTutorialMatch();
    if (!game->GetLocalPlayers().empty()) {
        const int32_t slot = game->GetLocalPlayers().front();
        if (hooks().SetLocalPlayer) hooks().SetLocalPlayer(slot);
        game->SendPlayerData(slot, sim::RuntimePlayer::ToByteArray(PlayerData));
    }
    m_OnGameStartCoroutine = 0;
}

void CustomQunantumCallbacks::OnChecksumError(int32_t, const std::string&) {
    relay::RelayClient* client = ClientManager::Client();
    ClientManager* manager = ClientManager::Instance();
    if (!client || !client->IsConnected() || !manager) return;
    // This is the manager's Clear, not the one above; it runs before the exit, which carries the
    // reason's name as text.
    manager->Clear(false, false);
    manager->ExitQuantum(1, std::string(EnumName(ClientLeaveRoomReason::QuantumOnChecksumError)));
}

}  // namespace client
