// A whole match without a window: two peers under the framework's runner over a loopback session
// with delay and jitter (so predictions go wrong and roll back), the views beside peer 0. On every
// drawn frame every agent of the newest predicted frame has its view, standing exactly on its
// entity's transform, and the followed player's rooms are the ones drawn.

#include "tests/client/presentation/views/ViewFixture.h"

#include <set>

#include "platform/lockstep/RNGSession.h"
#include "platform/lockstep/Transform3D.h"

namespace client::view_test {
namespace {

// The input depends on slot and tick alone, since both generators are seeded afresh on each call,
// so polling the same tick twice gives the same word. tick / 20 is integer division: for slot 1,
// ticks 40 to 59 all seed with 104729 + 2 = 104731 and keep one direction.
std::uint64_t RunAround(int32_t slot, int32_t tick) {
    lockstep::RNGSession rng(slot * 104729 + tick / 20);  // a new wish every 20 ticks
    // Seeded per tick, not per 20 ticks, so a jump is drawn anew each tick while the direction
    // holds.
    lockstep::RNGSession buttons(slot * 7919 + tick);
    sim::Input input;
    input.Direction3D(
        sim::FPVector2(rng.Next(-sim::FP::_1, sim::FP::_1), rng.Next(-sim::FP::_1, sim::FP::_1)));
    input.CamDirection(sim::FPVector3(sim::FP::_1, sim::FP::Zero, sim::FP::Zero));
    input.Jump(buttons.Next(0, 12) == 0);
    return input.ToWord();
}

// Peer 1 of the session: the other player's client, without views.
struct RemotePeer {
    // The context is made from this world and the runner from the context. Members are destroyed
    // in reverse order, so the runner goes first and the world last; keep the declarations in this
    // order.
    simtest::MatchWorld world;
    std::unique_ptr<lockstep::FrameContext> context;
    std::unique_ptr<lockstep::Runner> runner;
};

// Steps both peers and the session before the views' callbacks.
class SessionDriver : public engine::Behaviour {
public:
    // Not owned: the test fills these in, and hub must be set before the first Update, which uses
    // it without a null check.
    std::vector<lockstep::Runner*> runners;
    lockstep::LoopbackHub* hub = nullptr;
    // The session steps once per frame, after both runners, so neither peer is a session step
    // ahead of the other when it updates.
    void Update() override {
        for (lockstep::Runner* r : runners)
            r->Update();
        hub->Step();
    }
};

class HeadlessMatchTest : public ViewFixture {};

TEST_F(HeadlessMatchTest, EveryViewFollowsItsEntityThroughRollbacksOnEveryFrame) {
    lockstep::LoopbackSettings settings;
    settings.PlayerCount = 2;
    settings.Delay = 2;
    settings.Jitter = 4;
    settings.Seed = 11;
    lockstep::LoopbackHub session(settings);

    auto remote = std::make_unique<RemotePeer>();
    // Set before MakeContext, and to the same 2 as the local world further down: both peers
    // simulate the same match, and the checksum comparison at the end counts each difference.
    remote->world.Settings.RoundPlayerCount = 2;
    remote->context = remote->world.MakeContext();
    remote->runner = std::make_unique<lockstep::Runner>(*remote->context, session.AddPeer({1}),
                                                        lockstep::SessionConfig{}, std::vector<int32_t>{1});
    simtest::PollFrom(*remote->runner, RunAround, lockstep::InputFlags::Repeatable);

    world.Settings.RoundPlayerCount = 2;
    context = world.MakeContext();
    runner = std::make_unique<lockstep::Runner>(*context, session.AddPeer({0}), lockstep::SessionConfig{},
                                                std::vector<int32_t>{0});
    simtest::PollFrom(*runner, RunAround, lockstep::InputFlags::Repeatable);
    // The views read the match through these two globals. Both point at peer 0's runner, so the
    // remote peer's predictions never reach a view.
    ClientManager::DefaultRunner() = runner.get();
    RunPlayer::eventSource() = &runner->Events();
    // The stepper has to run ahead of the updater within a frame: the loop expects ShownFrame to
    // equal the newest predicted number right after a single driver.Step.
    auto* stepper = engine::GameObject::Create("Session")->AddComponent<SessionDriver>();
    stepper->runners = {runner.get(), remote->runner.get()};
    stepper->hub = &session;
    updater = engine::GameObject::Create("EntityViewUpdater")->AddComponent<MatchEntityViewUpdater>();
    updater->kinds.push_back(MatchEntityViewUpdater::KindOf<sim::Agent>("Agent", AgentTemplate()));
    updater->kinds.push_back(MatchEntityViewUpdater::RoomKind(RoomTemplate()));
    gameplay->GamePlayState(sim::QGameplayState::Active);
    engine::GameObject* rig = engine::GameObject::Create("CameraRig");
    auto* camera = rig->AddComponent<CameraManager>();

    runner->Start();
    remote->runner->Start();
    // Each runner sends the join data of its own slot only; the other player reaches it through
    // the session.
    runner->SendPlayerData(0, simtest::MatchWorld::JoinPayload(simtest::MatchWorld::Player(kOwnPid, 1), 1));
    remote->runner->SendPlayerData(
        1, simtest::MatchWorld::JoinPayload(simtest::MatchWorld::Player(kOtherPid, 2), 2));

    int framesChecked = 0;
    int framesWithAgents = 0;
    std::uint64_t rollbacksSeen = 0;
    std::set<std::uint8_t> roomsFollowed;
    for (int frame = 0; frame < 900; ++frame) {
        if (frame == 60) StartGame();
        // Comparing the counter around one step makes rollbacksSeen count frames with a rollback,
        // not rollbacks: a jump from 3 to 5 adds 1.
        const std::uint64_t rollbacksBefore = runner->Stats().Rollbacks;
        driver.Step();
        const bool rolledBack = runner->Stats().Rollbacks > rollbacksBefore;
        if (rolledBack) ++rollbacksSeen;

        sim::Frame& predicted = Predicted();
        ASSERT_EQ(updater->ShownFrame(), predicted.Number()) << "frame " << frame;
        auto agents = predicted.Filter<sim::Agent>();
        lockstep::EntityRef e;
        sim::Agent* agent = nullptr;
        int count = 0;
        while (agents.Next(&e, &agent)) {
            ++count;
            const EntityView* view = updater->GetView(e);
            ASSERT_NE(view, nullptr) << "frame " << frame << " entity " << e.Index;
            const auto* tr = std::as_const(predicted).GetPointer<lockstep::Transform3D>(e);
            ASSERT_NE(tr, nullptr);
            const engine::Vector3 at = view->GetTransform()->Position();
            // Exact float equality is intended. The view must carry the plain conversion of the
            // fixed-point position, so any smoothing or leftover pose from before a rollback fails
            // here.
            ASSERT_EQ(at.x, tr->Position.X.AsFloat())
                << "frame " << frame << (rolledBack ? " after a rollback" : "");
            ASSERT_EQ(at.y, tr->Position.Y.AsFloat()) << "frame " << frame;
            ASSERT_EQ(at.z, tr->Position.Z.AsFloat()) << "frame " << frame;
        }
        // No view of an entity that the newest prediction no longer has.
        ASSERT_EQ(updater->ViewCount(), static_cast<std::size_t>(count) + 9)
            << "frame " << frame;  // and 9 rooms
        if (count > 0) ++framesWithAgents;
        ++framesChecked;

        // In the first frames the view may be missing or unbound. The first bound frame without a
        // player target only sets the target; the room checks begin on a later frame.
        if (RunPlayer* own = ViewOf(kOwnPid); own && own->IsBound()) {
            if (camera->IsTargetPlayer()) {
                roomsFollowed.insert(own->RoomID());
                EXPECT_EQ(rooms->ActiveRoomID(), own->RoomID()) << "frame " << frame;
                EXPECT_TRUE(own->IsShow()) << "frame " << frame;
            } else {
                camera->SetTarget(own);
            }
        }
    }
    EXPECT_EQ(framesChecked, 900);
    // Guards against a loop that passes because there was nothing to check: at most 99 of the 900
    // frames may lack agents.
    EXPECT_GT(framesWithAgents, 800);
    EXPECT_GT(rollbacksSeen, 0u) << "the jitter made predictions wrong now and then";
    EXPECT_EQ(session.ChecksumMismatches(), 0u);
    ASSERT_NE(ViewOf(kOwnPid), nullptr);
    ASSERT_NE(ViewOf(kOtherPid), nullptr);
    EXPECT_TRUE(ViewOf(kOwnPid)->IsBound());
    EXPECT_TRUE(ViewOf(kOtherPid)->IsBound());
    EXPECT_EQ(manager->GetLocalPlayer(), ViewOf(kOwnPid));
    EXPECT_FALSE(roomsFollowed.empty());
    // Drops the views while the runner, the session and the remote peer still exist; the latter
    // two are locals that end with this scope.
    updater->Clear();
}

}  // namespace
}  // namespace client::view_test
