// The own player's input and the commands: the latch rules as a table (a button pressed before the
// match is active goes out with the first active poll), the axes against the on-screen pad, the
// overlay, spectators, the camera direction per view; the ready report once per match; the popups
// closed on the state changes; the commands as the simulation receives them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "apps/simulate/match/MatchSetup.h"
#include "client/flow/ClientManager.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/LocalInput.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Input.h"
#include "platform/lockstep/Runner.h"
#include "simulation/CommandPlayerAction.h"
#include "simulation/CommandRemovePlayer.h"
#include "simulation/CommandStartGame.h"
#include "simulation/CommandTutorial.h"
#include "simulation/Frame.h"
#include "simulation/Input.h"
#include "tests/client/flow/CommandRecorder.h"

namespace client {
namespace {

using lockstep::FP;

// Drives LocalInput through its static hooks. The hooks read the fixture's fields on every call,
// so a test changes a field and the next poll sees it.
class InputFixture : public ::testing::Test {
protected:
    engine::HeadlessDriver driver;
    LocalInput* input = nullptr;
    bool active = true, spectate = false, defence = false, topView = false;
    // Unequal values of opposite sign, so that swapped or negated pad axes would be noticed.
    float padH = 0.25f, padV = -0.5f;
    int padReads = 0;
    void SetUp() override {
        LocalInput::hooks() = LocalInput::Hooks{};
        LocalInput::hooks().IsActiveGame = [this] { return active; };
        LocalInput::hooks().IsSpectate = [this] { return spectate; };
        LocalInput::hooks().IsActiveInputDefence = [this] { return defence; };
        LocalInput::hooks().IsTopView = [this] { return topView; };
        LocalInput::hooks().GetVirtualPadAxis = [this](float& h, float& v) {
            ++padReads;
            h = padH;
            v = padV;
        };
        // The camera looks along +z and the player along -x, so the direction in the polled input
        // reveals which of the two was used.
        LocalInput::hooks().CameraForward = [] { return engine::Vector3(0, 0, 1); };
        LocalInput::hooks().CameraRight = [] { return engine::Vector3(1, 0, 0); };
        LocalInput::hooks().LocalPlayerForward = [] {
            return std::optional<engine::Vector3>(engine::Vector3(-1, 0, 0));
        };
        // Axis values are set through static functions, so they are put to zero here in case an
        // earlier test left them deflected.
        engine::Input::SetAxis("Horizontal", 0);
        engine::Input::SetAxis("Vertical", 0);
        input = engine::GameObject::Create("input")->AddComponent<LocalInput>();
    }
    void TearDown() override { LocalInput::hooks() = LocalInput::Hooks{}; }
    // Polls once as the runner would and decodes the input word. An empty result means that
    // LocalInput declined to answer, which is different from answering with an all-zero input.
    std::optional<sim::Input> Poll() {
        lockstep::PlayerTickInput out;
        if (!input->PollInput(out)) return std::nullopt;
        EXPECT_EQ(out.Flags, lockstep::InputFlags::Repeatable);
        return sim::Input::FromWord(out.Input);
    }
};

// The steps share one LocalInput and build on each other, so their order matters. The jump pressed
// in step one gets no answer while the game is inactive, stays latched, goes out in step two
// without a new press, and is gone in step three.
TEST_F(InputFixture, ButtonLatchesGoOutWithTheNextPollAndAreClearedByIt) {
    struct Step {
        const char* name;
        bool active;
        // The buttons are pressed in the listed order. Jump twice is the same as once, while a
        // second interaction replaces the first: 'i' then 't' sends -1.
        std::vector<char> presses;  // j jump, a attack, s skill, i interaction -2, t item -1
        bool answered;
        bool jump, attack, skill;
        int16_t interaction;
    } steps[] = {
        {"ready room: a jump is latched, nothing answered", false, {'j'}, false, false, false, false, 0},
        {"first active poll sends it", true, {}, true, true, false, false, 0},
        {"then it is clear", true, {}, true, false, false, false, 0},
        {"jump and attack in one frame, pressed twice", true, {'j', 'a', 'j'}, true, true, true, false, 0},
        {"skill and the interaction button", true, {'s', 'i'}, true, false, false, true, -2},
        {"the item-interaction button, the last id holds", true, {'i', 't'}, true, false, false, false, -1},
        {"nothing pressed", true, {}, true, false, false, false, 0},
    };
    for (const Step& s : steps) {
        active = s.active;
        for (char p : s.presses) {
            if (p == 'j') input->Jump();
            if (p == 'a') input->Attack();
            if (p == 's') input->Skill();
            if (p == 'i') input->Interaction(-2);
            if (p == 't') input->Interaction(-1);
        }
        const auto polled = Poll();
        ASSERT_EQ(polled.has_value(), s.answered) << s.name;
        // A declined poll has no input to compare; only the missing answer is checked.
        if (!polled) continue;
        EXPECT_EQ(polled->Jump(), s.jump) << s.name;
        EXPECT_EQ(polled->Attack(), s.attack) << s.name;
        EXPECT_EQ(polled->Skill(), s.skill) << s.name;
        EXPECT_EQ(polled->Interaction(), s.interaction) << s.name;
    }
}

// The pad is a fallback for axes that are exactly zero. An axis of 0.01 is already enough to keep
// the pad from being read, and with the overlay up neither source is used.
TEST_F(InputFixture, TheAxesWinOverThePadUnlessBothAreZeroAndTheOverlayStopsBoth) {
    struct Case {
        const char* name;
        float h, v;
        bool defence;
        FP x, z;
        int padReads;
    } cases[] = {
        {"axes at zero: the pad", 0, 0, false, FP::FromFloat(0.25f), FP::FromFloat(-0.5f), 1},
        {"an axis of 0.01: the axes", 0.01f, 0, false, FP::FromFloat(0.01f), FP::Zero, 0},
        {"both axes", -1, 1, false, FP::FromFloat(-1), FP::FromFloat(1), 0},
        {"overlay up: no movement", -1, 1, true, FP::Zero, FP::Zero, 0},
    };
    for (const Case& c : cases) {
        engine::Input::SetAxis("Horizontal", c.h);
        engine::Input::SetAxis("Vertical", c.v);
        defence = c.defence;
        // Counting the reads proves that the pad was not consulted, which the direction alone
        // could not show if both sources happened to agree.
        padReads = 0;
        const auto polled = Poll();
        ASSERT_TRUE(polled) << c.name;
        // The expected direction goes through the same encoding as the polled one, so any
        // precision lost in packing affects both sides equally.
        sim::Input expected;
        expected.Direction3D(lockstep::FPVector2(c.x, c.z));
        EXPECT_EQ(polled->Direction3D(), expected.Direction3D()) << c.name;
        EXPECT_EQ(padReads, c.padReads) << c.name;
    }
}

// Outside the top view the camera's forward is sent, here (0, 0, 1); in the top view it is the
// local player's forward, (-1, 0, 0).
TEST_F(InputFixture, TheCameraDirectionFollowsTheViewAndASpectatorAnswersZeroKeepingItsLatches) {
    topView = false;
    sim::Input back;
    back.CamDirection(lockstep::FPVector3(FP::Zero, FP::Zero, FP::_1));
    EXPECT_EQ(Poll()->CamDirection(), back.CamDirection());
    topView = true;
    sim::Input top;
    top.CamDirection(lockstep::FPVector3(-FP::_1, FP::Zero, FP::Zero));
    EXPECT_EQ(Poll()->CamDirection(), top.CamDirection());
    LocalInput::hooks().LocalPlayerForward = [] { return std::optional<engine::Vector3>(); };
    EXPECT_EQ(Poll()->CamDirection(), sim::Input{}.CamDirection()) << "no local player: zero";

    // A spectator still answers each poll, but with the word of a default input. The latches are
    // read straight from the fields to show that such a poll does not consume them.
    spectate = true;
    input->Jump();
    input->Interaction(-1);
    const auto watched = Poll();
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->ToWord(), sim::Input{}.ToWord());
    EXPECT_TRUE(input->m_isJump);
    EXPECT_EQ(input->m_isInteraction, -1);
}

using Recorder = test::CommandRecorder;

// Runs GamePlayManager against a real lockstep runner whose transport only records. The runner
// refers to the context and the transport, so it is declared after them and destroyed first.
class ManagerFixture : public ::testing::Test {
protected:
    engine::HeadlessDriver driver;
    simulate::MatchSetup setup;
    std::unique_ptr<lockstep::FrameContext> context;
    std::unique_ptr<Recorder> transport;
    std::unique_ptr<lockstep::Runner> runner;
    GamePlayManager* manager = nullptr;
    int readyReports = 0, animationStops = 0, cameraInits = 0, popupCloses = 0;

    void SetUp() override {
        std::string error;
        // The paths are relative, so the test has to be started from the directory that contains
        // data.
        ASSERT_TRUE(setup.Load("data/maps/grid-3x3.json", "data/maps/assets.json", error)) << error;
        context = setup.MakeContext();
        // The recorder decodes with this context's command set, so the context has to exist first
        // and outlive it.
        transport = std::make_unique<Recorder>(*context);
        GamePlayManager::hooks() = GamePlayManager::Hooks{};
        // This makes 7 the own player's id, which the command tests rely on.
        GamePlayManager::hooks().PID = [] { return int64_t{7}; };
        GamePlayManager::hooks().SendNotifyReadyCompleted = [this] { ++readyReports; };
        GamePlayManager::hooks().StopRoundAnimation = [this] { ++animationStops; };
        GamePlayManager::hooks().InitInGameCameraPos = [this] { ++cameraInits; };
        GamePlayManager::hooks().CloseReadyPopups = [this] { ++popupCloses; };
        GamePlayManager::hooks().TutorialPauseCount = [] { return 3; };
        GamePlayManager::hooks().TutorialPauseDistance = [] { return 35; };
        engine::GameObject::Create("ClientManager")->AddComponent<ClientManager>();
        manager = engine::GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
    }
    // The default runner is a plain pointer to the fixture's runner and the hooks capture the
    // fixture, so all of them are dropped before the members go away.
    void TearDown() override {
        ClientManager::DefaultRunner() = nullptr;
        GamePlayManager::hooks() = GamePlayManager::Hooks{};
        ClientManager::hooks() = ClientManager::Hooks{};
    }
    // Takes the local player slots; an empty list makes the client a spectator. The runner becomes
    // the default only after it has started.
    void StartRunner(std::vector<int32_t> local) {
        runner = std::make_unique<lockstep::Runner>(*context, *transport, lockstep::SessionConfig{},
                                                    std::move(local));
        runner->Start();
        ClientManager::DefaultRunner() = runner.get();
    }
    // Writes the state straight into the predicted frame, without simulating up to it. The cast is
    // unchecked and relies on the context producing sim::Frame.
    void SetPredictedState(sim::QGameplayState state) {
        static_cast<sim::Frame&>(runner->Predicted()).Global->GamePlayState = state;
    }
    // Each command goes out with one polled input.
    std::vector<std::unique_ptr<lockstep::DeterministicCommand>> Sent(int updates = 6) {
        for (int i = 0; i < updates; ++i)
            runner->Update();
        return std::move(transport->commands);
    }
};

// The first row reports only after the later state is set, the second already on the first frame
// and not again at MatchStart. The third stands for a client that arrives in a running match: it
// reports too, and also stops the round animation once.
TEST_F(ManagerFixture, TheReadyReportGoesOutOnceAtTheFirstFrameFromWarmupOn) {
    StartRunner({0});
    struct Case {
        sim::QGameplayState first;
        sim::QGameplayState later;
        int animationStops;
    } cases[] = {
        {sim::QGameplayState::WaitingForPlayers, sim::QGameplayState::Warmup, 0},
        {sim::QGameplayState::Warmup, sim::QGameplayState::MatchStart, 0},
        {sim::QGameplayState::Active, sim::QGameplayState::Active, 1},
    };
    for (const Case& c : cases) {
        // Init re-arms the report, so that the rows can share one manager; the counters are zeroed
        // after it so that only the frames below count.
        manager->Init(false);
        readyReports = animationStops = 0;
        SetPredictedState(c.first);
        driver.Step();
        EXPECT_EQ(manager->GamePlayState(), c.first);
        SetPredictedState(c.later);
        // Three frames instead of one, so that a report repeated on every frame would be counted.
        driver.StepFrames(3);
        EXPECT_EQ(readyReports, 1);
        EXPECT_EQ(animationStops, c.animationStops);
    }
    manager->Clear();
    EXPECT_FALSE(manager->IsReadySent());
    EXPECT_EQ(manager->GamePlayState(), sim::QGameplayState::None);
}

// Works without a runner, by handing the events to the manager directly. MatchStart closes the
// popups after a delay and Active does so within the call itself.
TEST_F(ManagerFixture, TheStateEventsCloseTheReadyPopupsAtOnceOrAfterAMoment) {
    sim::EventGamePlayStateChanged e;
    e.State = sim::QGameplayState::MatchStart;
    manager->OnEventGamePlayStateChanged(e);
    EXPECT_EQ(manager->GamePlayState(), sim::QGameplayState::MatchStart);
    EXPECT_TRUE(manager->IsActiveGame());
    // Nothing has closed after 0.25 s and one close has happened by 0.35 s, which brackets the
    // delay without fixing its exact length.
    driver.RunFor(0.25);
    EXPECT_EQ(popupCloses, 0);
    driver.RunFor(0.1);
    EXPECT_EQ(popupCloses, 1);
    EXPECT_EQ(cameraInits, 1);
    e.State = sim::QGameplayState::Active;
    manager->OnEventGamePlayStateChanged(e);
    // No frame is stepped between the event and this check, so the second close cannot come from a
    // delayed routine.
    EXPECT_EQ(popupCloses, 2);
    // The space key latches a jump only while the game is active.
    LocalInput* input = engine::GameObject::Create("input")->AddComponent<LocalInput>();
    manager->m_LocalInput = input;
    engine::Input::InjectKeyDown(engine::KeyCode::Space);
    driver.Step();
    EXPECT_TRUE(input->m_isJump);
    // Drops the first jump; otherwise the final check would see the old latch instead of the
    // effect of the second key press.
    input->Clear();
    manager->Init(false);
    engine::Input::InjectKeyDown(engine::KeyCode::Space);
    driver.Step();
    EXPECT_FALSE(input->m_isJump);
}

// Eight calls give seven commands, because removing the own player sends nothing. The recorder
// sees each command after encoding and decoding, so the checks also cover what survives
// serialization.
TEST_F(ManagerFixture, CommandsReachTheSimulationAsThePartsFillThem) {
    StartRunner({0});
    manager->CommandRemovePlayer(7);  // the own player: never
    manager->CommandRemovePlayer(5);
    manager->CommandStartGame();
    // A given end time is sent 0.2 s earlier, 10.0 becoming 9.8, while the call without arguments
    // sends -1.0 and a count of 1.
    manager->CommandStartGame(3, 10.0);
    manager->CommandPlayerAction({11, sim::EntityRef{4, 1}, "2,1", 4}, true);
    manager->CommandPlayerAction({12, sim::EntityRef{}, std::nullopt, 2}, false);
    manager->CommandTutorial_SetData();
    manager->CommandTutorial_OnClick(2, sim::EntityRef{9, 2});
    // Twelve updates leave room for the seven commands at one per polled input.
    const auto sent = Sent(12);
    ASSERT_EQ(sent.size(), 7u);
    // The order of the results is the order of the calls, so each index below belongs to one fixed
    // call.
    const auto* remove = dynamic_cast<sim::CommandRemovePlayer*>(sent[0].get());
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->PID, 5);
    const auto* start = dynamic_cast<sim::CommandStartGame*>(sent[1].get());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->PID, 7);
    EXPECT_EQ(start->GameStartCountSec, 1);
    EXPECT_EQ(start->EndTimeTotalSecond, -1.0);
    const auto* timed = dynamic_cast<sim::CommandStartGame*>(sent[2].get());
    ASSERT_NE(timed, nullptr);
    EXPECT_DOUBLE_EQ(timed->EndTimeTotalSecond, 9.8);
    const auto* endAction = dynamic_cast<sim::CommandPlayerAction*>(sent[3].get());
    ASSERT_NE(endAction, nullptr);
    EXPECT_EQ(endAction->ActionType, sim::QActionType::None) << "the end-of-game type becomes 0";
    EXPECT_EQ(endAction->EventIndex, 11);
    EXPECT_EQ(endAction->Value, std::optional<std::string>("2,1"));
    EXPECT_TRUE(endAction->IsSuccess);
    const auto* gain = dynamic_cast<sim::CommandPlayerAction*>(sent[4].get());
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->ActionType, sim::QActionType::GetItem);
    const auto* data = dynamic_cast<sim::CommandTutorial*>(sent[5].get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->tutorialCommandType, sim::TutorialCommandType::SetData);
    // The 3 and 35 come from the tutorial hooks set up by the fixture, not from the caller.
    EXPECT_EQ(data->PauseCount, 3);
    EXPECT_EQ(data->PauseDistance, 35);
    const auto* click = dynamic_cast<sim::CommandTutorial*>(sent[6].get());
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->Entity, (sim::EntityRef{9, 2}));
    // A click carries the entity but not the pause values; those are filled for SetData.
    EXPECT_EQ(click->PauseCount, 0);
}

// Both conditions must drop a command quietly: no default runner at all, and a runner without
// local players. The recorder is read once at the end, so a command held back and sent by a later
// update would also be caught.
TEST_F(ManagerFixture, ASpectatorOrAClientWithoutAGameSendsNoCommand) {
    manager->CommandEndGame();  // no runner
    StartRunner({});
    manager->CommandEndGame();
    manager->CommandStartGame();
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace client
