/*
 * Runs the in-match HUD: it turns presses into game commands and draws the state of the followed
 * player each frame. Awake finds the widgets by path in the tree that BuildTemplate makes, and
 * InitUI resets them for a round. LateUpdate then carries the HUD through minimap creation,
 * count-down and start, after which it refreshes the pin, cool times, skill marks and interaction
 * widgets. The watch index and the target player decide whom these show, and a negative index
 * means the own player. SetEndGame stops the per-frame work and hands over to a coroutine that
 * plays the closing animations and moves on to the result phase.
 */
#include "client/screens/PanelInGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "client/content/AssetLoaderImage.h"
#include "client/content/DataManager.h"
#include "client/content/ResourceManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/EquipItemManager.h"
#include "client/flow/FlowScreens.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/LocalInput.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RoundManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/flow/UIMoveVirtualPad.h"
#include "client/foundation/ClientSlots.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/foundation/Utility.h"
#include "client/foundation/UtilityInvoker.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/foundation/ui/UIUtility.h"
#include "client/presentation/AudioManager.h"
#include "client/presentation/RunPlayer.h"
#include "client/screens/HudMatchSource.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "client/screens/PanelPopupIngameSetting.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIBuilder.h"

namespace client {
namespace {

using GOU = GameObjectUtility;
using sim::QGameplayState;

// Scheduling and cancelling find each other through this key, so both have to use it.
constexpr const char* kIvkUpdateMinimapCurrRoom = "IvkUpdateMinimapCurrRoom";

IHudAudio& Audio() {
    return IHudAudio::Get();
}
IHudMatch& Match() {
    return IHudMatch::Get();
}

// An empty reference matches nothing, not even a null object.
bool Is(const engine::Ref<engine::GameObject>& ref, const engine::GameObject* go) {
    return ref && ref.Get() == go;
}

// Changes a widget's shown state only when it differs, so an unchanged HUD costs only reads.
void Show(const engine::Ref<engine::GameObject>& go, bool shown) {
    if (go && go->ActiveSelf() != shown) go->SetActive(shown);
}
// The same for a component: the object that carries it is switched, and an empty reference is
// skipped.
template <class W>
void ShowWidget(const engine::Ref<W>& widget, bool shown) {
    if (widget) {
        engine::GameObject* go = widget->GetGameObject();
        if (go->ActiveSelf() != shown) go->SetActive(shown);
    }
}
template <class W>
bool Shown(const engine::Ref<W>& widget) {
    return widget && widget->GetGameObject()->ActiveSelf();
}

// The status marks and the notices both branch on this test, so a further passive type has to be
// added here to be treated as one.
bool IsPassiveSkill(sim::QSkillTypes type) {
    return static_cast<int>(type) == 11 || static_cast<int>(type) == 12;
}

// Restarts a notice's appearance by hiding and showing it again.
void Replay(const engine::Ref<engine::GameObject>& go) {
    // Switching on an object that is already shown would change nothing, so it is hidden first.
    GOU::SafeSetActive(go, false);
    GOU::SafeSetActive(go, true);
}

// Colours for the boxes of the template. Some serve twice: the item-interaction green also marks
// an active skill and the success box, and the attack red is used for the failed box.
constexpr engine::Color kJump{0.2f, 0.6f, 0.95f, 1};
constexpr engine::Color kAttack{0.95f, 0.25f, 0.2f, 1};
constexpr engine::Color kSkill{0.65f, 0.3f, 0.9f, 1};
constexpr engine::Color kInteract{0.95f, 0.8f, 0.15f, 1};
constexpr engine::Color kInteractItem{0.2f, 0.85f, 0.45f, 1};
constexpr engine::Color kSettings{0.5f, 0.5f, 0.55f, 1};
constexpr engine::Color kExit{0.9f, 0.45f, 0.1f, 1};
constexpr engine::Color kShade{0, 0, 0, 0.45f};
constexpr engine::Color kWarning{0.95f, 0.1f, 0.6f, 0.35f};
constexpr engine::Color kPin{1, 0.9f, 0.1f, 1};
// The minimap's middle on the HUD: right of the middle, clear of the buttons.
constexpr engine::Vector3 kMinimapAt{480, 80, 0};

}  // namespace

// The HUD reaches the match through this installed source, so a different one can be put in place
// with Set.
IHudMatch& IHudMatch::Get() {
    return InstalledSource<IHudMatch>::Get();
}
void IHudMatch::Set(IHudMatch* match) {
    InstalledSource<IHudMatch>::Set(match);
}

IHudAudio& IHudAudio::Get() {
    return InstalledSource<IHudAudio>::Get();
}
void IHudAudio::Set(IHudAudio* audio) {
    InstalledSource<IHudAudio>::Set(audio);
}

// Without an AudioManager the call does nothing, and the same holds for the other sound methods
// below. Starting and stopping a clip both name the Effect type.
void IHudAudio::PlayEffectClip(const Clip& clip, bool isLoop) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioClip(clip, isLoop, AudioType::Effect);
}
void IHudAudio::StopEffectClip(const Clip& clip) {
    if (AudioManager* audio = AudioManager::Instance()) audio->StopAudioClip(clip, AudioType::Effect);
}
void IHudAudio::PlaySound(CommonDefine::UISoundType type) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(type, false);
}
void IHudAudio::PlayGameSound(CommonDefine::SoundTypes type, bool isLoop, float volume) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(type, isLoop, volume);
}
void IHudAudio::StopGameSound(CommonDefine::SoundTypes type) {
    if (AudioManager* audio = AudioManager::Instance()) audio->StopPlaySound(type);
}

// Reduces the pad's tilt to one arrow. The direction is scaled to length 1 first, so a light push
// gives the same hint as a full one: (0.3, 0.4) has length 0.5 and becomes (0.6, 0.8). Horizontal
// is tested before vertical, and a direction in which neither part reaches the threshold gives no
// arrow.
PanelInGame::PadHint PanelInGame::PadHintOf(float horizontal, float vertical) {
    const float length = std::sqrt(horizontal * horizontal + vertical * vertical);
    // A resting pad has no direction, and dividing by its length would divide by zero.
    if (length <= 0.00001f) return PadHint::None;
    const float x = horizontal / length, y = vertical / length;
    if (x >= kPadArrowThreshold) return PadHint::Right;
    if (x <= -kPadArrowThreshold) return PadHint::Left;
    if (y >= kPadArrowThreshold) return PadHint::Up;
    if (y <= -kPadArrowThreshold) return PadHint::Bottom;
    return PadHint::None;
}

// ---- Creation, show and hide.

void PanelInGame::Awake() {
    UIPopupPanel::Awake();
    engine::GameObject& go = *GetGameObject();
    // Paths are relative to the panel's object and have to match the names given in BuildTemplate;
    // renaming a child there without changing it here leaves the field empty.
    const auto obj = [&go](std::string_view path) {
        return engine::Ref<engine::GameObject>(menu::FindObject(go, path));
    };
    m_labelPing = menu::Find<ui::UILabel>(go, "Ping");
    m_btnJump = obj("BtnJump"), m_btnAttack = obj("BtnAttack"), m_btnSkill = obj("BtnSkill");
    m_sprAttackCoolTime = menu::Find<ui::UISprite>(go, "BtnAttack/CoolTime");
    m_labelAttackCoolTime = menu::Find<ui::UILabel>(go, "BtnAttack/CoolTimeLabel");
    m_sprSkillCoolTime = menu::Find<ui::UISprite>(go, "BtnSkill/CoolTime");
    m_texSkillIcon = menu::Find<ui::UITexture>(go, "BtnSkill/Icon");
    m_labelSkillCoolTime = menu::Find<ui::UILabel>(go, "BtnSkill/CoolTimeLabel");
    m_objSkillDisabled = obj("BtnSkill/Disabled"), m_objSkillActive = obj("BtnSkill/Active");
    m_objSkillPassive = obj("BtnSkill/Passive");
    m_btnDisconnect = obj("BtnDisconnect");
    m_trPlayerPin = obj("PlayerPin");
    m_VirtualPad = menu::Find<UIMoveVirtualPad>(go, "VirtualPad");
    objVirtualPadUp = obj("PadHints/Up"), objVirtualPadRight = obj("PadHints/Right");
    objVirtualPadBottom = obj("PadHints/Bottom"), objVirtualPadLeft = obj("PadHints/Left");
    m_objCameraArea = obj("CameraArea");
    m_objFriendlyMatch = obj("FriendlyMatch"), m_btnFriendlyPlayerList = obj("FriendlyMatch/BtnPlayerList");
    m_WatchGroup = obj("Watch");
    m_WatchTargetNickName = menu::Find<ui::UILabel>(go, "Watch/NickName");
    m_LeftArrow = obj("Watch/Left"), m_RightArrow = obj("Watch/Right");
    m_btnExit = obj("BtnExit");
    m_aniBlackCircle = menu::Find<engine::Animation>(go, "BlackCircle");
    m_aniSuccess = menu::Find<engine::Animation>(go, "Success");
    m_aniFailed = menu::Find<engine::Animation>(go, "Failed");
    m_aniRoundOver = menu::Find<engine::Animation>(go, "RoundOver");
    m_objWarning = obj("Warning");
    m_labelUserCount = menu::Find<ui::UILabel>(go, "UserCount");
    m_labelBallSpeed = menu::Find<ui::UILabel>(go, "BallSpeed");
    m_objRestricedAreaDamage = obj("RestrictedAreaDamage"), m_objPlayerDamage = obj("PlayerDamage");
    m_objActiveSkillNoti = obj("ActiveSkillNoti"), m_objPassiveSkillNoti = obj("PassiveSkillNoti");
    m_labelActiveSkillNoti = menu::Find<ui::UILabel>(go, "ActiveSkillNoti/Label");
    m_labelPassivSkillNoti = menu::Find<ui::UILabel>(go, "PassiveSkillNoti/Label");
    m_objTutorialMsg = obj("TutorialMsg"), m_objTutorialAttackBtnIndicator = obj("BtnAttack/TutorialPointer");
    m_labelTutorialMsg = menu::Find<ui::UILabel>(go, "TutorialMsg/Label");
    m_aniStartSec = menu::Find<engine::Animation>(go, "StartSec");
    m_objStart1 = obj("StartSec/1"), m_objStart2 = obj("StartSec/2"), m_objStart3 = obj("StartSec/3");
    m_objStartGo = obj("StartSec/Go");
    m_btnInteraction = obj("Interaction/BtnInteraction"),
    m_btnInteractionItem = obj("Interaction/BtnInteractionItem");
    m_objInteractionGroup = obj("InteractionProgress");
    m_progressInteraction = menu::Find<ui::UISprite>(go, "InteractionProgress/Fill");
    m_labelInteraction = menu::Find<ui::UILabel>(go, "InteractionProgress/Label");
    m_gridBtn = menu::Find<MenuGrid>(go, "Interaction");
    scriptMinimap = menu::Find<UIMinimap>(go, "Minimap");
    m_PlayerHP = menu::Find<UIInGameHPBar>(go, "HPBars/HPBar");
    // Labels are numbered from 0 and the search ends at the first missing number, so a gap would
    // cut off those behind it. The template makes 0 to 3.
    for (int i = 0;; ++i) {
        auto* label = menu::Find<ui::UILabel>(go, "NickNames/" + std::to_string(i));
        if (!label) break;
        m_labelPlayerNickName.emplace_back(label);
    }
    m_objItemPopup = obj("ItemPopup");
    m_ItemGrid = menu::Find<MenuGrid>(go, "ItemPopup/Grid");
    m_ScrollContents = obj("ItemPopup/Grid/Slot");
    m_ItemValueNotiGrid = menu::Find<MenuGrid>(go, "ItemValueNoti");
    m_ItemValueNotiBase = menu::Find<UIInGameItemValueNoti>(go, "ItemValueNoti/Noti");
    // The feed rows are found in the same way, by number up to the first gap.
    for (int i = 0;; ++i) {
        auto* slot = menu::Find<UIViewResultSlot>(go, "Feed/" + std::to_string(i));
        if (!slot) break;
        m_listResultView.emplace_back(slot);
    }

    // These act when the finger goes down, through the press event, and do not wait for a
    // completed click.
    for (const auto& button :
         {m_btnJump, m_btnAttack, m_btnSkill, m_btnInteraction, m_btnInteractionItem, m_objCameraArea})
        GOU::SafeSetPressEvent(button.Get(),
                               [this](engine::GameObject* b, bool pressed) { OnPressFunction(b, pressed); });
    GOU::SafeSetDragEvent(m_objCameraArea.Get(),
                          [this](engine::GameObject* b, engine::Vector2 d) { OnDragFunction(b, d); });
    GOU::SafeSetDragEndEvent(m_objCameraArea.Get(), [this](engine::GameObject* b) { OnDragEndFunction(b); });
    ShowWidget(m_labelPing, true);
    ShowWidget(m_labelBallSpeed, false);
    // The remaining buttons react to a click. The camera area is in both lists and has the drag
    // events besides.
    for (const auto& button :
         {m_objCameraArea, m_btnDisconnect, m_LeftArrow, m_RightArrow, m_btnExit, m_btnFriendlyPlayerList})
        GOU::SafeSetClickEvent(button.Get(), [this](engine::GameObject* b) { OnClickFunction(b); });
    Show(m_trPlayerPin, false);
    // Records where the feed rows rest before any of them moves. GetNextResultSlot later slides
    // entries along these places, with index 0 for the newest.
    for (const auto& slot : m_listResultView)
        if (slot) m_listResultViewPos.push_back(slot->GetTransform()->LocalPosition());
}

void PanelInGame::OnIn(bool /*isFirstCall*/) {
    InitUI();
    if (scriptMinimap) scriptMinimap->Initialize();
    // The own player's input reads the pad's axes through the HUD while it is shown.
    LocalInput::hooks().GetVirtualPadAxis = [this](float& h, float& v) { GetVirtualPadAxis(h, v, true); };
    // The routine waits by itself until the game is active, so it can be started this early.
    UtilCoroutine::PlayCoroutine(m_PingCoroutine, PingRoutine(), this);
    Match().ListenTutorialEvents([this](sim::QTutorialEventType type) { OnEventTutorialEvent(type); });
}

void PanelInGame::OnOut(bool /*isCloseAll*/) {
    // The calls scheduled here, the tutorial listener and the pad hook all hold a pointer to this
    // panel, so they are dropped when the HUD goes out.
    UtilityInvoker::CancelInvoke(this, kIvkUpdateMinimapCurrRoom);
    UtilityInvoker::CancelInvoke(this, "");  // the tutorial message's hiding
    if (scriptMinimap) scriptMinimap->Clear();
    SetVisibleCameraAni(false);
    Match().ListenTutorialEvents(nullptr);
    LocalInput::hooks().GetVirtualPadAxis = nullptr;
}

// Back opens the settings and leaves the HUD in place.
void PanelInGame::OnBackButton() {
    OpenSettingPopup();
}

// Runs on going to the background and on coming back alike, since the flag is ignored.
void PanelInGame::OnApplicationPause(bool /*paused*/) {
    if (m_VirtualPad) m_VirtualPad->InitPad();
}

// Returns the HUD to the state before a round. Of the things it resets, the round-end flag lets
// LateUpdate work again, the game-start flag lets the count-down run again, and the emptied target
// makes LateUpdate pick the local player.
void PanelInGame::InitUI() {
    if (m_aniInit && m_aniInit->clip) Utility::InitAnimation(m_aniInit.Get(), m_aniInit->clip->name, 0);
    // Stopped first, because a closing routine left over from the last round could still switch to
    // the result phase or enter watch mode.
    UtilCoroutine::ClearCoroutine(m_RoundEndCoroutine, this);
    UtilCoroutine::ClearCoroutine(m_RoundResultCoroutine, this);
    m_isRoundEnd = false;
    // Negative means not watching; SetVisibleButton and LateUpdate both depend on this.
    m_WatchIndex = -1;
    m_TargetPlayer.reset();
    Show(m_trPlayerPin, false);
    for (const auto& ani : {m_aniBlackCircle, m_aniSuccess, m_aniFailed, m_aniRoundOver})
        ShowWidget(ani, false);
    for (const auto& go : {m_objWarning, m_objRestricedAreaDamage, m_objPlayerDamage, m_objActiveSkillNoti,
                           m_objPassiveSkillNoti, m_objTutorialMsg, m_objTutorialAttackBtnIndicator})
        Show(go, false);
    const RoundManager* round = RoundManager::Instance();
    Show(m_objFriendlyMatch, round && round->MatchRoomType() == RoundManager::ERoomType::FriendlyMatch);
    // Also hides the count-down object, and SetStartTime ignores seconds until SetVisibleCameraAni
    // shows it again.
    HideStartTimeObj();
    HideResultView();
    HideNickName();
    SetSkillInfo();
    SetVisibleButton(false);
    Show(m_btnDisconnect, false);
    // LateUpdate goes through the warm-up and count-down branches as long as this is false.
    m_IsGameStart = false;
    isPlayerInRestricedArea = false;
    OnWatchActive(false);
    SetPlayerNickNameActive();
    InitHpBar();
    ClearUI();
}

// ---- Controls.

bool PanelInGame::TutorialGateAllows(bool isAttack) {
    // Decides whether a press may act during the tutorial match. Outside it, or with no local
    // player or account, everything is allowed. Inside it, a press is refused while the tutorial
    // state cannot be read; after that, attack follows the block flag and skill is refused during
    // the Practice state.
    const AccountManager* account = AccountManager::Instance();
    const std::optional<HudPlayer> local = Match().LocalPlayer();
    if (!local || !account || !account->IsTutorialMatch()) return true;
    // The tutorial state is asked for only when there is a predicted frame to read it from.
    const std::optional<HudTutorial> tutorial =
        Match().HasPredictedFrame() ? Match().Tutorial() : std::nullopt;
    if (!tutorial) return false;
    if (isAttack) {
        // The click is reported before the block flag is looked at, so the tutorial learns of an
        // attack press even when the attack itself is held back.
        if (GamePlayManager* gameplay = GamePlayManager::Instance())
            gameplay->CommandTutorial_OnClick(static_cast<int32_t>(sim::TutorialCommandType::ClickAttackBtn),
                                              local->Entity);
        return !tutorial->isBlockAttackInput;
    }
    return tutorial->CurrentTutorialState != sim::QTutorialState::Practice;
}

// Turns a press into a command for the GamePlayManager. Releases are ignored, so holding a button
// sends one command.
void PanelInGame::OnPressFunction(engine::GameObject* go, bool pressed) {
    if (!pressed || !go) return;
    GamePlayManager* gameplay = GamePlayManager::Instance();
    if (Is(m_btnJump, go)) {
        if (gameplay) gameplay->Jump();
    } else if (Is(m_btnAttack, go)) {
        // The gate stands first in the condition because it also reports the click, which has to
        // happen whether or not a GamePlayManager exists.
        if (TutorialGateAllows(true) && gameplay) gameplay->Attack();
    } else if (Is(m_btnSkill, go)) {
        // Zero means that SetSkillInfo found no equipped skill, so the button does nothing.
        if (m_CurrSkillID == 0 || !TutorialGateAllows(false)) return;
        if (gameplay) gameplay->Skill();
        // Explains a press that could not work: with an active skill that is not available, the
        // player sees the notice about the missing condition.
        ActivateNoti(NotiCheckType::All);
    } else if (Is(m_objCameraArea, go)) {
        Match().SetClickCameraArea(true);
    } else if (Is(m_btnInteraction, go)) {
        // Door and item share one command and differ in the kind that is passed.
        if (gameplay) gameplay->Interaction(kInteractionDoor);
    } else if (Is(m_btnInteractionItem, go)) {
        if (gameplay) gameplay->Interaction(kInteractionItem);
    }
}

// Handles the buttons that act on a completed click. The arrows step through the players to watch,
// with true for left.
void PanelInGame::OnClickFunction(engine::GameObject* go) {
    if (Is(m_btnDisconnect, go)) {
        OpenSettingPopup();
    } else if (Is(m_btnExit, go)) {
        if (UIPopupPanelManager* manager = UIPopupPanelManager::Instance()) manager->PlayPopupExit();
    } else if (Is(m_LeftArrow, go)) {
        OnCameraChange(true);
    } else if (Is(m_RightArrow, go)) {
        OnCameraChange(false);
    } else if (Is(m_btnFriendlyPlayerList, go)) {
        const RoundManager* round = RoundManager::Instance();
        // The room type is checked again here, although InitUI shows the group in friendly matches
        // only.
        if (!round || round->MatchRoomType() != RoundManager::ERoomType::FriendlyMatch) return;
        auto* list =
            PrefabManager::Get<IPanelPopupFriendlyMatchPlayerList>(IPanelPopupFriendlyMatchPlayerList::kName);
        if (!list) return;
        // The button works as a switch: an open list is closed and a closed one is opened.
        if (list->GetGameObject()->ActiveSelf())
            list->Out(false);
        else
            UIPopupPanelManager::PlayPopup(list, true, UIPopupLevel::Bottom, true);
    }
}

void PanelInGame::OpenSettingPopup() {
    auto* popup = PrefabManager::Get<PanelPopupIngameSetting>(PanelPopupIngameSetting::kName);
    // An open popup is not played a second time, so pressing back repeatedly is harmless.
    if (popup && !popup->GetGameObject()->ActiveSelf())
        UIPopupPanelManager::PlayPopup(popup, true, UIPopupLevel::Bottom, true);
}

void PanelInGame::OnDragFunction(engine::GameObject* go, engine::Vector2 delta) {
    const RoundManager* round = RoundManager::Instance();
    // The top view does not turn with the finger, so drags are ignored in it.
    if (!Is(m_objCameraArea, go) || (round && round->IsTopView)) return;
    // Tells the match that the player is steering the camera; the end of the drag takes it back.
    Match().SetCameraInput(true);
    Match().RotateCamera(delta);
}

void PanelInGame::OnDragEndFunction(engine::GameObject* go) {
    const RoundManager* round = RoundManager::Instance();
    if (!Is(m_objCameraArea, go) || (round && round->IsTopView)) return;
    Match().SetCameraInput(false);
}

void PanelInGame::SetVisibleButton(bool isVisible) {
    // While someone else is watched the own controls stay hidden, even if a caller asks for them.
    const bool visible = isVisible && m_WatchIndex < 0;
    for (const auto& button : {m_btnJump, m_btnAttack, m_btnSkill})
        Show(button, visible);
    // The pad follows the buttons, so hiding them also switches off movement by the pad.
    if (m_VirtualPad) m_VirtualPad->SetEnable(visible);
}

// The settings button follows the request alone, so unlike the action buttons it can be shown in
// watch mode.
void PanelInGame::SetActiveGameVisibleUI(bool isVisible) {
    SetVisibleButton(isVisible);
    Show(m_btnDisconnect, isVisible);
}

// Gives the pad's axes, each clamped to the range from -1 to 1, and both zero without a pad. The
// input hook set in OnIn asks with the last argument true, so reading the input is also what moves
// the direction arrows.
void PanelInGame::GetVirtualPadAxis(float& horizontal, float& vertical, bool show_notifycation) {
    horizontal = vertical = 0;
    if (m_VirtualPad) {
        horizontal = m_VirtualPad->Horizontal();
        vertical = m_VirtualPad->Vertical();
    }
    horizontal = std::clamp(horizontal, -1.0f, 1.0f);
    vertical = std::clamp(vertical, -1.0f, 1.0f);
    if (!show_notifycation) return;
    const PadHint hint = PadHintOf(horizontal, vertical);
    // At most one arrow matches the hint, and with no hint all four are hidden.
    Show(objVirtualPadRight, hint == PadHint::Right);
    Show(objVirtualPadLeft, hint == PadHint::Left);
    Show(objVirtualPadUp, hint == PadHint::Up);
    Show(objVirtualPadBottom, hint == PadHint::Bottom);
}

// ---- Per frame.

std::optional<HudPlayer> PanelInGame::Followed() const {
    // Looks the player up again by PID at each call, so a player who has left gives an empty
    // result instead of stale data.
    return m_TargetPlayer ? Match().Player(*m_TargetPlayer) : std::nullopt;
}

void PanelInGame::LateUpdate() {
    // Works in a fixed order: start sequence, choice of the target, then the widgets that show
    // that target. The target has to be settled before the widgets are drawn, or they would show
    // the previous player for one more frame.
    UIPopupPanel::LateUpdate();
    // Nothing is refreshed after the end of the round or before the simulation has a predicted
    // frame.
    if (m_isRoundEnd || !Match().HasPredictedFrame()) return;
    const std::optional<QGameplayState> state = Match().GamePlayState();
    if (state && !m_IsGameStart) {
        // Rounded up, so a figure stays for its whole second: 2.3 seconds left show 3, and 0.4
        // show 1. At zero the branch below starts the match.
        const int seconds = static_cast<int>(std::ceil(Match().StateTimer()));
        if (*state == QGameplayState::Warmup) {
            // Asked for on each frame of the warm-up, so a map layout that is not ready yet is
            // picked up on a later one.
            CreateMinimap();
        } else if (*state == QGameplayState::MatchStart && seconds >= 1) {
            // The same figure is passed on many frames in a row; SetStartTime lets through the
            // change.
            SetStartTime(seconds);
        } else if (*state >= QGameplayState::MatchStart) {
            // The time check is still -1 if no figure was shown, so a player who arrives after the
            // count-down does not hear the start sound.
            if (m_TimeCheck >= 0) Audio().PlayEffectClip(m_audioClipGameStart, false);
            SetVisibleButton(true);
            Show(m_btnDisconnect, true);
            // Sets the flag that closes this block, so the start steps run once per round.
            SetIngameStart(true);
            const RoundManager* round = RoundManager::Instance();
            // Comes after the buttons were shown, because watch mode hides them again.
            if (round && round->IsSpectate() && m_WatchIndex < 0) OnWatchActive(true);
        }
    }
    // Outside watch mode the HUD follows the own player as soon as the match knows one.
    if (m_WatchIndex < 0 && !m_TargetPlayer)
        if (const auto local = Match().LocalPlayer()) m_TargetPlayer = local->PID;
    std::optional<HudPlayer> target = Followed();
    if (m_WatchIndex >= 0) {
        const auto local = Match().LocalPlayer();
        const bool isLocal = target && local && target->PID == local->PID;
        // A watched player who left or is no longer active is replaced by the next one to the
        // right, and the target is read again so that the rest of this frame uses the new one. The
        // own player is exempt from the activity test.
        if (!target || (!target->IsActive && !isLocal)) {
            OnCameraChange(false);
            target = Followed();
        }
    }
    // An unknown state is passed as None, and the pin is then not switched on.
    UpdateFollowedPlayer(target, state.value_or(QGameplayState::None));
    GOU::SafeTextFormat(m_labelUserCount.Get(), "{0}/{1}", Match().CurrAlivePlayerCount(),
                        Match().RoomMaxUser());
    UpdateCoolTimes(target);
    UpdateSkillStatus(target);
    UpdateInteraction();
}

// Places the pin over the followed player's head and keeps the restricted-area overlay and its
// looping sound in step with that player.
void PanelInGame::UpdateFollowedPlayer(const std::optional<HudPlayer>& target, QGameplayState state) {
    if (!target) {
        Show(m_trPlayerPin, false);
        return;
    }
    if (target->IsShow) {
        // Before the match starts the pin is moved along but not shown by this line.
        if (state >= QGameplayState::MatchStart) Show(m_trPlayerPin, true);
        if (m_trPlayerPin) {
            // The point lies above the head by the pin height and is turned into UI coordinates;
            // its depth is set to zero to keep the pin in the HUD's plane.
            engine::Vector3 at =
                Match().WorldToUIPoint(target->UIHeadPos + engine::Vector3(0, kPinHeight, 0));
            at.z = 0;
            m_trPlayerPin->GetTransform()->SetPosition(at);
        }
    } else {
        Show(m_trPlayerPin, false);
    }
    // Without an agent it is not known where the player stands, so the loop must not go on
    // sounding.
    if (!target->agent) {
        Audio().StopGameSound(CommonDefine::SoundTypes::RestricedAreaDamage);
        return;
    }
    if (target->agent->IsInRestricedArea) {
        Show(m_objRestricedAreaDamage, true);
        // The sound loops, so it is started on entering and not on each frame inside. The flag
        // remembers the last frame: false to true starts the loop, true to false stops it.
        if (!isPlayerInRestricedArea)
            Audio().PlayGameSound(CommonDefine::SoundTypes::RestricedAreaDamage, true, 1);
        isPlayerInRestricedArea = true;
    } else {
        if (isPlayerInRestricedArea) Audio().StopGameSound(CommonDefine::SoundTypes::RestricedAreaDamage);
        isPlayerInRestricedArea = false;
        Show(m_objRestricedAreaDamage, false);
    }
    // A player who is dead or has failed no longer takes damage sounds, even where the body lies
    // inside the area.
    if (target->m_AgentState == sim::QAgentState::Die || target->m_AgentState == sim::QAgentState::Failed) {
        if (isPlayerInRestricedArea) Audio().StopGameSound(CommonDefine::SoundTypes::RestricedAreaDamage);
        isPlayerInRestricedArea = false;
    }
}

void PanelInGame::UpdateCoolTimes(const std::optional<HudPlayer>& target) {
    if (!target || !target->agent) {
        ShowWidget(m_sprAttackCoolTime, false);
        ShowWidget(m_sprSkillCoolTime, false);
        return;
    }
    // One drawing rule for both buttons. With 2.4 of 8 seconds left the fill is 0.3 and the label
    // shows 3, rounded up so that it does not read 0 while time remains.
    const auto show = [](const engine::Ref<ui::UISprite>& fill, const engine::Ref<ui::UILabel>& label,
                         float t, float base) {
        const bool running = t > 0;
        ShowWidget(fill, running);
        ShowWidget(label, running);
        if (!running) return;
        // A base of zero or less gives an empty fill instead of a division by zero.
        if (fill) fill->fillAmount(base > 0 ? t / base : 0);
        GOU::SafeText(label.Get(), std::to_string(static_cast<int>(std::ceil(t))));
    };
    show(m_sprAttackCoolTime, m_labelAttackCoolTime, target->agent->AttackCoolTime,
         CommonDefine::AttackCoolTime);
    // The attack uses a common length for everyone, while the skill brings its own base time with
    // the agent.
    show(m_sprSkillCoolTime, m_labelSkillCoolTime, target->agent->SkillCoolTime,
         target->agent->SkillBaseCoolTime);
}

// Shows exactly one of the three marks while there is an agent, and none without one. A passive
// skill has its own mark whatever its availability says.
void PanelInGame::UpdateSkillStatus(const std::optional<HudPlayer>& target) {
    if (!target || !target->agent) {
        Show(m_objSkillDisabled, false), Show(m_objSkillActive, false), Show(m_objSkillPassive, false);
        return;
    }
    if (IsPassiveSkill(target->agent->SkillType)) {
        Show(m_objSkillPassive, true), Show(m_objSkillActive, false), Show(m_objSkillDisabled, false);
        return;
    }
    Show(m_objSkillPassive, false);
    Show(m_objSkillActive, target->agent->IsSkillAvailable);
    Show(m_objSkillDisabled, !target->agent->IsSkillAvailable);
}

// ---- Count-down and start.

void PanelInGame::SetVisibleCameraAni(bool isVisible) {
    // Acts on false alone, when the camera animation is to be gone; true changes nothing. Showing
    // the count-down object here is what lets SetStartTime draw figures. OnOut calls this as well,
    // and the next InitUI hides what it brought up.
    if (isVisible) return;
    if (m_aniInit && m_aniInit->clip) m_aniInit->Play();
    if (m_aniStartSec && !m_aniStartSec->GetGameObject()->ActiveSelf()) {
        m_aniStartSec->GetGameObject()->SetActive(true);
        SetVisibleButton(true);
        Show(m_btnDisconnect, true);
        const RoundManager* round = RoundManager::Instance();
        // Comes after the buttons were shown, for watch mode takes them away again.
        if (round && round->IsSpectate() && m_WatchIndex < 0) OnWatchActive(true);
    }
    if (m_trPlayerPin && !m_trPlayerPin->ActiveSelf()) m_trPlayerPin->SetActive(true);
}

// Called on each frame of the count-down. The last figure is remembered, so its animation and
// sound play once per second, and nothing happens while the count-down object is hidden.
void PanelInGame::SetStartTime(int time) {
    if (!m_aniStartSec || !m_aniStartSec->GetGameObject()->ActiveSelf() || time == m_TimeCheck) return;
    m_TimeCheck = time;
    StartAniPlay(time);
}

// Draws one step of the start: 3, 2 and 1 show their figure with a tick, 0 shows the go sign. A
// larger number, such as 5, passes through without any effect.
void PanelInGame::StartAniPlay(int time) {
    const bool isSecond = time >= 1 && time <= 3;
    if (isSecond) Audio().PlayEffectClip(m_audioStartCount, false);
    if (time == 0) {
        for (const auto& figure : {m_objStart1, m_objStart2, m_objStart3})
            Show(figure, false);
        Show(m_objStartGo, true);
        Audio().PlaySound(CommonDefine::UISoundType::Ingame_Start);
        // A passive skill is announced at the go sign; for an active one this call shows no
        // notice.
        ActivateNoti(NotiCheckType::Passive);
        UtilCoroutine::PlayCoroutine(m_InGameStartGoCoroutine, InGameStartGoCoroutine(), this);
    } else if (isSecond) {
        Show(m_objStartGo, false);
    }
    // Wants both clip names, so a panel without the go clip does not play the seconds either.
    if (isSecond && m_aniStartSec && !m_aniClipStartSec.empty() && !m_aniClipStartGo.empty()) {
        // Stopped first, so the clip begins anew for each figure even if the last one has not
        // finished.
        m_aniStartSec->Stop();
        m_aniStartSec->Play(m_aniClipStartSec);
        // The figure of the current second; the clip only moves it.
        Show(m_objStart1, time == 1), Show(m_objStart2, time == 2), Show(m_objStart3, time == 3);
    }
}

// Plays the go clip to its end and then hides the whole count-down object. The reference is tested
// on each round of the wait because the object can disappear between frames.
engine::Routine PanelInGame::InGameStartGoCoroutine() {
    if (!m_aniStartSec || m_aniClipStartGo.empty()) co_return;
    m_aniStartSec->Stop();
    m_aniStartSec->Play(m_aniClipStartGo);
    while (m_aniStartSec && m_aniStartSec->IsPlaying())
        co_await engine::NextFrame();
    ShowWidget(m_aniStartSec, false);
}

void PanelInGame::HideStartTimeObj() {
    // No figure has a negative value, so the next one always counts as a change; LateUpdate also
    // reads this as a sign that no count-down was seen.
    m_TimeCheck = -1;
    ShowWidget(m_aniStartSec, false);
    for (const auto& go : {m_objStart1, m_objStart2, m_objStart3, m_objStartGo})
        Show(go, false);
    // A go animation that is still waiting would otherwise hide the count-down object of the
    // following round.
    UtilCoroutine::ClearCoroutine(m_InGameStartGoCoroutine, this);
}

// Called with true when the match begins. The flag is set first, then the minimap starts and the
// zero brings up the go sign through the same path as the figures.
void PanelInGame::SetIngameStart(bool isStart) {
    m_IsGameStart = isStart;
    if (!isStart) return;
    if (scriptMinimap) scriptMinimap->StartIngame();
    SetStartTime(0);
    Match().RefreshTargetLayerRoomID();
}

// ---- Skill.

void PanelInGame::SetSkillInfo() {
    // Cleared before the lookups, so a missing skill, icon widget or data row leaves the skill
    // button without effect.
    m_CurrSkillID = 0;
    const EquipItemManager* equip = EquipItemManager::Instance();
    const auto* skill = equip ? equip->GetEquipSkillInfo() : nullptr;
    if (!m_texSkillIcon || !skill) return;
    const auto row = DataManager::Instance().GetSkillRef(skill->SkillID);
    if (!row) return;
    m_CurrSkillID = static_cast<std::uint8_t>(skill->SkillID);
    m_texSkillIcon->mainTexture = VRAXAssets::AssetLoaderImage::TextureOf(
        VRAXAssets::ResourceManager::GetSkillIcon(row->IconAsset.value_or("")));
}

// Picks the notice that fits the followed player's skill. A passive skill is announced for the
// Passive and All checks; an active one that is not available asks for its condition in the Active
// and All checks. If the active skill is available, that notice is hidden instead. A dead player
// gets none.
void PanelInGame::ActivateNoti(NotiCheckType checkType) {
    const std::optional<HudPlayer> target = Followed();
    if (!target || !target->agent || target->agent->IsDied) return;
    NotiType type = NotiType::None;
    if (IsPassiveSkill(target->agent->SkillType)) {
        if (checkType != NotiCheckType::Active) type = NotiType::Passive;
    } else {
        Show(m_objSkillPassive, false);
        if (target->agent->IsSkillAvailable) {
            Show(m_objActiveSkillNoti, false);
        } else if (checkType != NotiCheckType::Passive) {
            type = NotiType::Active;
        }
    }
    if (type != NotiType::None) UtilCoroutine::PlayCoroutine(_activateNoti, NotiRoutine(type), this);
}

// Shows one notice and hides the other at once, since the template puts both in the same place.
// After the wait both are hidden.
engine::Routine PanelInGame::NotiRoutine(NotiType type) {
    if (type == NotiType::Passive) {
        GOU::SafeText(m_labelPassivSkillNoti.Get(), LocalizeUtility::Localize("SkillNotice_IsActive"));
        Replay(m_objPassiveSkillNoti);
        Show(m_objActiveSkillNoti, false);
    } else {
        GOU::SafeText(m_labelActiveSkillNoti.Get(),
                      LocalizeUtility::Localize("SkillNotice_RequireCondition"));
        Replay(m_objActiveSkillNoti);
        Show(m_objPassiveSkillNoti, false);
    }
    co_await engine::WaitForSeconds(kSkillNoticeSeconds);
    Show(m_objActiveSkillNoti, false);
    Show(m_objPassiveSkillNoti, false);
}

// ---- Notices.

void PanelInGame::ActivatePlayerDamageUI() {
    // The id is kept in a member, so the flash has a single slot however many hits arrive.
    UtilCoroutine::PlayCoroutine(_activatePlayerDamageUI, DamageRoutine(), this);
}

engine::Routine PanelInGame::DamageRoutine() {
    // A hit during a running flash makes the overlay appear anew.
    Replay(m_objPlayerDamage);
    co_await engine::WaitForSeconds(kDamageFlashSeconds);
    Show(m_objPlayerDamage, false);
}

void PanelInGame::ShowRestrictedArea() {
    // The sign and a looping warning sound start together. OnWarningSoundOff ends the sound and
    // leaves the sign, which InitUI hides.
    Show(m_objWarning, true);
    Audio().PlayEffectClip(m_audioClipWarning, true);
}

void PanelInGame::OnWarningSoundOff() {
    Audio().StopEffectClip(m_audioClipWarning);
}

// Waits for the game to be active, starts the ping check and then refreshes the label at a fixed
// interval. It has no end of its own after that.
engine::Routine PanelInGame::PingRoutine() {
    if (!m_labelPing) co_return;
    m_labelPing->text("");
    while (true) {
        const GamePlayManager* gameplay = GamePlayManager::Instance();
        if (gameplay && gameplay->IsActiveGame()) break;
        co_await engine::NextFrame();
    }
    Match().SetPingCheck();
    co_await engine::NextFrame();
    while (true) {
        // A zero ping or an empty text keeps the last reading on the label instead of blanking it.
        if (Match().Ping() > 0) {
            const std::string result = Match().PingResult();
            if (!result.empty()) GOU::SafeText(m_labelPing.Get(), result);
        }
        co_await engine::WaitForSeconds(kPingSeconds);
    }
}

void PanelInGame::OnEventTutorialEvent(sim::QTutorialEventType type) {
    using T = sim::QTutorialEventType;
    // Each tutorial event sets up the controls and the message for its stage; events without a
    // case change nothing here.
    switch (type) {
        case T::StartSetup:
        case T::StartPracticeMatch:
            // Hides all controls including the pad and then brings back the attack button, which
            // is the one needed at this stage.
            SetVisibleButton(false);
            Show(m_btnAttack, true);
            break;
        case T::TutorialFreezeBall:
            GOU::SafeText(m_labelTutorialMsg.Get(), LocalizeUtility::Localize("Tutorial_Desc1"));
            // The message and the pointer on the attack button appear together and are removed
            // together by the TutorialPlayBall event.
            Show(m_objTutorialMsg, true);
            Show(m_objTutorialAttackBtnIndicator, true);
            break;
        case T::TutorialPlayBall:
            Show(m_objTutorialMsg, false);
            Show(m_objTutorialAttackBtnIndicator, false);
            break;
        case T::StartFreeMatch:
            SetVisibleButton(true);
            // The free match gives back the controls except the skill, so this has to follow the
            // call that shows them all.
            Show(m_btnSkill, false);
            GOU::SafeText(m_labelTutorialMsg.Get(), LocalizeUtility::Localize("Tutorial_Desc2"));
            Show(m_objTutorialMsg, true);
            // Scheduled under the empty key, the one that OnOut cancels, so the message is not
            // touched after the HUD has gone.
            UtilityInvoker::Invoke(
                this, [this] { Show(m_objTutorialMsg, false); }, kTutorialMessageSeconds, "");
            break;
        default:
            break;
    }
}

// ---- Watch mode.

void PanelInGame::OnWatchActive(bool IsActive) {
    // Switches the watch widgets. On activation it also chooses a player and hides the own
    // controls; on deactivation the watch index keeps its value until InitUI resets it.
    Show(m_WatchGroup, IsActive);
    // A local player who has succeeded gets no exit button while watching.
    Show(m_btnExit, IsActive && !Match().IsLocalPlayerSuccess());
    if (!IsActive) return;
    // From an index of -1 a step to the left wraps round, so watching begins with the last
    // candidate.
    OnCameraChange(true);
    SetVisibleButton(false);
}

void PanelInGame::OnCameraChange(bool isLeft) {
    // Moves the view to the next living player on one side. The candidates are gathered anew at
    // each call, without monsters and without the dead or failed, so the index is a place in this
    // fresh list and not tied to a person. The chosen player is remembered by PID instead.
    std::vector<HudPlayer> candidates;
    for (HudPlayer& player : Match().ListPlayers())
        if (player.CurrentAgentType != sim::QAgentType::Monster && !player.IsDie && !player.IsFailed)
            candidates.push_back(std::move(player));
    if (candidates.empty()) return;
    const int count = static_cast<int>(candidates.size());
    // Steps by one and wraps at both ends. With three candidates, right from 2 gives 0, left from
    // 0 gives 2, and from the initial -1 right gives 0 and left gives 2.
    const auto step = [&](int index) {
        index += isLeft ? -1 : 1;
        if (index < 0) index = count - 1;
        if (index >= count) index = 0;
        return index;
    };
    const std::optional<HudPlayer> local = Match().LocalPlayer();
    const sim::EntityRef localEntity = local ? local->Entity : sim::EntityRef{};
    // The first place tried marks the end of the search: coming back to it means that everyone was
    // looked at.
    const int first = step(m_WatchIndex);
    m_WatchIndex = first;
    while (true) {
        const HudPlayer& candidate = candidates[static_cast<std::size_t>(m_WatchIndex)];
        // The own player is passed over, as is anyone whose agent is not in the Alive state.
        if (!(candidate.Entity == localEntity) && candidate.m_AgentState == sim::QAgentState::Alive) break;
        m_WatchIndex = step(m_WatchIndex);
        if (m_WatchIndex == first) return;  // a full circle without anyone to follow
    }
    const HudPlayer& chosen = candidates[static_cast<std::size_t>(m_WatchIndex)];
    m_TargetPlayer = chosen.PID;
    Match().SetCameraTarget(chosen.PID);
    if (scriptMinimap) scriptMinimap->ResetHistory(local && chosen.PID == local->PID);
    // A bot's nickname is a localization key, while a real player's name is shown as it is.
    GOU::SafeText(m_WatchTargetNickName.Get(),
                  chosen.IsBot ? LocalizeUtility::Localize(chosen.NickName) : chosen.NickName);
    if (m_aniWatchChangeTarget && m_aniWatchChangeTarget->clip) {
        // Stopped first, so that quick switching restarts the animation each time.
        m_aniWatchChangeTarget->Stop();
        m_aniWatchChangeTarget->Play();
    }
}

// ---- Interaction.

void PanelInGame::SetInteractionBtn(bool viewObj, bool viewDropItem, bool isForce) {
    // Called on each frame, so a button is switched when its wish differs from the remembered one.
    // The force flag skips the comparison, which ClearUI needs because the remembered state may
    // not match the widgets at that point.
    if (isForce || viewObj != m_ViewInteractionObj) {
        Show(m_btnInteraction, viewObj);
        m_ViewInteractionObj = viewObj;
    }
    if (isForce || viewDropItem != m_ViewInteractionDropItem) {
        Show(m_btnInteractionItem, viewDropItem);
        m_ViewInteractionDropItem = viewDropItem;
    }
    // The shown buttons close up, so a single one does not stand beside a gap.
    if (m_gridBtn) {
        m_gridBtn->SetEnabled(true);
        m_gridBtn->Reposition();
    }
    // The progress bar sits 20 units higher while player names are shown.
    if (m_objInteractionGroup)
        m_objInteractionGroup->GetTransform()->SetLocalPosition(
            {0, CommonDefine::IsPlayerNickActive() ? 100.0f : 80.0f, 0});
}

// Both buttons go away in either case. The flag then decides what UpdateInteraction does: true
// draws the progress, false brings the buttons back when the agent can use something.
void PanelInGame::SetInteraction(bool isActive) {
    SetInteractionBtn(false, false, false);
    Show(m_objInteractionGroup, isActive);
    m_IsInteractiveStart = isActive;
}

// Opens the progress bar and finds how long the interaction takes. Teleporting uses the door's
// opening time, other kinds are looked up by type and target, and an unknown length counts as 1
// second.
void PanelInGame::ActiveInteraction(sim::QInteractionType type, sim::EntityRef targetEntity) {
    SetInteraction(true);
    if (m_progressInteraction) m_progressInteraction->fillAmount(1);
    m_MaxValue = 1;
    if (!Match().HasPredictedFrame()) return;
    if (type == sim::QInteractionType::TeleportRoom) {
        m_MaxValue = Match().DoorOpenTime();
    } else if (const auto time = Match().InteractionTargetTime(type, targetEntity)) {
        m_MaxValue = *time;
    }
    // A zero length would divide the progress by zero; such an interaction ends at once anyway.
    if (!(m_MaxValue > 0)) m_MaxValue = 1;
}

// Runs in one of two modes. During an interaction it draws the progress; otherwise it shows the
// buttons and the pick-up list that the local agent allows. It reads the local player, not the
// followed one.
void PanelInGame::UpdateInteraction() {
    if (m_IsInteractiveStart) {
        const auto local = Match().LocalPlayer();
        if (!m_progressInteraction || !local || !local->agent) return;
        const float t = local->agent->InteractionTime;
        // A negative time leaves the bar and its label as they were.
        if (t < 0) return;
        // The agent's time is taken as what is left of the length. With a length of 4 and 1 left,
        // the bar is at 0.75 and the label shows 3.0.
        m_progressInteraction->fillAmount((m_MaxValue - t) / m_MaxValue);
        GOU::SafeText(m_labelInteraction.Get(),
                      LocalizeUtility::LocalizeFormat("PublicTimeS",
                                                      Utility::SafeStringFormat("{0:0.0}", m_MaxValue - t)));
        return;
    }
    const auto local = Match().LocalPlayer();
    if (local && local->IsActive && local->agent) {
        SetInteractionBtn(local->agent->ViewInteractionObject, local->agent->ViewInteractionItem, false);
        UpdatePickUpItemList(local->agent);
    } else {
        // A player who is missing, inactive or without an agent can use nothing, so the buttons
        // and the list are removed.
        SetInteractionBtn(false, false, false);
        HidePickUpItemList();
    }
}

// Shows one slot per item within reach and keeps the slots between calls. With two slots and three
// items a third is created; if one item remains later, the other two slots are hidden and wait for
// reuse.
void PanelInGame::UpdatePickUpItemList(const std::optional<HudPlayer::Agent>& agent) {
    if (!agent || !agent->ViewInteractionItemList) {
        HidePickUpItemList();
        return;
    }
    // The list is wanted but its content is not known, so what is shown stays.
    if (!agent->InteractionItems) return;
    const std::vector<std::int16_t>& items = *agent->InteractionItems;
    for (std::size_t i = 0; i < items.size(); ++i) {
        UIInGameItemEquipSlot* slot = i < m_SlotList.size() ? m_SlotList[i].Get() : nullptr;
        if (!slot) {
            // A slot that was lost from the middle of the list is skipped and not replaced,
            // because appending a new one would give it the wrong position.
            if (i < m_SlotList.size() || !m_ScrollContents || !m_ItemGrid) continue;
            slot = UIUtility::CreateObject<UIInGameItemEquipSlot>(m_ScrollContents.Get(),
                                                                  m_ItemGrid->GetTransform());
            if (!slot) continue;
            m_SlotList.emplace_back(slot);
        }
        char name[24];
        // Padded to two digits, so the names sort in list order: "02_Slot" comes before "10_Slot".
        std::snprintf(name, sizeof name, "%02d_Slot", static_cast<int>(i));
        slot->GetGameObject()->SetName(name);
        slot->GetGameObject()->SetActive(true);
        slot->InitItem(items[i]);
    }
    // Slots beyond the last item still hold earlier content and are hidden.
    for (std::size_t i = items.size(); i < m_SlotList.size(); ++i)
        if (m_SlotList[i]) m_SlotList[i]->GetGameObject()->SetActive(false);
    Show(m_objItemPopup, !items.empty());
    if (m_ItemGrid) {
        // The grid is laid out after the slots were switched and is off while there is nothing to
        // show.
        m_ItemGrid->SetEnabled(!items.empty());
        if (!items.empty()) m_ItemGrid->Reposition();
    }
}

void PanelInGame::HidePickUpItemList() {
    for (const auto& slot : m_SlotList)
        if (slot) ShowWidget(slot, false);
    Show(m_objItemPopup, false);
    if (m_ItemGrid) m_ItemGrid->SetEnabled(false);
}

// Tells the player what an item changed, one notice per stat. Unknown items and changes without
// any effect leave the notices that are already on screen.
void PanelInGame::OnItemChangeComplete(std::int16_t itemvalue, RunPlayer* /*_runPlayer*/,
                                       const sim::ItemEffectGroup& previousData,
                                       const sim::ItemEffectGroup& newData,
                                       lockstep::EntityRef /*playerEntitiy*/) {
    IHudMatchSource& source = IHudMatchSource::Get();
    const auto* item = source.GetIngameItem(itemvalue);
    if (!item || !source.GetInGameItemData(item->ID)) return;
    const std::vector<ChangedItemData> changes = GetChangedList(previousData, newData);
    if (changes.empty()) return;
    // Clears the last set first. The loop below reuses a notice only if it is hidden, so without
    // this step new ones would be created although old ones exist.
    for (const auto& noti : m_notiSlotList)
        if (noti) ShowWidget(noti, false);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        UIInGameItemValueNoti* noti = i < m_notiSlotList.size() ? m_notiSlotList[i].Get() : nullptr;
        if (noti && !noti->GetGameObject()->ActiveSelf()) {
            noti->SetData(&changes[i]);
            noti->GetTransform()->SetLocalScale(engine::Vector3::One());
        } else {
            // Without the model or the grid no further notice can be made, so the whole loop ends;
            // a single failed copy is just skipped.
            if (!m_ItemValueNotiBase || !m_ItemValueNotiGrid) return;
            noti = UIUtility::CreateObject<UIInGameItemValueNoti>(m_ItemValueNotiBase->GetGameObject(),
                                                                  m_ItemValueNotiGrid->GetTransform());
            if (!noti) continue;
            noti->GetTransform()->SetLocalScale(engine::Vector3::One());
            noti->SetData(&changes[i]);
            // Appended for later use, so the pool grows to the largest number of changes seen at
            // once.
            m_notiSlotList.emplace_back(noti);
        }
        noti->GetGameObject()->SetActive(true);
        UtilCoroutine::PlayCoroutine(m_ItemEquipChangeCoroutine, RepositionNotiGrid(), this);
    }
}

// One frame passes between showing the notices and arranging them.
engine::Routine PanelInGame::RepositionNotiGrid() {
    co_await engine::NextFrame();
    if (m_ItemValueNotiGrid) m_ItemValueNotiGrid->Reposition();
}

// Compares the effects before and after and gives signed differences. Health going from a current
// value of 50 to 70 gives +20, a stat with value 5 that is gone gives -5, and one that is new
// gives its own value. Unchanged stats do not appear.
std::vector<PanelInGame::ChangedItemData> PanelInGame::GetChangedList(
    const sim::ItemEffectGroup& previousData, const sim::ItemEffectGroup& newData) {
    using Type = sim::QItemTargetValueType;
    // Health changes are read off the current value, every other stat off the item's own value.
    const auto compared = [](const sim::ItemEffect& e) {
        return e.type == Type::HP ? e.CurrItemValue1 : e.Value1;
    };
    const auto hasType = [](const sim::ItemEffectGroup& group, Type type) {
        return std::any_of(group.groupArray.begin(), group.groupArray.end(),
                           [type](const sim::ItemEffect& e) { return e.type == type; });
    };
    std::vector<ChangedItemData> changes;
    for (const sim::ItemEffect& e : newData.groupArray) {
        if (e.type == Type::None) continue;
        if (!hasType(previousData, e.type)) {
            // For a type that was not there before, the item's own value is reported, for health
            // as well.
            changes.push_back({e.type, e.Value1});
            continue;
        }
        for (const sim::ItemEffect& p : previousData.groupArray)
            if (p.type == e.type && compared(p) != compared(e)) {
                changes.push_back({e.type, compared(e) - compared(p)});
                // Stops at the first earlier effect of the same type with another value, so one
                // new effect gives at most one change.
                break;
            }
    }
    // Types that disappeared are reported as a loss, hence the minus sign.
    for (const sim::ItemEffect& p : previousData.groupArray)
        if (p.type != Type::None && !hasType(newData, p.type)) changes.push_back({p.type, -compared(p)});
    return changes;
}

// Hides the pick-up slot and the notice that serve as models for copies, then removes what is left
// of lists, buttons and progress.
void PanelInGame::ClearUI() {
    Show(m_ScrollContents, false);
    ShowWidget(m_ItemValueNotiBase, false);
    HidePickUpItemList();
    // Forced, so the widgets and the remembered flags agree afterwards whatever state the last
    // round left.
    SetInteractionBtn(false, false, true);
    SetInteraction(false);
    UtilCoroutine::ClearCoroutine(m_ItemEquipChangeCoroutine, this);
    for (const auto& noti : m_notiSlotList)
        if (noti) ShowWidget(noti, false);
}

// ---- Round end and result.

void PanelInGame::SetEndGame(bool isGameLeave) {
    // The first call wins and later ones return, so the closing runs once per round. The flag also
    // stops LateUpdate from changing the HUD underneath it.
    if (m_isRoundEnd) return;
    m_isRoundEnd = true;
    UtilCoroutine::PlayCoroutine(m_RoundEndCoroutine, RoundEndCoroutine(isGameLeave), this);
}

void PanelInGame::SetRoundEnd(bool /*isEnd*/) {
    // The argument is ignored: each call ends the round, as one that was not left early.
    SetEndGame(false);
}

// Plays the closing in sequence: the own result, the round-over sign, the black circle and then
// the move to the result phase. Each part waits for the one before it.
engine::Routine PanelInGame::RoundEndCoroutine(bool isGameLeave) {
    UIPopupPanelManager* manager = UIPopupPanelManager::Instance();
    // Touches are blocked for the closing unless an error popup is showing, which the player has
    // to be able to answer.
    if (manager && !manager->IsNotiPopupError()) manager->OpenTouchDefence(0);
    if (manager) manager->CloseIngameUIPopup();
    OnWatchActive(false);
    const RoundManager* round = RoundManager::Instance();
    const auto local = Match().LocalPlayer();
    // A player still active at the end has made it and gets the success sign; spectators and
    // players who are out do not.
    if (!(round && round->IsSpectate()) && local && local->IsActive) {
        SetRonudResult(true, false, 0);
        co_await engine::NextFrame();
    }
    // Waits for whichever result sign is showing, including one that started before the round
    // ended, and hides it before the next part.
    for (engine::Animation* ani : {m_aniSuccess.Get(), m_aniFailed.Get()}) {
        if (!ani || !ani->GetGameObject()->ActiveSelf()) continue;
        while (ani->IsPlaying())
            co_await engine::NextFrame();
        ani->GetGameObject()->SetActive(false);
    }
    // Someone who leaves the game does not see the round-over sign.
    if (!isGameLeave && m_aniRoundOver && m_aniRoundOver->clip) {
        Audio().PlayEffectClip(m_audioClipRoundEnd, false);
        m_aniRoundOver->GetGameObject()->SetActive(true);
        co_await engine::WaitForSeconds(m_aniRoundOver->clip->length);
    }
    if (m_aniBlackCircle && m_aniBlackCircle->clip) {
        m_aniBlackCircle->GetGameObject()->SetActive(true);
        // Waits a little longer than the clip: the template's half second becomes 0.7 seconds.
        co_await engine::WaitForSeconds(m_aniBlackCircle->clip->length + 0.2f);
    }
    // The manager is fetched again, because the one from the start may have gone during the waits.
    manager = UIPopupPanelManager::Instance();
    if (manager && manager->IsNotiPopupError()) {
        // The routine clears its own id on both ways out. With an error popup open it ends here
        // and does not change the phase.
        m_RoundEndCoroutine = 0;
        co_return;
    }
    // The result can arrive later than the animations end, so this waits for it without a limit.
    while (!(RoundManager::Instance() && RoundManager::Instance()->IsEndGameResult()))
        co_await engine::NextFrame();
    m_RoundEndCoroutine = 0;
    if (PhaseManager* phases = PhaseManager::Instance()) phases->MovePhaseInGameResult(true, true, true);
}

void PanelInGame::SetRonudResult(bool isSuccess, bool isWatch, std::uint8_t currAliveCount) {
    // With fewer than two players left the result is a success whatever the caller says. Not
    // successful with 5 alive shows the failed sign, with 1 alive the success sign; the closing
    // routine passes 0 and so always gets success.
    const bool success = currAliveCount < 2 || isSuccess;
    ShowWidget(m_aniSuccess, success);
    ShowWidget(m_aniFailed, !success);
    Audio().PlaySound(success ? CommonDefine::UISoundType::Ingame_Winner
                              : CommonDefine::UISoundType::Ingame_Failed);
    // For a player who goes on to watch, a routine clears the sign and opens watch mode.
    if (isWatch)
        UtilCoroutine::PlayCoroutine(m_RoundResultCoroutine,
                                     RoundResultRoutine(success ? m_aniSuccess.Get() : m_aniFailed.Get()),
                                     this);
}

// Lets the sign play out, waits one more second and then switches to watching; without a sign the
// second still passes.
engine::Routine PanelInGame::RoundResultRoutine(engine::Animation* ani) {
    if (ani) {
        ani->GetGameObject()->SetActive(true);
        while (ani->IsPlaying())
            co_await engine::NextFrame();
        ani->GetGameObject()->SetActive(false);
    }
    co_await engine::WaitForSeconds(1);
    OnWatchActive(true);
}

// ---- Death feed.

void PanelInGame::HideResultView() {
    for (const auto& slot : m_listResultView)
        if (slot) slot->InitData();
}

// Makes room at the top of the feed and gives the index of a free slot, or -1. Each entry moves
// down one place: with four places, one at 2 slides to 3, and one at 3 is cleared. The call
// therefore shifts the feed as a side effect and belongs right before a new entry.
int PanelInGame::GetNextResultSlot() {
    const int n = static_cast<int>(m_listResultViewPos.size());
    int result = -1;
    for (std::size_t i = 0; i < m_listResultView.size(); ++i) {
        UIViewResultSlot* slot = m_listResultView[i].Get();
        if (!slot) continue;
        if (!slot->IsEmpty()) {
            const int index = slot->MoveIndex() + 1;
            slot->MoveIndex(index);
            if (index < n)
                slot->SetDestPos(m_listResultViewPos[static_cast<std::size_t>(index)]);
            else
                slot->InitData();
        }
        // Tested after the move, so a slot that has just been cleared can be handed out in the
        // same call.
        if (result < 0 && slot->IsEmpty()) result = static_cast<int>(i);
    }
    return result;
}

void PanelInGame::ShowResult(std::int64_t pid, EActionType type, const std::string& value) {
    // The feed reports deaths and nothing else; other actions return before any entry is shifted.
    if (type != EActionType::Died || m_listResultViewPos.empty()) return;
    const std::optional<HudPlayer> player = Match().Player(pid);
    // Monsters and players the match no longer knows get no entry.
    if (!player || player->CurrentAgentType == sim::QAgentType::Monster) return;
    const int free = GetNextResultSlot();
    if (free < 0) return;
    UIViewResultSlot* slot = m_listResultView[static_cast<std::size_t>(free)].Get();
    const std::string name = player->IsBot ? LocalizeUtility::Localize(player->NickName) : player->NickName;
    slot->GetGameObject()->SetActive(true);
    // Stays 0 if the text does not begin with a number; "12" gives 12.
    int number = 0;
    (void)std::sscanf(value.c_str(), "%d", &number);
    // The new entry takes the first place, from which later ones will push it down.
    slot->ShowResult(pid, name, type, number, 0, kFeedSeconds, m_listResultViewPos.front());
}

// ---- Name labels and HP bars.

void PanelInGame::HideNickName() {
    // Forgets which label belongs to whom and returns the labels to white, so a colour from the
    // last round does not carry over.
    m_dicPlayerNickName.clear();
    for (const auto& label : m_labelPlayerNickName) {
        if (!label) continue;
        ShowWidget(label, false);
        label->color = engine::Color(1, 1, 1, 1);
    }
}

void PanelInGame::OnPlayerEntityDestroyed(std::int64_t pid) {
    // The label is hidden before its entry goes, as the entry is what leads to it.
    const auto it = m_dicPlayerNickName.find(pid);
    if (it == m_dicPlayerNickName.end()) return;
    ShowWidget(it->second.Label, false);
    m_dicPlayerNickName.erase(it);
}

void PanelInGame::SetPlayerNickNameActive() {
    const bool shown = CommonDefine::IsPlayerNickActive();
    for (const auto& bar : m_ListPlayerHpBar)
        if (bar) bar->UpdateNickNameOnOff(shown);
}

// Empties the existing bars first and then assigns them again from the current players, so bars of
// the last round are reused.
void PanelInGame::InitHpBar() {
    const bool showName = CommonDefine::IsPlayerNickActive();
    ShowWidget(m_PlayerHP, false);
    for (const auto& bar : m_ListPlayerHpBar)
        if (bar) bar->InitData(showName);
    for (RunPlayerBase* player : IHudMatchSource::Get().ListPlayers())
        OnAddPlayerHPBar(player);
}

// Gives a player a bar, trying three ways in order: the bar that already has this PID, then an
// empty one, then a new copy of the first. A player who is reported twice therefore keeps one bar.
void PanelInGame::OnAddPlayerHPBar(RunPlayerBase* _runPlayer) {
    if (!_runPlayer) return;
    const bool showName = CommonDefine::IsPlayerNickActive();
    // The bar from the template becomes the first of the list and the model for the rest, so
    // without it there are no bars at all.
    if (m_ListPlayerHpBar.empty() && m_PlayerHP) {
        m_PlayerHP->InitData(showName);
        m_ListPlayerHpBar.push_back(m_PlayerHP);
    }
    if (m_ListPlayerHpBar.empty() || !m_ListPlayerHpBar.front()) return;
    UIInGameHPBar* chosen = nullptr;
    for (const auto& bar : m_ListPlayerHpBar)
        if (bar && bar->PID() == _runPlayer->PID()) {
            chosen = bar.Get();
            break;
        }
    if (!chosen)
        for (const auto& bar : m_ListPlayerHpBar)
            if (bar && bar->IsEmpty()) {
                chosen = bar.Get();
                break;
            }
    if (!chosen) {
        UIInGameHPBar* first = m_ListPlayerHpBar.front().Get();
        engine::Transform* parent = first->GetTransform()->Parent();
        // The copy goes under the same parent as the model.
        chosen = UIUtility::CreateObject<UIInGameHPBar>(first->GetGameObject(), parent);
        if (!chosen) return;
        // Prepared before it joins the list and gets its player, like the bars that were there
        // from the start.
        chosen->InitData(showName);
        m_ListPlayerHpBar.emplace_back(chosen);
    }
    chosen->GetGameObject()->SetActive(true);
    chosen->SetTargetPlayer(_runPlayer);
}

// A hit updates the health, while any other change goes through the item path. A player without a
// bar is ignored.
void PanelInGame::OnHPChange(RunPlayerBase* _runPlayer, bool isHit) {
    if (!_runPlayer) return;
    for (const auto& bar : m_ListPlayerHpBar) {
        if (!bar || bar->PID() != _runPlayer->PID()) continue;
        if (isHit)
            bar->SetPlayerHP();
        else
            bar->OnItemChange();
        return;
    }
}

void PanelInGame::OnAddPlayerHPBar(RunPlayer* runplayer) {
    // The cast selects the overload for the base class; without it the method would call itself.
    OnAddPlayerHPBar(static_cast<RunPlayerBase*>(runplayer));
}

void PanelInGame::OnHPChange(RunPlayer* runplayer, bool isHit) {
    OnHPChange(static_cast<RunPlayerBase*>(runplayer), isHit);
}

// ---- Minimap.

void PanelInGame::CreateMinimap() {
    // Builds the minimap from the match's layout. It is called on each warm-up frame and returns
    // if the layout is missing or Create answers false, so the icons below follow a successful
    // creation.
    if (!scriptMinimap) return;
    const std::optional<HudMapLayout> layout = Match().MapLayout();
    if (!layout || !scriptMinimap->Create(layout->Rooms, layout->RoomSide, layout->CalculateRate)) return;
    // Starts the search for the player's first room; it is scheduled under a key so that a later
    // room change can cancel it.
    UtilityInvoker::Invoke(
        this, [this] { IvkUpdateMinimapCurrRoom(); }, 0, kIvkUpdateMinimapCurrRoom);
    // Monsters are put on the map only if the setting is at least 1, and only those that have a
    // RunPlayer in the scene.
    if (IHudMatchSource::Get().GetCommonConfigInt("IsShowMonsterOnMap") >= 1)
        for (const HudPlayer& player : Match().ListPlayers())
            if (player.CurrentAgentType == sim::QAgentType::Monster && player.agent &&
                IHudMatchSource::Get().GetRunPlayer(player.PID))
                AddObjects_Monster(player.RoomID, player.MonsterID);
    if (IHudMatchSource::Get().GetCommonConfigInt("IsShowChestOnMap") >= 1)
        for (const HudChest& chest : Match().Chests())
            AddObjects_Chest(chest.RoomID, chest.ChestID);
}

// Schedules itself again until the local player has an agent, then marks the room once and stops.
void PanelInGame::IvkUpdateMinimapCurrRoom() {
    const std::optional<HudPlayer> local = Match().HasPredictedFrame() ? Match().LocalPlayer() : std::nullopt;
    if (local && local->agent) {
        UpdateCurrRoom(local->RoomID, IHudMatchSource::Get().GetRunPlayer(local->PID));
        return;
    }
    UtilityInvoker::Invoke(
        this, [this] { IvkUpdateMinimapCurrRoom(); }, 0, kIvkUpdateMinimapCurrRoom);
}

void PanelInGame::SetUpdateCurrRoom(std::uint8_t roomID, RunPlayer* target_player) {
    // A reported room is newer than the pending first lookup, which could otherwise overwrite it
    // afterwards.
    UtilityInvoker::CancelInvoke(this, kIvkUpdateMinimapCurrRoom);
    UpdateCurrRoom(roomID, static_cast<RunPlayerBase*>(target_player));
}

void PanelInGame::UpdateCurrRoom(std::uint8_t roomID, RunPlayerBase* target_player) {
    if (scriptMinimap) scriptMinimap->UpdateCurrRoom(roomID, target_player);
}

void PanelInGame::AddObjects_Monster(std::uint8_t roomID, std::int32_t monsterID) {
    if (scriptMinimap) scriptMinimap->AddObjectIcon_Monster(roomID, monsterID);
}

void PanelInGame::AddObjects_Chest(std::uint8_t roomID, std::int32_t chestID) {
    if (scriptMinimap) scriptMinimap->AddObjectIcon_Chest(roomID, chestID);
}

// ---- Template.

namespace {

// Makes a hidden box with one clip that carries a name and a length. The length is what the
// closing routine waits for, so it sets the pace even though the clip moves nothing here.
engine::Animation* AnimatedBox(engine::GameObject& root, const std::string& name, engine::Vector3 at, int w,
                               int h, int depth, engine::Color color, float length) {
    engine::GameObject* go = ui::build::Child(root, name, at);
    menu::Box(*go, "Box", {0, 0, 0}, w, h, depth, color);
    auto* ani = go->AddComponent<engine::Animation>();
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    clip->length = length;
    ani->AddClip(clip, name);
    ani->clip = clip;
    go->SetActive(false);
    return ani;
}

// A cool-time fill with its seconds over a button.
void CoolTime(engine::GameObject& button, int size) {
    // The depths stack the button: the shade at 12 covers the skill icon at 11, and the seconds at
    // 13 stay readable above both. Both parts are hidden until a cool time runs.
    ui::UISprite* fill = menu::Box(button, "CoolTime", {0, 0, 0}, size, size, 12, kShade);
    fill->type = ui::UISprite::Type::Filled;
    fill->GetGameObject()->SetActive(false);
    ui::build::Label(button, "CoolTimeLabel", {0, 0, 0}, size, 40, 13)->GetGameObject()->SetActive(false);
}

}  // namespace

// Builds the widget tree that Awake searches. The names are the link between the two, so a child
// renamed here has to be renamed in the paths there; parts that appear later in a match start
// hidden.
void PanelInGame::BuildTemplate(engine::GameObject& root) {
    ui::build::Panel(root, 0);
    // The camera area lies under everything else and takes the drags that turn the camera.
    engine::GameObject* area = ui::build::Child(root, "CameraArea", {320, 0, 0});
    // Set at x 320 and 640 wide, it covers the right side and leaves the left to the movement pad.
    ui::build::Collider(*area, 640, 720);
    ui::build::Label(root, "Ping", {-560, 330, 0}, 140, 30, 5);
    ui::build::Label(root, "UserCount", {0, 330, 0}, 140, 36, 5);
    ui::build::Label(root, "BallSpeed", {0, 290, 0}, 140, 30, 5);
    engine::GameObject* jump = menu::Button(root, "BtnJump", {540, -150, 0}, 120, 120, 10, kJump, "");
    (void)jump;
    engine::GameObject* attack = menu::Button(root, "BtnAttack", {400, -260, 0}, 140, 140, 10, kAttack, "");
    CoolTime(*attack, 140);
    engine::GameObject* pointer = ui::build::Child(*attack, "TutorialPointer");
    menu::Box(*pointer, "Box", {0, 100, 0}, 40, 40, 14, kPin);
    pointer->SetActive(false);
    engine::GameObject* skill = menu::Button(root, "BtnSkill", {560, -290, 0}, 110, 110, 10, kSkill, "");
    engine::GameObject* icon = ui::build::Child(*skill, "Icon");
    auto* iconTexture = icon->AddComponent<ui::UITexture>();
    iconTexture->width = 90, iconTexture->height = 90, iconTexture->depth = 11;
    CoolTime(*skill, 110);
    // The three marks share one spot above the button, since UpdateSkillStatus shows one at a
    // time.
    for (const char* mark : {"Disabled", "Active", "Passive"}) {
        engine::GameObject* m = ui::build::Child(*skill, mark, {0, 45, 0});
        menu::Box(*m, "Box", {0, 0, 0}, 20, 20, 14,
                  std::string_view(mark) == "Active"    ? kInteractItem
                  : std::string_view(mark) == "Passive" ? kInteract
                                                        : kShade);
        m->SetActive(false);
    }
    menu::Button(root, "BtnDisconnect", {580, 320, 0}, 70, 50, 10, kSettings, "");
    engine::GameObject* pin = ui::build::Child(root, "PlayerPin");
    menu::Box(*pin, "Box", {0, 0, 0}, 24, 24, 6, kPin);
    pin->SetActive(false);
    // Centred on the same point as the pad, with the arrows 90 units out on each side.
    engine::GameObject* hints = ui::build::Child(root, "PadHints", {-460, -220, 0});
    const std::pair<const char*, engine::Vector3> arrows[] = {
        {"Up", {0, 90, 0}}, {"Right", {90, 0, 0}}, {"Bottom", {0, -90, 0}}, {"Left", {-90, 0, 0}}};
    for (const auto& [name, at] : arrows) {
        engine::GameObject* hint = ui::build::Child(*hints, name, at);
        menu::Box(*hint, "Box", {0, 0, 0}, 30, 30, 6, kPin);
        hint->SetActive(false);
    }
    engine::GameObject* padObject = ui::build::Child(root, "VirtualPad", {-460, -220, 0});
    menu::Box(*padObject, "Base", {0, 0, 0}, 160, 160, 4, kShade);
    // A press anywhere in the area brings the pad under the finger; the knob follows the drag.
    engine::GameObject* padArea = ui::build::Child(*padObject, "Area");
    ui::build::Collider(*padArea, 320, 320);
    engine::GameObject* padRest = ui::build::Child(*padObject, "Pad");
    engine::GameObject* knob = ui::build::Child(*padRest, "Center");
    menu::Box(*knob, "Knob", {0, 0, 0}, 60, 60, 5, kPin);
    ui::build::Collider(*knob, 80, 80);
    auto* pad = padObject->AddComponent<UIMoveVirtualPad>();
    // The pad gets its parts by reference here and not by name.
    pad->m_objArea = padArea;
    pad->m_btnJoystick = knob;
    pad->m_trPad = padRest->GetTransform();
    pad->m_trCenter = knob->GetTransform();
    padObject->SetActive(false);
    engine::GameObject* friendly = ui::build::Child(root, "FriendlyMatch");
    menu::Button(*friendly, "BtnPlayerList", {-560, 260, 0}, 70, 50, 10, kSettings, "");
    friendly->SetActive(false);
    engine::GameObject* watch = ui::build::Child(root, "Watch", {0, -250, 0});
    menu::PlainLabel(*watch, "NickName", {0, 0, 0}, 300, 40, 11);
    menu::Button(*watch, "Left", {-220, 0, 0}, 80, 80, 10, kSettings, "<");
    menu::Button(*watch, "Right", {220, 0, 0}, 80, 80, 10, kSettings, ">");
    watch->SetActive(false);
    menu::Button(root, "BtnExit", {580, 250, 0}, 90, 50, 10, kExit, "")->SetActive(false);
    // The interaction buttons side by side, the shown ones from the left.
    engine::GameObject* interaction = ui::build::Child(root, "Interaction", {-70, -120, 0});
    auto* buttonGrid = interaction->AddComponent<MenuGrid>();
    buttonGrid->arrangement = MenuGrid::Arrangement::Horizontal;
    // The same 140 units separate the two buttons at their starting places below.
    buttonGrid->cellWidth = 140;
    menu::Button(*interaction, "BtnInteraction", {0, 0, 0}, 110, 70, 10, kInteract, "")->SetActive(false);
    menu::Button(*interaction, "BtnInteractionItem", {140, 0, 0}, 110, 70, 10, kInteractItem, "")
        ->SetActive(false);
    // The pick-up list: one entry per item within reach, copied from the hidden slot.
    engine::GameObject* itemPopup = ui::build::Child(root, "ItemPopup", {-130, -20, 0});
    menu::Box(*itemPopup, "Back", {130, 0, 0}, 360, 110, 8, kShade);
    engine::GameObject* itemGrid = ui::build::Child(*itemPopup, "Grid");
    auto* itemLayout = itemGrid->AddComponent<MenuGrid>();
    itemLayout->arrangement = MenuGrid::Arrangement::Horizontal;
    itemLayout->cellWidth = 90;
    // The slot is a child of the grid, where its copies will be placed too.
    UIInGameItemEquipSlot::BuildTemplate(*ui::build::Child(*itemGrid, "Slot"));
    itemPopup->SetActive(false);
    // The stat-change notices, one under the other.
    engine::GameObject* notices = ui::build::Child(root, "ItemValueNoti", {0, 240, 0});
    auto* noticeLayout = notices->AddComponent<MenuGrid>();
    noticeLayout->cellHeight = 44;
    UIInGameItemValueNoti::BuildTemplate(*ui::build::Child(*notices, "Noti"));
    // The floating HP bars: the first is the model of the others.
    engine::GameObject* bars = ui::build::Child(root, "HPBars");
    UIInGameHPBar::BuildTemplate(*ui::build::Child(*bars, "HPBar"));
    engine::GameObject* names = ui::build::Child(root, "NickNames");
    // Awake counts the labels up from 0 and stops at the first missing number, so their number can
    // be changed here alone.
    for (int i = 0; i < 4; ++i)
        menu::PlainLabel(*names, std::to_string(i), {0, 0, 0}, 200, 22, 6)->GetGameObject()->SetActive(false);
    UIMinimap::BuildTemplate(*ui::build::Child(root, "Minimap", kMinimapAt));
    engine::GameObject* progress = ui::build::Child(root, "InteractionProgress", {0, 80, 0});
    // The filled type is needed because the progress is drawn through the fill amount.
    menu::Box(*progress, "Fill", {0, 0, 0}, 160, 16, 11, kInteract)->type = ui::UISprite::Type::Filled;
    ui::build::Label(*progress, "Label", {0, 24, 0}, 160, 28, 12);
    progress->SetActive(false);
    for (const char* overlay : {"RestrictedAreaDamage", "PlayerDamage", "Warning"}) {
        engine::GameObject* o = ui::build::Child(root, overlay);
        // The warning is a strip of 400 by 60, while the two damage overlays cover 1280 by 720.
        menu::Box(*o, "Box", {0, 0, 0}, std::string_view(overlay) == "Warning" ? 400 : 1280,
                  std::string_view(overlay) == "Warning" ? 60 : 720, 2, kWarning);
        o->SetActive(false);
    }
    for (const char* noti : {"ActiveSkillNoti", "PassiveSkillNoti", "TutorialMsg"}) {
        engine::GameObject* o = ui::build::Child(root, noti, {0, 160, 0});
        ui::build::Label(*o, "Label", {0, 0, 0}, 600, 40, 20);
        o->SetActive(false);
    }
    engine::GameObject* feed = ui::build::Child(root, "Feed", {-480, 200, 0});
    // The rows lie 48 units apart, at 0, -48, -96 and -144. These places become the path along
    // which feed entries slide down.
    for (int i = 0; i < 4; ++i) {
        engine::GameObject* slot =
            ui::build::Child(*feed, std::to_string(i), {0, -48.0f * static_cast<float>(i), 0});
        UIViewResultSlot::BuildTemplate(*slot);
        slot->SetActive(false);
    }
    // The box itself is a single unit in size; the object matters as the carrier of the figures
    // and of the two clips.
    engine::Animation* startSec = AnimatedBox(root, "StartSec", {0, 100, 0}, 1, 1, 20, kShade, 1);
    for (const char* figure : {"1", "2", "3", "Go"}) {
        engine::GameObject* f = ui::build::Child(*startSec->GetGameObject(), figure);
        ui::build::Label(*f, "Label", {0, 0, 0}, 200, 120, 21)
            ->text(std::string_view(figure) == "Go" ? "GO" : figure);
        f->SetActive(false);
    }
    auto goClip = std::make_shared<engine::AnimationClip>();
    goClip->name = "StartGo";
    goClip->length = 0.8f;
    // A second clip on the same animation, so the go sign can have a length different from the
    // seconds.
    startSec->AddClip(goClip, "StartGo");
    // The result signs and the round-over sign last 1.5 seconds each, and the closing routine
    // takes its waits from these clips.
    AnimatedBox(root, "Success", {0, 60, 0}, 500, 120, 30, kInteractItem, 1.5f);
    AnimatedBox(root, "Failed", {0, 60, 0}, 500, 120, 30, kAttack, 1.5f);
    AnimatedBox(root, "RoundOver", {0, 60, 0}, 500, 120, 31, kSettings, 1.5f);
    AnimatedBox(root, "BlackCircle", {0, 0, 0}, 1280, 720, 40, {0, 0, 0, 1}, 0.5f);
    // Added once the tree is complete, as its Awake looks the children up by path.
    auto* panel = root.AddComponent<PanelInGame>();
    // Have to equal the names under which the two clips were added above; with either left empty,
    // StartAniPlay shows no figures.
    panel->m_aniClipStartSec = "StartSec";
    panel->m_aniClipStartGo = "StartGo";
}

}  // namespace client
