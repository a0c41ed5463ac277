#pragma once
// The simulation callbacks of the match: once the game has started, the own player's join data is
// sent (a spectator sends none); a checksum error leaves the match.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/Routine.h"
#include "platform/lockstep/Runner.h"
#include "simulation/RuntimePlayer.h"

namespace client {

class CustomQunantumCallbacks : public MonoBehaviourObject {
public:
    /// The own roster entry's part of the join data.
    struct OwnPlayer {
        sim::SkillInfo SkillData{};
        int32_t HP = 0;
        uint8_t StartRoomID = 0;
    };
    struct Hooks {
        /// The own roster entry; none for a client that only watches.
        std::function<std::optional<OwnPlayer>()> GetOwnPlayer;
        std::function<int64_t()> PID;
        std::function<bool()> IsTutorialMatch;
        /// The game is paused (the join data waits for it).
        std::function<bool()> IsPaused;
        /// The roster's local player becomes the game's first local player.
        std::function<void(int32_t slot)> SetLocalPlayer;
    };
    /// The current client's hooks (FlowHooks).
    [[nodiscard]] static Hooks& hooks() noexcept;

    /// The join data; the prototype, outfit and item ids are the scene's (set before the match).
    sim::RuntimePlayer PlayerData;

    void OnGameStart(lockstep::Runner& game);
    /// Only while the relay client is connected: clears the relay state and leaves the match.
    void OnChecksumError(int32_t tick, const std::string& localDump);
    void Clear();
    [[nodiscard]] bool IsSendingJoinData() const {
        return m_OnGameStartCoroutine != 0 && IsRoutineRunning(m_OnGameStartCoroutine);
    }

private:
    engine::Routine JoinDataRoutine(lockstep::Runner* game);
    engine::RoutineId m_OnGameStartCoroutine = 0;
};

}  // namespace client
