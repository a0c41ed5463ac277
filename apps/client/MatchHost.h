#pragma once
// What the headless client plays a match with: the sample maps and their assets, the round scenes
// that name them, the run context of the simulation built from the settings the round state filled,
// the in-match screen and the result screen without drawing, and the hooks between the session, the
// round state, the relay connection and the phases. It reports the match to the client's log: the
// simulation's outcomes, every Nth verified checksum, the end notice, the winner and a summary.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "apps/simulate/match/MatchSetup.h"
#include "platform/lockstep/Runner.h"
#include "platform/relay/SessionRunner.h"

namespace sim {
class EventInteractionObject;
class EventPlayerAction;
class Frame;
}  // namespace sim

namespace client::app {

class MatchHost {
public:
    using LogLine = std::function<void(const std::string&)>;
    using Now = std::function<std::chrono::steady_clock::time_point()>;

    /// The maps of the sample content by room group: group 1 plays the 3 x 3 grid, group 2 the 5 x 5.
    /// `now` is the client's clock, which the wait for the end notice reads.
    MatchHost(std::filesystem::path mapFolder, int checksumEvery, LogLine log, Now now);
    ~MatchHost();
    MatchHost(const MatchHost&) = delete;
    MatchHost& operator=(const MatchHost&) = delete;

    /// Reads the maps; false with a message when one cannot be used.
    bool Load(std::string& error);
    /// Registers the round scenes and screens and binds the hooks; before the scene "Main" loads.
    void Install();
    /// Adds the match's parts to the scene "Main" while it is built.
    void SceneLoaded();
    /// After every frame: follows the session and the runner of the match.
    void Observe();

    /// Claims an item for the own player the way a pick-up is claimed: the game server's verdict is
    /// logged ("claim S verdict approved|refused tick T") and handed to the simulation as a command.
    /// `seq` is the action's number, unique in the match; `item` a unique item index, or none for
    /// the chest with the lowest index. False with a message when no match runs or no chest exists.
    bool ClaimItem(int32_t seq, std::optional<int16_t> item, std::string& error);

    /// The checksum of every this many ticks is exchanged and compared by the peers.
    static constexpr int32_t kChecksumInterval = 60;

private:
    void OnPlayerAction(const sim::EventPlayerAction& e);
    // The own player's interactions with chests, dropped items and doors, to the log.
    void OnInteraction(sim::Frame& verified, const sim::EventInteractionObject& e);
    // Follows how the own player went out and who won, for the match's closing summary line.
    void NoteOutcome(const sim::EventPlayerAction& e, const std::string& value);
    std::string Summary(int rank, bool isGameLeave);
    // Whether the server's end notice can be shown: the own simulation has reached its end too.
    bool SimulationReachedEnd() const;
    void ShowEnd();
    const simulate::MatchSetup* SetupOfRound() const;
    std::unique_ptr<lockstep::FrameContext> MakeContext(const sim::RuntimeConfig& config);

    std::filesystem::path m_MapFolder;
    int m_ChecksumEvery;
    LogLine m_Log;
    Now m_Now;
    std::map<int32_t, simulate::MatchSetup> m_Setups;  // by room group
    sim::GamePlaySettings m_BackViewSettings;
    sim::GamePlaySettings m_TopViewSettings;
    sim::InGameItemData m_Items;
    bool m_SessionPending = false;  // a session is being made for a new run context
    std::string m_OwnOut;           // how the own player went out of the current match
    int64_t m_Winner = 0;
    bool m_SimulationEnded = false;  // the verified simulation raised its end of the match
    // The server's end notice while it waits for the own simulation to get there.
    struct EndNotice {
        bool IsGameLeave = false;
        int32_t RelayTick = 0;  // the tick past which a match that ended on other grounds is over
        std::chrono::steady_clock::time_point Deadline;
    };
    std::optional<EndNotice> m_EndNotice;
    int m_FieldSize = 0;  // the agents of the match at its end
    struct Claims;
    std::shared_ptr<Claims> m_Claims;  // the claims waiting for their verdict
};

}  // namespace client::app
