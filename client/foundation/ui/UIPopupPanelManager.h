#pragma once
// Decides what is on screen. Every screen and popup opens through it: full-screen panels in a list whose
// last entry is the current screen, popups in four levels ordered by depth, the deepest being current.
// It assigns depths, passes focus on when the current popup closes, routes the back key, owns the
// touch-blocking overlay and its loading icon, opens the common notices, and relays a few calls to the
// match HUD and the lobby while those are up.
//
// Depth of a panel = index x 1000 + level x 100000, where the index counts the popups and the
// full-screen panels shown at that level; the index is kept below 100 so that a panel never leaves
// its level's band.

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/foundation/MonoObjectSingletonInScene.h"
#include "client/foundation/ui/ClientSeams.h"
#include "client/foundation/ui/NoticePopups.h"
#include "client/foundation/ui/PanelPopupCommon.h"
#include "client/foundation/ui/ScreenSeams.h"
#include "client/foundation/ui/UIPopupPanel.h"
#include "platform/engine/AudioClip.h"
#include "platform/ui/UILabel.h"

namespace client {

// One entry of the popup stack.
struct UIPopupPanelSet {
    engine::Ref<UIPopupPanel> mainPanel;
    std::vector<engine::Ref<UIPopupPanel>> subPanels;
    bool isBack = false;
    bool isPopup = false;
    UIPopupLevel PopupLevel() const {
        const UIPopupPanel* p = mainPanel.Get();
        return p ? p->PopupLevel : UIPopupLevel::Bottom;
    }
};

// The input-blocking overlay ("UI/UserTouchDefence"): a full-screen object that swallows touches,
// a loading icon with its text and a dark background.
class UserTouchDefence : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> m_goCollider;
    engine::Ref<engine::GameObject> m_loadingIcon;
    engine::Ref<engine::GameObject> m_blackBack;
    engine::Ref<ui::UILabel> m_labelDesc;
    std::string m_LoadingDesc;

    void Init();
    void SetCollider(bool on);
    void SetBlackBack(bool on);
    void SetLoadingIcon(bool on);
    void SetLoadingDesc(std::string text) { m_LoadingDesc = std::move(text); }
};

class UIPopupPanelManager : public MonoObjectSingletonInScene<UIPopupPanelManager> {
public:
    using Callback = std::function<void()>;
    using InvokeCloseTouchDefenceDelegate = std::function<void()>;
    static constexpr int m_cstDepth = 1000;
    static constexpr int kLevelDepth = 100000;
    static constexpr int kOverlayDepth = 50000;
    static constexpr int kMaxIndex = 99;
    static constexpr const char* kOverlayPath = "UI/UserTouchDefence";

    std::shared_ptr<const engine::AudioClip> m_PopupOpenSound;

    // ---- Set-up and queries.
    void Init();
    bool IsUIPopupPanelManagerAwake() const { return m_isAwake; }
    bool IsClose() const { return m_isClose; }
    UIPopupPanel* CurrentPopup() const { return m_currentPopup.Get(); }
    bool IsOpenPanelPopup() const { return static_cast<bool>(m_currentPopup); }
    static bool IsActiveInputDefence();
    void SetUIMultiTouch(bool isMultiTouch);
    bool IsOpenCheckPopup(const UIPopupPanel* checkPanel) const;
    void OnIngamePausePopup() {}

    // ---- Showing.
    void PlayPopup(UIPopupPanel* popupPanel, const std::vector<UIPopupPanel*>& subPanels, bool isPopup,
                   bool isSound, UIPopupLevel popuplevel, bool isSubPanelVisible);
    static void Play(UIPopupPanel* popupPanel, UIPopupLevel popuplevel);
    static void Play(UIPopupPanel* popupPanel, const std::vector<UIPopupPanel*>& subPanels,
                     bool isSubPanelVisible);
    static void PlayPopup(UIPopupPanel* popupPanel, bool isSound, UIPopupLevel popuplevel,
                          bool isSubPanelVisible);

    // ---- Closing.
    void SetUnVisiblePopup(const UIPopupPanel* panel);
    void CloseAll();
    void ClosePopup(bool isAll);

    void BackButton();

    // ---- Input-blocking overlay.
    void OpenTouchDefence(float fAutoDelayTime);
    void InvokeCloseTouchDefence();
    void CloseTouchDefence();
    void SetInputDefenceLoadingIcon(float AutoVisibleIcon, float fAutoDelayTime, std::string loadingDesc);
    void InvokSetLoadingIcon();
    void SetInputDefenceBlackBack(float fAutoDelayTime);
    void SetInvokeTouchDefenceDelegate(InvokeCloseTouchDefenceDelegate callback) {
        m_pInvokeCloseTouchDefenceDelegate = std::move(callback);
    }
    UserTouchDefence* TouchDefence() const { return m_UserTouchDefence.Get(); }

    // ---- Common notices.
    void SetNoticePopup(NoticeType type, NoticeButtonType btnType, Callback okCallback,
                        Callback cancelCallback, UIPopupLevel level);
    void SetNoticePopup(const std::string& msg, NoticeType type, NoticeButtonType btnType,
                        Callback okCallback, Callback cancelCallback, UIPopupLevel level);
    void SetNoticePopup(const std::string& msg, const std::string& title, NoticeType type,
                        NoticeButtonType btnType, Callback okCallback, Callback cancelCallback,
                        const std::string& button, UIPopupLevel level);
    void SetNoticeError(int errorcode, NoticeButtonType btnType, Callback okCallback, Callback cancelCallback,
                        UIPopupLevel level);
    void SetResourceNoticeError(int errorcode, NoticeButtonType btnType, Callback okCallback,
                                Callback cancelCallback, UIPopupLevel level);
    bool IsNotiPopupError() const;
    void OpenFadeOutTextCommon(const std::string& textinfo, eMsgType type, float ActiveTime);
    void PlayPopupExit();
    void ClosePlayPopupExit();
    void CloseIngameUIPopup();

    // ---- Forwarders to the HUD and the lobby, only while the screen is shown.
    void SetRoundResult(bool isSuccess, std::uint8_t currAliveCount, bool isWatch);
    void SetRoundEnd(bool isEnd);
    void SetEndGame(bool isGameLeave);
    void ShowRestrictedArea();
    void SetVisibleCameraAni(bool isVisible);
    void ShowResultView(std::int64_t pid, EActionType type, const std::string& value);
    void AddPlayerHpBar(RunPlayer* runplayer);
    void SetPlayerHpBar(RunPlayer* runplayer, bool isHit);
    bool IsActiveInteraction();
    bool IsActiveInteractionObj();
    bool IsActiveInteractionDropItem();
    void SetPlayerCount(int count);
    void CheckBestRegion();
    void ShowEffectDirection(int type, engine::Transform* target, engine::Vector3 startPos,
                             engine::Vector3 destPos, const IPanelEffectDirection::Callback& onComplete,
                             float time, const IPanelEffectDirection::Callback& onMoveEnd, int effectCount);

    PanelPopupCommon* panelPopupCommon() const;
    PanelPopupCommonFadeOut* panelPopupCommonFadeOut() const;
    IPanelInGame* panelInGame() const;

    // ---- Inspection (tests and the demo).
    const std::vector<UIPopupPanelSet>& PopupStack() const { return m_listPopup; }
    const std::list<engine::Ref<UIPopupPanel>>& FullScreenPanels() const { return m_listPanel; }
    int PopupCount(UIPopupLevel level) const;
    int PanelCount(UIPopupLevel level) const;
    // One line: the current popup, the popup stack with depths, the full-screen panels.
    std::string Describe() const;

    void LateUpdate() override;

private:
    void MakePopupParents();
    void PopupPanelIn(const UIPopupPanelSet& entry, UIPopupLevel level, bool isSubPanelVisible);
    void PlaceUnderCamera(UIPopupPanel* panel);
    void Record(UIPopupPanel* panel);
    void SortPopups();
    void MakeCurrent(UIPopupPanel* panel);
    PanelPopupCommon* ShowCommonNotice(UIPopupLevel level);
    void ShowNoticeError(const std::string& format, int errorcode, NoticeButtonType btnType,
                         Callback okCallback, Callback cancelCallback, UIPopupLevel level);
    template <class T>
    T* ShownScreen(const char* name) const;

    static void Count(std::map<UIPopupLevel, int>& counts, UIPopupLevel level);
    static void Uncount(std::map<UIPopupLevel, int>& counts, UIPopupLevel level);

    bool m_isClose = false;
    InvokeCloseTouchDefenceDelegate m_pInvokeCloseTouchDefenceDelegate;
    bool m_isAwake = false;
    std::map<UIPopupLevel, int> m_dicOpenPopupIndex;
    std::map<UIPopupLevel, int> m_dicOpenPanelIndex;
    engine::Ref<UIPopupPanel> m_currentPopup;
    std::vector<UIPopupPanelSet> m_listPopup;
    std::list<engine::Ref<UIPopupPanel>> m_listPanel;
    std::vector<engine::Ref<UIPopupPanel>> m_listLevelPopups;
    engine::Ref<engine::Transform> m_Parent;
    engine::Ref<UserTouchDefence> m_UserTouchDefence;
};

}  // namespace client
