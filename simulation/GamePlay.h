#pragma once
// The match's game-play state machine (a singleton component): the count-down, the active match, the
// end rule with its winner and the numbering of the player actions reported to the game server.

#include <cstdint>
#include <optional>
#include <string>

#include "simulation/Enums.h"
#include "simulation/Fields.h"

namespace sim {

class Frame;
class RuntimePlayer;
struct Agent;
struct PlayerData;
struct PlayerMove;

struct GamePlay {
    static constexpr int32_t HASH_START = 227;
    // Player references from 100 on are bot slots.
    static constexpr int32_t AI_REF_VALUE = 100;

    Bool32 isAICreated{};           // the bots of this match have been created
    Bool32 isGameEndedRequested{};  // the end of the match has been reported
    FP StateTimer{};                // seconds left in the current timed state

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("isAICreated", self.isAICreated);
        v("isGameEndedRequested", self.isGameEndedRequested);
        v("StateTimer", self.StateTimer);
    }
    int32_t GetHashCode() const { return ComputeHash(*this); }
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<GamePlay*>(p), s);
    }

    // Per-match set-up: layers, timer of 1 s, flags cleared, then WaitingForPlayers.
    void Initialize(Frame& f);
    void Deinitialize(Frame& f);
    // The only way the game-play state changes.
    void SetState(Frame& f, QGameplayState state);
    // One tick of the state machine.
    void Update(Frame& f);
    // Starts the count-down (from CommandStartGame).
    void StartMatch(Frame& f, int32_t startWaitSec, double endTimeTotalSecond);
    void StartActiveGame(Frame& f);
    // The end rule: fewer than two players left is reported once, with the survivor as the winner.
    void CheckRuleFinishCheck(Frame& f);

    // Numbers a player action and raises it for the game server.
    static void SendPlayerAction(Frame& f, EntityRef entity, int64_t pid, const std::string& value,
                                 QActionType type);
    // Whether the action index has been applied already; adds it when absent and asked to.
    static bool CheckCompleteAction(Frame& f, int32_t eventIndex, bool addWhenAbsent);

    QTutorialState GetCurrentTutorialState(Frame& f) const;

    // Join data and spawning (player slots).
    void PlayerDataSet(Frame& f, int32_t player);
    // Makes the character of a join data and records it in the slot (when one is given); none when
    // the join data names no character prototype.
    EntityRef SpawnPlayer(Frame& f, const RuntimePlayer& data, int32_t player, EntityRef playerDataEntity,
                          PlayerData* slot, QPlayerState state, int32_t aiTypeId, QAgentType agentType,
                          FP attackRange, int32_t baseAttack);
    // Creates the bots and monsters of the settings once per match, in the free bot slots.
    void MakeAI(Frame& f, AssetId characterPrototype);
    // Places the character at a start point of its room; false when none was used.
    bool SetPlayerSpawnPosition(Frame& f, EntityRef entity, Agent* agent, PlayerMove* movement);

    // Per-state steps of Update, without the timer decrement; kept for callers that step one state.
    void UpdateState_WaitingForPlayers(Frame& f);
    void UpdateState_Warmup(Frame& f) { (void)f; }
    void UpdateState_MatchStart(Frame& f);
    void UpdateState_Active(Frame& f);
    void UpdateState_FinishWait(Frame& f);
    void SetWarmUp(Frame& f) { (void)f; }
    void InitializeJewel(Frame& f) { (void)f; }
    void InitializeObject(Frame& f) { (void)f; }

    // The match time of the active state: end - start - 0.2 computed in double precision, rounded to
    // single precision and converted to fixed point; the end itself when it is 0 or less.
    static FP ComputeInGameTime(int32_t startWaitSec, double endTimeTotalSecond);
};

}  // namespace sim
