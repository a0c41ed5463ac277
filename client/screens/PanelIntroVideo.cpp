/*
 * Runs the intro video panel: a player that stands for a clip with a timer and a flat colour, and
 * the panel that picks the clip and reports its end. Setup stores the clip and callback and OnIn
 * starts the player, so Setup has to come first for the chosen clip to play. When the player's
 * timer runs out it turns paused; LateUpdate notices this and schedules FinishOnce. A skip click
 * cancels that schedule and calls FinishOnce directly.
 */
#include "client/screens/PanelIntroVideo.h"

#include "client/flow/FlowServices.h"
#include "client/flow/PhaseManager.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/UtilityInvoker.h"
#include "client/screens/StartupScreens.h"
#include "client/screens/StartupWidgets.h"
#include "platform/engine/Time.h"
#include "platform/localization/LocalizationManager.h"
#include "platform/ui/UIBuilder.h"

namespace client {

using namespace startup;

namespace {

// The Invoke in LateUpdate and the CancelInvoke calls must share this key, or a cancel would miss
// the scheduled end.
constexpr const char* kEndKey = "";

// The volume is set for the clip PhaseManager reports as its last one; without a PhaseManager,
// null is passed as the clip.
void SetPhaseMusicVolume(float volume) {
    const PhaseManager* phases = PhaseManager::Instance();
    FlowServices::Current().Audio().SetBGMVolume(phases ? phases->LastBGMClip() : nullptr, volume);
}

}  // namespace

// Clears the paused flag, so the end of an earlier run is not taken for the end of this one. With
// no clip the player never starts and never turns paused, which leaves the skip button as the way
// to end the showing.
void VideoPlayer::Play() {
    m_time = 0;
    m_paused = false;
    m_playing = clip != nullptr;
    if (frame && clip) frame->color = clip->tint;
}

void VideoPlayer::Stop() {
    m_playing = false;
    m_paused = false;
    m_time = 0;
}

void VideoPlayer::Update() {
    if (!m_playing || !clip) return;
    m_time += engine::Time::UnscaledDeltaTime();
    // Clamps the time to the clip's length. For a length of 1.0 and frames of 0.4 s the time goes
    // 0.4, 0.8, then 1.2, which is cut to 1.0 and turns the player paused.
    if (m_time >= clip->length) {
        m_time = clip->length;
        m_playing = false;
        m_paused = true;
    }
}

void PanelIntroVideo::Awake() {
    GameObjectUtility::SafeSetClickEvent(skipBtn_BottomLeft.Get(),
                                         [this](engine::GameObject* go) { OnClickFunction(go); });
}

void PanelIntroVideo::OnIn(bool) {
    IsVideoPlayFinished = false;
    // Arms LateUpdate for this showing; it was disarmed when the previous one ended or was
    // skipped.
    updateCheck = true;
    m_finishedThisShowing = false;
    if (VideoPlayer* player = videoPlayer.Get()) player->Play();
    GameObjectUtility::SafeText(ButtonLabel(skipBtn_BottomLeft.Get()),
                                LocalizeUtility::Localize("IntroVideo_Skip"));
    SetPhaseMusicVolume(0);
}

void PanelIntroVideo::OnOut(bool) {
    // A scheduled end of this showing must not reach the next one.
    UtilityInvoker::CancelInvoke(this, kEndKey);
    SetPhaseMusicVolume(1);
}

void PanelIntroVideo::Setup(VideoType type, std::function<void()> callback) {
    // The base class gets the callback before the move below empties it.
    IPanelIntroVideo::Setup(type, callback);
    currentVideoType = type;
    clickCallback = std::move(callback);
    std::shared_ptr<const VideoClip> taken;
    // Both notices go off first, so one left on by an earlier Setup in another language cannot
    // stay visible. A language without a clip leaves taken null.
    if (type == TutorialIntro) {
        GameObjectUtility::SafeSetActive(labelNoti_Desc1, false);
        GameObjectUtility::SafeSetActive(labelNoti_Desc2, false);
        const std::string& language = localization::LocalizationManager::CurrentLanguage();
        if (language == "Portuguese/Brazil") {
            GameObjectUtility::SafeSetActive(labelNoti_Desc2, true);
            taken = video_tutorial_ptBr;
        } else if (language == "Hindi") {
            GameObjectUtility::SafeSetActive(labelNoti_Desc1, true);
            taken = video_tutorial_hi;
        }
    } else if (type == VideoType::GameIntro) {
        GameObjectUtility::SafeSetActive(labelNoti_Desc1, false);
        GameObjectUtility::SafeSetActive(labelNoti_Desc2, false);
        taken = video_intro;
    } else {
        return;
    }
    // Assigned even when null, so that a clip from an earlier Setup is dropped and not played
    // again.
    if (VideoPlayer* player = videoPlayer.Get()) player->clip = taken;
}

// Must name the same languages as the tutorial branch of Setup; one listed here alone would
// promise a clip that Setup does not supply.
bool PanelIntroVideo::IsValidTutorialVideo() {
    const std::string& language = localization::LocalizationManager::CurrentLanguage();
    return language == "Portuguese/Brazil" || language == "Hindi";
}

void PanelIntroVideo::EndVideo() {
    IsVideoPlayFinished = true;
    if (clickCallback) clickCallback();
}

void PanelIntroVideo::LateUpdate() {
    if (!updateCheck) return;
    VideoPlayer* player = videoPlayer.Get();
    if (!player || !player->clip || !player->isPaused()) return;
    // Disarms the check first, since the player stays paused and each later frame would schedule
    // another end. With a clip of 1 s and the delay of 2 s, the callback comes about 3 s after the
    // start.
    updateCheck = false;
    UtilityInvoker::Invoke(
        this, [this] { FinishOnce(); }, kEndDelay, kEndKey);
}

void PanelIntroVideo::OnClickFunction(engine::GameObject* go) {
    if (go != skipBtn_BottomLeft.Get()) return;
    UtilityInvoker::CancelInvoke(this, kEndKey);
    // Keeps LateUpdate from scheduling a new end if the clip runs out after the skip.
    updateCheck = false;
    FinishOnce();
}

void PanelIntroVideo::FinishOnce() {
    if (m_finishedThisShowing) return;
    // Set before EndVideo, so a callback that leads back here cannot run a second time.
    m_finishedThisShowing = true;
    StartupScreens::Log("intro video ended");
    EndVideo();
}

void PanelIntroVideo::BuildTemplate(engine::GameObject& root) {
    ui::build::Panel(root, 20);
    Rect(root, "Background", {}, kScreenWidth, kScreenHeight, 0, engine::Color(0, 0, 0, 1));
    auto* panel = root.AddComponent<PanelIntroVideo>();
    ui::UISprite* frame = Rect(root, "VideoFrame", {0, 0, 0}, 1120, 630, 1, engine::Color(0, 0, 0, 1));
    auto* player = frame->GetGameObject()->AddComponent<VideoPlayer>();
    player->frame = frame;
    panel->videoPlayer = player;
    panel->video_intro =
        std::make_shared<VideoClip>(VideoClip{"video_intro", 1.0f, engine::Color(0.55f, 0.25f, 0.75f, 1)});
    panel->video_tutorial_hi = std::make_shared<VideoClip>(
        VideoClip{"video_tutorial_hi", 1.0f, engine::Color(0.95f, 0.55f, 0.15f, 1)});
    panel->video_tutorial_ptBr = std::make_shared<VideoClip>(
        VideoClip{"video_tutorial_ptBr", 1.0f, engine::Color(0.15f, 0.65f, 0.35f, 1)});
    panel->skipBtn_BottomLeft = ColouredButton(root, "SkipBtn_BottomLeft", {-520, -300, 0}, 200, 70, 3,
                                               colours::kDisabled, colours::kLightText);
    // Both notices share one position; Setup shows at most one of them.
    panel->labelNoti_Desc1 =
        Text(root, "LabelNoti_Desc1", {0, -300, 0}, 600, 40, 3, colours::kLightText, 22)->GetGameObject();
    panel->labelNoti_Desc2 =
        Text(root, "LabelNoti_Desc2", {0, -300, 0}, 600, 40, 3, colours::kLightText, 22)->GetGameObject();
}

}  // namespace client
