/*
 * Lets a test play the match by hand and read back what the HUD made of it. A test writes the
 * fields of match, steps the driver so that the HUD reads them in its frame, then looks at the
 * widgets, the recorded audio calls, the camera targets or the input from Poll. SetUp registers
 * the two fakes globally and TearDown takes them out again. ShowHud has to run before anything
 * uses hud, and StartMatch follows it where a case needs a running match.
 */
#pragma once
// The in-match HUD in the screen framework's scene: the match screens' templates, the game-play
// manager with the own player's input, the round manager, a scripted match that the HUD reads, and a
// recording audio manager. Taps are injected touches at a widget's place on the screen.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/flow/GamePlayManager.h"
#include "client/flow/LocalInput.h"
#include "client/flow/RoundManager.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/screens/InGameScreens.h"
#include "client/screens/PanelInGame.h"
#include "simulation/Input.h"
#include "tests/client/flow/FlowFixture.h"
#include "tests/client/flow/FlowWait.h"

namespace client::test {

// The running match as the HUD reads it; tests set the fields between frames.
class ScriptedMatch final : public IHudMatch {
public:
    bool hasFrame = true;
    std::optional<sim::QGameplayState> state = sim::QGameplayState::Warmup;
    double timer = 0;
    int alive = 0, roomMax = 0;
    std::vector<HudPlayer> players;
    // While this is empty, or names a pid that is not in players, LocalPlayer gives no player.
    std::optional<std::int64_t> localPID;
    bool localSuccess = false;
    std::optional<HudTutorial> tutorial;
    // Keeps each pid passed to SetCameraTarget in call order: the last is the current target, and
    // an unchanged size proves that no switch was made.
    std::vector<std::int64_t> cameraTargets;
    // Tests call this directly to raise a tutorial event. It is empty while nobody listens.
    std::function<void(sim::QTutorialEventType)> tutorialListener;
    std::map<sim::QInteractionType, float> targetTimes;
    float doorTime = 1;
    std::optional<HudMapLayout> layout;

    bool HasPredictedFrame() const override { return hasFrame; }
    std::optional<sim::QGameplayState> GamePlayState() const override { return state; }
    double StateTimer() const override { return timer; }
    int CurrAlivePlayerCount() const override { return alive; }
    int RoomMaxUser() const override { return roomMax; }
    std::vector<HudPlayer> ListPlayers() const override { return players; }
    std::optional<HudPlayer> LocalPlayer() const override {
        return localPID ? Player(*localPID) : std::nullopt;
    }
    // Hands out a copy of the first entry with this pid, so a change made to the result does not
    // reach the match; tests change players through Get.
    std::optional<HudPlayer> Player(std::int64_t pid) const override {
        for (const HudPlayer& p : players)
            if (p.PID == pid) return p;
        return std::nullopt;
    }
    bool IsLocalPlayerSuccess() const override { return localSuccess; }
    std::optional<HudTutorial> Tutorial() const override { return tutorial; }
    float DoorOpenTime() const override { return doorTime; }
    std::optional<HudMapLayout> MapLayout() const override { return layout; }
    std::optional<float> InteractionTargetTime(sim::QInteractionType type, sim::EntityRef) const override {
        // A type without an entry gives no time at all, which is different from a time of 0. The
        // entity plays no part in the lookup.
        auto it = targetTimes.find(type);
        return it == targetTimes.end() ? std::nullopt : std::optional<float>(it->second);
    }
    void ListenTutorialEvents(const std::function<void(sim::QTutorialEventType)>& listener) override {
        // Holds one listener at a time: a new one replaces the old, and an empty function ends the
        // subscription.
        tutorialListener = listener;
    }
    void SetCameraTarget(std::int64_t pid) override { cameraTargets.push_back(pid); }

    // The reference points into the players vector, so it holds only until the next Add, which may
    // move the entries.
    HudPlayer& Add(std::int64_t pid, std::string name, sim::QAgentType type = sim::QAgentType::Player) {
        HudPlayer p;
        p.PID = pid;
        p.Entity = sim::EntityRef{static_cast<std::int32_t>(pid), 1};
        p.CurrentAgentType = type;
        p.NickName = std::move(name);
        // Gives every added player an agent with default values, so tests can write through agent
        // without checking it first.
        p.agent = HudPlayer::Agent{};
        players.push_back(p);
        return players.back();
    }
    // Returns the stored entry, so what a test writes is what the HUD reads next. An unknown pid
    // fails the test and falls back to the first player, which needs a list that is not empty;
    // SetUp adds the own player for that.
    HudPlayer& Get(std::int64_t pid) {
        for (HudPlayer& p : players)
            if (p.PID == pid) return p;
        ADD_FAILURE() << "no player " << pid;
        return players.front();
    }
};

// The audio manager as the HUD plays through it, one line per call.
class RecordingHudAudio final : public IHudAudio {
public:
    // Tests compare these lines literally, for example "clip Tick", "ui 4", "game 10 loop" or
    // "stop game 10". A null clip is written as "none".
    std::vector<std::string> calls;
    void PlayEffectClip(const Clip& clip, bool isLoop) override {
        calls.push_back("clip " + (clip ? clip->name : std::string("none")) + (isLoop ? " loop" : ""));
    }
    void StopEffectClip(const Clip& clip) override {
        calls.push_back("stop clip " + (clip ? clip->name : std::string("none")));
    }
    void PlaySound(CommonDefine::UISoundType type) override {
        calls.push_back("ui " + std::to_string(static_cast<int>(type)));
    }
    void PlayGameSound(CommonDefine::SoundTypes type, bool isLoop, float) override {
        calls.push_back("game " + std::to_string(static_cast<int>(type)) + (isLoop ? " loop" : ""));
    }
    void StopGameSound(CommonDefine::SoundTypes type) override {
        calls.push_back("stop game " + std::to_string(static_cast<int>(type)));
    }
    // Counts whole lines only, so "game 10" does not count a "game 10 loop".
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

class HudFixture : public ::testing::Test, public FlowFixture {
protected:
    static constexpr std::int64_t kOwnPID = 10;

    void SetUp() override {
        RegisterInGameScreens();
        FlowScreens::RegisterTemplates();
        // The HUD reaches both fakes through these global pointers to members of the fixture, so
        // they must be taken out before the fixture is destroyed.
        IHudMatch::Set(&match);
        IHudAudio::Set(&audio);
        // Starts from fresh hooks, so nothing set by an earlier test remains, and then reports the
        // game as active.
        LocalInput::hooks() = LocalInput::Hooks{};
        LocalInput::hooks().IsActiveGame = [] { return true; };
        round = engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
        gameplay = engine::GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
        input = engine::GameObject::Create("LocalInput")->AddComponent<LocalInput>();
        // Connects the manager to the same input object that Poll reads, so that a tapped button
        // can be seen there.
        gameplay->m_LocalInput = input;
        match.Add(kOwnPID, "Own");
        match.localPID = kOwnPID;
        // Both counts are plain fields: Add does not raise alive, so a test that needs another
        // count has to set it.
        match.alive = 1;
        match.roomMax = 8;
    }
    void TearDown() override {
        IHudMatch::Set(nullptr);
        IHudAudio::Set(nullptr);
        LocalInput::hooks() = LocalInput::Hooks{};
    }

    // Shows the HUD as the in-game phase does and ends the camera's intro, so the count-down can show.
    PanelInGame* ShowHud(bool endIntro = true) {
        hud = PrefabManager::Get<PanelInGame>(PanelInGame::kName);
        EXPECT_NE(hud, nullptr);
        // The first step runs a frame with the panel up and the intro still on; the second lets
        // the HUD react to the intro's end. With endIntro false the controls stay hidden.
        UIPopupPanelManager::Play(hud, UIPopupLevel::Bottom);
        driver.Step();
        if (endIntro) hud->SetVisibleCameraAni(false);
        driver.Step();
        return hud;
    }
    // Moves the match on to the started state and lets the HUD see it.
    void StartMatch() {
        match.state = sim::QGameplayState::Active;
        driver.Step();
    }
    void Tap(engine::GameObject* target) {
        ASSERT_NE(target, nullptr);
        // A hidden widget still has a place on the screen, so without this check the touch would
        // go astray and the test would fail later with a less clear message.
        ASSERT_TRUE(target->ActiveInHierarchy()) << target->Name() << " is shown";
        const engine::Vector2 s = ScreenOf(target);
        // Press and release go into separate frames, so the UI sees a touch begin and then end.
        ui::UICamera::InjectPress({s.x, s.y});
        driver.Step();
        ui::UICamera::InjectRelease({s.x, s.y});
        driver.Step();
    }
    void Tap(const engine::Ref<engine::GameObject>& target) { Tap(target.Get()); }
    engine::Vector2 ScreenOf(engine::GameObject* target) const {
        return camera->GetComponent<ui::UICamera>()->WorldToScreenPoint(target->GetTransform()->Position());
    }
    // The input the simulation's next poll receives.
    sim::Input Poll() {
        // Polling uses up the pressed buttons: a second call without a new tap returns none of
        // them. Call it once per tap and keep the result if several fields are checked.
        lockstep::PlayerTickInput out;
        EXPECT_TRUE(input->PollInput(out));
        return sim::Input::FromWord(out.Input);
    }
    // An empty reference counts as not shown, and so does a widget that is active itself but has
    // an inactive parent.
    static bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->ActiveInHierarchy(); }
    template <class W>
    static bool Shown(const engine::Ref<W>& w) {
        return w && w->GetGameObject()->ActiveInHierarchy();
    }
    template <class F>
    bool StepUntil(F&& done, int seconds = 10) {
        // The namespace is needed here, because the member's own name hides the free function.
        return test::StepUntil(driver, std::forward<F>(done), seconds);
    }

    ScriptedMatch match;
    RecordingHudAudio audio;
    RoundManager* round = nullptr;
    GamePlayManager* gameplay = nullptr;
    LocalInput* input = nullptr;
    PanelInGame* hud = nullptr;
};

}  // namespace client::test
