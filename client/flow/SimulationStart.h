#pragma once
// The start of a match's simulation once the relay room is joined: the round-load routine (view,
// round scene, simulation start, the wait for the match to warm up), and the settings filled from
// the game data and the match data before the start. A settings asset that is missing refuses the
// start: the simulation never runs on the values of an earlier match.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/flow/MatchSettings.h"
#include "client/foundation/ClientSlots.h"
#include "platform/engine/Routine.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/InGameItemData.h"

namespace client {

class RoundManager;

class SimulationStart {
public:
    static constexpr const char* kGamePlayerSettings = "DB/Configs/GamePlayerSettings";
    static constexpr const char* kGamePlayerSettingsTopView = "DB/Configs/GamePlayerSettings_TopView";
    static constexpr const char* kInGameItemData = "DB/Configs/InGameItemData";
    /// The round scene and its map must be there within this long (real seconds).
    static constexpr float kLoadRoundTimeLimit = 30;

    /// The settings assets by resource path (kept after the first load); none for a missing asset.
    struct Assets {
        std::function<sim::GamePlaySettings*(std::string_view path)> GamePlaySettings;
        std::function<sim::InGameItemData*(std::string_view path)> InGameItemData;
    };
    /// What the start calls in other parts of the client; unset hooks do nothing or read as none.
    struct Hooks {
        std::function<int64_t()> PID;
        /// The in-game camera type: locked on, or the default.
        std::function<void(bool lockOn)> SetInGameCameraType;
        /// The presentation's room grid takes the match's layout for the view.
        std::function<void(const std::vector<sim::MapInfo>&, bool isTopView)> SetRoomMap;
        /// The camera's in-game set-up (the round's camera position and animation).
        std::function<void()> SetInGameCamera;
        /// The in-game phase, with sound, stopping sound effects, panels kept open.
        std::function<void()> MovePhaseInGame;
    };
    /// The current client's settings assets.
    [[nodiscard]] static Assets& assets() noexcept { return CurrentSlot<Assets>(); }
    /// The current client's hooks (FlowHooks).
    [[nodiscard]] static Hooks& hooks() noexcept;

    /// Registers the round load, the settings fill and the join data's roster lookups with the relay
    /// connection and the simulation callbacks.
    static void Install();

    /// The game-play settings path of the view.
    [[nodiscard]] static const char* PathGamePlayerSettings(bool isTopView) noexcept {
        return isTopView ? kGamePlayerSettingsTopView : kGamePlayerSettings;
    }
    /// The view of the match from the in-game configuration: "PIDEndsOddView" for an odd room id,
    /// else "PIDEndsEvenView"; 0 is the top view.
    [[nodiscard]] static bool ChooseTopView(int64_t matchRoomId);
    /// Fills the game-play and the item settings; false (nothing started) when an asset is missing.
    [[nodiscard]] static bool FillSettings(int32_t maxPlayerCount);
    /// What the game-play settings take from the game data and the round state.
    [[nodiscard]] static MatchSettingsInput GatherInput(const RoundManager& round, int32_t maxPlayerCount,
                                                        const sim::GamePlaySettings& settings);
    /// The match's item records from the drop list, in its order.
    [[nodiscard]] static std::vector<sim::InGameItemInfo> SetIngameItemInfo(RoundManager& round);
    /// The round-load routine (started when the relay room is joined).
    static engine::Routine LoadRoundCoroutine();
};

}  // namespace client
