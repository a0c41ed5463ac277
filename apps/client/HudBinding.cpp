/*
 * Gives the HUD its picture of a running match. Awake installs the binding as the HUD's match and
 * player source and fills input hooks that are still free; OnDestroy takes back what is still its
 * own. LateUpdate puts the named roster in place, notices a change of runner, refreshes a view
 * object per roster entry from the predicted and verified frames, and logs what the HUD shows. The
 * HUD's queries read the predicted frame when they are called and fall back to defaults without
 * one. Simulation events arrive through subscriptions made for the current runner.
 */
#include "apps/client/HudBinding.h"

#include <algorithm>
#include <cmath>

#include "apps/client/MatchPresentation.h"
#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/FlowScreens.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/LocalInput.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RoundManager.h"
#include "client/foundation/UtilityInvoker.h"
#include "client/foundation/ui/ClientSeams.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/presentation/CameraManager.h"
#include "client/presentation/PlayerManager.h"
#include "net/protocol/CNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/lockstep/Runner.h"
#include "platform/lockstep/Transform3D.h"
#include "simulation/Agent.h"
#include "simulation/DropInGameItem.h"
#include "simulation/Events.h"
#include "simulation/Frame.h"
#include "simulation/GamePlay.h"
#include "simulation/Input.h"
#include "simulation/ItemBox.h"
#include "simulation/RoomInfo.h"
#include "simulation/TutorialManager.h"

namespace client::app {
namespace {

using Osvek::NetworkCommon::EPlayerType;

// The head point of an agent stands this far above its feet.
constexpr float kHeadHeight = 2;
// The own player's failure shows this long after its death, then watch mode follows.
constexpr float kFailureDelaySeconds = 1;

std::int64_t OwnPid() {
    return AccountManager::Instance()->PID;
}

// The match camera's lens; null while no match camera exists.
const engine::Transform* MatchCameraTransform() {
    const CameraManager* cameras = CameraManager::Instance();
    const engine::Camera* lens = cameras ? cameras->MainCamera() : nullptr;
    return lens ? lens->GetTransform() : nullptr;
}

// Keeps the first agent with this PID; the walk goes on after it and `found` makes the rest pass
// by. `entity` is left untouched when there is no match. The pointer leads into the frame's own
// storage, so use it at once and do not keep it across ticks.
const sim::Agent* AgentOf(sim::Frame& frame, std::int64_t pid, lockstep::EntityRef* entity = nullptr) {
    const sim::Agent* found = nullptr;
    frame.ForEach<sim::Agent>([&](lockstep::EntityRef e, const sim::Agent& agent) {
        if (found || agent.PID != pid) return;
        found = &agent;
        if (entity) *entity = e;
    });
    return found;
}

}  // namespace

// ---- Views.

bool HudPlayerView::GetVerifiedHP(float& h, float& total, float& max) const {
    // The three values are filled together from one verified agent. Until that has happened the
    // outputs are left as they were, so the caller must look at the result first.
    if (!verifiedHp || !verifiedTotalHp || !verifiedMaxHp) return false;
    h = *verifiedHp, total = *verifiedTotalHp, max = *verifiedMaxHp;
    return true;
}

IngameItemRow HudPlayerView::GetPlayerIngameItemRef(std::int32_t type) const {
    return info ? info->GetIngameItemRef(type) : nullptr;
}

void NamedRoster::AddRoomPlayers(const PlayerList& players, const BotList& bots,
                                 const MonsterList& monsters) {
    m_roster.AddRoomPlayers(players, bots, monsters);
    // The wrapped roster keeps the entries, and m_infos adds a record for each PID, rebuilt from
    // nothing on every call. Null entries are skipped. Should a PID stand in two lists, the later
    // one wins, in the order players, bots, monsters.
    m_infos.clear();
    for (const auto& p : players)
        if (p) m_infos[p->PID] = ClientPlayerInfo::GetNewPlayerInfo(*p);
    for (const auto& b : bots)
        if (b) m_infos[b->PID] = ClientPlayerInfo::GetNewPlayerInfo(*b);
    for (const auto& m : monsters)
        if (m) m_infos[m->PID] = ClientPlayerInfo::GetNewPlayerInfo(*m);
}

void NamedRoster::Clear() {
    m_roster.Clear();
    m_infos.clear();
}

const ClientPlayerInfo* NamedRoster::Info(std::int64_t pid) const {
    const auto it = m_infos.find(pid);
    return it == m_infos.end() ? nullptr : it->second.get();
}

RunPlayerBase* HudSource::CameraTargetPlayer() const {
    return m_binding.Followed();
}

bool HudSource::IsTarget(const RunPlayerBase* player) const {
    // Without the null check a null player would count as the target whenever nobody is followed,
    // since Followed() is null then too.
    return player && player == m_binding.Followed();
}

RunPlayerBase* HudSource::GetRunPlayer(std::int64_t pid) const {
    return m_binding.View(pid);
}

std::vector<RunPlayerBase*> HudSource::ListPlayers() const {
    return m_binding.Views();
}

bool HudSource::IsLocalPlayer(const RunPlayerBase* player) const {
    return player && player->PID() == OwnPid();
}

// ---- The binding's life.

HudBinding* AddHudBinding(HudBinding::LogLine log) {
    auto* binding = engine::GameObject::Create("HudBinding")->AddComponent<HudBinding>();
    binding->Bind(std::move(log));
    return binding;
}

// The log is kept twice: m_log for this object's own lines, and a shared copy that the hooks on
// the network manager and the runner hold weakly, because those hooks may be called after the
// binding is gone.
void HudBinding::Bind(LogLine log) {
    m_log = log;
    m_sharedLog = std::make_shared<LogLine>(std::move(log));
}

void HudBinding::Awake() {
    IHudMatch::Set(this);
    IHudMatchSource::Set(&m_source);
    // The own player's input poll asks whether the match runs, whether the client only watches and
    // whether the overlay blocks touches; hooks another part already answers stay as they are.
    LocalInput::Hooks& input = LocalInput::hooks();
    if (!input.IsActiveGame) {
        input.IsActiveGame = [] {
            const GamePlayManager* gameplay = GamePlayManager::Instance();
            return gameplay && gameplay->IsActiveGame();
        };
        // Remembers that this hook was filled here, so that OnDestroy clears it and leaves hooks
        // set by other parts in place. The flags below do the same.
        m_ownsActiveGameHook = true;
    }
    if (!input.IsSpectate) {
        input.IsSpectate = [] {
            const RoundManager* round = RoundManager::Instance();
            return round && round->IsSpectate();
        };
        m_ownsSpectateHook = true;
    }
    if (!input.IsActiveInputDefence) {
        input.IsActiveInputDefence = [] { return UIPopupPanelManager::IsActiveInputDefence(); };
        m_ownsDefenceHook = true;
    }
    // The pad moves the own player in the frame of the match camera; the top view aims where the
    // player faces.
    if (!input.IsTopView && !input.LocalPlayerForward && !input.CameraForward && !input.CameraRight) {
        // One flag stands for all four camera hooks, so they are taken together or not at all.
        // Filling just the free ones would make OnDestroy clear a hook that belongs to another
        // part.
        input.IsTopView = [] {
            const RoundManager* round = RoundManager::Instance();
            return round && round->IsTopView;
        };
        input.LocalPlayerForward = []() -> std::optional<engine::Vector3> {
            const PlayerManager* players = PlayerManager::Instance();
            const RunPlayerBase* own = players ? players->GetLocalPlayer() : nullptr;
            if (!own || !own->GetTransform()) return std::nullopt;
            return own->GetTransform()->Forward();
        };
        input.CameraForward = [] {
            const engine::Transform* lens = MatchCameraTransform();
            return lens ? lens->Forward() : engine::Vector3();
        };
        input.CameraRight = [] {
            const engine::Transform* lens = MatchCameraTransform();
            return lens ? lens->Right() : engine::Vector3();
        };
        m_ownsCameraHooks = true;
    }
}

void HudBinding::OnDestroy() {
    // The hooks on the network manager and the runner are not removed. With the shared log gone
    // their lock fails, and they do no more than call the handler they wrapped.
    m_sharedLog.reset();
    ClearViews();
    // The event listeners capture `this`, so they have to go before the object does.
    if (m_runner) m_runner->Events().Unsubscribe(this);
    m_runner = nullptr;
    // The round gets its former roster back if it still uses this one, which ends with the
    // binding. A roster installed since then is left in place.
    if (RoundManager* round = RoundManager::Instance(); round && &round->Roster() == &m_roster)
        round->SetRoster(m_previousRoster);
    LocalInput::Hooks& input = LocalInput::hooks();
    if (m_ownsActiveGameHook) input.IsActiveGame = nullptr;
    if (m_ownsSpectateHook) input.IsSpectate = nullptr;
    if (m_ownsDefenceHook) input.IsActiveInputDefence = nullptr;
    if (m_ownsCameraHooks) {
        input.IsTopView = nullptr;
        input.LocalPlayerForward = nullptr;
        input.CameraForward = nullptr;
        input.CameraRight = nullptr;
    }
    // Another object may have taken over since Awake; its registration must not be emptied here.
    if (&IHudMatch::Get() == this) IHudMatch::Set(nullptr);
    if (&IHudMatchSource::Get() == &m_source) IHudMatchSource::Set(nullptr);
}

// Looked up on every call, because the relay and its frame come and go with the match. The cast is
// unchecked and relies on the relay running sim::Frame frames. Null is what the queries below take
// as "no match".
sim::Frame* HudBinding::Predicted() const {
    const ClientManager* relay = ClientManager::Instance();
    return relay ? static_cast<sim::Frame*>(relay->GetFramePredicted()) : nullptr;
}

sim::Frame* HudBinding::Verified() const {
    const ClientManager* relay = ClientManager::Instance();
    return relay ? static_cast<sim::Frame*>(relay->GetFrameVerified()) : nullptr;
}

void HudBinding::LateUpdate() {
    // While the round state keeps its own roster, it keeps it here instead, so that the views know
    // every player's name and record; a roster another part installed stays.
    if (RoundManager* round = RoundManager::Instance();
        round && &round->Roster() != &m_roster && dynamic_cast<RoundRoster*>(&round->Roster())) {
        m_previousRoster = &round->Roster();
        round->SetRoster(&m_roster);
    }
    // The runner comes first, so that the marks of the last match are cleared before the new
    // frames are read. The views are refreshed before ReportHud, which then logs the HUD after
    // this frame's changes.
    FollowRunner();
    sim::Frame* predicted = Predicted();
    sim::Frame* verified = Verified();
    FollowViews(predicted, verified);
    PanelInGame* hud = ShownHud();
    // The client plays no intro camera: its end is told to the HUD as soon as the HUD shows.
    if (hud && predicted && !m_introEnded) {
        // Done once per runner; FollowRunner clears the mark again when the runner changes.
        m_introEnded = true;
        hud->SetVisibleCameraAni(false);
    }
    ReportHud(hud);
}

void HudBinding::FollowRunner() {
    const ClientManager* relay = ClientManager::Instance();
    lockstep::Runner* runner = relay ? relay->GetQuantumGame() : nullptr;
    // What follows runs when the runner changes, including the change to none at the end of a
    // match. Clearing the marks lets a new match log its first values even if they equal the last
    // ones of the old match, and drops the watched player.
    if (runner == m_runner) return;
    m_runner = runner;
    m_introEnded = false;
    m_reportedCountdown = -1;
    m_reportedMinimap = false;
    m_reportedWatch.reset();
    m_reportedPickUp.clear();
    m_reportedInteraction = m_reportedInteractionItem = false;
    m_reportedHp.clear();
    m_cameraTarget.reset();
    if (!runner) return;
    // The game server's word that the own player left the match, with the reason the client gave.
    auto& net = Osvek::NetworkCommon::CNetworkManager::Instance();
    std::weak_ptr<LogLine> log = m_sharedLog;
    net.NotifyLeaveUserEvent = [log, next = net.NotifyLeaveUserEvent](
                                   const Osvek::NetworkCommon::GS2CProtocolData::NotifyLeaveUser& left) {
        if (const auto held = log.lock(); held && *held && left.PID == OwnPid())
            (*held)("hud left pid " + std::to_string(left.PID) + " reason " +
                    std::to_string(static_cast<int>(left.Reason)));
        if (next) next(left);
    };
    // The own player's buttons in every verified tick: an update that verifies several ticks shows
    // them all.
    runner->OnVerifiedTick = [log, next = runner->OnVerifiedTick](lockstep::Frame& verified) {
        if (next) next(verified);
        if (const auto held = log.lock(); held && *held)
            ReportInput(static_cast<sim::Frame&>(verified), *held);
    };
    // Unlike the two hooks above, these listeners capture this object. They are subscribed under
    // its address, which is the key OnDestroy uses to remove them.
    runner->Events().Subscribe<sim::EventPlayerAction>(
        this, [this](const sim::EventPlayerAction& e) { OnPlayerAction(e); });
    runner->Events().Subscribe<sim::EventTutorialEvent>(this, [this](const sim::EventTutorialEvent& e) {
        if (m_tutorialListener) m_tutorialListener(e.type);
    });
}

void HudBinding::ClearViews() {
    for (auto& [pid, view] : m_views)
        if (view) engine::Object::Destroy(view->GetGameObject());
    m_views.clear();
}

void HudBinding::FollowViews(sim::Frame* predicted, sim::Frame* verified) {
    // Without a predicted frame there is no match to show, so the views go at once instead of
    // keeping their last position and health.
    if (!predicted) {
        ClearViews();
        return;
    }
    PanelInGame* hud = ShownHud();
    for (const RosterEntry& entry : Entries()) {
        lockstep::EntityRef entity{};
        const sim::Agent* agent = AgentOf(*predicted, entry.PID, &entity);
        auto it = m_views.find(entry.PID);
        // The roster can name a player whose agent is not in the frame. Such a player gets no
        // view, and one it had is destroyed.
        if (!agent) {
            if (it != m_views.end()) {
                if (it->second) engine::Object::Destroy(it->second->GetGameObject());
                m_views.erase(it);
            }
            continue;
        }
        // An entry whose object was destroyed elsewhere counts as new as well. insert_or_assign
        // then replaces the dead reference, where a plain insert would keep it.
        const bool isNew = it == m_views.end() || !it->second;
        if (isNew) {
            auto* view = engine::GameObject::Create("HudPlayer " + std::to_string(entry.PID))
                             ->AddComponent<HudPlayerView>();
            view->pid = entry.PID;
            view->info = InfoOf(entry.PID);
            it = m_views.insert_or_assign(entry.PID, engine::Ref<HudPlayerView>(view)).first;
        }
        HudPlayerView& view = *it->second;
        view.entity = entity;
        view.state = agent->AgentState;
        view.room = agent->RoomID;
        view.hp = agent->HP.AsFloat();
        // Additional health lies on top of the normal health: 80 HP with 20 additional gives a
        // total of 100, while maxHp stays the agent's MaxHP. The verified values below are built
        // in the same way.
        view.totalHp = (agent->HP + agent->HP_Additional).AsFloat();
        view.maxHp = agent->MaxHP.AsFloat();
        if (const auto* at = predicted->TryGet<lockstep::Transform3D>(entity)) {
            const engine::Vector3 feet{at->Position.X.AsFloat(), at->Position.Y.AsFloat(),
                                       at->Position.Z.AsFloat()};
            view.GetTransform()->SetPosition(feet);
            // The head point moves with the feet: feet at height 1.5 put it at 3.5. If the entity
            // has no transform in this frame, the last position stays.
            view.headPos = feet + engine::Vector3(0, kHeadHeight, 0);
        }
        // The total before this update, or -1 when no verified value has been seen, so that the
        // first one is not taken for a hit. A fall from 100 to 70.4 moves the bar and logs 71. A
        // further fall to 70.2 moves the bar again but logs nothing, as it still rounds up to 71.
        const float before = view.verifiedTotalHp.value_or(-1);
        const sim::Agent* checked = verified ? AgentOf(*verified, entry.PID) : nullptr;
        if (checked) {
            view.verifiedHp = checked->HP.AsFloat();
            view.verifiedTotalHp = (checked->HP + checked->HP_Additional).AsFloat();
            view.verifiedMaxHp = checked->MaxHP.AsFloat();
        }
        // The view's values are already stored at this point, so a change of health that comes
        // while the HUD is hidden is taken in without being reported later.
        if (!hud) continue;
        if (isNew) hud->OnAddPlayerHPBar(static_cast<RunPlayerBase*>(&view));
        // A change of the verified health is a hit (or a heal): the bar drains to it.
        if (checked && before >= 0 && *view.verifiedTotalHp != before) {
            hud->OnHPChange(static_cast<RunPlayerBase*>(&view), true);
            const int shown = static_cast<int>(std::ceil(*view.verifiedTotalHp));
            const auto reported = m_reportedHp.find(entry.PID);
            if (reported == m_reportedHp.end() || reported->second != shown) {
                m_reportedHp[entry.PID] = shown;
                if (m_log) m_log("hud hp pid " + std::to_string(entry.PID) + " " + std::to_string(shown));
            }
        }
    }
}

const std::vector<RosterEntry>& HudBinding::Entries() const {
    // The function returns a reference, so an empty list that outlives the call is needed for the
    // time without a round.
    static const std::vector<RosterEntry> s_none;
    const RoundManager* round = RoundManager::Instance();
    return round ? round->Roster().Entries() : s_none;
}

const ClientPlayerInfo* HudBinding::InfoOf(std::int64_t pid) const {
    // The named roster is asked first. It may know nothing when the round uses a roster installed
    // by another part; the player manager's record serves then.
    if (const ClientPlayerInfo* info = m_roster.Info(pid)) return info;
    const PlayerManager* players = PlayerManager::Instance();
    return players ? players->GetPlayerInfo(pid) : nullptr;
}

HudPlayerView* HudBinding::View(std::int64_t pid) const {
    const auto it = m_views.find(pid);
    return it == m_views.end() ? nullptr : it->second.Get();
}

std::vector<RunPlayerBase*> HudBinding::Views() const {
    // The result follows the roster's order, and entries without a live view are left out, so it
    // can be shorter than the roster.
    std::vector<RunPlayerBase*> views;
    for (const RosterEntry& entry : Entries())
        if (HudPlayerView* view = View(entry.PID)) views.push_back(view);
    return views;
}

HudPlayerView* HudBinding::Followed() const {
    // A watched player without a view falls back to the own player. The target itself is kept, so
    // watching resumes if that view comes back. The result is null when the own player has no view
    // either.
    if (m_cameraTarget)
        if (HudPlayerView* watched = View(*m_cameraTarget)) return watched;
    return View(OwnPid());
}

PanelInGame* HudBinding::ShownHud() const {
    // The HUD panel is made once and reused for every match; it is looked for only while one runs.
    if (!m_hud && Predicted()) {
        const auto panels = engine::World::Current().FindObjectsOfType<PanelInGame>();
        if (!panels.empty()) m_hud = panels.front();
    }
    // The reference is kept while the panel is hidden, so null here means hidden as well as not
    // found. Callers treat both as having no HUD to feed.
    PanelInGame* hud = m_hud.Get();
    return hud && hud->GetGameObject()->ActiveInHierarchy() ? hud : nullptr;
}

// ---- IHudMatch.

bool HudBinding::HasPredictedFrame() const {
    return Predicted() != nullptr;
}

std::optional<sim::QGameplayState> HudBinding::GamePlayState() const {
    sim::Frame* frame = Predicted();
    // The state is read from the frame's globals, but it is reported only once the GamePlay
    // singleton exists. Before that, the global's value would pass for a real state.
    if (!frame || !frame->TryGetSingleton<sim::GamePlay>()) return std::nullopt;
    return frame->Global->GamePlayState;
}

double HudBinding::StateTimer() const {
    sim::Frame* frame = Predicted();
    const sim::GamePlay* gameplay = frame ? frame->TryGetSingleton<sim::GamePlay>() : nullptr;
    return gameplay ? gameplay->StateTimer.AsDouble() : 0;
}

int HudBinding::CurrAlivePlayerCount() const {
    sim::Frame* frame = Predicted();
    return frame ? frame->Global->CurrAlivePlayerCount : 0;
}

int HudBinding::RoomMaxUser() const {
    sim::Frame* frame = Predicted();
    return frame ? frame->Global->CurrMaxPlayerCount : 0;
}

std::optional<HudPlayer> HudBinding::PlayerOf(const RosterEntry& entry, sim::Frame& frame) const {
    HudPlayer player;
    // The record is filled in two stages: first what the roster knows, then what the agent knows.
    // An entry without an agent is still returned, with its `agent` part unset.
    player.PID = entry.PID;
    player.IsBot = entry.Type == EPlayerType::AI;
    player.MonsterID = entry.MonsterID;
    if (const ClientPlayerInfo* info = InfoOf(entry.PID)) player.NickName = info->NickName();
    lockstep::EntityRef entity{};
    // Nothing in this function assigns through the non-const pointer, and that should stay so: the
    // frame belongs to the simulation, and the HUD is a reader of it.
    sim::Agent* agent = const_cast<sim::Agent*>(AgentOf(frame, entry.PID, &entity));
    if (!agent) {
        // Without an agent the type has to come from the roster, where everything but a monster,
        // bots included, counts as a player.
        player.CurrentAgentType =
            entry.Type == EPlayerType::Monster ? sim::QAgentType::Monster : sim::QAgentType::Player;
        return player;
    }
    player.Entity = entity;
    player.CurrentAgentType = agent->AgentType;
    player.m_AgentState = agent->AgentState;
    player.IsDie = agent->AgentState == sim::QAgentState::Die;
    player.IsFailed = agent->AgentState == sim::QAgentState::Failed;
    // Active is wider than shown. An agent in the Die state is still active, and stops being so
    // with Failed or Success; IsShow holds for Alive alone.
    player.IsActive =
        agent->AgentState != sim::QAgentState::Failed && agent->AgentState != sim::QAgentState::Success;
    player.IsShow = agent->AgentState == sim::QAgentState::Alive;
    player.RoomID = agent->RoomID;
    // The head point is the one stored by the last LateUpdate, while the other agent values are
    // read from the frame now. Without a view it keeps its default.
    if (const HudPlayerView* view = View(entry.PID)) player.UIHeadPos = view->headPos;
    HudPlayer::Agent a;
    a.IsDied = player.IsDie;
    a.IsInRestricedArea = agent->IsInRestricedArea;
    a.AttackCoolTime = agent->AttackCoolTime.AsFloat();
    a.SkillCoolTime = agent->GetSkillCoolTime();
    a.SkillBaseCoolTime = agent->CurrSkill.GetCoolTime();
    a.SkillType = agent->CurrSkill.SkillType();
    a.IsSkillAvailable = agent->IsSkillAvailable;
    a.ViewInteractionObject = agent->ViewInteractionObject != lockstep::EntityRef{};
    a.ViewInteractionItem = agent->ViewInteractionItem != lockstep::EntityRef{};
    // A timer at zero or below is given as -1, so a stopped interaction cannot be mistaken for one
    // that has just reached 0. A timer of 0.5 is passed on as 0.5.
    a.InteractionTime = agent->InteractionTimer > lockstep::FP::Zero ? agent->InteractionTimer.AsFloat() : -1;
    a.ViewInteractionItemList = agent->ViewInteractionItemList;
    // InteractionItems stays unset when the frame has no list for the agent, which is not the same
    // as a list with no items. The items are copied out because the list lives in the frame.
    if (auto list = frame.List(agent->ListInteractionItem()); !list.IsNone()) {
        std::vector<std::int16_t> items;
        for (std::int32_t i = 0; i < list.Count(); ++i)
            items.push_back(list[i]);
        a.InteractionItems = std::move(items);
    }
    player.agent = a;
    return player;
}

std::vector<HudPlayer> HudBinding::ListPlayers() const {
    std::vector<HudPlayer> players;
    sim::Frame* frame = Predicted();
    if (!frame) return players;
    for (const RosterEntry& entry : Entries())
        if (auto player = PlayerOf(entry, *frame)) players.push_back(std::move(*player));
    return players;
}

std::optional<HudPlayer> HudBinding::Player(std::int64_t pid) const {
    sim::Frame* frame = Predicted();
    const RoundManager* round = RoundManager::Instance();
    const RosterEntry* entry = round ? round->Roster().GetPlayerInfo(pid) : nullptr;
    // Both a frame and a roster entry are needed. An entry whose agent is absent still gives a
    // player, so a caller that needs live values has to check the `agent` part.
    return frame && entry ? PlayerOf(*entry, *frame) : std::nullopt;
}

std::optional<HudPlayer> HudBinding::LocalPlayer() const {
    return Player(OwnPid());
}

bool HudBinding::IsLocalPlayerSuccess() const {
    const auto local = LocalPlayer();
    return local && local->m_AgentState == sim::QAgentState::Success;
}

std::optional<HudTutorial> HudBinding::Tutorial() const {
    sim::Frame* frame = Predicted();
    const sim::TutorialManager* tutorial = frame ? frame->TryGetSingleton<sim::TutorialManager>() : nullptr;
    // A match without the tutorial singleton is reported as having no tutorial, rather than as one
    // that blocks nothing.
    if (!tutorial) return std::nullopt;
    return HudTutorial{static_cast<bool>(tutorial->isBlockAttackInput), tutorial->CurrentTutorialState};
}

float HudBinding::DoorOpenTime() const {
    sim::Frame* frame = Predicted();
    // The answer without a frame is 1 and not 0, so a progress worked out by dividing by it stays
    // finite.
    return frame ? frame->Run().Common.DoorOpenTime.AsFloat() : 1;
}

std::optional<float> HudBinding::InteractionTargetTime(sim::QInteractionType type,
                                                       sim::EntityRef target) const {
    sim::Frame* frame = Predicted();
    if (!frame) return std::nullopt;
    // The type picks the component to read, and a target that lacks it, such as one already
    // removed from the frame, falls through to nullopt. Doors have no time here; theirs is
    // DoorOpenTime.
    if (type == sim::QInteractionType::Item)
        if (const auto* item = frame->TryGet<sim::DropInGameItem>(target))
            return item->IdentifyTime.AsFloat();
    if (type == sim::QInteractionType::Box)
        if (const auto* box = frame->TryGet<sim::ItemBox>(target)) return box->DelayTime.AsFloat();
    return std::nullopt;
}

std::optional<HudMapLayout> HudBinding::MapLayout() const {
    sim::Frame* frame = Predicted();
    if (!frame) return std::nullopt;
    HudMapLayout layout;
    auto filter = frame->Filter<sim::RoomInfo, lockstep::Transform3D>();
    lockstep::EntityRef entity;
    sim::RoomInfo* info = nullptr;
    lockstep::Transform3D* transform = nullptr;
    // Rooms are placed on the ground plane: X and Z are taken and the height is dropped.
    while (filter.Next(&entity, &info, &transform))
        layout.Rooms.push_back(
            {info->RoomID, transform->Position.X.AsFloat(), transform->Position.Z.AsFloat()});
    // A frame without rooms gives no layout at all, so a caller does not take an empty map for the
    // finished one and can ask again later.
    if (layout.Rooms.empty()) return std::nullopt;
    layout.RoomSide = frame->Run().Common.RoomOneSideLenght.AsFloat();
    layout.CalculateRate = frame->Run().Common.RoomCalculateRate.AsFloat();
    return layout;
}

std::vector<HudChest> HudBinding::Chests() const {
    std::vector<HudChest> chests;
    if (sim::Frame* frame = Predicted())
        frame->ForEach<sim::ItemBox>([&](lockstep::EntityRef, const sim::ItemBox& box) {
            chests.push_back({box.RoomID, box.ChestID});
        });
    return chests;
}

void HudBinding::ListenTutorialEvents(const std::function<void(sim::QTutorialEventType)>& listener) {
    // One listener is kept: a new call replaces the former one, and an empty function stops the
    // events. The subscription reads this member at each event, so the listener may be set before
    // or after the match starts.
    m_tutorialListener = listener;
}

void HudBinding::SetCameraTarget(std::int64_t pid) {
    // The PID is stored unchecked. Followed falls back to the own player while it has no view, and
    // a change of runner clears it.
    m_cameraTarget = pid;
}

int HudBinding::Ping() const {
    const ClientManager* relay = ClientManager::Instance();
    return relay ? relay->GetQuantumGamePing() : 0;
}

std::string HudBinding::PingResult() const {
    return std::to_string(Ping()) + " ms";
}

// Nothing has to be started, since Ping asks the relay for its value on every call.
void HudBinding::SetPingCheck() {}

// ---- The match's outcomes and the log.

void HudBinding::OnPlayerAction(const sim::EventPlayerAction& e) {
    if (e.ActionType != sim::QActionType::Died) return;
    PanelInGame* hud = ShownHud();
    if (!hud) return;
    // With the match's player views in the scene, each view feeds the HUD its own player's death and,
    // for the own player, the failure and watch mode; without them this binding does.
    const bool viewsReport = MatchPresentation::Find() != nullptr;
    const std::string killer = e.value.value_or("");
    if (!viewsReport) hud->ShowResult(e.PID, EActionType::Died, killer);
    // The feed shows every death but a monster's.
    if (const std::optional<HudPlayer> player = Player(e.PID);
        player && player->CurrentAgentType != sim::QAgentType::Monster && m_log)
        m_log("hud death " + (killer.empty() ? std::string("none") : killer) + " " + std::to_string(e.PID));
    if (e.PID != OwnPid() || viewsReport) return;
    if (RoundManager* round = RoundManager::Instance()) round->IsSpectate(true);
    // Counted at the moment of death, not when the panel opens. If 5 are alive now and 2 of them
    // die during the delay, the panel is still given 5.
    const std::uint8_t alive = static_cast<std::uint8_t>(CurrAlivePlayerCount());
    // The panel can be destroyed or hidden before the delay is over, so the callback holds a
    // checked reference and drops the result in that case.
    engine::Ref<PanelInGame> held(hud);
    UtilityInvoker::Invoke(
        this,
        [held, alive] {
            if (PanelInGame* panel = held.Get(); panel && panel->GetGameObject()->ActiveInHierarchy())
                panel->SetRonudResult(false, true, alive);
        },
        kFailureDelaySeconds, "OwnFailure");
}

void HudBinding::ReportInput(sim::Frame& verified, const LogLine& log) {
    const RoundManager* round = RoundManager::Instance();
    const std::optional<std::int32_t> slot = round ? round->Roster().LocalPlayer() : std::nullopt;
    const int tick = verified.Number();
    // The frame files input under the player's slot, not under the PID. Until the roster knows the
    // own slot there is nothing to look up.
    if (!slot) return;
    const sim::Input* input = verified.GetPlayerInput(*slot);
    if (!input) return;
    std::string buttons;
    if (input->Jump()) buttons += " jump";
    if (input->Attack()) buttons += " attack";
    if (input->Skill()) buttons += " skill";
    if (input->Interaction() != 0) buttons += " interaction " + std::to_string(input->Interaction());
    // A tick without buttons writes nothing, which keeps the log short at one call per verified
    // tick. Jump and attack together in tick 120 give "hud input tick 120 jump attack". Movement
    // is not part of the line.
    if (!buttons.empty()) log("hud input tick " + std::to_string(tick) + buttons);
}

void HudBinding::ReportHud(PanelInGame* hud) {
    // Called on every LateUpdate, so each report below compares with a remembered value and writes
    // when something has changed.
    if (!m_log) return;
    if (hud) {
        // A negative count is passed over. A countdown of 3, 2, 1 gives three lines, however many
        // frames each number stays.
        if (hud->m_TimeCheck >= 0 && hud->m_TimeCheck != m_reportedCountdown) {
            m_reportedCountdown = hud->m_TimeCheck;
            m_log("hud countdown " + std::to_string(m_reportedCountdown));
        }
        if (const UIMinimap* minimap = hud->scriptMinimap.Get();
            minimap && !m_reportedMinimap && minimap->objRoot && minimap->objRoot->ActiveInHierarchy()) {
            // Logged once per runner, with the icons present in the first frame that shows the
            // map; icons added later do not change the line.
            m_reportedMinimap = true;
            const std::size_t icons = minimap->m_listRooms.size() + minimap->m_dicMonsterIcons.size() +
                                      minimap->m_dicBoxIcons.size();
            m_log("hud minimap shown icons " + std::to_string(icons));
        }
        if (hud->IsWatchPlay() && hud->m_WatchGroup && hud->m_WatchGroup->ActiveSelf() && m_cameraTarget &&
            m_cameraTarget != m_reportedWatch) {
            // Just the last watched player is remembered, so going from one player to another and
            // back gives three lines.
            m_reportedWatch = m_cameraTarget;
            m_log("hud watch pid " + std::to_string(*m_cameraTarget));
        }
        // The interaction buttons: a door, or a chest or dropped item, in the own player's reach.
        const auto reportButton = [this](const engine::GameObject* button, const char* name, bool& reported) {
            // A button that does not exist counts as hidden. Both marks start out hidden, so
            // nothing is logged until a button first appears.
            const bool shown = button && button->ActiveInHierarchy();
            if (shown == reported) return;
            reported = shown;
            m_log(std::string("hud button ") + name + (shown ? " shown" : " hidden"));
        };
        reportButton(hud->m_btnInteraction.Get(), "BtnInteraction", m_reportedInteraction);
        reportButton(hud->m_btnInteractionItem.Get(), "BtnInteractionItem", m_reportedInteractionItem);
        // The list is built anew from the visible slots and compared with the last one. With items
        // 4 and 7 before and 7 and 9 now, only 9 is logged. A closed popup leaves the list empty,
        // so opening it again logs its items once more.
        std::vector<std::int16_t> pickUp;
        if (hud->m_objItemPopup && hud->m_objItemPopup->ActiveSelf())
            for (const auto& slot : hud->m_SlotList)
                if (slot && slot->GetGameObject()->ActiveSelf()) pickUp.push_back(slot->m_ItemIndex);
        for (std::int16_t item : pickUp)
            if (std::find(m_reportedPickUp.begin(), m_reportedPickUp.end(), item) == m_reportedPickUp.end())
                m_log("hud pickup " + std::to_string(item));
        m_reportedPickUp = std::move(pickUp);
    }
    // The result panel, once per showing.
    const PhaseManager* phases = PhaseManager::Instance();
    // This part does not depend on the HUD panel. Leaving the result phase clears the mark, so the
    // next result is logged again. Within the phase the search is repeated every frame until a
    // panel is active, as it may appear later than the phase begins.
    if (!phases || phases->CurrentPhase() != PhaseManager::Phase::InGameResult) {
        m_reportedResult = false;
    } else if (!m_reportedResult) {
        for (const IPanelInGameResult* panel :
             engine::World::Current().FindObjectsOfType<IPanelInGameResult>())
            if (panel->GetGameObject()->ActiveInHierarchy()) {
                m_reportedResult = true;
                m_log("hud result shown");
                break;
            }
    }
}

}  // namespace client::app
