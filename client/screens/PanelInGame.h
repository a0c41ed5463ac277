#pragma once
// The in-match HUD: the touch controls that feed the next tick's input, the count-down and start, the
// alive count, cool times and skill status of the followed player, notices, the restricted-area
// overlay, tutorial messages, watch mode after elimination, the interaction controls, the round end
// and the death feed. It reads the match through IHudMatch and plays sounds through IHudAudio.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/content/CommonDefine.h"
#include "client/foundation/ui/ScreenSeams.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "client/screens/UIInGameHPBar.h"
#include "client/screens/UIInGameItemEquipSlot.h"
#include "client/screens/UIInGameItemValueNoti.h"
#include "client/screens/UIMinimap.h"
#include "client/screens/UIViewResultSlot.h"
#include "platform/engine/Animation.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITexture.h"
#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"
#include "simulation/ItemEffectGroup.h"

namespace client {

class UIMoveVirtualPad;

/// One player of the match roster as the HUD reads it off its view and the newest predicted frame.
struct HudPlayer {
    std::int64_t PID = 0;
    sim::EntityRef Entity{};
    sim::QAgentType CurrentAgentType = sim::QAgentType::Player;
    bool IsBot = false;  // the roster entry is a computer player: its name is a term
    std::string NickName;
    sim::QAgentState m_AgentState = sim::QAgentState::Alive;
    bool IsDie = false;
    bool IsFailed = false;
    bool IsActive = true;  // neither succeeded nor failed
    bool IsShow = true;
    engine::Vector3 UIHeadPos{};
    std::uint8_t RoomID = 0;     // the agent's room; 0 without an agent
    std::int32_t MonsterID = 0;  // a monster's id in the roster

    // The agent's components; none when the frame holds no agent for the player.
    struct Agent {
        bool IsDied = false;
        bool IsInRestricedArea = false;
        float AttackCoolTime = 0;
        float SkillCoolTime = 0;
        float SkillBaseCoolTime = 1;
        sim::QSkillTypes SkillType = sim::QSkillTypes::None;
        bool IsSkillAvailable = false;
        bool ViewInteractionObject = false;  // a door in reach
        bool ViewInteractionItem = false;    // a chest or dropped item in reach
        float InteractionTime = -1;
        bool ViewInteractionItemList = false;  // the pick-up list is open
        // The items of the pick-up list by their unique index; none when the frame cannot resolve it.
        std::optional<std::vector<std::int16_t>> InteractionItems;
    };
    std::optional<Agent> agent;
};

/// The tutorial singleton of the newest predicted frame.
struct HudTutorial {
    bool isBlockAttackInput = false;
    sim::QTutorialState CurrentTutorialState = sim::QTutorialState::None;
};

/// The map's rooms as the minimap lays them out: each room's place, one room's side and the
/// simulation's room calculation rate.
struct HudMapLayout {
    std::vector<MinimapRoomPoint> Rooms;
    float RoomSide = 0;
    float CalculateRate = 1;
};

/// A chest of the map as the minimap marks it.
struct HudChest {
    std::uint8_t RoomID = 0;
    std::int32_t ChestID = 0;
};

/// What the HUD reads of the running match and asks of the camera; the defaults read "no match".
class IHudMatch {
public:
    virtual ~IHudMatch() = default;
    [[nodiscard]] virtual bool HasPredictedFrame() const { return false; }
    /// The frame's game-play state; none without the GamePlay singleton.
    [[nodiscard]] virtual std::optional<sim::QGameplayState> GamePlayState() const { return std::nullopt; }
    [[nodiscard]] virtual double StateTimer() const { return 0; }
    [[nodiscard]] virtual int CurrAlivePlayerCount() const { return 0; }
    [[nodiscard]] virtual int RoomMaxUser() const { return 0; }
    /// The roster in its order, monsters included.
    [[nodiscard]] virtual std::vector<HudPlayer> ListPlayers() const { return {}; }
    [[nodiscard]] virtual std::optional<HudPlayer> LocalPlayer() const { return std::nullopt; }
    [[nodiscard]] virtual std::optional<HudPlayer> Player(std::int64_t /*pid*/) const { return std::nullopt; }
    [[nodiscard]] virtual bool IsLocalPlayerSuccess() const { return false; }
    [[nodiscard]] virtual std::optional<HudTutorial> Tutorial() const { return std::nullopt; }
    /// The design-time interaction lengths, in seconds, of a door, and of the target item or chest.
    [[nodiscard]] virtual float DoorOpenTime() const { return 1; }
    [[nodiscard]] virtual std::optional<float> InteractionTargetTime(sim::QInteractionType /*type*/,
                                                                     sim::EntityRef /*target*/) const {
        return std::nullopt;
    }
    /// The rooms of the newest predicted frame; none before the frame holds them.
    [[nodiscard]] virtual std::optional<HudMapLayout> MapLayout() const { return std::nullopt; }
    /// The chests of the map, in the room manager's order.
    [[nodiscard]] virtual std::vector<HudChest> Chests() const { return {}; }
    /// Where a world point shows on the HUD (z 0).
    [[nodiscard]] virtual engine::Vector3 WorldToUIPoint(engine::Vector3 world) const { return world; }
    /// Receives the simulation's tutorial events; an empty function ends the subscription.
    virtual void ListenTutorialEvents(const std::function<void(sim::QTutorialEventType)>& /*listener*/) {}
    virtual void SetCameraTarget(std::int64_t /*pid*/) {}
    virtual void SetClickCameraArea(bool /*isPressed*/) {}
    virtual void RotateCamera(engine::Vector2 /*delta*/) {}
    virtual void SetCameraInput(bool /*isInput*/) {}
    virtual void RefreshTargetLayerRoomID() {}
    /// The relay ping in milliseconds and its shown text, and the start of its measuring.
    [[nodiscard]] virtual int Ping() const { return 0; }
    [[nodiscard]] virtual std::string PingResult() const { return {}; }
    virtual void SetPingCheck() {}

    /// The installed match, or one that reads "no match".
    static IHudMatch& Get();
    static void Set(IHudMatch* match);
};

/// The audio manager as the HUD uses it; the default plays through AudioManager.
class IHudAudio {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;
    virtual ~IHudAudio() = default;
    virtual void PlayEffectClip(const Clip& clip, bool isLoop);
    virtual void StopEffectClip(const Clip& clip);
    virtual void PlaySound(CommonDefine::UISoundType type);
    virtual void PlayGameSound(CommonDefine::SoundTypes type, bool isLoop, float volume);
    virtual void StopGameSound(CommonDefine::SoundTypes type);

    static IHudAudio& Get();
    static void Set(IHudAudio* audio);
};

class PanelInGame : public IPanelInGame {
public:
    enum class NotiCheckType : int { All = 0, Active = 1, Passive = 2 };
    enum class NotiType : int { None = 0, Active = 1, Passive = 2 };
    enum class PadHint { None, Right, Left, Up, Bottom };
    /// The arrow hint of a pad direction: the first of right, left, up, bottom that the normalised
    /// direction reaches.
    [[nodiscard]] static PadHint PadHintOf(float horizontal, float vertical);
    static constexpr float kPinHeight = 0.5f;
    static constexpr float kDamageFlashSeconds = 0.5f;
    static constexpr float kSkillNoticeSeconds = 2;
    static constexpr float kPingSeconds = 1;
    static constexpr float kTutorialMessageSeconds = 2;
    static constexpr float kPadArrowThreshold = 0.5f;
    static constexpr float kFeedSeconds = 3;
    // The interaction button uses the door in reach, the item button the chest or item in reach.
    static constexpr std::int16_t kInteractionDoor = -2;
    static constexpr std::int16_t kInteractionItem = -1;

    engine::Ref<ui::UILabel> m_labelPing;
    IHudAudio::Clip m_audioClipGameStart, m_audioClipRoundEnd, m_audioClipWarning, m_audioStartCount;
    engine::Ref<engine::GameObject> m_btnJump, m_btnAttack, m_btnSkill;
    engine::Ref<ui::UITexture> m_texSkillIcon;
    engine::Ref<ui::UISprite> m_sprAttackCoolTime, m_sprSkillCoolTime;
    engine::Ref<ui::UILabel> m_labelAttackCoolTime, m_labelSkillCoolTime;
    engine::Ref<engine::GameObject> m_objSkillDisabled, m_objSkillActive, m_objSkillPassive;
    engine::Ref<engine::GameObject> m_btnDisconnect;
    engine::Ref<engine::GameObject> m_trPlayerPin;
    engine::Ref<engine::Animation> m_aniInit;
    engine::Ref<UIMoveVirtualPad> m_VirtualPad;
    engine::Ref<engine::GameObject> objVirtualPadUp, objVirtualPadRight, objVirtualPadBottom,
        objVirtualPadLeft;
    engine::Ref<engine::GameObject> m_objCameraArea;
    engine::Ref<engine::GameObject> m_objFriendlyMatch, m_btnFriendlyPlayerList;
    engine::Ref<engine::GameObject> m_WatchGroup;
    engine::Ref<engine::Animation> m_aniWatchChangeTarget;
    engine::Ref<ui::UILabel> m_WatchTargetNickName;
    engine::Ref<engine::GameObject> m_LeftArrow, m_RightArrow, m_btnExit;
    engine::Ref<engine::Animation> m_aniBlackCircle, m_aniSuccess, m_aniFailed, m_aniRoundOver;
    std::vector<engine::Ref<ui::UILabel>> m_labelPlayerNickName;
    engine::Ref<UIMinimap> scriptMinimap;
    engine::Ref<UIInGameHPBar> m_PlayerHP;
    engine::Ref<engine::GameObject> m_objWarning;
    engine::Ref<ui::UILabel> m_labelUserCount, m_labelBallSpeed;
    engine::Ref<engine::GameObject> m_objRestricedAreaDamage, m_objPlayerDamage;
    engine::Ref<engine::GameObject> m_objActiveSkillNoti, m_objPassiveSkillNoti;
    engine::Ref<ui::UILabel> m_labelActiveSkillNoti, m_labelPassivSkillNoti;
    engine::Ref<engine::GameObject> m_objTutorialMsg, m_objTutorialAttackBtnIndicator;
    engine::Ref<ui::UILabel> m_labelTutorialMsg;
    engine::Ref<engine::Animation> m_aniStartSec;
    std::string m_aniClipStartSec, m_aniClipStartGo;  // clip names on m_aniStartSec
    engine::Ref<engine::GameObject> m_objStart1, m_objStart2, m_objStart3, m_objStartGo;
    // Interaction controls.
    engine::Ref<engine::GameObject> m_btnInteraction, m_btnInteractionItem, m_objInteractionGroup;
    engine::Ref<ui::UISprite> m_progressInteraction;
    engine::Ref<ui::UILabel> m_labelInteraction;
    engine::Ref<MenuGrid> m_gridBtn;
    // Pick-up list and stat-change notices.
    engine::Ref<engine::GameObject> m_objItemPopup;
    engine::Ref<MenuGrid> m_ItemGrid;
    engine::Ref<engine::GameObject> m_ScrollContents;
    engine::Ref<MenuGrid> m_ItemValueNotiGrid;
    engine::Ref<UIInGameItemValueNoti> m_ItemValueNotiBase;
    std::vector<engine::Ref<UIInGameItemValueNoti>> m_notiSlotList;
    std::vector<engine::Ref<UIInGameItemEquipSlot>> m_SlotList;
    engine::RoutineId m_ItemEquipChangeCoroutine = 0;
    // Death feed.
    std::vector<engine::Ref<UIViewResultSlot>> m_listResultView;
    std::vector<engine::Vector3> m_listResultViewPos;

    bool m_IsGameStart = false;
    bool m_isRoundEnd = false;
    engine::RoutineId m_RoundEndCoroutine = 0, m_RoundResultCoroutine = 0;
    int m_WatchIndex = -1;
    std::optional<std::int64_t> m_TargetPlayer;  // the followed player's PID
    std::map<std::int64_t, UI3DLabelInfo> m_dicPlayerNickName;
    std::vector<engine::Ref<UIInGameHPBar>> m_ListPlayerHpBar;
    std::uint8_t m_CurrSkillID = 0;
    bool isPlayerInRestricedArea = false;
    engine::RoutineId _activatePlayerDamageUI = 0, _activateNoti = 0, m_PingCoroutine = 0;
    int m_TimeCheck = -1;
    engine::RoutineId m_InGameStartGoCoroutine = 0;
    bool m_IsInteractiveStart = false;
    float m_MaxValue = 1;
    bool m_ViewInteractionObj = false, m_ViewInteractionDropItem = false;

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;
    void OnBackButton() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;

    void InitUI();
    void OnPressFunction(engine::GameObject* go, bool pressed);
    void OnClickFunction(engine::GameObject* go);
    void OnDragFunction(engine::GameObject* go, engine::Vector2 delta);
    void OnDragEndFunction(engine::GameObject* go);
    void OpenSettingPopup();
    void SetVisibleButton(bool isVisible);
    void SetActiveGameVisibleUI(bool isVisible);
    void GetVirtualPadAxis(float& horizontal, float& vertical, bool show_notifycation);
    void SetStartTime(int time);
    void StartAniPlay(int time);
    void HideStartTimeObj();
    void SetIngameStart(bool isStart);
    void SetSkillInfo();
    void ActivateNoti(NotiCheckType checkType);
    void ActivatePlayerDamageUI() override;
    void OnWarningSoundOff();
    void OnEventTutorialEvent(sim::QTutorialEventType type);
    void SetPlayerNickNameActive();
    void HideNickName();
    void OnPlayerEntityDestroyed(std::int64_t pid) override;

    // Minimap.
    void SetUpdateCurrRoom(std::uint8_t roomID, RunPlayer* target_player) override;
    void UpdateCurrRoom(std::uint8_t roomID, RunPlayerBase* target_player);
    void AddObjects_Monster(std::uint8_t roomID, std::int32_t monsterID);
    void AddObjects_Chest(std::uint8_t roomID, std::int32_t chestID);
    void IvkUpdateMinimapCurrRoom();

    // HP bars.
    void InitHpBar();
    void OnAddPlayerHPBar(RunPlayerBase* _runPlayer);
    void OnHPChange(RunPlayerBase* _runPlayer, bool isHit);
    void OnAddPlayerHPBar(RunPlayer* runplayer) override;
    void OnHPChange(RunPlayer* runplayer, bool isHit) override;

    // Watch mode.
    [[nodiscard]] bool IsWatchPlay() const noexcept { return m_WatchIndex >= 0; }
    void OnWatchActive(bool IsActive);
    void OnCameraChange(bool isLeft);

    // Interaction.
    using ChangedItemData = client::ChangedItemData;
    /// The changes from one effect group to the next: changed and new types in the new group's
    /// order, then the types that went, in the previous group's order.
    [[nodiscard]] static std::vector<ChangedItemData> GetChangedList(const sim::ItemEffectGroup& previousData,
                                                                     const sim::ItemEffectGroup& newData);
    void SetInteractionBtn(bool viewObj, bool viewDropItem, bool isForce);
    void SetInteraction(bool isActive) override;
    void ActiveInteraction(sim::QInteractionType type, sim::EntityRef targetEntity) override;
    void ClearUI();
    void UpdatePickUpItemList(const std::optional<HudPlayer::Agent>& agent);
    void HidePickUpItemList();
    void OnItemChangeComplete(std::int16_t itemvalue, RunPlayer* _runPlayer,
                              const sim::ItemEffectGroup& previousData, const sim::ItemEffectGroup& newData,
                              lockstep::EntityRef playerEntitiy) override;

    // IPanelInGame.
    void SetRonudResult(bool isSuccess, bool isWatch, std::uint8_t currAliveCount) override;
    void SetRoundEnd(bool isEnd) override;
    void SetEndGame(bool isGameLeave) override;
    void ShowRestrictedArea() override;
    void SetVisibleCameraAni(bool isVisible) override;
    void ShowResult(std::int64_t pid, EActionType type, const std::string& value) override;
    [[nodiscard]] bool IsActiveInteraction() const override {
        return m_ViewInteractionObj || m_ViewInteractionDropItem;
    }
    [[nodiscard]] bool IsActiveIteractionObj() const override { return m_ViewInteractionObj; }
    [[nodiscard]] bool IsActiveInteractionDropItem() const override { return m_ViewInteractionDropItem; }
    void HideResultView();

    static void BuildTemplate(engine::GameObject& root);

private:
    bool TutorialGateAllows(bool isAttack);
    // Moves every feed entry one place down, freeing the one that falls off; the first free slot.
    int GetNextResultSlot();
    void UpdateFollowedPlayer(const std::optional<HudPlayer>& target, sim::QGameplayState state);
    void UpdateCoolTimes(const std::optional<HudPlayer>& target);
    void UpdateSkillStatus(const std::optional<HudPlayer>& target);
    void UpdateInteraction();
    [[nodiscard]] std::optional<HudPlayer> Followed() const;
    engine::Routine InGameStartGoCoroutine();
    engine::Routine NotiRoutine(NotiType type);
    engine::Routine DamageRoutine();
    engine::Routine PingRoutine();
    engine::Routine RoundEndCoroutine(bool isGameLeave);
    engine::Routine RoundResultRoutine(engine::Animation* ani);
    void CreateMinimap();

    engine::Routine RepositionNotiGrid();
};

}  // namespace client
