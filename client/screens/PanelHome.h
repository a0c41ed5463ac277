/*
 * Holds what the home panel keeps between calls: its widget references, the region routine's id,
 * the ranking countdown and the three delegates that OnIn subscribes and OnOut removes. Widgets
 * are engine references that may be empty, so the code tests them or passes them through helpers.
 * The notice list copies its rows from one model slot and keeps them for reuse.
 */
#pragma once
// The lobby's home screen: money, profile and equipped skill, the random match (through the tutorial
// video for new players), the friendly-match sub-menu, the menu popups, the start notice at most once
// per cool time, the periodic ranking refresh and the periodic best-region check. Beside it, the two
// notice panels and their row, which nothing opens yet.

#include <cstdint>
#include <string>
#include <vector>

#include "client/foundation/MonoBehaviourObject.h"
#include "client/foundation/ui/CustomUITable.h"
#include "client/foundation/ui/ScreenSeams.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITexture.h"

namespace client {

// Clicks and drags enter through the public handlers, while the steps that lead to a match or a
// popup stay private.
class PanelHome : public IPanelHome {
public:
    // Settings key of the last notice opening, stored as a decimal count of DateTime ticks.
    static constexpr const char* kNotiOpenTimeKey = "playerprefs_NotiOpenTime";
    // Seconds between ranking searches when the configured value is below 6.
    static constexpr float kDefaultRankingCoolTime = 60.0f;
    // Seconds between region checks when the configured value is zero or negative.
    static constexpr float kDefaultBestPingInterval = 60.0f;

    engine::Ref<engine::GameObject> m_btnCheatKey, m_btnChangeRegion, m_btnTestMatching, m_btnTestMatching1,
        m_btnTestMatching2, m_btnTestVoiceChat;
    engine::Ref<engine::GameObject> m_btnCharacter;
    engine::Ref<engine::GameObject> m_btnMatching;
    engine::Ref<engine::GameObject> m_btnFriendlyMatch;
    engine::Ref<engine::GameObject> m_objFriendlyMatchContent;
    engine::Ref<engine::GameObject> m_btnFriendlyMatchContent_Create, m_btnFriendlyMatchContent_Join,
        m_btnFriendlyMatchContentBackBg;
    engine::Ref<engine::GameObject> m_btnSetting, m_btnSkill, m_btnSkillIcon, m_btnProfile, m_btnRanking,
        m_btnMail, m_btnCustomize, m_btnNoti;
    engine::Ref<engine::GameObject> m_btnDiscord, m_btnSurvey;
    engine::Ref<ui::UITexture> m_textureSkillIcon;
    engine::Ref<ui::UILabel> m_labelPID, m_labelNickName, m_labelGold, m_labelDiamond, m_labelVersion;
    engine::Ref<engine::GameObject> m_objTutorialIndicatorPlayerBtn;
    // Zero while no region check is held.
    engine::RoutineId m_CheckBestRegion = 0;
    // Seconds left until the next ranking search; it starts at zero and is refilled by each
    // search.
    float rankSearchCoolTime = 0;

    void Awake() override;
    void Update() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;
    void OnFocus() override;
    void OnBackButton() override;
    virtual void OnDragEvent(engine::GameObject* go, engine::Vector2 delta);

    // Starts nothing if a check is already running or the object is inactive.
    void StartCheckBestRegion() override;
    void StopCheckBestRegion();
    void SetMoney();
    void SetNickName();
    void SetProfile();
    // The type is ignored; each call reads the equipped skill anew.
    void OnSkillRefresh(int refreshType);
    void OnClickFunction(engine::GameObject* button);
    /// The developer region chooser: `region` is the chosen entry of the template's region list.
    void OnPopupList_ItemSelected(const std::string& region);

private:
    void SetStartNotice();
    void RefreshRanking();
    void OnClickMatching();
    void StartMatch();
    void OpenPopup(const char* name);
    void OpenConfiguredURL(const char* key);
    engine::Routine CheckBestRegion();

    // Built once in Awake and kept, because unsubscribing needs the same delegates that were
    // subscribed.
    engine::Delegate<void()> m_moneyHandler;
    engine::Delegate<void(int)> m_skillHandler;
    engine::Delegate<void()> m_nickHandler;
};

// One notice row that folds open and shut at its button.
class PanelNotice_Slot : public MonoBehaviourObject {
public:
    engine::Ref<ui::UITexture> textureBanner;
    engine::Ref<ui::UILabel> labelTitle, labelTime;
    engine::Ref<engine::GameObject> buttonOpen;
    engine::Ref<engine::GameObject> objectOn, objectOff, objectInfo;
    engine::Ref<ui::UILabel> labelInfo;
    // Changed through SetInfoOpen, which switches the objects along with it.
    bool m_isOpen = false;

    void Awake() override;
    void Init();
    void SetInfoOpen(bool open);
};

// A list of notices; surplus rows are hidden and not destroyed.
class PanelNotice : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelNotice";

    engine::Ref<engine::GameObject> buttonClose;
    engine::Ref<CustomUITable> table;
    // The model that new rows are copied from.
    engine::Ref<PanelNotice_Slot> slotOriginal;
    std::vector<engine::Ref<PanelNotice_Slot>> m_listSlot;

    void Awake() override;
    void OnBackButton() override { Out(false); }
    void Init();
    void InitSlotList(int count);
};

// A single notice, closed by its button or the back button.
class PanelPopupNotice : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupNotice";

    engine::Ref<ui::UITexture> textureBanner;
    engine::Ref<ui::UILabel> labelTitle, labelTime, labelInfo;
    engine::Ref<engine::GameObject> buttonClose;

    void Awake() override;
    void OnBackButton() override { Out(false); }
};

}  // namespace client
