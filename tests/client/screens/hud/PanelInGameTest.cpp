// The HUD's controls reach the next tick's input, the count-down ticks once per whole second, the
// tutorial gates the buttons, the restricted-area sound starts once, watch mode follows the others
// with wrap-around, the interaction buttons follow the own agent, and the death feed and round end
// run as the match ends.
#include "client/flow/AccountManager.h"
#include "client/flow/PhaseManager.h"
#include "client/foundation/LocalizeUtility.h"
#include "tests/client/screens/hud/HudFixture.h"

namespace client::test {
namespace {

using sim::QGameplayState;
using Hint = PanelInGame::PadHint;

class PanelInGameTest : public HudFixture {};

// Every row checks all four fields, so a button that also set another button's flag would fail,
// not just one that sends nothing.
TEST_F(PanelInGameTest, PressedButtonsArriveInTheNextPolledInputOnce) {
    ShowHud();
    StartMatch();
    // The door and item buttons show only while these flags are set, and Tap refuses a hidden
    // button. The step lets the HUD read them.
    match.Get(kOwnPID).agent->ViewInteractionObject = true;
    match.Get(kOwnPID).agent->ViewInteractionItem = true;
    driver.Step();
    hud->m_CurrSkillID = 3;  // an equipped skill
    struct Case {
        const char* name;
        engine::Ref<engine::GameObject> button;
        bool jump, attack, skill;
        // 0 stands for no interaction; the door button sends -2 and the chest or item button -1.
        std::int16_t interaction;
    } cases[] = {
        {"jump", hud->m_btnJump, true, false, false, 0},
        {"attack", hud->m_btnAttack, false, true, false, 0},
        {"skill", hud->m_btnSkill, false, false, true, 0},
        {"door", hud->m_btnInteraction, false, false, false, -2},
        {"chest or item", hud->m_btnInteractionItem, false, false, false, -1},
    };
    for (const Case& c : cases) {
        Tap(c.button);
        const sim::Input in = Poll();
        EXPECT_EQ(in.Jump(), c.jump) << c.name;
        EXPECT_EQ(in.Attack(), c.attack) << c.name;
        EXPECT_EQ(in.Skill(), c.skill) << c.name;
        EXPECT_EQ(in.UseInGameInteraction, c.interaction) << c.name;
        const sim::Input next = Poll();
        EXPECT_FALSE(next.Jump() || next.Attack() || next.Skill() || next.UseInGameInteraction != 0)
            << c.name << " is sent with one tick only";
    }
}

TEST_F(PanelInGameTest, WithoutAnEquippedSkillTheSkillButtonSendsNothing) {
    ShowHud();
    StartMatch();
    // The case rests on the HUD starting without a skill, so it stops here if that default
    // changes.
    ASSERT_EQ(hud->m_CurrSkillID, 0);
    Tap(hud->m_btnSkill);
    EXPECT_FALSE(Poll().Skill());
    EXPECT_FALSE(Shown(hud->m_objActiveSkillNoti));
}

TEST_F(PanelInGameTest, ControlsShowAtTheEndOfTheIntroAndTheBackKeyOpensTheSettings) {
    ShowHud(false);
    // ShowHud(false) leaves out the call that ends the intro, so this is the state while the
    // camera still moves.
    EXPECT_FALSE(Shown(hud->m_btnJump) || Shown(hud->m_btnDisconnect) || Shown(hud->m_aniStartSec));
    hud->SetVisibleCameraAni(true);
    EXPECT_FALSE(Shown(hud->m_btnJump)) << "the intro's start changes nothing";
    hud->SetVisibleCameraAni(false);
    EXPECT_TRUE(Shown(hud->m_btnJump) && Shown(hud->m_btnDisconnect) && Shown(hud->m_aniStartSec));
    StartMatch();
    EXPECT_TRUE(Shown(hud->m_btnJump) && Shown(hud->m_btnAttack) && Shown(hud->m_btnSkill));
    // The figures are alive and roomMax as the fixture's SetUp leaves them.
    EXPECT_EQ(hud->m_labelUserCount->text(), "1/8");
    ui::UICamera::InjectBackKey();
    driver.StepFrames(2);
    // The popup is looked up by name, so being active, not merely being found, is what proves that
    // the back key opened it.
    auto* settings = PrefabManager::Get<UIPopupPanel>("PanelPopupIngameSetting");
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->GetGameObject()->ActiveSelf());
}

TEST_F(PanelInGameTest, TheCountDownTicksOncePerWholeSecondAndTheStartPlaysOnlyAfterACountDown) {
    struct Step {
        double timer;
        QGameplayState state;
        const char* shown;  // figure shown after the frame
        int ticks;          // ticks so far
    };
    // The figure is the timer rounded up: nothing shows above 3, 2.5 still shows 3 and so adds no
    // tick, and 0.4 shows 1. Reaching 0 shows Go without a tick, which is why the count stays at
    // 3.
    const Step counted[] = {
        {4.2, QGameplayState::MatchStart, "", 0},  {3.0, QGameplayState::MatchStart, "3", 1},
        {2.5, QGameplayState::MatchStart, "3", 1}, {2.0, QGameplayState::MatchStart, "2", 2},
        {0.4, QGameplayState::MatchStart, "1", 3}, {0.0, QGameplayState::MatchStart, "Go", 3},
        {0.0, QGameplayState::Active, "Go", 3},
    };
    ShowHud();
    // The recorder writes down a clip's name, so named clips are enough to tell the tick from the
    // start sound.
    auto clip = [](const char* name) {
        auto c = std::make_shared<engine::AudioClip>();
        c->name = name;
        return c;
    };
    hud->m_audioStartCount = clip("Tick");
    hud->m_audioClipGameStart = clip("Start");
    for (const Step& s : counted) {
        match.state = s.state;
        match.timer = s.timer;
        driver.Step();
        EXPECT_EQ(audio.Count("clip Tick"), s.ticks) << s.timer;
        // The first figure found wins, with Go ahead of the numbers.
        const std::string shown = Shown(hud->m_objStartGo)  ? "Go"
                                  : Shown(hud->m_objStart3) ? "3"
                                  : Shown(hud->m_objStart2) ? "2"
                                  : Shown(hud->m_objStart1) ? "1"
                                                            : "";
        EXPECT_EQ(shown, s.shown) << s.timer;
    }
    // The start clip belongs to the change into Active, the last row, and must not have played at
    // Go already.
    EXPECT_EQ(audio.Count("clip Start"), 1);
    EXPECT_EQ(audio.Count("ui 11"), 1) << "the start signal's sound";
    EXPECT_TRUE(hud->m_IsGameStart);

    // A match joined after the count-down starts at once, silently.
    audio.calls.clear();
    ShowHud();
    hud->m_audioClipGameStart = clip("Start");
    match.state = QGameplayState::Active;
    driver.Step();
    EXPECT_TRUE(hud->m_IsGameStart);
    EXPECT_EQ(audio.Count("clip Start"), 0);
    EXPECT_EQ(audio.Count("clip Tick"), 0);
}

TEST_F(PanelInGameTest, TheTutorialGatesTheAttackAndSkillButtons) {
    // This flag lives in a singleton and outlasts the test, so it is set back at the end;
    // otherwise later tests would have their buttons gated too.
    AccountManager::Instance()->IsTutorialMatch(true);
    ShowHud();
    StartMatch();
    hud->m_CurrSkillID = 3;
    // The first field of HudTutorial holds back the attack, and the state Practice holds back the
    // skill. Without a tutorial both are held back, although this is a tutorial match.
    struct Case {
        const char* name;
        std::optional<HudTutorial> tutorial;
        bool attackSent, skillSent;
    } cases[] = {
        {"no tutorial singleton", std::nullopt, false, false},
        {"attack blocked", HudTutorial{true, sim::QTutorialState::Setup}, false, true},
        {"practice", HudTutorial{false, sim::QTutorialState::Practice}, true, false},
        {"free match", HudTutorial{false, sim::QTutorialState::FreeMatch}, true, true},
    };
    for (const Case& c : cases) {
        // No extra step is needed after this, because Tap runs frames itself. Polling after each
        // tap also keeps the attack out of the skill's check.
        match.tutorial = c.tutorial;
        Tap(hud->m_btnAttack);
        EXPECT_EQ(Poll().Attack(), c.attackSent) << c.name;
        Tap(hud->m_btnSkill);
        EXPECT_EQ(Poll().Skill(), c.skillSent) << c.name;
    }
    AccountManager::Instance()->IsTutorialMatch(false);
}

TEST_F(PanelInGameTest, TutorialEventsShowTheirButtonsAndMessages) {
    ShowHud();
    StartMatch();
    // Calling an empty std::function throws, so the test stops here if the HUD has not subscribed.
    ASSERT_TRUE(match.tutorialListener) << "the HUD listens while shown";
    // The buttons and messages change inside the listener call, so they are checked without a
    // frame in between.
    match.tutorialListener(sim::QTutorialEventType::StartSetup);
    EXPECT_TRUE(Shown(hud->m_btnAttack));
    EXPECT_FALSE(Shown(hud->m_btnJump));
    match.tutorialListener(sim::QTutorialEventType::TutorialFreezeBall);
    EXPECT_TRUE(Shown(hud->m_objTutorialMsg) && Shown(hud->m_objTutorialAttackBtnIndicator));
    EXPECT_EQ(hud->m_labelTutorialMsg->text(), LocalizeUtility::Localize("Tutorial_Desc1"));
    match.tutorialListener(sim::QTutorialEventType::TutorialPlayBall);
    EXPECT_FALSE(Shown(hud->m_objTutorialMsg) || Shown(hud->m_objTutorialAttackBtnIndicator));
    match.tutorialListener(sim::QTutorialEventType::StartFreeMatch);
    EXPECT_TRUE(Shown(hud->m_btnJump));
    // The free match brings back the jump button at once, but the skill button stays hidden at
    // this point.
    EXPECT_FALSE(Shown(hud->m_btnSkill));
    EXPECT_TRUE(Shown(hud->m_objTutorialMsg));
    // At 60 frames a second this is 2 s and five frames more, so that rounding at the limit does
    // not matter.
    driver.StepFrames(60 * 2 + 5);
    EXPECT_FALSE(Shown(hud->m_objTutorialMsg)) << "the free-match message hides after 2 s";
    hud->OutNow(false);
    EXPECT_FALSE(match.tutorialListener) << "hiding ends the subscription";
}

TEST_F(PanelInGameTest, TheRestrictedAreaSoundStartsOnceAndStopsOnLeavingOrDying) {
    ShowHud();
    StartMatch();
    // The reference stays valid because no player is added after this; an Add could move the list.
    auto& agent = *match.Get(kOwnPID).agent;
    const std::string start = "game 10 loop", stop = "stop game 10";
    agent.IsInRestricedArea = true;
    driver.StepFrames(3);
    EXPECT_EQ(audio.Count(start), 1) << "staying inside does not restart it";
    EXPECT_TRUE(Shown(hud->m_objRestricedAreaDamage));
    agent.IsInRestricedArea = false;
    driver.Step();
    EXPECT_EQ(audio.Count(stop), 1);
    EXPECT_FALSE(Shown(hud->m_objRestricedAreaDamage));
    // Entering again has to start the sound a second time, so the HUD must forget the first start
    // when the player leaves.
    agent.IsInRestricedArea = true;
    driver.Step();
    EXPECT_EQ(audio.Count(start), 2);
    // The area flag stays set here, so the stop can only come from the agent's state.
    match.Get(kOwnPID).m_AgentState = sim::QAgentState::Die;
    driver.Step();
    EXPECT_EQ(audio.Count(stop), 2) << "dying stops it";
}

// The axes are first scaled to length 1, then right and left are tried before up and bottom. (0.4,
// 0.4) becomes (0.71, 0.71), which reaches both right and up, so right wins. (0.1, 0.9) becomes
// about (0.11, 0.99), where only up is reached. An input as tiny as 0.000001 gives None; scaled
// up, it would have counted as a full push to the right.
TEST_F(PanelInGameTest, ThePadHintIsTheFirstDirectionTheNormalisedAxesReach) {
    const struct {
        float h, v;
        Hint hint;
    } cases[] = {
        {0.4f, 0.4f, Hint::Right},   {-0.4f, 0.4f, Hint::Left}, {0.1f, 0.9f, Hint::Up},
        {0.1f, -0.9f, Hint::Bottom}, {0, 0, Hint::None},        {0.000001f, 0, Hint::None},
        {0.45f, 0.55f, Hint::Right},  // (0.63, 0.77)
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanelInGame::PadHintOf(c.h, c.v), c.hint) << c.h << "," << c.v;
}

// Watch mode.

class WatchTest : public HudFixture {
protected:
    void SetUp() override {
        // The base has to run first: it adds the own player, pid 10, at the head of the list. The
        // order is then 10, 20, 30, 40, 50, and the expected targets depend on it.
        HudFixture::SetUp();
        match.Add(20, "Ann");
        match.Add(30, "bot_name", sim::QAgentType::AI).IsBot = true;
        // A monster stands between two players, so a switch that failed to skip it would be
        // noticed in both directions.
        match.Add(40, "Monster", sim::QAgentType::Monster);
        match.Add(50, "Cid");
    }
};

TEST_F(WatchTest, TheArrowsStepThroughTheOthersWithWrapAroundAndNeverTheOwnPlayer) {
    ShowHud();
    StartMatch();
    match.Get(kOwnPID).m_AgentState = sim::QAgentState::Failed;
    // Turning watch mode on already makes the first switch, so a camera target exists before any
    // arrow is tapped.
    hud->OnWatchActive(true);
    EXPECT_TRUE(Shown(hud->m_WatchGroup));
    EXPECT_TRUE(Shown(hud->m_btnExit));
    EXPECT_FALSE(Shown(hud->m_btnJump)) << "no controls while watching";
    // The first switch goes backwards from the end of the list.
    ASSERT_FALSE(match.cameraTargets.empty());
    EXPECT_EQ(match.cameraTargets.back(), 50);
    // Starting at 50, left skips the monster 40 and gives 30, then 20, then passes the own player
    // 10 and wraps to 50. Right wraps past 10 to 20, then gives 30, skips 40 to reach 50, and
    // wraps to 20 again. The last target is therefore Ann, whose name is checked below.
    const struct {
        bool left;
        std::int64_t target;
    } steps[] = {{true, 30}, {true, 20}, {true, 50}, {false, 20}, {false, 30}, {false, 50}, {false, 20}};
    for (const auto& s : steps) {
        Tap(s.left ? hud->m_LeftArrow : hud->m_RightArrow);
        EXPECT_EQ(match.cameraTargets.back(), s.target) << (s.left ? "left" : "right");
    }
    EXPECT_EQ(hud->m_WatchTargetNickName->text(), "Ann");
    EXPECT_FALSE(hud->m_WatchTargetNickName->supportEncoding) << "a player's name is shown as typed";
}

TEST_F(WatchTest, AWatchedPlayerWhoIsOutIsLeftAndNobodyLeftChangesNothing) {
    ShowHud();
    StartMatch();
    match.Get(kOwnPID).m_AgentState = sim::QAgentState::Failed;
    hud->OnWatchActive(true);
    ASSERT_EQ(match.cameraTargets.back(), 50);
    // With 50 marked as out, the HUD changes the target by itself in the next frame, without a tap
    // on an arrow.
    match.Get(50).IsActive = false;
    match.Get(50).IsFailed = true;
    driver.Step();
    EXPECT_EQ(match.cameraTargets.back(), 20) << "forwards, wrapping to the start";
    // Now no one can be watched: 10 is the own player, 40 is a monster, 50 is out, and these two
    // die. No frame runs before the direct call below, so the number of switches taken here is a
    // sound base for the comparison.
    for (std::int64_t pid : {20, 30})
        match.Get(pid).m_AgentState = sim::QAgentState::Die;
    const std::size_t switches = match.cameraTargets.size();
    hud->OnCameraChange(false);
    EXPECT_EQ(match.cameraTargets.size(), switches) << "a full circle without anyone alive changes nothing";
}

TEST_F(WatchTest, TheExitButtonIsHiddenForAWinnerAndItOpensOneExitPopup) {
    ShowHud();
    StartMatch();
    match.localSuccess = true;
    hud->OnWatchActive(true);
    EXPECT_FALSE(Shown(hud->m_btnExit));
    match.localSuccess = false;
    // The own player's success is looked at when watch mode is turned on, so it is turned on again
    // after the change.
    hud->OnWatchActive(true);
    Tap(hud->m_btnExit);
    // The second tap must neither close the popup again nor disturb it.
    Tap(hud->m_btnExit);
    auto* exit = PrefabManager::Get<UIPopupPanel>("PanelPopupExit");
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->GetGameObject()->ActiveSelf());
}

// Interaction.

TEST_F(PanelInGameTest, InteractionButtonsFollowTheOwnAgentAndHideDuringAnInteraction) {
    ShowHud();
    StartMatch();
    auto& agent = *match.Get(kOwnPID).agent;
    // The two flags are independent: both buttons may show together, and IsActiveInteraction is
    // true as soon as one of them does.
    const struct { bool door, item; } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        agent.ViewInteractionObject = c.door;
        agent.ViewInteractionItem = c.item;
        driver.Step();
        EXPECT_EQ(Shown(hud->m_btnInteraction), c.door);
        EXPECT_EQ(Shown(hud->m_btnInteractionItem), c.item);
        EXPECT_EQ(hud->IsActiveInteraction(), c.door || c.item);
    }
    // The door button has to be showing before the interaction begins, or its hiding would prove
    // nothing.
    agent.ViewInteractionObject = true;
    driver.Step();
    // Set before the interaction starts and different from the default of 1, so that the fill
    // below shows which length was used.
    match.doorTime = 2;
    // The buttons give way to the progress group within this call, although the agent's flag is
    // still set.
    hud->ActiveInteraction(sim::QInteractionType::TeleportRoom, sim::EntityRef{});
    EXPECT_FALSE(hud->IsActiveInteraction() || hud->IsActiveIteractionObj() ||
                 hud->IsActiveInteractionDropItem());
    EXPECT_FALSE(Shown(hud->m_btnInteraction));
    EXPECT_TRUE(Shown(hud->m_objInteractionGroup));
    // With 0.5 of 2 s the bar stands at 1 - 0.5 / 2 = 0.75; with the default length of 1 it would
    // be 0.5.
    agent.InteractionTime = 0.5f;
    driver.Step();
    EXPECT_FLOAT_EQ(hud->m_progressInteraction->fillAmount(), 0.75f) << "the door's open time is the length";
    EXPECT_FALSE(Shown(hud->m_btnInteraction)) << "the buttons wait for the end of the interaction";
    // The agent's flag was never cleared, so ending the interaction is enough to bring the door
    // button back in the next frame.
    hud->SetInteraction(false);
    driver.Step();
    EXPECT_TRUE(Shown(hud->m_btnInteraction));
}

// Death feed and round end.

TEST_F(PanelInGameTest, TheFifthDeathFreesTheOldestEntryAndMonstersAreLeftOut) {
    // Five players for four entries. They must be in the match, because ShowResult gets only a pid
    // and the feed finds the name there.
    for (std::int64_t pid = 21; pid <= 25; ++pid)
        match.Add(pid, "P" + std::to_string(pid));
    match.Add(90, "Monster", sim::QAgentType::Monster);
    ShowHud();
    ASSERT_EQ(hud->m_listResultView.size(), 4u);
    // Reads the feed as a player sees it: active entries only, sorted by negated height, so the
    // highest comes first. The order of m_listResultView is not used.
    const auto names = [&] {
        std::vector<std::pair<float, std::string>> shown;  // by height, top first
        for (const auto& slot : hud->m_listResultView)
            if (slot->GetGameObject()->ActiveSelf())
                shown.emplace_back(-slot->GetTransform()->LocalPosition().y, slot->GetTransform()
                                                                                 ->Find("Common/Name")
                                                                                 ->GetGameObject()
                                                                                 ->GetComponent<ui::UILabel>()
                                                                                 ->text());
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> out;
        for (auto& [y, n] : shown)
            out.push_back(n);
        return out;
    };
    hud->ShowResult(90, EActionType::Died, "");
    hud->ShowResult(21, EActionType::GainItem, "");
    EXPECT_TRUE(names().empty()) << "monsters and other actions add nothing";
    // The first four deaths fill the entries, and the fifth takes over the one that held P21. The
    // newest stands on top, so P25 leads and P22 comes last.
    for (std::int64_t pid = 21; pid <= 25; ++pid)
        hud->ShowResult(pid, EActionType::Died, "");
    // A slide lasts 0.2 s, or 12 frames, so 20 frames complete it and stay well within the 3 s for
    // which an entry is shown.
    driver.StepFrames(20);  // the older entries slide down to their places
    EXPECT_EQ(names(), (std::vector<std::string>{"P25", "P24", "P23", "P22"}));
    driver.StepFrames(60 * 3 + 5);
    EXPECT_TRUE(names().empty()) << "each entry hides 3 s after it was shown";
}

// Adds nothing to PhaseBase; the round-end test needs phases it can enter, not what they do.
class NullPhase : public PhaseBase {};

TEST_F(PanelInGameTest, TheRoundEndRunsOnceAndMovesToTheResultWhenTheServersEndArrives) {
    auto* phases = engine::GameObject::Create("PhaseManager")->AddComponent<PhaseManager>();
    // Each value up to InGameResult gets a phase, so the move at the round's end has a registered
    // target.
    for (int p = 0; p <= static_cast<int>(PhaseManager::Phase::InGameResult); ++p)
        phases->RegisterPhase(static_cast<PhaseManager::Phase>(p),
                              engine::GameObject::Create("phase")->AddComponent<NullPhase>());
    phases->ChangePhase(PhaseManager::Phase::InGame, true, true, true, 0);
    ShowHud();
    StartMatch();
    hud->SetEndGame(false);
    // The repeated call must be ignored; the winner's sound, counted below, would otherwise play
    // twice.
    hud->SetEndGame(false);
    EXPECT_TRUE(hud->m_isRoundEnd);
    EXPECT_TRUE(UIPopupPanelManager::IsActiveInputDefence());
    EXPECT_EQ(audio.Count("ui 4"), 1) << "the own player still in the match is the winner, once";
    // Six seconds pass without the server's word, to show that waiting alone never moves the phase
    // on.
    driver.StepFrames(60 * 6);
    EXPECT_EQ(phases->CurrentPhase(), PhaseManager::Phase::InGame) << "it waits for the server's end of game";
    round->SetEndGameResult(RoundManager::NotifyEndGame{}, false);
    // The limit of 600 frames, 10 s, makes a phase that never changes fail at the check below
    // instead of hanging the test.
    int frames = 0;
    while (phases->CurrentPhase() != PhaseManager::Phase::InGameResult && frames++ < 600)
        driver.Step();
    EXPECT_EQ(phases->CurrentPhase(), PhaseManager::Phase::InGameResult);
}

TEST_F(PanelInGameTest, AnEliminationShowsTheFailedAnimationThenWatchesTheOthers) {
    match.Add(20, "Ann");
    ShowHud();
    StartMatch();
    match.Get(kOwnPID).m_AgentState = sim::QAgentState::Failed;
    hud->SetRonudResult(false, true, 3);
    // Sound 5 goes with the elimination, while 4 is the one the round end above expects for the
    // winner.
    EXPECT_EQ(audio.Count("ui 5"), 1);
    EXPECT_TRUE(Shown(hud->m_aniFailed));
    // The failed animation runs first and watch mode follows by itself, so the test steps until
    // then, for 600 frames at most.
    int frames = 0;
    while (!hud->IsWatchPlay() && frames++ < 600)
        driver.Step();
    EXPECT_TRUE(hud->IsWatchPlay());
    EXPECT_FALSE(Shown(hud->m_aniFailed));
    // Ann is the only other player, so the first switch lands on 20 whichever way it goes.
    EXPECT_EQ(match.cameraTargets.back(), 20);
    // An elimination that leaves one player alive shows the winner animation.
    hud->SetRonudResult(false, false, 1);
    EXPECT_EQ(audio.Count("ui 4"), 1);
}

}  // namespace
}  // namespace client::test

namespace client::test {
namespace {

using Type = sim::QItemTargetValueType;
using Change = PanelInGame::ChangedItemData;

// Fills the fixed array from the front and leaves the remaining places at their defaults. There is
// no bounds check, so a list must not be longer than the array.
sim::ItemEffectGroup Group(std::initializer_list<sim::ItemEffect> effects) {
    sim::ItemEffectGroup group;
    std::size_t i = 0;
    for (const sim::ItemEffect& e : effects)
        group.groupArray[i++] = e;
    return group;
}
// All effects carry the same id, so the comparison can tell them apart only by type and values.
// The current value matters for HP alone; the other types leave it at 0.
sim::ItemEffect Effect(Type type, std::int32_t value1, std::int32_t current = 0) {
    sim::ItemEffect e;
    e.type = type;
    e.Value1 = value1;
    e.CurrItemValue1 = current;
    e.id = 1;
    return e;
}

// Each effect in next is compared with the one of its type in previous, and types that only
// previous has follow as losses. HP is special: a new effect counts with its item value (30, not
// 12), a removed one with what was left of it (-12), and a kept one with the change in the current
// value (25 - 10 = 15). Other types use the item value throughout.
TEST(PanelInGameChangedListTest, ChangesGainsAndLossesAreListedInTheirOrder) {
    const struct {
        const char* name;
        sim::ItemEffectGroup previous, next;
        // The order counts as well, since the lists are compared entry by entry. In the last row
        // the shock wave stands first in previous, yet its loss of -4 comes after the gain of 8
        // and the change of 3 - 1 = 2.
        std::vector<Change> changes;
    } cases[] = {
        {"a new HP effect gains its item value",
         Group({}),
         Group({Effect(Type::HP, 30, 12)}),
         {{Type::HP, 30}}},
        {"a removed HP effect loses its current value",
         Group({Effect(Type::HP, 30, 12)}),
         Group({}),
         {{Type::HP, -12}}},
        {"HP compares the current value",
         Group({Effect(Type::HP, 30, 10)}),
         Group({Effect(Type::HP, 30, 25)}),
         {{Type::HP, 15}}},
        {"others compare the item value",
         Group({Effect(Type::AttackDamage, 5)}),
         Group({Effect(Type::AttackDamage, 2)}),
         {{Type::AttackDamage, -3}}},
        {"an unchanged effect gives nothing",
         Group({Effect(Type::AttackDamage, 5)}),
         Group({Effect(Type::AttackDamage, 5)}),
         {}},
        {"a doubled type gives one entry per new effect",
         Group({Effect(Type::AttackDamage, 5)}),
         Group({Effect(Type::AttackDamage, 7), Effect(Type::AttackDamage, 9)}),
         {{Type::AttackDamage, 2}, {Type::AttackDamage, 4}}},
        {"changes and gains first, then losses",
         Group({Effect(Type::ShockWaveDamage, 4), Effect(Type::AttackDamage, 1)}),
         Group({Effect(Type::AttackWaitingDuration, 8), Effect(Type::AttackDamage, 3)}),
         {{Type::AttackWaitingDuration, 8}, {Type::AttackDamage, 2}, {Type::ShockWaveDamage, -4}}},
    };
    // The function is called without a panel, which is why this test needs no HUD fixture.
    for (const auto& c : cases)
        EXPECT_EQ(PanelInGame::GetChangedList(c.previous, c.next), c.changes) << c.name;
}

}  // namespace
}  // namespace client::test
