#pragma once
// The smaller notices: a message that shows itself for a while and closes
// (PanelPopupCommonFadeOut), the maintenance popup (PanelPopupCommonCheck), the update-required
// popup (PanelPopupUpdate) and the lobby's start notice with its re-show cool time (PanelPopupNoti).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/foundation/ui/UIPopupPanel.h"
#include "platform/engine/Animation.h"
#include "platform/ui/UILabel.h"

namespace client {

enum class eMsgType { None = 0, Success = 1, Max = 2 };

class PanelPopupCommonFadeOut : public UIPopupPanel {
public:
    engine::Ref<engine::GameObject> m_BtnClose;
    engine::Ref<ui::UILabel> m_LabelTextInfo;
    std::vector<engine::Ref<engine::GameObject>> m_objBack;  // 0: None, 1: Success
    engine::Ref<engine::Animation> m_aniPopupOpen;
    std::shared_ptr<const engine::AnimationClip> m_aniClipPopupIn;
    std::shared_ptr<const engine::AnimationClip> m_aniClipPopupOut;

    // Shows the text for `ActiveTime` seconds of game time in all, in and out clips included.
    void SetCommonText(const std::string& textinfo, eMsgType type, float ActiveTime);

    void Awake() override;
    void OnBackButton() override;

private:
    engine::Routine FadeRoutine(float activeTime);
    void PlayClip(const std::shared_ptr<const engine::AnimationClip>& clip);
    engine::RoutineId m_fadeRoutine = 0;
};

class PanelPopupCommonCheck : public UIPopupPanel {
public:
    engine::Ref<engine::GameObject> buttonOpenURL;
    engine::Ref<engine::GameObject> buttonCancel;
    bool m_isQuit = false;
    std::string m_url;

    // A remaining time of 0 or less makes the cancel button quit; otherwise it logs out.
    void Init(int remainTime, std::string url);
    void OnClickFunction(engine::GameObject* go);
    void Awake() override;
};

class PanelPopupUpdate : public UIPopupPanel {
public:
    engine::Ref<engine::GameObject> m_btnExit;
    engine::Ref<engine::GameObject> m_btnMoveMarket;

    // Keeps a web address ("http://" or "https://"), else the empty address.
    void SetURL(std::string_view url);
    const std::string& MarketURL() const { return m_MarketURL; }
    void OnClickFunction(engine::GameObject* go);
    void Awake() override;

private:
    std::string m_MarketURL;
};

class PanelPopupNoti : public UIPopupPanel {
public:
    static constexpr std::string_view kOpenTimeKey = "playerprefs_NotiOpenTime";

    engine::Ref<engine::GameObject> m_btnClose;
    engine::Ref<engine::GameObject> m_btnDetail;
    const std::string& Url() const { return m_url; }

    // Whether the cool time since the last recorded showing has passed (or nothing usable is
    // recorded); the lobby asks it before opening the notice.
    static bool IsCoolTimeOver();

    void OnClickFunction(engine::GameObject* go);
    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnBackButton() override;

private:
    std::string m_url;
};

}  // namespace client
