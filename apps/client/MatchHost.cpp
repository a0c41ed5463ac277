#include "apps/client/MatchHost.h"

#include <cstdio>

#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/CustomQunantumCallbacks.h"
#include "client/flow/FlowScreens.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/LocalInput.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RoundManager.h"
#include "client/flow/RoundSceneParts.h"
#include "client/flow/RunNetworkManager.h"
#include "client/flow/SimulationStart.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/ScreenSeams.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "net/protocol/C2GSProtocolData.h"
#include "net/protocol/CNetworkManager.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/UIBuilder.h"
#include "simulation/Agent.h"
#include "simulation/Events.h"
#include "simulation/Frame.h"
#include "simulation/ItemBox.h"

namespace client::app {
namespace {

using Phase = PhaseManager::Phase;

// The sample content's room groups and the maps that hold their rooms.
constexpr struct {
    int32_t RoomGroup;
    const char* File;
} kMaps[] = {{1, "grid-3x3.json"}, {2, "grid-5x5.json"}};

// The end of the match shows for this long before the result screen.
constexpr float kEndGameSeconds = 1.0f;
// How long a simulation behind the end notice is given to reach its own end, and how far past the
// relay's tick at the notice it runs before a match that ended on other grounds counts as over (the
// estimate of the relay's clock may be off by a round trip).
constexpr std::chrono::seconds kEndNoticeWait{60};
constexpr int32_t kEndNoticeMarginSeconds = 2;

int64_t OwnPID() {
    return AccountManager::Instance()->PID;
}

Phase CurrentPhase() {
    const PhaseManager* phases = PhaseManager::Instance();
    return phases ? phases->CurrentPhase() : Phase::None;
}

void ChangePhase(void (*change)(PhaseManager&)) {
    if (PhaseManager* phases = PhaseManager::Instance()) change(*phases);
}

// The in-match screen without drawing: the end of the match leads to the result screen once the
// end has shown.
class HeadlessPanelInGame final : public IPanelInGame {
public:
    void SetEndGame(bool) override {
        Invoke("EndGame", kEndGameSeconds,
               [] { ChangePhase([](PhaseManager& p) { p.MovePhaseInGameResult(true, true, true); }); });
    }
};

template <class T, class Base>
void RegisterScreen() {
    engine::Resources::Register(std::string(PrefabManager::kPrefabFolder) + Base::kName,
                                [](engine::GameObject& root) {
                                    ui::build::Panel(root, 2);
                                    root.AddComponent<T>();
                                });
}

std::string Hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Whether this client reports the outcome to the game server: every client reports deaths, the end
// and what bots and monsters do; a user's room changes and pick-ups only that user's client.
bool Reports(const sim::EventPlayerAction& e) {
    if (e.ActionType == sim::QActionType::Died || e.ActionType == sim::QActionType::EndGame) return true;
    if (e.PID == OwnPID()) return true;
    const RoundManager* round = RoundManager::Instance();
    const RosterEntry* entry = round ? round->Roster().GetPlayerInfo(e.PID) : nullptr;
    return entry && entry->Type != Osvek::NetworkCommon::EPlayerType::User;
}

}  // namespace

struct MatchHost::Claims {
    std::map<int32_t, PlayerActionRecord> Waiting;  // by action number
    LogLine Log;
};

MatchHost::MatchHost(std::filesystem::path mapFolder, int checksumEvery, LogLine log, Now now)
    : m_MapFolder(std::move(mapFolder)),
      m_ChecksumEvery(checksumEvery),
      m_Log(std::move(log)),
      m_Now(std::move(now)),
      m_Claims(std::make_shared<Claims>(Claims{{}, m_Log})) {}

MatchHost::~MatchHost() {
    SimulationStart::assets() = SimulationStart::Assets{};
    SimulationStart::hooks() = SimulationStart::Hooks{};
    RoundManager::hooks() = RoundManager::Hooks{};
    GamePlayManager::hooks().PID = nullptr;
    GamePlayManager::hooks().CloseReadyPopups = nullptr;
    CustomQunantumCallbacks::hooks() = CustomQunantumCallbacks::Hooks{};
    ClientManager::hooks() = ClientManager::Hooks{};
}

bool MatchHost::Load(std::string& error) {
    for (const auto& map : kMaps) {
        simulate::MatchSetup setup;
        if (!setup.Load(m_MapFolder / map.File, m_MapFolder / "assets.json", error)) return false;
        m_Setups.emplace(map.RoomGroup, std::move(setup));
    }
    return true;
}

const simulate::MatchSetup* MatchHost::SetupOfRound() const {
    const RoundManager* round = RoundManager::Instance();
    const auto it = round ? m_Setups.find(round->RoomGroupID()) : m_Setups.end();
    return it == m_Setups.end() ? nullptr : &it->second;
}

std::unique_ptr<lockstep::FrameContext> MatchHost::MakeContext(const sim::RuntimeConfig& config) {
    const simulate::MatchSetup* setup = SetupOfRound();
    const RoundManager* round = RoundManager::Instance();
    if (!setup || !round) return nullptr;
    simulate::MatchSetup match = *setup;
    match.Seed = config.Seed;
    match.Settings = round->IsTopView ? m_TopViewSettings : m_BackViewSettings;
    match.Items = m_Items;
    m_SessionPending = true;
    return match.MakeContext();
}

void MatchHost::Install() {
    RegisterScreen<HeadlessPanelInGame, IPanelInGame>();
    // The result screen: its close button returns to the lobby.
    engine::Resources::Register(
        std::string(PrefabManager::kPrefabFolder) + IPanelInGameResult::kName, [](engine::GameObject& root) {
            ui::build::Panel(root, 2);
            root.AddComponent<IPanelInGameResult>();
            engine::GameObject* close = ui::build::Button(root, "BtnResultClose", {0, -300, 0}, 220, 70, 4);
            GameObjectUtility::SafeSetClickEvent(
                close, [](engine::GameObject*) { ChangePhase([](PhaseManager& p) { p.MovePhaseMain(); }); });
        });

    // The round scene of either view holds the map of the match's room group.
    for (const char* scene : {RoundManager::kTopViewScene, RoundManager::kBackViewScene})
        engine::SceneManager::Register(scene, [this](engine::Scene&) {
            engine::GameObject* root = engine::GameObject::Create("Round");
            root->AddComponent<BaseRound>();
            if (const simulate::MatchSetup* setup = SetupOfRound())
                root->AddComponent<SimulationMap>()->MapAssetId = setup->Map->Id.Id;
        });

    // The settings assets start every match from the map's defaults; the round state fills the rest.
    SimulationStart::assets().GamePlaySettings = [this](std::string_view path) -> sim::GamePlaySettings* {
        const simulate::MatchSetup* setup = SetupOfRound();
        if (!setup) return nullptr;
        sim::GamePlaySettings& settings =
            path == SimulationStart::kGamePlayerSettingsTopView ? m_TopViewSettings : m_BackViewSettings;
        settings = setup->Settings;
        return &settings;
    };
    SimulationStart::assets().InGameItemData = [this](std::string_view) {
        m_Items = sim::InGameItemData{};
        m_Items.Id = simulate::MatchSetup::kItemsId;
        return &m_Items;
    };
    SimulationStart::Install();
    SimulationStart::hooks().PID = OwnPID;
    SimulationStart::hooks().MovePhaseInGame = [] {
        ChangePhase([](PhaseManager& p) { p.MovePhaseInGame(true, true, false); });
    };

    ClientManager::hooks().PID = OwnPID;
    ClientManager::hooks().IsInMatch = [] {
        return CurrentPhase() == Phase::InGameReady || CurrentPhase() == Phase::InGame;
    };
    ClientManager::hooks().IsNotiPopupError = [] {
        const UIPopupPanelManager* popups = UIPopupPanelManager::Instance();
        const auto* common = popups ? popups->panelPopupCommon() : nullptr;
        return common && common->GetGameObject()->ActiveInHierarchy();
    };
    ClientManager::hooks().IsEndGameResult = [] {
        const RoundManager* round = RoundManager::Instance();
        return round && round->IsEndGameResult();
    };
    ClientManager::hooks().ShowErrorNotice = [](const std::string& text, std::function<void()> ok) {
        if (UIPopupPanelManager* popups = UIPopupPanelManager::Instance())
            popups->SetNoticePopup(text, NoticeType::ErrorCode, NoticeButtonType::Ok, std::move(ok), nullptr,
                                   UIPopupLevel::Top);
    };
    ClientManager::hooks().ConfigTemplate = [this]() -> std::optional<sim::RuntimeConfig> {
        const simulate::MatchSetup* setup = SetupOfRound();
        if (!setup) return std::nullopt;
        return setup->Config();
    };
    ClientManager::hooks().MakeContext = [this](const sim::RuntimeConfig& config) {
        return MakeContext(config);
    };
    ClientManager::hooks().DeterministicConfig = [] {
        relay::SessionSettings settings;
        settings.TickRate = simulate::MatchSetup::kUpdateRate;
        settings.InputDelay = 2;
        settings.ChecksumInterval = kChecksumInterval;
        return settings;
    };

    RoundManager::hooks().PID = OwnPID;
    RoundManager::hooks().MovePhaseInGameReady = [] {
        ChangePhase([](PhaseManager& p) { p.MovePhaseInGameReady(true, true, true); });
    };
    RoundManager::hooks().MovePhaseMain = [] { ChangePhase([](PhaseManager& p) { p.MovePhaseMain(); }); };
    RoundManager::hooks().IsInGameReadyPhase = [] { return CurrentPhase() == Phase::InGameReady; };
    RoundManager::hooks().IsInGamePhase = [] { return CurrentPhase() == Phase::InGame; };
    RoundManager::hooks().ShowNotice = [](const std::string& term) {
        if (UIPopupPanelManager* popups = UIPopupPanelManager::Instance())
            popups->SetNoticePopup(LocalizeUtility::Localize(term), NoticeType::None, NoticeButtonType::Ok,
                                   nullptr, nullptr, UIPopupLevel::Top);
    };
    RoundManager::hooks().SetEndGame = [this](bool isGameLeave) {
        // A simulation still behind the server's end notice runs on to its own end first, so that
        // it shows the same winner as every other peer before the result leaves the match.
        relay::SessionRunner* session = ClientManager::Session();
        const int32_t margin =
            session ? session->Transport().Settings().TickRate * kEndNoticeMarginSeconds : 0;
        m_EndNotice = EndNotice{isGameLeave, session ? session->Transport().RelayTick() + margin : 0,
                                m_Now() + kEndNoticeWait};
        if (SimulationReachedEnd()) ShowEnd();
    };

    GamePlayManager::hooks().PID = OwnPID;
    GamePlayManager::hooks().CloseReadyPopups = [] {
        // The ready phase's popups go at once, without their closing animation, as the match starts.
        // Only loaded ones can show: a popup this match never opened is not made for it.
        const PrefabManager* prefabs = PrefabManager::Instance();
        if (!prefabs) return;
        for (const char* name :
             {IPanelPopupInGameReady_Normal::kName, IPanelPopupInGameReady_FriendlyMatch::kName,
              IPanelPopupFriendlyMatchPlayerList::kName, "PanelPopupFriendlyMatchSetting"}) {
            const auto loaded = prefabs->Panels().find(std::string_view(name));
            if (loaded == prefabs->Panels().end()) continue;
            if (UIPopupPanel* popup = loaded->second.Get(); popup && popup->GetGameObject()->ActiveSelf())
                popup->OutNow(false);
        }
    };
}

void MatchHost::SceneLoaded() {
    // The match's own parts of the scene: the round state, the game-play state with its input, and
    // the simulation callbacks with the join data's prototype.
    engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
    auto* gameplay = engine::GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
    gameplay->m_LocalInput = engine::GameObject::Create("LocalInput")->AddComponent<LocalInput>();
    auto* callbacks = engine::GameObject::Create("QuantumCallbacks")->AddComponent<CustomQunantumCallbacks>();
    callbacks->PlayerData.CharacterPrototypes = sim::AssetId{simulate::MatchSetup::kCharacterPrototype};
}

bool MatchHost::SimulationReachedEnd() const {
    if (!m_EndNotice || m_EndNotice->IsGameLeave || m_SimulationEnded) return true;
    relay::SessionRunner* session = ClientManager::Session();
    lockstep::Runner* game = session ? session->Game() : nullptr;
    // A match the server ended on other grounds is over once the simulation has caught up with the
    // relay's clock at the notice.
    return !game || game->Verified().Number() >= m_EndNotice->RelayTick || m_Now() >= m_EndNotice->Deadline;
}

void MatchHost::ShowEnd() {
    const bool isGameLeave = m_EndNotice->IsGameLeave;
    m_EndNotice.reset();
    const RoundManager* round = RoundManager::Instance();
    if (round && round->EndGameResultPacket()) {
        const auto& result = *round->EndGameResultPacket();
        m_Log("result rank " + std::to_string(result.Rank) + " rankpoint " +
              std::to_string(result.RankPoint) + (isGameLeave ? " left" : ""));
        m_Log(Summary(result.Rank, isGameLeave));
    }
    if (UIPopupPanelManager* popups = UIPopupPanelManager::Instance()) popups->SetEndGame(isGameLeave);
}

void MatchHost::Observe() {
    if (m_EndNotice && SimulationReachedEnd()) ShowEnd();
    // A new session: its checksums and its game's outcomes are followed from the start.
    relay::SessionRunner* session = ClientManager::Session();
    if (m_SessionPending && session) {
        m_SessionPending = false;
        m_SimulationEnded = false;
        m_EndNotice.reset();
        session->OnChecksum = [this](int32_t tick, uint64_t checksum) {
            if (tick % (kChecksumInterval * m_ChecksumEvery) == 0)
                m_Log("checksum " + std::to_string(tick) + " " + Hex(checksum));
        };
        auto started = session->OnGameStart;
        session->OnGameStart = [this, started](lockstep::Runner& game) {
            if (started) started(game);
            game.Events().Subscribe<sim::EventPlayerAction>(
                this, [this](const sim::EventPlayerAction& e) { OnPlayerAction(e); });
            game.Events().Subscribe<sim::EventInteractionObject>(
                this, [this, &game](const sim::EventInteractionObject& e) {
                    OnInteraction(static_cast<sim::Frame&>(game.Verified()), e);
                });
            // The own player's presses as the peers agreed on them, tick by tick.
            game.OnVerifiedTick = [this, slots = game.GetLocalPlayers(),
                                   next = game.OnVerifiedTick](lockstep::Frame& verified) {
                if (next) next(verified);
                auto& frame = static_cast<sim::Frame&>(verified);
                for (const int32_t slot : slots)
                    if (const sim::Input* input = frame.GetPlayerInput(slot); input && input->Jump())
                        m_Log("input tick " + std::to_string(verified.Number()) + " jump");
            };
        };
    }
}

void MatchHost::OnPlayerAction(const sim::EventPlayerAction& e) {
    // The simulation runs on while the end shows, for however many ticks that takes on this
    // machine; what happens then is no outcome of the match and is neither logged nor reported.
    if (m_SimulationEnded) return;
    const std::string value = e.value.value_or("");
    NoteOutcome(e, value);
    m_Log("event " + std::string(EnumName(e.ActionType)) + " pid " + std::to_string(e.PID) + " index " +
          std::to_string(e.EventScoreIndex) + (value.empty() ? "" : " value " + value));
    if (e.ActionType == sim::QActionType::EndGame) m_Log("winner " + std::to_string(e.PID));
    if (!Reports(e)) return;
    if (RunNetworkManager* session = RunNetworkManager::Instance())
        session->SendPlayerActionInfoReq(e.Entity, e.PID, e.EventScoreIndex,
                                         static_cast<Osvek::NetworkCommon::EActionType>(e.ActionType), value);
}

void MatchHost::OnInteraction(sim::Frame& verified, const sim::EventInteractionObject& e) {
    const sim::Agent* agent = verified.TryGet<sim::Agent>(e.PlayerEntity);
    if (!agent || agent->PID != OwnPID()) return;
    // A chest or an item ends its interaction with the state None; a door completes when it led on.
    const char* state = e.InteractionState == sim::QInteractionState::Start      ? "started"
                        : e.InteractionState == sim::QInteractionState::Complete ? "completed"
                                                                                 : "ended";
    m_Log("interaction " + EnumName(e.InteractionType) + " " + state + " room " + std::to_string(e.roomID));
}

void MatchHost::NoteOutcome(const sim::EventPlayerAction& e, const std::string& value) {
    if (e.ActionType == sim::QActionType::Died && e.PID == OwnPID() && m_OwnOut.empty()) {
        // A death names its killer's PID, the restricted area, or "0" when nobody is to blame.
        m_OwnOut = value == "RestrictedArea"       ? "out in the restricted area"
                   : value == "0" || value.empty() ? "out"
                                                   : "out by pid " + value;
    }
    if (e.ActionType != sim::QActionType::EndGame) return;
    m_SimulationEnded = true;
    m_Winner = e.PID;
    m_FieldSize = 0;
    if (const ClientManager* relay = ClientManager::Instance())
        if (auto* frame = static_cast<sim::Frame*>(relay->GetFrameVerified()))
            frame->ForEach<sim::Agent>([this](sim::EntityRef, const sim::Agent&) { ++m_FieldSize; });
}

std::string MatchHost::Summary(int rank, bool isGameLeave) {
    std::string how = m_Winner != 0 && m_Winner == OwnPID() ? "won" : m_OwnOut;
    if (how.empty()) how = isGameLeave ? "left the match" : "still in";
    std::string line = "summary rank " + std::to_string(rank);
    if (m_FieldSize > 0) line += " of " + std::to_string(m_FieldSize);
    line += ", " + how + ", winner " + (m_Winner != 0 ? "pid " + std::to_string(m_Winner) : "unknown");
    // The next match starts afresh.
    m_OwnOut.clear();
    m_Winner = 0;
    m_FieldSize = 0;
    return line;
}

bool MatchHost::ClaimItem(int32_t seq, std::optional<int16_t> item, std::string& error) {
    RunNetworkManager* session = RunNetworkManager::Instance();
    const ClientManager* relay = ClientManager::Instance();
    auto* frame = relay ? static_cast<sim::Frame*>(relay->GetFramePredicted()) : nullptr;
    if (!session || !frame) {
        error = "no match is running";
        return false;
    }
    sim::EntityRef self{};
    bool found = false;
    frame->ForEach<sim::Agent>([&](sim::EntityRef e, const sim::Agent& agent) {
        if (agent.PID != OwnPID() || found) return;
        self = e;
        found = true;
    });
    if (!item)
        frame->ForEach<sim::ItemBox>([&](sim::EntityRef, const sim::ItemBox& box) {
            if (!item || box.UniqueItemIndex < *item) item = box.UniqueItemIndex;
        });
    if (!found || !item) {
        error = found ? "the map has no chest" : "the own player is not in the match";
        return false;
    }
    // The verdict reaches the session's own handler too, which knows nothing of this action.
    auto& net = Osvek::NetworkCommon::CNetworkManager::Instance();
    std::weak_ptr<Claims> claims = m_Claims;
    net.PlayerActionAckEvent = [claims, next = net.PlayerActionAckEvent](
                                   const Osvek::NetworkCommon::GS2CProtocolData::PlayerActionAck& ack) {
        if (const std::shared_ptr<Claims> held = claims.lock()) {
            const auto it = held->Waiting.find(ack.SeqNum);
            if (it != held->Waiting.end()) {
                const PlayerActionRecord record = it->second;
                held->Waiting.erase(it);
                const bool approved = ack.ErrorCode == Osvek::NetworkCommon::EErrorCode::SUCCESS;
                const ClientManager* current = ClientManager::Instance();
                const lockstep::Frame* now = current ? current->GetFramePredicted() : nullptr;
                held->Log("claim " + std::to_string(ack.SeqNum) + " verdict " +
                          (approved ? "approved" : "refused") + " tick " +
                          std::to_string(now ? now->Number() : 0));
                if (GamePlayManager* gameplay = GamePlayManager::Instance())
                    gameplay->CommandPlayerAction(record, approved);
            }
        }
        if (next) next(ack);
    };
    PlayerActionRecord record;
    record.EventIdex = seq;
    record.Entity = self;
    record.Value = std::to_string(*item);
    record.ActionType = static_cast<int32_t>(Osvek::NetworkCommon::EActionType::GainItem);
    m_Claims->Waiting[seq] = record;
    Osvek::NetworkCommon::C2GSProtocolData::PlayerActionReq req;
    req.SeqNum = seq;
    req.PID = OwnPID();
    req.Type = Osvek::NetworkCommon::EActionType::GainItem;
    req.Value = *record.Value;
    m_Log("claim " + std::to_string(seq) + " value " + req.Value);
    session->SendProtocol(req, true);
    return true;
}

}  // namespace client::app
