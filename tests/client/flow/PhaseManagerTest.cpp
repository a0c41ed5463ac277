// The phase machine: the transition table with its flags, re-entering a phase, the in-game queries,
// the music across phases, and the client phases (Initialize to Title one frame later, the quality
// level by memory, character creation, the ready room's exits).
#include <gtest/gtest.h>

#include "client/flow/ClientPhases.h"
#include "client/flow/PhaseManager.h"
#include "tests/client/flow/FlowFixture.h"

namespace client {
namespace {

using Phase = PhaseManager::Phase;

// Writes its calls into a log shared by all recorders, so the order between two phases can be
// seen, not just that each was called. The log pointer has to be set before the phase is first
// entered or left.
class RecordingPhase : public PhaseBase {
public:
    std::vector<std::string>* log = nullptr;
    std::string name;
    void OnEnter(Phase prev) override { log->push_back(name + " enter from " + EnumName(prev)); }
    void OnLeave(Phase next) override { log->push_back(name + " leave to " + EnumName(next)); }
};

// A test that needs a real phase creates that component first and calls Build afterwards; Build
// then fills only the slots that are still empty.
class PhaseManagerTest : public ::testing::Test, public test::FlowFixture {
protected:
    PhaseManager* phases = nullptr;
    std::vector<std::string> events;

    // A PhaseManager over recording phases for every phase but those built for real.
    void Build() {
        phases = engine::GameObject::Create("PhaseManager")->AddComponent<PhaseManager>();
        for (int p = 0; p <= static_cast<int>(Phase::InGameResult); ++p) {
            const auto phase = static_cast<Phase>(p);
            // Without this check a recorder would replace the real phase that the test wants to
            // run.
            if (phases->GetPhaseBase(phase)) continue;
            auto* recorder = engine::GameObject::Create(EnumName(phase))->AddComponent<RecordingPhase>();
            recorder->log = &events;
            recorder->name = EnumName(phase);
            phases->RegisterPhase(phase, recorder);
        }
    }
    // Opens an ordinary middle-level popup, whose survival shows whether a phase change closed the
    // popups.
    void ShowPopup() {
        UIPopupPanelManager::PlayPopup(Panel("PanelShop"), false, UIPopupLevel::Middle, true);
    }
    bool PopupShown() { return Panel("PanelShop")->GetGameObject()->ActiveSelf(); }
};

TEST_F(PhaseManagerTest, EveryTransitionLeavesTheOldPhaseAndEntersTheNewOneWithItsFlags) {
    struct Case {
        Phase from, to;
        // The expected fate of the popup, passed on as the third flag of ChangePhase. In the table
        // only the step from the ready room to the match keeps popups open.
        bool closeAll;
    };
    const Case cases[] = {
        {Phase::Initialize, Phase::Title, true},    {Phase::Title, Phase::Main, true},
        {Phase::Title, Phase::Create, true},        {Phase::Create, Phase::Main, true},
        {Phase::Main, Phase::InGameReady, true},    {Phase::InGameReady, Phase::InGame, false},
        {Phase::InGame, Phase::InGameResult, true}, {Phase::InGameResult, Phase::Main, true},
        {Phase::InGameReady, Phase::Main, true},    {Phase::InGame, Phase::Main, true},
        {Phase::Main, Phase::Main, true},           {Phase::InGame, Phase::Title, true},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.from)) + " -> " + EnumName(c.to));
        // Brings the machine to the starting phase. This change closes popups and records events
        // of its own, so the popup is opened and both logs are cleared only after it.
        phases->ChangePhase(c.from, true, true, true, 0);
        ShowPopup();
        events.clear();
        neighbours.calls.clear();
        phases->ChangePhase(c.to, true, true, c.closeAll, 0);
        // The old phase must be left before the new one is entered. Main to Main gives both events
        // too: entering the current phase again is a full leave and enter, not a no-op.
        EXPECT_EQ(events, (std::vector<std::string>{
                              std::string(EnumName(c.from)) + " leave to " + EnumName(c.to),
                              std::string(EnumName(c.to)) + " enter from " + EnumName(c.from)}));
        EXPECT_EQ(phases->CurrentPhase(), c.to);
        EXPECT_EQ(phases->LastPhase(), c.from);
        EXPECT_EQ(PopupShown(), !c.closeAll);
        EXPECT_TRUE(neighbours.Called("stop effects"));
        // Exactly the current phase is active.
        for (int p = 0; p <= static_cast<int>(Phase::InGameResult); ++p)
            EXPECT_EQ(phases->GetPhaseBase(static_cast<Phase>(p))->GetGameObject()->ActiveSelf(),
                      static_cast<Phase>(p) == c.to);
        EXPECT_TRUE(phases->GetPhaseBase(c.to)->IsEnter());
        // For Main to Main the old phase is also the new one and rightly still entered, so that
        // case is exempt.
        EXPECT_FALSE(c.from != c.to && phases->GetPhaseBase(c.from)->IsEnter());
    }
}

TEST_F(PhaseManagerTest, TheInGameQueriesNeverCountTheResultStage) {
    struct Case {
        Phase phase;
        // The columns are the answers of IsInGamePhase with no flags, the same with its second
        // flag set, IsInGameReady and IsMainMenu. The second flag narrows the answer to the match
        // itself: the ready room goes from true to false.
        bool all, onlyInGame, ready, mainMenu;
    };
    const Case cases[] = {
        {Phase::InGameReady, true, false, true, false},    {Phase::InGame, true, true, false, false},
        {Phase::InGameResult, false, false, false, false}, {Phase::Main, false, false, false, true},
        {Phase::Title, false, false, false, false},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.phase));
        phases->ChangePhase(c.phase, false, false, false, 0);
        EXPECT_EQ(phases->IsInGamePhase(false, false, false), c.all);
        EXPECT_EQ(phases->IsInGamePhase(true, false, false), c.all);  // the result flag changes nothing
        EXPECT_EQ(phases->IsInGamePhase(true, true, false), c.onlyInGame);
        EXPECT_EQ(phases->IsInGameReady(), c.ready);
        EXPECT_EQ(phases->IsMainMenu(), c.mainMenu);
    }
}

TEST_F(PhaseManagerTest, AClipSharedByTwoPhasesKeepsPlayingAndOnlyTakesTheNewVolume) {
    Build();
    auto lobby = std::make_shared<engine::AudioClip>();
    lobby->name = "Lobby";
    auto match = std::make_shared<engine::AudioClip>();
    match->name = "Match";
    // Main and InGameReady hold the same clip object at different volumes, InGame holds another
    // clip, and Title has no record at all.
    phases->phaseInfo = {{Phase::Main, lobby, 1.0f, {}},
                         {Phase::InGameReady, lobby, 0.5f, {}},
                         {Phase::InGame, match, 1.0f, {}}};
    neighbours.calls.clear();
    phases->ChangePhase(Phase::Main, true, false, true, 0);
    EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"stop music", "play Lobby"}));

    neighbours.calls.clear();
    phases->ChangePhase(Phase::InGameReady, true, false, true, 0);
    // Neither a stop nor a play is recorded, so the lobby music runs on without a restart and only
    // its volume drops to 0.5.
    EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"volume Lobby"}));
    EXPECT_FLOAT_EQ(neighbours.volume, 0.5f);

    neighbours.calls.clear();
    phases->ChangePhase(Phase::InGame, true, false, false, 0);
    EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"stop music", "play Match"}));

    neighbours.calls.clear();
    phases->ChangePhase(Phase::Title, true, false, true, 0);  // no record: the music stops
    EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"stop music"}));
    EXPECT_EQ(phases->LastBGMClip(), nullptr);
}

TEST_F(PhaseManagerTest, ABackPanelShowsForAsLongAsItsPhaseLasts) {
    Build();
    UIPopupPanel* back = Panel("PanelBack");
    phases->phaseInfo = {{Phase::Main, nullptr, 1.0f, engine::Ref<UIPopupPanel>(back)}};
    phases->ChangePhase(Phase::Main, true, false, false, 0);
    EXPECT_TRUE(back->GetGameObject()->ActiveSelf());
    // The flag for closing popups is false here, so the panel disappears because its phase ended
    // and not along with the other popups.
    phases->ChangePhase(Phase::InGameReady, true, false, false, 0);
    EXPECT_FALSE(back->GetGameObject()->ActiveSelf());
}

TEST_F(PhaseManagerTest, InitializeEntersTitleOneFrameLaterNeverInTheSameFrame) {
    // Created before Build so that the real phase holds the Initialize slot.
    engine::GameObject::Create("Initialize")->AddComponent<PhaseInitialize>();
    Build();
    EXPECT_EQ(phases->CurrentPhase(), Phase::Initialize);
    EXPECT_TRUE(events.empty());
    driver.Step();
    EXPECT_EQ(phases->CurrentPhase(), Phase::Title);
    // Initialize is the real phase and writes no log, so Title's entry is the only event expected.
    EXPECT_EQ(events, std::vector<std::string>{"Title enter from Initialize"});
    EXPECT_EQ(phases->LastPhase(), Phase::Initialize);
}

TEST_F(PhaseManagerTest, TheQualityLevelDropsBelow2048MegabytesOfMemory) {
    // 2047 and 2048 sit on both sides of the limit: exactly 2048 megabytes keeps the quality
    // level.
    for (const auto& [memory, lowered] :
         {std::pair{2047, true}, std::pair{2048, false}, std::pair{512, true}}) {
        SCOPED_TRACE(memory);
        neighbours.calls.clear();
        engine::Application::Device().systemMemorySize = memory;
        // OnInit is called directly on a new component in each pass, so no phase manager is
        // needed.
        engine::GameObject::Create("Initialize")->AddComponent<PhaseInitialize>()->OnInit();
        EXPECT_EQ(neighbours.Called("quality 1"), lowered);
    }
    // The device data is global. Without this the 512 of the last pass would stay for whatever
    // runs next.
    engine::Application::Device().systemMemorySize = 4096;
}

TEST_F(PhaseManagerTest, CharacterCreationShowsTheVideoThenTheCreationUntilItSucceedsThenTheLobby) {
    engine::GameObject::Create("Create")->AddComponent<PhaseCreate>();
    Build();
    phases->ChangePhase(Phase::Create, true, true, true, 0);
    // The phase moves on by looking at its panels each frame: it waits for the video to finish,
    // then for the creation panel to report success. Each wait is stepped for three frames to show
    // that time alone changes nothing.
    auto* create = dynamic_cast<PhaseCreate*>(phases->GetPhaseBase(Phase::Create));
    auto* video = PrefabManager::Get<IPanelIntroVideo>(IPanelIntroVideo::kName);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(create->CurrentState(), PhaseCreate::State::ShowVideo);
    EXPECT_EQ(video->m_VideoType, IPanelIntroVideo::VideoType::GameIntro);
    driver.StepFrames(3);
    EXPECT_EQ(create->CurrentState(), PhaseCreate::State::ShowVideo);

    video->Finish();
    driver.Step();
    EXPECT_EQ(create->CurrentState(), PhaseCreate::State::CreateCharacter);
    EXPECT_FALSE(video->GetGameObject()->ActiveSelf());
    auto* panel = PrefabManager::Get<IPanelCreate>(IPanelCreate::kName);
    EXPECT_TRUE(panel->GetGameObject()->ActiveSelf());
    driver.StepFrames(3);
    EXPECT_EQ(phases->CurrentPhase(), Phase::Create);

    // Setting the flag does not move the phase by itself; the next frame notices it and goes to
    // the lobby.
    panel->IsCharacterCreateSuccess = true;
    driver.Step();
    EXPECT_EQ(phases->CurrentPhase(), Phase::Main);
}

TEST_F(PhaseManagerTest, LeavingTheReadyRoomForTheLobbyEndsVoiceAndForTheMatchClearsTheStage) {
    engine::GameObject::Create("Ready")->AddComponent<PhaseInGameReady>();
    Build();
    struct Case {
        // Type 2 opens the friendly match's popup and starts voice, type 1 opens the normal one
        // without voice. The second case therefore expects no end of voice either.
        int roomType;
        Phase next;
        bool voiceStarted, voiceEnded, lobbyCleared;
        const char* popup;
    };
    const Case cases[] = {
        {2, Phase::Main, true, true, false, IPanelPopupInGameReady_FriendlyMatch::kName},
        {1, Phase::InGame, false, false, true, IPanelPopupInGameReady_Normal::kName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roomType);
        // Each case starts from the lobby. The room type is set before the ready room is entered
        // because the entry chooses popup and voice by it, and the calls are cleared so that
        // leaving the previous phase is not counted.
        phases->ChangePhase(Phase::Main, true, false, true, 0);
        neighbours.roomType = c.roomType;
        neighbours.calls.clear();
        phases->MovePhaseInGameReady(true, true, true);
        EXPECT_EQ(neighbours.Called("voice start"), c.voiceStarted);
        EXPECT_TRUE(PrefabManager::Get<UIPopupPanel>(c.popup)->GetGameObject()->ActiveSelf());
        // Popups are closed on the way to the lobby but kept on the way into the match, as in the
        // transition table.
        phases->ChangePhase(c.next, true, true, c.next != Phase::InGame, 0);
        EXPECT_EQ(neighbours.Called("voice end"), c.voiceEnded);
        EXPECT_EQ(neighbours.Called("lobby clear"), c.lobbyCleared);
    }
}

}  // namespace
}  // namespace client
