/*
 * Lets a simulated two-player match drive real views while whatever those views ask of the rest of
 * the client is answered from plain fields and written down as text lines. SetUp installs the
 * recorder, the managers and the roster; StartMatch then creates the hub, the runner, its driver
 * and the updater and has both players join. After that each step of the headless driver advances
 * the match and then the views, and tests reach a view from its PID through the predicted frame
 * and the updater. The runner and its events are published through static accessors, so StartMatch
 * sets them before the views appear and TearDown clears them.
 */
#pragma once
// A match of the sample 3 x 3 map under the framework's runner, seen by the views: the roster, the
// character models, the entity view updater with agent and room views built in code, the room
// manager, the camera and a recorder of everything the agent views ask of their neighbours. The
// runner is stepped by a behaviour created before the views, so a frame of the world is one tick.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/RoundManager.h"
#include "client/presentation/CameraManager.h"
#include "client/presentation/MatchEntityViewUpdater.h"
#include "client/presentation/MatchViewTemplates.h"
#include "client/presentation/RoomInfoObject.h"
#include "client/presentation/RoomManager.h"
#include "client/presentation/RunPlayer.h"
#include "client/presentation/RunPlayerNeighbours.h"
#include "platform/engine/Resources.h"
#include "platform/lockstep/LoopbackHub.h"
#include "simulation/CommandStartGame.h"
#include "tests/client/presentation/ModelFixture.h"
#include "tests/simulation/MatchWorld.h"
#include "tests/simulation/RunnerPeers.h"

namespace client::view_test {

// Effects are recorded by number, so renumbering QEffectTypes changes the expected lines of the
// tests.
inline std::string Name(sim::QEffectTypes type) {
    return std::to_string(static_cast<int>(type));
}

// Every call an agent view makes of its neighbours, as one line each.
class RecordingViewNeighbours final : public RunPlayerNeighbours {
public:
    // Lines in the order of the calls; tests compare whole lists, so the order counts as much as
    // the content.
    std::vector<std::string> calls;
    // The fields from here to ballView are the answers the views get to their questions. Tests set
    // them before sending an event, and they stay set until changed.
    lockstep::EntityRef cameraTarget = lockstep::EntityRef::None;
    bool panel = true;
    bool panelShown = true;
    bool localClient = false;
    std::optional<engine::Vector3> ballView;

    // Returns the lines and leaves the list empty, so each caller sees just what came after the
    // previous Take.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    // The wording tells the overloads apart: "under" for a parent transform, "at" for a world
    // position, "local" with "scale" for an offset. Level and flag are not recorded, so a test
    // cannot notice a change in them.
    Effect ShowEffect(sim::QEffectTypes type, engine::Transform*, EntityRef entity, std::uint8_t,
                      bool) override {
        return Record("effect " + Name(type) + " under e" + std::to_string(entity.Index));
    }
    Effect ShowEffect(sim::QEffectTypes type, Vector3 pos, EntityRef entity, std::uint8_t, bool) override {
        return Record("effect " + Name(type) + " at " + At(pos) + " e" + std::to_string(entity.Index));
    }
    // Gives the same line as the overload above, since the rotation is left out.
    Effect ShowEffect(sim::QEffectTypes type, Vector3 pos, Quaternion, EntityRef entity,
                      std::uint8_t) override {
        return Record("effect " + Name(type) + " at " + At(pos) + " e" + std::to_string(entity.Index));
    }
    Effect ShowEffect(sim::QEffectTypes type, engine::Transform*, Vector3 local, Vector3 scale, Quaternion,
                      EntityRef entity, std::uint8_t) override {
        return Record("effect " + Name(type) + " local " + At(local) + " scale " + At(scale) + " e" +
                      std::to_string(entity.Index));
    }
    void DisableEffect(EffectLifeTime*) override { calls.push_back("hide effect"); }
    void DisableEffect(sim::QEffectTypes type, EntityRef entity) override {
        calls.push_back("hide " + Name(type) + " e" + std::to_string(entity.Index));
    }
    void PlaySound(CommonDefine::SoundTypes type) override {
        calls.push_back("sound " + std::to_string(static_cast<int>(type)));
    }
    bool CameraIsTarget(EntityRef entity) const override {
        // The validity check matters when both sides are None: a camera without a target must not
        // count as following an invalid entity.
        return entity.IsValid() && entity == cameraTarget;
    }
    void SetCameraPause(bool isPause, bool isForce) override {
        calls.push_back(std::string("pause ") + (isPause ? "1" : "0") + (isForce ? " snap" : ""));
    }
    void UpdateTargetLayerRoomID(std::uint8_t room) override {
        calls.push_back("layers room " + std::to_string(room));
    }
    void UpdateLayer(RunPlayer*) override { calls.push_back("layer of view"); }
    void Shake(int level) override { calls.push_back("shake " + std::to_string(level)); }
    void AddPlayerHpBar(RunPlayer*) override { calls.push_back("hp bar add"); }
    void SetPlayerHpBar(RunPlayer*, bool isHit) override {
        calls.push_back(isHit ? "hp bar hit" : "hp bar item");
    }
    void SetRoundResult(bool isSuccess, std::uint8_t alive, bool isWatch) override {
        calls.push_back(std::string("round result ") + (isSuccess ? "won" : "lost") + " alive " +
                        std::to_string(alive) + (isWatch ? " watch" : ""));
    }
    void ShowResultView(std::int64_t pid, EActionType type, const std::string& value) override {
        calls.push_back("result view " + std::to_string(pid) + " " + std::to_string(static_cast<int>(type)) +
                        " " + value);
    }
    void CloseIngameUIPopup() override { calls.push_back("close popups"); }
    bool IsInGamePanel() const override { return panel; }
    // Shown implies present: with panel false the answer is false whatever panelShown says.
    bool IsInGamePanelShown() const override { return panel && panelShown; }
    void OnPlayerEntityDestroyed(std::int64_t pid) override {
        calls.push_back("label gone " + std::to_string(pid));
    }
    void ActivatePlayerDamageUI() override { calls.push_back("damage flash"); }
    void SetUpdateCurrRoom(std::uint8_t room, RunPlayer*) override {
        calls.push_back("hud room " + std::to_string(room));
    }
    void SetInteraction(bool isActive) override {
        calls.push_back(std::string("interaction ") + (isActive ? "1" : "0"));
    }
    void ActiveInteraction(sim::QInteractionType type, EntityRef) override {
        calls.push_back("interaction start " + std::to_string(static_cast<int>(type)));
    }
    void OnItemChangeComplete(std::int16_t index, RunPlayer*, const sim::ItemEffectGroup&,
                              const sim::ItemEffectGroup&, EntityRef) override {
        calls.push_back("item notices " + std::to_string(index));
    }
    void SendPlayerActionInfoReq(EntityRef entity, std::int64_t pid, std::int32_t eventNum, EActionType type,
                                 const std::string& value) override {
        calls.push_back("send #" + std::to_string(eventNum) + " type " +
                        std::to_string(static_cast<int>(type)) + " pid " + std::to_string(pid) + " e" +
                        std::to_string(entity.Index) + " " + value);
    }
    void CommandPlayerAction(std::int32_t eventIndex, EntityRef, const std::string& value,
                             EActionType type) override {
        calls.push_back("command #" + std::to_string(eventIndex) + " type " +
                        std::to_string(static_cast<int>(type)) + " " + value);
    }
    bool IsLocalClient() const override { return localClient; }
    void SetSpectate(bool isSpectate) override {
        calls.push_back(std::string("spectate ") + (isSpectate ? "1" : "0"));
    }
    // Gives the same answer for every ball; an empty value means that the ball has no view.
    std::optional<Vector3> BallViewPosition(EntityRef) const override { return ballView; }
    std::map<std::int16_t, Osvek::NetworkCommon::CInGameItemInfo> items;
    // Returns a pointer into the map, or null when the index has no record. Adding other entries
    // to a std::map does not move this one.
    const Osvek::NetworkCommon::CInGameItemInfo* GetIngameItem(std::int16_t index) const override {
        const auto it = items.find(index);
        return it == items.end() ? nullptr : &it->second;
    }
    void ClearSkillEffects(RunPlayer&) override { calls.push_back("skills cleared"); }

    static std::string At(Vector3 v) {
        // Default stream formatting keeps six significant digits, so a float near 3.1 prints as
        // 3.1 and tests can search for that text.
        std::ostringstream out;
        out << "(" << v.x << "," << v.y << "," << v.z << ")";
        return out.str();
    }

private:
    // A real effect object, so that a view can hold and hide it.
    Effect Record(std::string line) {
        calls.push_back(std::move(line));
        // Every request gets a new object, so two effects held by a view are never the same one.
        auto* effect = engine::GameObject::Create("Effect")->AddComponent<EffectLifeTime>();
        return Effect(effect);
    }
};

// Steps the runner once a frame, before the views' own callbacks.
class RunnerDriver : public engine::Behaviour {
public:
    // Both pointers are borrowed from the fixture, which owns the runner and the hub.
    lockstep::Runner* runner = nullptr;
    lockstep::LoopbackHub* hub = nullptr;
    // Set to false to freeze the match while world frames go on.
    bool running = true;
    void Update() override {
        // The null check covers the runner alone; the hub has to be set along with it.
        if (!running || !runner) return;
        runner->Update();
        hub->Step();
    }
};

// The two PIDs must stay consecutive: the roster takes the room from pid - kOwnPid + 1, and
// StartMatch takes the PID from kOwnPid + slot.
inline constexpr std::int64_t kOwnPid = 1000;
inline constexpr std::int64_t kOtherPid = 1001;

inline constexpr engine::Color kFloorColor = MatchViewTemplates::kFloorColor;

inline std::shared_ptr<const engine::Template> RoomTemplate() {
    return engine::Resources::Load(MatchViewTemplates::RoomPath);
}
inline std::shared_ptr<const engine::Template> AgentTemplate() {
    return engine::Resources::Load(MatchViewTemplates::AgentPath);
}

// The match and its views. Players: slot 0 is the own player (room 1), slot 1 another human (room 2).
class ViewFixture : public ::testing::Test, protected model_test::ModelKit {
protected:
    void SetUp() override {
        // The kit comes first because everything after it needs its world. The templates are
        // registered here so that StartMatch can load them by path.
        SetUpKit();
        MatchViewTemplates::Register();
        RunPlayerNeighbours::Set(&calls);
        account = AccountManager::Instance();
        account->PID = kOwnPid;
        round = engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
        gameplay = engine::GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
        rooms = engine::GameObject::Create("RoomManager")->AddComponent<RoomManager>();
        rooms->SetRoomMap(simtest::FullGrid3x3(), false);
        rooms->RoomRenderType(CommonDefine::RoomRenderTypes::NineRoom);
        AddRoster();
    }
    void TearDown() override {
        // The views go first, while the runner and the recorder they talk to are still in place;
        // the statics are cleared next and the world goes last. The updater is null in a test that
        // never called StartMatch.
        if (updater) updater->Clear();
        ClientManager::DefaultRunner() = nullptr;
        RunPlayer::eventSource() = nullptr;
        RunPlayerNeighbours::Set(nullptr);
        TearDownKit();
    }

    void AddRoster() {
        using namespace Osvek::NetworkCommon;
        IPlayerRoster::PlayerList players;
        for (std::int64_t pid : {kOwnPid, kOtherPid}) {
            CPlayerInfo info;
            info.Type = EPlayerType::User;
            info.PID = pid;
            info.Name = "P" + std::to_string(pid);
            // 1000 gives room 1 and 1001 gives room 2.
            info.RoomIndex = static_cast<std::uint8_t>(pid - kOwnPid + 1);
            players.emplace_back(info);
        }
        manager->AddRoomPlayers(players, {}, {});
        manager->SetInGameInfo(kOwnPid);
        // Slot 0 is the one that StartMatch joins with kOwnPid.
        manager->SetLocalPlayer(0);
    }

    // Starts the runner on the sample map with both players joined; the views come up with it.
    void StartMatch(lockstep::LoopbackSettings hubSettings = {1, 0, 0, 1}, bool withRooms = false) {
        // Overrides the caller's value: the hub, RoundPlayerCount and the joins below must agree
        // on two players.
        hubSettings.PlayerCount = 2;
        hub = std::make_unique<lockstep::LoopbackHub>(hubSettings);
        world.Settings.RoundPlayerCount = 2;
        context = world.MakeContext();
        // One peer carries both slots, so a single runner plays both players.
        runner = std::make_unique<lockstep::Runner>(*context, hub->AddPeer({0, 1}), lockstep::SessionConfig{},
                                                    std::vector<int32_t>{0, 1});
        runner->OnPollInput = [this](int32_t slot, int32_t tick, lockstep::PlayerTickInput& in) {
            // Looked up at every poll, so a test may set or change the input after the match has
            // started; without one both players send 0.
            in.Input = input ? input(slot, tick) : 0;
            in.Flags = lockstep::InputFlags::Repeatable;
            return true;
        };
        // Published before the updater exists, so that the first view already finds the runner and
        // its events.
        ClientManager::DefaultRunner() = runner.get();
        RunPlayer::eventSource() = &runner->Events();
        driver_ = engine::GameObject::Create("Runner")->AddComponent<RunnerDriver>();
        driver_->runner = runner.get();
        driver_->hub = hub.get();
        updater = engine::GameObject::Create("EntityViewUpdater")->AddComponent<MatchEntityViewUpdater>();
        // The kinds are in place before the runner starts, so no agent appears without a template
        // to build its view from.
        updater->kinds.push_back(MatchEntityViewUpdater::KindOf<sim::Agent>("Agent", AgentTemplate()));
        if (withRooms) updater->kinds.push_back(MatchEntityViewUpdater::RoomKind(RoomTemplate()));
        runner->Start();
        // Slot 0 joins as PID 1000 with number 1 and slot 1 as PID 1001 with number 2, the same
        // pairs as in the roster.
        for (int32_t slot = 0; slot < 2; ++slot)
            runner->SendPlayerData(
                slot,
                simtest::MatchWorld::JoinPayload(
                    simtest::MatchWorld::Player(kOwnPid + slot, static_cast<uint8_t>(slot + 1)), slot + 1));
    }

    void StartGame() {
        sim::CommandStartGame start;
        start.PID = kOwnPid;
        start.GameStartCountSec = 1;
        start.EndTimeTotalSecond = 300;
        // Sends the command from slot 0 and returns; frames have to be stepped before the
        // simulation acts on it.
        runner->SendCommand(0, start);
    }

    // The cast is unchecked and relies on the context made by MatchWorld producing sim::Frame.
    sim::Frame& Predicted() { return static_cast<sim::Frame&>(runner->Predicted()); }

    // The agent entity of a PID in the predicted frame, or none.
    lockstep::EntityRef AgentOf(std::int64_t pid) {
        // Scans the agents and returns the first with this PID. None is the normal answer before
        // the player has joined.
        auto f = Predicted().Filter<sim::Agent>();
        lockstep::EntityRef e;
        sim::Agent* a = nullptr;
        while (f.Next(&e, &a))
            if (a->PID == pid) return e;
        return lockstep::EntityRef::None;
    }
    // Null while the agent, its view or the RunPlayer on it does not exist, so conditions given to
    // StepUntil test for null first.
    RunPlayer* ViewOf(std::int64_t pid) {
        const lockstep::EntityRef e = AgentOf(pid);
        EntityView* view = e.IsValid() ? updater->GetView(e) : nullptr;
        return view ? view->GetComponent<RunPlayer>() : nullptr;
    }
    // Steps frames until `done` holds; false after `frames` frames.
    template <class Done>
    bool StepUntil(Done done, int frames = 600) {
        // The condition is checked before each step, so one that already holds costs no frame, and
        // once more after the last step.
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            driver.Step();
        }
        return done();
    }

    // The match outlives the world, whose views unsubscribe from the runner's events as they go.
    simtest::MatchWorld world;
    // Members are destroyed in reverse order, so the runner goes before the context and the hub
    // peer it was built on.
    std::unique_ptr<lockstep::LoopbackHub> hub;
    std::unique_ptr<lockstep::FrameContext> context;
    std::unique_ptr<lockstep::Runner> runner;
    RecordingViewNeighbours calls;
    engine::HeadlessDriver driver;
    AccountManager* account = nullptr;
    RoundManager* round = nullptr;
    GamePlayManager* gameplay = nullptr;
    RoomManager* rooms = nullptr;
    RunnerDriver* driver_ = nullptr;
    MatchEntityViewUpdater* updater = nullptr;
    std::function<std::uint64_t(int32_t slot, int32_t tick)> input;
};

}  // namespace client::view_test
