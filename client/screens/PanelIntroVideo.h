#pragma once
// The intro video: the game intro for a new account and, from the lobby, the tutorial intro in the
// languages that have a tutorial clip. Its end (the clip played through, then 2 s) or a skip sets
// IsVideoPlayFinished and calls the callback once per showing.

#include <functional>
#include <memory>
#include <string>

#include "client/flow/FlowScreens.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UISprite.h"

namespace client {

// A clip of ours: a length and the colour its frames show (the client carries no video).
struct VideoClip {
    std::string name;
    float length = 0;
    engine::Color tint;
};

// Plays its clip from the start on Play and reports itself paused once the clip has played to its end; the
// frame sprite shows the clip while it plays. Time runs unscaled, as video does.
class VideoPlayer : public engine::Behaviour {
public:
    std::shared_ptr<const VideoClip> clip;
    engine::Ref<ui::UISprite> frame;

    void Play();
    void Stop();
    [[nodiscard]] bool isPlaying() const { return m_playing; }
    [[nodiscard]] bool isPaused() const { return m_paused; }
    [[nodiscard]] float time() const { return m_time; }

    void OnDisable() override { Stop(); }
    void Update() override;

private:
    bool m_playing = false;
    bool m_paused = false;
    float m_time = 0;
};

class PanelIntroVideo : public IPanelIntroVideo {
public:
    static constexpr VideoType TutorialIntro = static_cast<VideoType>(2);
    static constexpr float kEndDelay = 2.0f;

    std::shared_ptr<const VideoClip> video_intro, video_tutorial_hi, video_tutorial_ptBr;
    engine::Ref<VideoPlayer> videoPlayer;
    engine::Ref<engine::GameObject> skipBtn_BottomLeft;
    engine::Ref<engine::GameObject> labelNoti_Desc1, labelNoti_Desc2;
    bool updateCheck = false;
    std::function<void()> clickCallback;
    VideoType currentVideoType = VideoType::None;

    void Setup(VideoType type, std::function<void()> callback) override;
    /// Whether the current interface language has a tutorial clip.
    [[nodiscard]] static bool IsValidTutorialVideo();
    /// Marks the video finished and calls the callback.
    void EndVideo();

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;
    void LateUpdate() override;

    static void BuildTemplate(engine::GameObject& root);

private:
    void OnClickFunction(engine::GameObject* go);
    // The end of this showing, whichever way it comes; later ones do nothing.
    void FinishOnce();
    bool m_finishedThisShowing = false;
};

}  // namespace client
