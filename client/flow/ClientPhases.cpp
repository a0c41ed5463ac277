/*
 * Runs what the client does on entering and leaving the stages of its flow, using services from
 * FlowServices::Current() and panels from PrefabManager. Start-up prepares device and services in
 * OnInit, resets the content in OnEnter and moves to Title a frame later. The creation phase is a
 * small state machine, polled from Update, that ends by changing to Main. Some effects outlast the
 * phase that starts them: the gyro event and voice chat begun in the ready room carry on into the
 * match, whose OnLeave ends both.
 */
#include "client/flow/ClientPhases.h"

#include "client/content/CommonDefine.h"
#include "client/content/DataManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/FlowScreens.h"
#include "client/foundation/ui/DisplayPopupManager.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/ScreenSeams.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"

namespace client {
namespace {

constexpr int kRoomTypeFriendlyMatch = 2;

void ChangePhaseNow(PhaseManager::Phase phase) {
    if (PhaseManager* phases = PhaseManager::Instance()) phases->ChangePhase(phase, true, true, true, 0);
}

// Shows a screen or popup at level Bottom, without sound, sub-panels visible.
template <class T>
T* ShowPopup() {
    // The lookup may give null; then nothing is played and the caller gets the null, so the result
    // has to be tested before use.
    T* panel = PrefabManager::Get<T>(T::kName);
    if (panel) UIPopupPanelManager::PlayPopup(panel, false, UIPopupLevel::Bottom, true);
    return panel;
}

template <class T>
T* ShowScreen() {
    T* panel = PrefabManager::Get<T>(T::kName);
    if (panel) UIPopupPanelManager::Play(panel, UIPopupLevel::Bottom);
    return panel;
}

// The match turns this on when entered and the lobby turns it off when entered.
// PhaseInGame::OnLeave leaves it alone, so a new phase that needs another setting has to make it
// itself.
void SetUIMultiTouch(bool on) {
    if (UIPopupPanelManager* popups = UIPopupPanelManager::Instance()) popups->SetUIMultiTouch(on);
}

}  // namespace

// ---- Initialize.

void PhaseInitialize::OnInit() {
    engine::Application::SetRunInBackground(true);
    engine::Application::SetTargetFrameRate(60);
    FlowServices& neighbours = FlowServices::Current();
    neighbours.Display().ApplyDisplaySettings();
    // The system's texts are formatted with the invariant culture throughout; nothing to switch.
    neighbours.Display().InitSimulationRunner();
    engine::Input::SetMultiTouchEnabled(true);
    // Comes after ApplyDisplaySettings, so on a small device the level set here is the later of
    // the two. The comparison is strict: a device reporting exactly 2048 MB keeps its level.
    if (engine::Application::Device().systemMemorySize < kLowMemoryMB)
        neighbours.Display().SetQualityLevel(1);
    neighbours.Platform().RegistBadWordEventListener();
    neighbours.Voice().VoiceInit();
}

void PhaseInitialize::OnEnter(Phase) {
    DataManager::Instance().Clear();
    CommonDefine::Initialize();
    FlowServices::Current().Audio().InitializeAudio();
    // The change to Title waits one frame so that it runs after this OnEnter has returned, not
    // from inside it.
    StartCoroutine(EnterTitleNextFrame());
}

engine::Routine PhaseInitialize::EnterTitleNextFrame() {
    co_await engine::NextFrame();
    ChangePhaseNow(Phase::Title);
}

// ---- Create.

void PhaseCreate::OnInit() {
    // Pairs the states with a start action and a per-frame check. Complete has no check because
    // its start action already leaves the phase. The rows stand in the order of the enum values 0,
    // 1 and 2, the same numbers the start actions store in m_currentStataData.
    m_stateData = {
        {State::ShowVideo, [this] { ShowVideo(); }, [this] { ShowVideoUpdate(); }, nullptr},
        {State::CreateCharacter, [this] { CreateCharacter(); }, [this] { CreateCharacterUpdate(); }, nullptr},
        {State::Complete, [this] { Complete(); }, nullptr, nullptr},
    };
}

// Starts directly at the video, which sets the state number back to 0, so entering the phase a
// second time doesn't resume at Complete.
void PhaseCreate::OnEnter(Phase) {
    ShowVideo();
}

void PhaseCreate::ShowVideo() {
    m_currentStataData = static_cast<int>(State::ShowVideo);
    if (auto* video = PrefabManager::Get<IPanelIntroVideo>(IPanelIntroVideo::kName)) {
        // Setup has to run before the panel is played, which is why the lookup and PlayPopup are
        // written out here instead of calling ShowPopup.
        video->Setup(IPanelIntroVideo::VideoType::GameIntro, nullptr);
        UIPopupPanelManager::PlayPopup(video, false, UIPopupLevel::Bottom, true);
    }
}

// Polls the panel's flag; the step to character creation happens in the first update that finds
// the video finished.
void PhaseCreate::ShowVideoUpdate() {
    auto* video = PrefabManager::Get<IPanelIntroVideo>(IPanelIntroVideo::kName);
    if (video && video->IsVideoPlayFinished) NextState();
}

void PhaseCreate::CreateCharacter() {
    m_currentStataData = static_cast<int>(State::CreateCharacter);
    // The flag is reset because the panel may still hold true from an earlier creation, and
    // CreateCharacterUpdate would then move on at once. The popup opens before the video is sent
    // out, so the video isn't taken away first.
    if (auto* create = ShowPopup<IPanelCreate>()) create->IsCharacterCreateSuccess = false;
    if (auto* video = PrefabManager::Get<IPanelIntroVideo>(IPanelIntroVideo::kName)) video->OutNow(false);
}

void PhaseCreate::CreateCharacterUpdate() {
    auto* create = PrefabManager::Get<IPanelCreate>(IPanelCreate::kName);
    if (create && create->IsCharacterCreateSuccess) NextState();
}

void PhaseCreate::Complete() {
    m_currentStataData = static_cast<int>(State::Complete);
    ChangePhaseNow(Phase::Main);
}

// ---- Main.

void PhaseMain::OnEnter(Phase prevPhase) {
    m_PrevPhase = prevPhase;
    SetUIMultiTouch(false);
    AccountManager::Instance()->GameClear(false);
    ShowScreen<IPanelHome>();
    if (DisplayPopupManager* display = DisplayPopupManager::Instance())
        display->ExecuteDisplayingPopups(DisplayPopupManager::CheckPosition::Home, [] {});
    FlowServices::Current().Camera().CameraExitGyroEvent();
}

// Repeats the Home popup check from OnEnter without the rest of the entry work, so popups can be
// run at this point too.
void PhaseMain::WorldSceneLoadComplete() {
    if (DisplayPopupManager* display = DisplayPopupManager::Instance())
        display->ExecuteDisplayingPopups(DisplayPopupManager::CheckPosition::Home, [] {});
}

// ---- InGameReady.

void PhaseInGameReady::OnEnter(Phase) {
    FlowServices& neighbours = FlowServices::Current();
    neighbours.LobbyStage().LobbySetInGameReady();
    if (neighbours.Round().CurrentRoomType() == kRoomTypeFriendlyMatch) {
        // Voice chat starts by itself only in a friendly match, and there only when the player's
        // option asks for it.
        if (neighbours.Voice().IsOptionAutoEanbleVoiceChat()) neighbours.Voice().StartVoiceChating(false);
        ShowPopup<IPanelPopupInGameReady_FriendlyMatch>();
        ShowPopup<IPanelPopupFriendlyMatchPlayerList>();
    } else {
        ShowPopup<IPanelPopupInGameReady_Normal>();
    }
    neighbours.LobbyStage().TurnLobbyModelToReady();
    neighbours.Camera().CameraCheckAndEnableGyroEvent();
}

// Going back to Main ends voice chat and leaves the lobby stage standing, since the lobby uses it
// again. Any other next phase clears the stage but keeps voice running; PhaseInGame::OnLeave ends
// it after the match.
void PhaseInGameReady::OnLeave(Phase nextPhase) {
    if (nextPhase == Phase::Main)
        FlowServices::Current().Voice().EndVoiceChatting();
    else
        FlowServices::Current().LobbyStage().LobbyClear();
}

// ---- InGame.

void PhaseInGame::OnEnter(Phase) {
    SetUIMultiTouch(true);
    ShowScreen<IPanelInGame>();
    FlowServices::Current().Round().RoundReadyRound();
}

// Ends the round first, then undoes what was started for it. The gyro event and voice chat were
// begun by PhaseInGameReady, not by this phase's OnEnter, so changes there need a matching change
// here.
void PhaseInGame::OnLeave(Phase) {
    FlowServices& neighbours = FlowServices::Current();
    neighbours.Round().RoundEndGame();
    neighbours.Views().EffectManagerClear();
    neighbours.Camera().CameraExitGyroEvent();
    neighbours.Voice().EndVoiceChatting();
}

// ---- InGameResult.

void PhaseInGameResult::OnEnter(Phase) {
    if (ClientManager* relay = ClientManager::Instance()) relay->Clear(true, false);
    FlowServices::Current().LobbyStage().LobbySetInGameResult();
    ShowScreen<IPanelInGameResult>();
}

}  // namespace client
