#pragma once
// The in-match HUD: the touch controls that feed the next tick's input, the count-down and start, the
// alive count, cool times and skill status of the followed player, notices, the restricted-area
// overlay, tutorial messages, watch mode after elimination, the interaction controls, the round end
// and the death feed. It reads the match through IHudMatch and plays sounds through IHudAudio.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/content/CommonDefine.h"
#include "client/foundation/ui/ScreenSeams.h"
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
    };
    std::optional<Agent> agent;
};

/// The tutorial singleton of the newest predicted frame.
struct HudTutorial {
    bool isBlockAttackInput = false;
    sim::QTutorialState CurrentTutorialState = sim::QTutorialState::None;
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
    engine::Ref<engine::GameObject> objVirtualPadUp, objVirtualPadRight, objVirtualPadBottom, objVirtualPadLeft;
    engine::Ref<engine::GameObject> m_objCameraArea;
    engine::Ref<engine::GameObject> m_objFriendlyMatch, m_btnFriendlyPlayerList;
    engine::Ref<engine::GameObject> m_WatchGroup;
    engine::Ref<engine::Animation> m_aniWatchChangeTarget;
    engine::Ref<ui::UILabel> m_WatchTargetNickName;
    engine::Ref<engine::GameObject> m_LeftArrow, m_RightArrow, m_btnExit;
    engine::Ref<engine::Animation> m_aniBlackCircle, m_aniSuccess, m_aniFailed, m_aniRoundOver;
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
    // Death feed: the slots' root objects, each with a name label.
    std::vector<engine::Ref<engine::GameObject>> m_listResultView;
    std::vector<engine::Vector3> m_listResultViewPos;

    bool m_IsGameStart = false;
    bool m_isRoundEnd = false;
    engine::RoutineId m_RoundEndCoroutine = 0, m_RoundResultCoroutine = 0;
    int m_WatchIndex = -1;
    std::optional<std::int64_t> m_TargetPlayer;  // the followed player's PID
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
    void Update() override;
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
    void SetPlayerNickNameActive() {}

    // Watch mode.
    [[nodiscard]] bool IsWatchPlay() const noexcept { return m_WatchIndex >= 0; }
    void OnWatchActive(bool IsActive);
    void OnCameraChange(bool isLeft);

    // Interaction.
    /// One stat change of the own player's item; a positive difference is a gain.
    struct ChangedItemData {
        sim::QItemTargetValueType type = sim::QItemTargetValueType::None;
        std::int32_t difference = 0;
        friend bool operator==(const ChangedItemData&, const ChangedItemData&) = default;
    };
    /// The changes from one effect group to the next: changed and new types in the new group's
    /// order, then the types that went, in the previous group's order.
    [[nodiscard]] static std::vector<ChangedItemData> GetChangedList(const sim::ItemEffectGroup& previousData,
                                                                     const sim::ItemEffectGroup& newData);
    void SetInteractionBtn(bool viewObj, bool viewDropItem, bool isForce);
    void SetInteraction(bool isActive) override;
    void ActiveInteraction(sim::QInteractionType type, sim::EntityRef targetEntity) override;
    void ClearUI();

    // IPanelInGame.
    void SetRonudResult(bool isSuccess, bool isWatch, std::uint8_t currAliveCount) override;
    void SetRoundEnd(bool isEnd) override;
    void SetEndGame(bool isGameLeave) override;
    void ShowRestrictedArea() override;
    void SetVisibleCameraAni(bool isVisible) override;
    void ShowResult(std::int64_t pid, EActionType type, const std::string& value) override;
    [[nodiscard]] bool IsActiveInteraction() const override { return m_ViewInteractionObj || m_ViewInteractionDropItem; }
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

    // The feed slots' state: the position each entry holds (-1 free) and when it hides by itself.
    std::vector<int> m_feedMoveIndex;
    std::vector<float> m_feedHideAt;
};

}  // namespace client
