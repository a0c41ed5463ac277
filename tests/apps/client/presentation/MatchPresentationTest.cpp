// The client's match presentation in process: what it serves to the game flow and gives back when it
// goes, the rooms and views that follow the followed player's moves on the sample 3 x 3 map (room
// (X, Y) has id Y * 3 + X + 1), and the lag of the agent views measured on every drawn frame of a
// match whose predictions go wrong and roll back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "apps/client/MatchPresentation.h"
#include "client/content/CReferenceManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/FlowServices.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/RoundManager.h"
#include "client/flow/SimulationStart.h"
#include "client/presentation/BallManager.h"
#include "client/presentation/BallObject.h"
#include "client/presentation/CameraManager.h"
#include "client/presentation/CharacterNeighbours.h"
#include "client/presentation/EffectManager.h"
#include "client/presentation/EntityViewLink.h"
#include "client/presentation/ItemBoxObj.h"
#include "client/presentation/LobbyManager.h"
#include "client/presentation/MatchEntityViewUpdater.h"
#include "client/presentation/MatchViewTemplates.h"
#include "client/presentation/PlayerManager.h"
#include "client/presentation/RestrictedAreaObject.h"
#include "client/presentation/RoomInfoObject.h"
#include "client/presentation/RoomManager.h"
#include "client/presentation/RunPlayer.h"
#include "client/presentation/RunPlayerNeighbours.h"
#include "client/presentation/WorldViewSource.h"
#include "platform/engine/Light.h"
#include "platform/engine/Resources.h"
#include "platform/lockstep/LoopbackHub.h"
#include "platform/lockstep/RNGSession.h"
#include "platform/lockstep/Transform3D.h"
#include "platform/render/GlContext.h"
#include "platform/render/GlRenderer.h"
#include "simulation/CommandStartGame.h"
#include "simulation/ItemBox.h"
#include "tests/client/presentation/ModelFixture.h"
#include "tests/platform/render/OffscreenFixture.h"
#include "tests/simulation/MatchWorld.h"
#include "tests/simulation/RestrictionPhase.h"
#include "tests/simulation/RunnerPeers.h"

namespace client::app {
namespace {

using Rooms = std::set<int>;
// Must stay one below kOtherPid: StartMatch joins slot N as kOwnPid + N, and AddRoster derives the
// room as pid - kOwnPid + 1, so 1000 gets room 1 and 1001 gets room 2.
constexpr std::int64_t kOwnPid = 1000;
constexpr std::int64_t kOtherPid = 1001;

// The same word for every slot and tick, used by the tests that place players by writing to the
// frame themselves.
std::uint64_t Still(int32_t, int32_t) {
    return 0;
}

std::uint64_t RunAround(int32_t slot, int32_t tick) {
    // The seed depends on slot and tick alone, so asking again for the same tick gives the same
    // word. Slot 1 at tick 45 seeds with 104729 + 2 = 104731; the large factor keeps the two slots
    // on different seeds for over two million ticks.
    lockstep::RNGSession rng(slot * 104729 + tick / 20);  // a new wish every 20 ticks
    sim::Input input;
    input.Direction3D(
        sim::FPVector2(rng.Next(-sim::FP::_1, sim::FP::_1), rng.Next(-sim::FP::_1, sim::FP::_1)));
    // The camera direction is held constant, so the move direction is the one part of the input
    // that changes between blocks of 20 ticks.
    input.CamDirection(sim::FPVector3(sim::FP::_1, sim::FP::Zero, sim::FP::Zero));
    return input.ToWord();
}

// One client's game of the session: the framework's runner of its own slots.
struct Peer {
    // Members are destroyed in reverse order: the runner goes before the context it was built on,
    // and the context before the world that made it.
    simtest::MatchWorld world;
    std::unique_ptr<lockstep::FrameContext> context;
    std::unique_ptr<lockstep::Runner> runner;
};

// Steps the session's runners before the views' callbacks.
class SessionDriver : public engine::Behaviour {
public:
    // Not owned: the runners belong to the fixture's peers and the hub to the fixture.
    std::vector<lockstep::Runner*> runners;
    lockstep::LoopbackHub* hub = nullptr;
    // Set to false to freeze the match while engine frames go on. No tick then replaces what a
    // test writes into the predicted frame, and the views still read it.
    bool running = true;
    void Update() override {
        if (!running) return;
        for (lockstep::Runner* r : runners)
            r->Update();
        // The hub moves on once a frame, after both runners, so it does not change between the
        // update of the first peer and that of the second.
        hub->Step();
    }
};

// Runs both clients of a two-player match in one process, with the views following peer 0. The
// tests share one pattern: fill the roster, call StartMatch, step until the views are bound, often
// stop the session, then change the predicted frame by hand and step the engine to see how the
// views react.
class MatchPresentationTest : public ::testing::Test, protected model_test::ModelKit {
protected:
    void SetUp() override {
        SetUpKit();
        // The presentation brings its own roster and neighbours.
        engine::Object::DestroyImmediate(manager->GetGameObject());
        // DestroyImmediate has just removed the object, so the kit's pointer must not be left
        // pointing at it.
        manager = nullptr;
        // AccountManager is shared by the whole process, so the pid set here outlasts the fixture
        // unless TearDown puts it back to 0.
        AccountManager::Instance()->PID = kOwnPid;
        round = engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
        gameplay = engine::GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
        // Each line the presentation writes is collected in log, where Logged looks for an exact
        // match.
        presentation = MatchPresentation::Create([this](const std::string& line) { log.push_back(line); });
        ASSERT_NE(presentation, nullptr);
    }
    void TearDown() override {
        // Null when a test has destroyed the presentation itself, or when SetUp failed to create
        // it: gtest runs TearDown after a fatal failure in SetUp too.
        if (presentation) engine::Object::DestroyImmediate(presentation->GetGameObject());
        // The default runner is a process-wide pointer to a runner owned by this fixture, so it
        // has to be cleared before the peers are destroyed.
        ClientManager::DefaultRunner() = nullptr;
        AccountManager::Instance()->PID = 0;
        TearDownKit();
    }

    // Fills the roster with the same pids and rooms that StartMatch later sends as join data, so
    // roster entries and simulated agents can be matched by pid.
    void AddRoster() {
        using namespace Osvek::NetworkCommon;
        IPlayerRoster::PlayerList players;
        for (std::int64_t pid : {kOwnPid, kOtherPid}) {
            CPlayerInfo info;
            info.Type = EPlayerType::User;
            info.PID = pid;
            info.Name = "P" + std::to_string(pid);
            info.RoomIndex = static_cast<std::uint8_t>(pid - kOwnPid + 1);
            info.InGameCustomizePartsInfos.emplace_back(
                CInGameCustomizePartsInfo{static_cast<ECustomizeType>(1), 1001});
            players.emplace_back(info);
        }
        round->Roster().AddRoomPlayers(players, {}, {});
        ASSERT_TRUE(round->Roster().SetInGameInfo(kOwnPid));
        // Index 0 is the own player here because kOwnPid was added first, and it is also the own
        // player's slot in StartMatch.
        round->Roster().SetLocalPlayer(0);
    }

    // The match of the two players (own in room 1, other in room 2) with the views beside the own
    // player's game; with delay and jitter the other player's inputs come late and predictions roll back.
    void StartMatch(lockstep::LoopbackSettings settings, std::uint64_t (*input)(int32_t slot, int32_t tick)) {
        // Overrides whatever the caller passed: the peers array, the roster and the loops below
        // are all made for two players. Callers choose the delay, jitter and seed.
        settings.PlayerCount = 2;
        hub = std::make_unique<lockstep::LoopbackHub>(settings);
        for (int32_t slot = 0; slot < 2; ++slot) {
            Peer& peer = peers[static_cast<std::size_t>(slot)];
            peer.world.Settings.RoundPlayerCount = 2;
            // The flag is read here and nowhere else, so a test must set it before it calls
            // StartMatch. Both peers get the same prototypes, items and settings, because each
            // simulates the whole match itself and a difference would make their frames diverge.
            if (withBallsAndRing) {
                peer.world.Objects.BallPrototype = sim::AssetId{4002};
                peer.world.Objects.RestrictedAreaPrototype = sim::AssetId{simtest::kRestrictedAreaPrototype};
                peer.world.Objects.ItemBoxPrototype = sim::AssetId{4003};
                // One chest with one item in every room.
                for (std::uint8_t room = 1; room <= 9; ++room) {
                    // The room number serves as all three indices: room 5 gets item 5 in chest 5.
                    sim::InGameItemInfo item;
                    item.UniqueIndex = room;
                    item.ChestIndex = room;
                    item.RoomIndex = room;
                    item.ItemType = sim::QInGameItemType::RHand;
                    item.ItemID = 100;
                    peer.world.Items.ListInGameItemData.push_back(item);
                }
                peer.world.Settings.BallSpawnTimeMS = 500;
                peer.world.Settings.ListRestrictionDatas = {simtest::Phase(1000, 1000, 30, 3, 400)};
            }
            peer.context = peer.world.MakeContext();
            // Each runner owns one slot and joins the hub for that slot alone, so peer 0 learns
            // the inputs of slot 1 through the hub, with whatever delay the settings give it.
            peer.runner = std::make_unique<lockstep::Runner>(
                *peer.context, hub->AddPeer({slot}), lockstep::SessionConfig{}, std::vector<int32_t>{slot});
            simtest::PollFrom(*peer.runner, input, lockstep::InputFlags::Repeatable);
        }
        lockstep::Runner& own = *peers[0].runner;
        // The client code finds its match through this pointer. Peer 1 gets no views; it is there
        // to play the remote client.
        ClientManager::DefaultRunner() = &own;
        driver_ = engine::GameObject::Create("Session")->AddComponent<SessionDriver>();
        driver_->runners = {&own, peers[1].runner.get()};
        driver_->hub = hub.get();
        // The round's updater, made from its template as the round state makes it.
        engine::World::Current().Instantiate(engine::Resources::Load(MatchViewTemplates::UpdaterPath));
        round->CreateQuantumEntityViewUpdater();
        // The round hands out its updater by a more general type. The cast gives null if the
        // template made another kind, and the tests need GetView and SetEnabled of this one.
        updater = dynamic_cast<MatchEntityViewUpdater*>(round->GetEntityViewUpdater());
        ASSERT_NE(updater, nullptr);
        gameplay->GamePlayState(sim::QGameplayState::Active);
        // The runners start last, when the default runner and the updater are in place. Ticks run
        // from SessionDriver's Update, so the match moves on once the test steps the engine.
        for (int32_t slot = 0; slot < 2; ++slot) {
            lockstep::Runner& r = *peers[static_cast<std::size_t>(slot)].runner;
            r.Start();
            // Slot 0 joins as pid 1000 in room 1 and slot 1 as pid 1001 in room 2, the same pairs
            // as in AddRoster.
            r.SendPlayerData(
                slot,
                simtest::MatchWorld::JoinPayload(
                    simtest::MatchWorld::Player(kOwnPid + slot, static_cast<uint8_t>(slot + 1)), slot + 1));
        }
    }

    // Sent by the own player's slot alone; the command travels through the session like the inputs
    // do, so both peers start on the same tick. StartMatch must have run before.
    void StartGame() {
        sim::CommandStartGame start;
        start.PID = kOwnPid;
        start.GameStartCountSec = 1;
        start.EndTimeTotalSecond = 300;
        peers[0].runner->SendCommand(0, start);
    }

    // Fetched anew at each use and not kept across a step, since the runner may move on to another
    // frame. A change written through it holds while the session is stopped; on a running match
    // the next tick or rollback could undo it.
    sim::Frame& Predicted() { return static_cast<sim::Frame&>(peers[0].runner->Predicted()); }
    // Searches the predicted frame of peer 0 and returns None when no agent has the pid, as in the
    // first frames before the players have joined.
    lockstep::EntityRef AgentOf(std::int64_t pid) {
        auto f = Predicted().Filter<sim::Agent>();
        lockstep::EntityRef e;
        sim::Agent* a = nullptr;
        while (f.Next(&e, &a))
            if (a->PID == pid) return e;
        return lockstep::EntityRef::None;
    }
    bool HasAgents() {
        auto f = Predicted().Filter<sim::Agent>();
        lockstep::EntityRef e;
        sim::Agent* a = nullptr;
        return f.Next(&e, &a);
    }
    // Null while the agent does not exist yet, has no view yet, or has a view without a RunPlayer,
    // so it can be polled from the first frame on.
    RunPlayer* ViewOf(std::int64_t pid) {
        const lockstep::EntityRef e = AgentOf(pid);
        EntityView* view = e.IsValid() ? updater->GetView(e) : nullptr;
        return view ? view->GetComponent<RunPlayer>() : nullptr;
    }
    // Tests the condition before each step and once more after the last one, so a condition that
    // already holds costs no frame and one met by the final step still counts.
    template <class Done>
    bool StepUntil(Done done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            driver.Step();
        }
        return done();
    }
    bool Logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    // Asks the room manager which rooms it means to draw, while ActiveRoomViews looks at the room
    // objects themselves. Comparing both with the same set shows that the decision also reached
    // the views.
    Rooms Rendered() const {
        Rooms out;
        for (int id = 1; id <= 9; ++id)
            if (presentation->Rooms().IsRenderRoom(static_cast<std::uint8_t>(id))) out.insert(id);
        return out;
    }
    // A room without a view counts as not shown.
    Rooms ActiveRoomViews() const {
        Rooms out;
        for (int id = 1; id <= 9; ++id)
            if (const RoomInfoObject* view = presentation->Rooms().GetRoomInfo(static_cast<std::uint8_t>(id));
                view && view->GetGameObject()->ActiveSelf())
                out.insert(id);
        return out;
    }

    // The runners outlive the world, whose views unsubscribe from their events as they go.
    std::unique_ptr<lockstep::LoopbackHub> hub;
    Peer peers[2];
    // Declared after hub and peers and so destroyed before them, which is what keeps the runners
    // alive until the world is gone.
    engine::HeadlessDriver driver;
    // The pointers from here to updater belong to the world's objects and are not deleted by the
    // fixture.
    RoundManager* round = nullptr;
    GamePlayManager* gameplay = nullptr;
    MatchPresentation* presentation = nullptr;
    // Not to be confused with driver: that one steps engine frames, this one is the behaviour
    // inside the world that steps the match.
    SessionDriver* driver_ = nullptr;
    MatchEntityViewUpdater* updater = nullptr;
    std::vector<std::string> log;
    bool withBallsAndRing = false;
};

TEST_F(MatchPresentationTest, ServesTheFlowsCallsAndGivesThemBackWhenItGoes) {
    FlowServices& services = FlowServices::Current();
    EXPECT_EQ(MatchPresentation::Find(), presentation);
    EXPECT_EQ(dynamic_cast<CameraManager*>(&services.Camera()), &presentation->Camera());
    // The lobby calls are served by the presentation's binding over its lobby, whose stage it built.
    const ILobbyStage& served = services.LobbyStage();
    // Compares exact types, because ILobbyStage is itself the no-op stage: a dynamic_cast to it
    // would succeed for the real binding as well.
    EXPECT_NE(typeid(served), typeid(ILobbyStage)) << "the flow's no-op lobby stage is served";
    EXPECT_NE(presentation->Lobby().ObjLobby(), nullptr);
    EXPECT_EQ(dynamic_cast<PlayerManager*>(&round->Roster()), &presentation->Players());
    EXPECT_EQ(MatchViewTemplates::otherKinds().size(), 4u) << "balls, chests, dropped items and the ring";

    // The room map of the simulation start reaches room visibility; the flow's clean-up clears it.
    ASSERT_TRUE(SimulationStart::hooks().SetRoomMap);
    SimulationStart::hooks().SetRoomMap(simtest::FullGrid3x3(), false);
    // Two opposite corners: room (0, 0) has id 1 and room (2, 2) has id 2 * 3 + 2 + 1 = 9. After
    // the clean-up the entry reads 0, which is no room's id.
    EXPECT_EQ(presentation->Rooms().MapData[0][0], 1);
    EXPECT_EQ(presentation->Rooms().MapData[2][2], 9);
    services.Views().RoomManagerClear();
    EXPECT_EQ(presentation->Rooms().MapData[2][2], 0);

    // The roster read by the round state is the presentation's; the flow's clean-up empties it.
    AddRoster();
    EXPECT_EQ(presentation->Players().PlayerInfoCount(), 2);
    // Read through the round as well as the presentation, to show that both reach the same roster
    // and not two copies.
    EXPECT_EQ(round->Roster().PlayerInfoCount(), 2);
    services.Views().PlayerManagerClear();
    EXPECT_EQ(round->Roster().PlayerInfoCount(), 0);

    engine::Object::DestroyImmediate(presentation->GetGameObject());
    // Keeps TearDown from destroying the presentation a second time.
    presentation = nullptr;
    EXPECT_EQ(dynamic_cast<CameraManager*>(&services.Camera()), nullptr);
    const ILobbyStage& left = services.LobbyStage();
    EXPECT_EQ(typeid(left), typeid(ILobbyStage));
    EXPECT_EQ(dynamic_cast<PlayerManager*>(&round->Roster()), nullptr);
    // The hooks are process-wide. Were they still set, the next simulation start would call into a
    // presentation that no longer exists.
    EXPECT_FALSE(SimulationStart::hooks().SetRoomMap);
    EXPECT_FALSE(SimulationStart::hooks().SetInGameCamera);
    EXPECT_TRUE(MatchViewTemplates::otherKinds().empty());
    EXPECT_FALSE(CharacterNeighbours::Get().CameraIsTargetPlayer());
    EXPECT_EQ(MatchPresentation::Find(), nullptr);
}

TEST_F(MatchPresentationTest, TheDrawnRoomsAndTheEffectGateFollowTheFollowedPlayersMoves) {
    AddRoster();
    SimulationStart::hooks().SetRoomMap(simtest::FullGrid3x3(), false);
    presentation->Rooms().RoomRenderType(CommonDefine::RoomRenderTypes::NineRoom);
    StartMatch({}, Still);
    // Waits for both player views and for the view of room 9, since the checks below read both
    // players and all nine rooms.
    ASSERT_TRUE(StepUntil([&] {
        RunPlayer* own = ViewOf(kOwnPid);
        RunPlayer* other = ViewOf(kOtherPid);
        const RoomInfoObject* corner = presentation->Rooms().GetRoomInfo(9);
        return own && other && own->IsBound() && other->IsBound() && corner && corner->IsInit();
    }));
    // The own view became the local player through the roster, and so the camera's target.
    RunPlayer* own = ViewOf(kOwnPid);
    RunPlayer* other = ViewOf(kOtherPid);
    EXPECT_EQ(presentation->Camera().TargetPlayer(), own);
    driver.Step();
    EXPECT_TRUE(Logged("views 2 bound"));
    EXPECT_TRUE(Logged("follow pid 1000"));

    // With the session stopped, the RoomID written in the loop stays as written until the next
    // move.
    driver_->running = false;
    struct Move {
        std::uint8_t room;
        Rooms rendered;
        bool otherShown;  // the other player stays in room 2
    };
    // NineRoom draws the room and its neighbours, diagonals included, cut off at the edge of the
    // map. Room 9 is (2, 2), so columns 1 to 2 of rows 1 to 2 remain: 5, 6, 8 and 9. Room 5 in the
    // middle has all nine. The other player in room 2 is therefore hidden from room 9 alone.
    const Move moves[] = {
        {1, {1, 2, 4, 5}, true},
        {5, {1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
        {9, {5, 6, 8, 9}, false},
        {3, {2, 3, 5, 6}, true},
    };
    EffectManager& effects = presentation->Effects();
    // The gate is called for every room below, so it has to be set first.
    ASSERT_TRUE(effects.isRenderRoom);
    for (const Move& m : moves) {
        SCOPED_TRACE(static_cast<int>(m.room));
        Predicted().GetPointer<sim::Agent>(AgentOf(kOwnPid))->RoomID = m.room;
        // The new room has to pass from the entity to the followed view, on to the room manager
        // and from there to the room objects and the other player, so the checks wait two frames.
        driver.StepFrames(2);
        EXPECT_EQ(presentation->Rooms().ActiveRoomID(), m.room);
        EXPECT_EQ(Rendered(), m.rendered);
        EXPECT_EQ(ActiveRoomViews(), m.rendered);
        EXPECT_EQ(other->IsShowRoom(), m.otherShown);
        for (int id = 1; id <= 9; ++id)
            EXPECT_EQ(effects.isRenderRoom(static_cast<std::uint8_t>(id)), m.rendered.contains(id))
                << "room " << id;
        EXPECT_TRUE(WorldViewSource::Get().IsRenderRoom(m.room));
    }
}

TEST_F(MatchPresentationTest, EveryAgentViewStandsOnItsEntityOnEveryFrameThroughRollbacks) {
    AddRoster();
    // Late inputs of the other player make peer 0 guess and then roll back, which is when a view
    // could part from its entity. RunAround keeps changing direction so that guesses do go wrong,
    // and the rollback count checked after the loop proves it.
    lockstep::LoopbackSettings late;
    late.Delay = 2;
    late.Jitter = 4;
    late.Seed = 11;
    StartMatch(late, RunAround);
    int withAgents = 0;
    for (int frame = 0; frame < 600; ++frame) {
        if (frame == 60) StartGame();
        driver.Step();
        // Counted here independently of the presentation, as a check on its own frame count.
        if (HasAgents()) ++withAgents;
        // Checked on each frame instead of once at the end, so that a failure names the frame on
        // which the lag first appeared.
        ASSERT_LE(presentation->WorstLag(), 0) << "frame " << frame;
    }
    EXPECT_GT(peers[0].runner->Stats().Rollbacks, 0u)
        << "the late inputs made predictions wrong now and then";
    // Agents must exist in at least 501 of the 600 frames. Without this, a match whose players
    // never joined would pass with no lag at all.
    EXPECT_GT(withAgents, 500);
    // The presentation has measured as many frames as had agents, so the zero lag above does not
    // come from skipped frames.
    EXPECT_EQ(presentation->FramesMeasured(), withAgents);

    // A view that is left where it stood while its entity runs on is caught.
    updater->SetEnabled(false);
    driver.StepFrames(30);
    // The counter-check to the loop above: it shows that the measurement can report a lag, so a
    // result of 0 means something.
    EXPECT_GT(presentation->WorstLag(), 1);

    // The match's end writes the summary.
    driver_->running = false;
    // Clearing the default runner is how the presentation learns that the match is over, and it
    // needs the following step to notice. The session is stopped first, so the rollback count
    // cannot change between the written summary and the expected one.
    ClientManager::DefaultRunner() = nullptr;
    driver.Step();
    ASSERT_FALSE(log.empty());
    const std::string summary = "views worst lag " + std::to_string(presentation->WorstLag()) +
                                " frames over " + std::to_string(presentation->FramesMeasured()) +
                                " frames with " + std::to_string(peers[0].runner->Stats().Rollbacks) +
                                " rollbacks";
    EXPECT_TRUE(Logged(summary)) << summary;
}

TEST_F(MatchPresentationTest, BallChestAndRingViewsAreMadeForTheirEntitiesAndShownWithTheirRooms) {
    // Has to come before StartMatch, which reads it while it sets up both worlds.
    withBallsAndRing = true;
    AddRoster();
    SimulationStart::hooks().SetRoomMap(simtest::FullGrid3x3(), false);
    presentation->Rooms().RoomRenderType(CommonDefine::RoomRenderTypes::NineRoom);
    StartMatch({}, Still);
    driver.StepFrames(60);
    StartGame();
    BallManager& balls = presentation->Balls();
    // Balls and the ring appear some time after the game has started, hence the longer limit of
    // 900 frames. The camera must already follow the own player, because the checks below steer
    // the drawn rooms through that player's RoomID.
    ASSERT_TRUE(StepUntil(
        [&] {
            const RunPlayer* own = ViewOf(kOwnPid);
            return own && own->IsBound() && presentation->Camera().TargetPlayer() == own &&
                   !balls.ListBalls().empty() && WorldViewSource::Get().ObjRestrictedArea();
        },
        900));

    // Each view's entity link names the entity its entity view is bound to.
    for (const auto& ball : balls.ListBalls()) {
        ASSERT_TRUE(ball);
        const auto* view = ball->GetGameObject()->GetComponent<EntityView>();
        ASSERT_NE(view, nullptr);
        // The ball keeps its own link to the entity beside the one in its EntityView. Both must
        // agree, and the entity must carry a Ball, or the view would follow something else.
        EXPECT_EQ(ball->SelfEntity(), view->EntityRef);
        EXPECT_TRUE(Predicted().Has<sim::Ball>(ball->SelfEntity()));
    }
    const RestrictedAreaObject* ring = WorldViewSource::Get().ObjRestrictedArea();
    ASSERT_NE(ring->m_EntityView.Get(), nullptr);
    EXPECT_TRUE(Predicted().Has<sim::RestrictedArea>(ring->m_EntityView->EntityRef));

    // A ball's view is hidden while its room is not drawn and shown again when it is.
    driver_->running = false;
    BallObject* ball = balls.ListBalls().front().Get();
    const std::uint8_t ballRoom = ball->RoomID();
    // The value is used below as a room of the 3 x 3 map, whose ids run from 1 to 9.
    ASSERT_GE(ballRoom, 1);
    ASSERT_LE(ballRoom, 9);
    // Rooms 1 and 9 are not neighbours: from one the other is never drawn.
    const std::uint8_t far = ballRoom <= 5 ? 9 : 1;
    Predicted().GetPointer<sim::Agent>(AgentOf(kOwnPid))->RoomID = far;
    driver.StepFrames(2);
    EXPECT_FALSE(presentation->Rooms().IsRenderRoom(ballRoom));
    EXPECT_FALSE(ball->GetGameObject()->ActiveSelf()) << "room " << static_cast<int>(ballRoom);
    Predicted().GetPointer<sim::Agent>(AgentOf(kOwnPid))->RoomID = ballRoom;
    driver.StepFrames(2);
    EXPECT_TRUE(ball->GetGameObject()->ActiveSelf());

    // So is a chest's.
    lockstep::EntityRef chestEntity;
    // Keeps the first chest found and ignores the rest, as any one chest will do.
    Predicted().ForEach<sim::ItemBox>([&](lockstep::EntityRef e, const sim::ItemBox&) {
        if (!chestEntity.IsValid()) chestEntity = e;
    });
    ASSERT_TRUE(chestEntity.IsValid()) << "the map's chests";
    EntityView* chestView = updater->GetView(chestEntity);
    ASSERT_NE(chestView, nullptr);
    auto* chest = chestView->GetComponent<ItemBoxObj>();
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->SelfEntity(), chestEntity);
    const std::uint8_t chestRoom = Predicted().GetPointer<sim::ItemBox>(chestEntity)->RoomID;
    Predicted().GetPointer<sim::Agent>(AgentOf(kOwnPid))->RoomID = chestRoom <= 5 ? 9 : 1;
    driver.StepFrames(2);
    EXPECT_FALSE(chest->GetGameObject()->ActiveSelf()) << "room " << static_cast<int>(chestRoom);
    Predicted().GetPointer<sim::Agent>(AgentOf(kOwnPid))->RoomID = chestRoom;
    driver.StepFrames(2);
    EXPECT_TRUE(chest->GetGameObject()->ActiveSelf());
    // The view's own room number is compared with the one read from the entity, since the view is
    // shown or hidden by room.
    EXPECT_EQ(chest->RoomID(), chestRoom);

    // The flow's clean-up of the ball views.
    FlowServices::Current().Views().BallManagerClear();
    EXPECT_TRUE(balls.ListBalls().empty());
}

TEST_F(MatchPresentationTest, AnAgentViewsSkillEventsReachItsOwnSkillEffects) {
    // Value-initialised, so the fields the test does not name are zero or empty.
    VRAX::ReferenceTable::CRefSkill row{};
    row.ID = 7;
    row.EffectName = "Shadow";
    ASSERT_TRUE(VRAX::ReferenceTable::CReferenceManager::Instance().RegisterRefSkill(
        {std::make_shared<const VRAX::ReferenceTable::CRefSkill>(row)}));
    std::vector<std::string> made;
    // Stands in for the loading of effect assets: it notes each name asked for and returns a plain
    // object with the EffectLifeTime that the pool entries read below must have.
    presentation->Effects().instantiateSkillEffect = [&made](const std::string& name) {
        made.push_back(name);
        auto* go = engine::GameObject::Create(name);
        go->AddComponent<EffectLifeTime>();
        return go;
    };
    AddRoster();
    StartMatch({}, Still);
    ASSERT_TRUE(StepUntil([&] {
        const RunPlayer* own = ViewOf(kOwnPid);
        return own && own->IsBound() && ViewOf(kOtherPid) && ViewOf(kOtherPid)->IsBound();
    }));
    // The skill event is handed to the views directly, so no tick is needed, and none can change
    // their shown state in between.
    driver_->running = false;
    RunPlayer* own = ViewOf(kOwnPid);
    RunPlayer* other = ViewOf(kOtherPid);
    ASSERT_TRUE(own->IsShowState());

    // The shadow step hides its user and shows its effects; the other view's handler ignores it.
    sim::EventUseInGameSkill use;
    use.Entity = own->Entity();
    use.Info.SkillID = 7;
    use.Info.SkillType = sim::QSkillTypes::ShadowStep;
    // The other view goes first: made is still empty, so anything it created would show up. In the
    // opposite order the own view's effects would hide the difference.
    RunPlayerNeighbours::Get().OnUseInGameSkill(*other, use);
    EXPECT_TRUE(made.empty());
    RunPlayerNeighbours::Get().OnUseInGameSkill(*own, use);
    // One skill row asks for two effects, the name from the table and the same name with _Once
    // added, in this order.
    EXPECT_EQ(made, (std::vector<std::string>{"Shadow", "Shadow_Once"}));
    EXPECT_FALSE(own->IsShowState());
    EXPECT_TRUE(other->IsShowState());
    const auto* pool = presentation->Effects().Pool(sim::QSkillTypes::ShadowStep);
    ASSERT_NE(pool, nullptr);
    ASSERT_FALSE(pool->empty());
    // Kept past DestroySkill and read again after it: the effect is switched off there, while its
    // object remains in place.
    const EffectLifeTime* shadow = pool->front().Get();
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->GetGameObject()->ActiveSelf());

    // A view that goes ends its running skill's effects at once.
    RunPlayerNeighbours::Get().DestroySkill(*own);
    driver.Step();
    EXPECT_FALSE(shadow->GetGameObject()->ActiveSelf());
}

// The own capsule drawn where its entity stands as it runs from room to room, and nowhere it stood
// before; seen from straight above, offscreen.
TEST_F(MatchPresentationTest, ScreenshotsShowTheCapsuleWhereItsEntityRunsBetweenRooms) {
    std::string error;
    auto context = render::OffscreenContext::Create(320, 180, &error);
    ASSERT_TRUE(context) << error;
    auto renderer = render::GlRenderer::Create(*context, &error);
    ASSERT_TRUE(renderer) << error;
    // The renderer and its context are locals of this test and go before the fixture's world does,
    // so the last line of the test takes the renderer off the world again.
    renderer->Attach(driver.GetWorld());
    constexpr engine::Color kSky{0.1f, 0.1f, 0.2f, 1};
    // The sun shines straight down, as the shots look.
    engine::GameObject* sun = engine::GameObject::Create("Sun");
    sun->GetTransform()->SetRotation(engine::Quaternion::Euler({90, 0, 0}));
    sun->AddComponent<engine::Light>();
    auto* shot = engine::GameObject::Create("Shot")->AddComponent<engine::Camera>();
    shot->backgroundColor = kSky;
    shot->fieldOfView = 60;
    shot->depth = 10;  // drawn over the match camera's picture

    AddRoster();
    SimulationStart::hooks().SetRoomMap(simtest::FullGrid3x3(), false);
    presentation->Rooms().RoomRenderType(CommonDefine::RoomRenderTypes::NineRoom);
    StartMatch({}, Still);
    ASSERT_TRUE(StepUntil([&] {
        const RunPlayer* own = ViewOf(kOwnPid);
        const RoomInfoObject* corner = presentation->Rooms().GetRoomInfo(9);
        return own && own->IsBound() && corner && corner->IsInit();
    }));
    driver_->running = false;

    // Puts the camera 12 above the point, steps one frame to draw it and returns a function that
    // gives the colour seen at a world point. That function holds its own copy of the picture but
    // projects through the live camera, so it must be used before the next shot moves the camera.
    const auto shootAbove = [&](engine::Vector3 at, const std::string& name) {
        shot->GetTransform()->SetPosition(at + engine::Vector3{0, 12, 0});
        shot->GetTransform()->SetRotation(engine::Quaternion::Euler({90, 0, 0}));
        driver.Step();
        const render::Image image = renderer->ReadPixels();
        // The pictures are written to disk when the variable names a folder; the checks do not
        // depend on it.
        if (const char* dir = std::getenv("GAME_SCREENSHOT_DIR"))
            image.WritePng(std::string(dir) + "/run-" + name + ".png");
        return [image, shot](engine::Vector3 world) {
            const engine::Vector3 s = shot->WorldToScreenPoint(world);
            // Screen y counts up from the bottom and image rows count down from the top: at height
            // 180, y 0 is row 179.
            return image.At(static_cast<int>(s.x), image.height - 1 - static_cast<int>(s.y));
        };
    };
    std::optional<engine::Vector3> before;
    // Each room borders the one before: 1 to 2 along a row, 2 to 5 along a column, 5 to 6 along a
    // row again.
    for (const std::uint8_t room : {1, 2, 5, 6}) {
        SCOPED_TRACE(static_cast<int>(room));
        engine::Vector3 centre;
        ASSERT_TRUE(presentation->Rooms().GetRoomPosition(room, centre));
        const engine::Vector3 at = centre + engine::Vector3{-6, 0, -6};
        const lockstep::EntityRef entity = AgentOf(kOwnPid);
        Predicted().GetPointer<sim::Agent>(entity)->RoomID = room;
        auto* transform = Predicted().GetPointer<lockstep::Transform3D>(entity);
        // Position and RoomID are written together, since the view follows the one and the drawn
        // rooms follow the other. With the session stopped no movement step overrides them.
        transform->Position = lockstep::FPVector3(
            lockstep::FP::FromFloat(at.x), lockstep::FP::FromFloat(centre.y), lockstep::FP::FromFloat(at.z));
        driver.StepFrames(2);
        const auto seen = shootAbove(at, std::to_string(room));
        // The camera is straight above, so a point 1 unit over the floor falls on the middle of
        // the picture, the same pixel as the spot the capsule stands on.
        EXPECT_TRUE(render::testing::SameHue(seen(at + engine::Vector3{0, 1, 0}), model_test::kBodyColor))
            << "the capsule " << render::testing::Describe(seen(at));
        // Half the 60 degree view at distance 12 spans about 6.9 units over 90 pixels, so 3 units
        // to the side lie about 39 pixels from the middle, inside the picture and clear of the
        // capsule.
        EXPECT_TRUE(
            render::testing::SameHue(seen(at + engine::Vector3{3, 0, 0}), MatchViewTemplates::kFloorColor))
            << "the floor beside it " << render::testing::Describe(seen(at + engine::Vector3{3, 0, 0}));
        // Empty in the first round, when there is no earlier place to look at; the other three
        // rounds each check the spot just left.
        if (before) {
            const auto left = shootAbove(*before, std::to_string(room) + "-left");
            EXPECT_FALSE(
                render::testing::SameHue(left(*before + engine::Vector3{0, 1, 0}), model_test::kBodyColor))
                << "where it stood " << render::testing::Describe(left(*before));
        }
        before = at;
    }
    driver.GetWorld().SetFrameRenderer(nullptr);
}

}  // namespace
}  // namespace client::app
