#pragma once
// The in-match HUD bound to the client's running match: the HUD's reads (IHudMatch for the panel,
// IHudMatchSource for its widgets) answered from the simulation's predicted and verified frames and
// the round state's roster, one player view per agent for the HP bars, the minimap and watch mode,
// the match's deaths handed to the death feed, and a few log lines on what the HUD shows.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/flow/RoundRoster.h"
#include "client/presentation/ClientPlayerInfo.h"
#include "client/presentation/RunPlayerBase.h"
#include "client/screens/HudMatchSource.h"
#include "client/screens/PanelInGame.h"
#include "platform/engine/Ref.h"

namespace lockstep {
class Runner;
}
namespace sim {
class EventPlayerAction;
class Frame;
struct Agent;
}  // namespace sim

namespace client::app {

/// One agent of the match as the HUD's widgets read it, refreshed from the frames every frame.
class HudPlayerView final : public RunPlayerBase, public IHudPlayerView {
public:
    lockstep::EntityRef entity{};
    std::int64_t pid = 0;
    sim::QAgentState state = sim::QAgentState::None;
    std::uint8_t room = 0;
    float hp = 0, maxHp = 0, totalHp = 0;
    std::optional<float> verifiedHp, verifiedTotalHp, verifiedMaxHp;  // none without a verified agent
    engine::Vector3 headPos{};
    const ClientPlayerInfo* info = nullptr;

    lockstep::EntityRef Entity() const override { return entity; }
    std::int64_t PID() const override { return pid; }
    sim::QAgentState AgentState() const override { return state; }
    std::uint8_t RoomID() const override { return room; }
    bool IsGrounded() const override { return true; }
    bool IsFailed() const override { return state == sim::QAgentState::Failed; }
    bool IsSuccess() const override { return state == sim::QAgentState::Success; }
    bool IsActive() const override { return !IsFailed() && !IsSuccess(); }

    ClientPlayerInfo* PlayerInfo() const override { return const_cast<ClientPlayerInfo*>(info); }
    std::string NickName() const override { return info ? info->NickName() : std::string(); }
    float PlayerHP() const override { return hp; }
    float PlayerMaxHP() const override { return maxHp; }
    float PlayerTotalHP() const override { return totalHp; }
    bool GetVerifiedHP(float& h, float& total, float& max) const override;
    engine::Vector3 UIHeadPos() const override { return headPos; }
    engine::Transform* PlayerModelTransform() const override { return GetTransform(); }
    IngameItemRow GetPlayerIngameItemRef(std::int32_t type) const override;
};

/// The round state's roster kept as it is, with each entry's name and record beside it, which the
/// roster itself does not keep.
class NamedRoster final : public IPlayerRoster {
public:
    void AddRoomPlayers(const PlayerList& players, const BotList& bots, const MonsterList& monsters) override;
    bool SetInGameInfo(int64_t ownPid) override { return m_roster.SetInGameInfo(ownPid); }
    [[nodiscard]] const std::vector<RosterEntry>& Entries() const override { return m_roster.Entries(); }
    void SetLocalPlayer(int32_t slot) override { m_roster.SetLocalPlayer(slot); }
    [[nodiscard]] std::optional<int32_t> LocalPlayer() const override { return m_roster.LocalPlayer(); }
    void Clear() override;

    /// The entry's record (name, type, items); null for a PID not in the roster.
    [[nodiscard]] const ClientPlayerInfo* Info(std::int64_t pid) const;

private:
    RoundRoster m_roster;
    std::map<std::int64_t, std::unique_ptr<ClientPlayerInfo>> m_infos;
};

class HudBinding;

/// The widgets' reads of the match, over the binding's views.
class HudSource final : public IHudMatchSource {
public:
    explicit HudSource(const HudBinding& binding) : m_binding(binding) {}
    [[nodiscard]] RunPlayerBase* CameraTargetPlayer() const override;
    // Without a 3D camera every point of the followed player's room counts as seen.
    [[nodiscard]] bool IsViewIn(engine::Vector3 /*pos*/) const override { return true; }
    [[nodiscard]] bool IsTarget(const RunPlayerBase* player) const override;
    [[nodiscard]] RunPlayerBase* GetRunPlayer(std::int64_t pid) const override;
    [[nodiscard]] std::vector<RunPlayerBase*> ListPlayers() const override;
    [[nodiscard]] bool IsLocalPlayer(const RunPlayerBase* player) const override;

private:
    const HudBinding& m_binding;
};

/// A component of the client's main scene: it installs itself as the HUD's match and the widgets'
/// source while it lives, and follows the match every frame.
class HudBinding final : public MonoBehaviourObject, public IHudMatch {
public:
    using LogLine = std::function<void(const std::string&)>;

    /// Reads the match of the client's relay session and its round state; `log` takes the lines.
    void Bind(LogLine log);

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // ---- IHudMatch.
    [[nodiscard]] bool HasPredictedFrame() const override;
    [[nodiscard]] std::optional<sim::QGameplayState> GamePlayState() const override;
    [[nodiscard]] double StateTimer() const override;
    [[nodiscard]] int CurrAlivePlayerCount() const override;
    [[nodiscard]] int RoomMaxUser() const override;
    [[nodiscard]] std::vector<HudPlayer> ListPlayers() const override;
    [[nodiscard]] std::optional<HudPlayer> LocalPlayer() const override;
    [[nodiscard]] std::optional<HudPlayer> Player(std::int64_t pid) const override;
    [[nodiscard]] bool IsLocalPlayerSuccess() const override;
    [[nodiscard]] std::optional<HudTutorial> Tutorial() const override;
    [[nodiscard]] float DoorOpenTime() const override;
    [[nodiscard]] std::optional<float> InteractionTargetTime(sim::QInteractionType type,
                                                             sim::EntityRef target) const override;
    [[nodiscard]] std::optional<HudMapLayout> MapLayout() const override;
    [[nodiscard]] std::vector<HudChest> Chests() const override;
    void ListenTutorialEvents(const std::function<void(sim::QTutorialEventType)>& listener) override;
    void SetCameraTarget(std::int64_t pid) override;
    [[nodiscard]] int Ping() const override;
    [[nodiscard]] std::string PingResult() const override;
    void SetPingCheck() override;

    /// The view of a player; null when the match has no agent of that PID.
    [[nodiscard]] HudPlayerView* View(std::int64_t pid) const;
    /// The views in roster order.
    [[nodiscard]] std::vector<RunPlayerBase*> Views() const;
    /// The followed player: the watched one, else the own player.
    [[nodiscard]] HudPlayerView* Followed() const;

private:
    // The round state's roster, whichever keeps it, and a player's record.
    [[nodiscard]] const std::vector<RosterEntry>& Entries() const;
    [[nodiscard]] const ClientPlayerInfo* InfoOf(std::int64_t pid) const;
    [[nodiscard]] sim::Frame* Predicted() const;
    [[nodiscard]] sim::Frame* Verified() const;
    [[nodiscard]] std::optional<HudPlayer> PlayerOf(const RosterEntry& entry, sim::Frame& frame) const;
    [[nodiscard]] PanelInGame* ShownHud() const;
    void FollowRunner();
    void FollowViews(sim::Frame* predicted, sim::Frame* verified);
    void OnPlayerAction(const sim::EventPlayerAction& e);
    static void ReportInput(sim::Frame& verified, const LogLine& log);
    void ReportHud(PanelInGame* hud);
    void ClearViews();

    LogLine m_log;
    std::shared_ptr<LogLine> m_sharedLog;  // held weakly by the network handler it chains
    HudSource m_source{*this};
    NamedRoster m_roster;
    IPlayerRoster* m_previousRoster = nullptr;
    lockstep::Runner* m_runner = nullptr;
    std::function<void(sim::QTutorialEventType)> m_tutorialListener;
    std::map<std::int64_t, engine::Ref<HudPlayerView>> m_views;
    mutable engine::Ref<PanelInGame> m_hud;
    std::optional<std::int64_t> m_cameraTarget;
    bool m_introEnded = false;
    // Which of the input poll's hooks were set here.
    bool m_ownsActiveGameHook = false, m_ownsSpectateHook = false, m_ownsDefenceHook = false;
    bool m_ownsCameraHooks = false;

    // What the log has reported, so that it writes only changes.
    int m_reportedCountdown = -1;
    bool m_reportedMinimap = false;
    std::optional<std::int64_t> m_reportedWatch;
    std::vector<std::int16_t> m_reportedPickUp;
    bool m_reportedInteraction = false, m_reportedInteractionItem = false;
    std::map<std::int64_t, int> m_reportedHp;
    bool m_reportedResult = false;
};

/// Adds the binding to the scene being built and installs it for the HUD; `log` takes its lines.
HudBinding* AddHudBinding(HudBinding::LogLine log);

}  // namespace client::app
