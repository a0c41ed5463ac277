/*
 * Runs three popups of a running match: two settings popups that switch sound effects, music and,
 * in one of them, nicknames, and a popup that confirms leaving. Each template builder lays out
 * named children and the matching Awake finds them again by those names, so the two have to change
 * together. The switches keep no state of their own: OnIn reads it from the audio manager and
 * CommonDefine, and a click writes it back there. Volumes are saved and the HUD is refreshed in
 * OnOut, while the request to leave the match is sent from the exit popup.
 */
#include "client/screens/PanelPopupIngameSetting.h"

#include <string_view>

#include "client/content/CommonDefine.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RoundManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/screens/LobbyMenuAudio.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "client/screens/PanelInGame.h"
#include "platform/ui/UIBuilder.h"

namespace client {
namespace {

using GOU = GameObjectUtility;

constexpr engine::Color kPanel{0.08f, 0.08f, 0.12f, 1};
constexpr engine::Color kButton{0.3f, 0.45f, 0.7f, 1};
constexpr engine::Color kOn{0.25f, 0.8f, 0.3f, 1};
constexpr engine::Color kOff{0.55f, 0.55f, 0.55f, 1};
constexpr engine::Color kClose{0.85f, 0.2f, 0.2f, 1};
constexpr engine::Color kExit{0.9f, 0.45f, 0.1f, 1};
constexpr engine::Color kStay{0.2f, 0.6f, 0.3f, 1};

// Looked up at each use, so nothing here holds on to an audio manager.
ILobbyMenuAudio& Audio() {
    return ILobbyMenuAudio::Get();
}

engine::Ref<engine::GameObject> Obj(engine::GameObject& root, std::string_view path) {
    return engine::Ref<engine::GameObject>(menu::FindObject(root, path));
}

// The ref is tested first because an empty ref and a null button would otherwise compare equal and
// run that button's action.
bool Is(const engine::Ref<engine::GameObject>& ref, const engine::GameObject* button) {
    return ref && ref.Get() == button;
}

// One flag drives both marks in opposite directions, so they cannot both be lit after a call.
void ShowSwitch(const engine::Ref<engine::GameObject>& on, const engine::Ref<engine::GameObject>& off,
                bool isOn) {
    GOU::SafeSetActive(on, isOn);
    GOU::SafeSetActive(off, !isOn);
}

// The effect sound switch: the marks and the audio manager take the opposite of the current volume.
void ToggleEffect(const engine::Ref<engine::GameObject>& on, const engine::Ref<engine::GameObject>& off) {
    // Any volume other than 0 counts as on: at 0.4 a click switches the effects off, at 0 it
    // switches them on.
    const bool switchOn = Audio().GetEffectVolume() == 0;
    ShowSwitch(on, off, switchOn);
    Audio().EffectOnOff(switchOn);
    // Asked for after EffectOnOff, when effects are on again, so the player hears the result;
    // switching off stays silent.
    if (switchOn) Audio().PlaySound(CommonDefine::UISoundType::UI_OK, false);
}

void ToggleMusic(const engine::Ref<engine::GameObject>& on, const engine::Ref<engine::GameObject>& off) {
    const bool switchOn = Audio().GetBGMVolume() == 0;
    ShowSwitch(on, off, switchOn);
    Audio().BGMOnOff(switchOn);
    // The last track is started or stopped besides the volume switch. Without a PhaseManager the
    // mark and the volume setting still change.
    if (PhaseManager* phases = PhaseManager::Instance()) {
        if (switchOn)
            phases->PlayLastBGM();
        else
            phases->StopLastBGM();
    }
}

// Saves the volumes and lets the HUD's bars show or hide the names by the stored choice.
void SaveAndRefreshHud() {
    Audio().SaveVolume();
    // The HUD may be absent; the volumes are saved by then in either case.
    if (PanelInGame* hud = PrefabManager::Get<PanelInGame>(PanelInGame::kName))
        hud->SetPlayerNickNameActive();
}

// The children "On" and "Off" give the paths such as "BtnSFX/On" that Awake looks up. Both marks
// start visible, and OnIn picks the right one. With the button at x 80 the caption is centred at
// -90 and, being 200 wide, ends at 10, just before the button's left edge at 20.
void BuildSwitch(engine::GameObject& root, const std::string& name, engine::Vector3 at,
                 const std::string& term) {
    engine::GameObject* button = menu::Button(root, name, at, 120, 44, 2, kButton);
    menu::Box(*ui::build::Child(*button, "On"), "Mark", {-30, 0, 0}, 44, 32, 3, kOn);
    menu::Box(*ui::build::Child(*button, "Off"), "Mark", {30, 0, 0}, 44, 32, 3, kOff);
    ui::build::Label(root, name + "Label", {at.x - 170, at.y, 0}, 200, 36, 2)
        ->text(LocalizeUtility::Localize(term));
}

// The switch rows are 70 apart, at 110, 40 and -30. Without the nickname row its place stays
// blank, as the exit button keeps its fixed position at -140.
void BuildSettingTemplate(engine::GameObject& root, bool withNickname) {
    ui::build::Panel(root, 30);
    menu::Box(root, "Background", {0, 0, 0}, 520, 420, 0, kPanel);
    menu::Button(root, "BtnClose", {225, 175, 0}, 50, 40, 2, kClose, "X");
    BuildSwitch(root, "BtnSFX", {80, 110, 0}, "InGameSetting_Sound");
    BuildSwitch(root, "BtnBGM", {80, 40, 0}, "InGameSetting_Music");
    if (withNickname) BuildSwitch(root, "BtnNick", {80, -30, 0}, "InGameSetting_Nickname");
    menu::Button(root, "BtnExit", {0, -140, 0}, 240, 56, 2, kExit,
                 LocalizeUtility::Localize("InGameSetting_Exit"));
}

}  // namespace

// ---- In-match settings.

void PanelPopupIngameSetting::Awake() {
    engine::GameObject& go = *GetGameObject();
    btnSFX = Obj(go, "BtnSFX"), objSFXOn = Obj(go, "BtnSFX/On"), objSFXOff = Obj(go, "BtnSFX/Off");
    btnBGM = Obj(go, "BtnBGM"), objBGMOn = Obj(go, "BtnBGM/On"), objBGMOff = Obj(go, "BtnBGM/Off");
    btnPlayerNick = Obj(go, "BtnNick"), objNickOn = Obj(go, "BtnNick/On"),
    objNickOff = Obj(go, "BtnNick/Off");
    m_btnClose = Obj(go, "BtnClose"), m_btnExit = Obj(go, "BtnExit");
    // BuildSettingTemplate creates no children under these three names; the loop below hides the
    // buttons for a root that has them.
    btnCheat_AutoAttack = Obj(go, "BtnCheatAutoAttack");
    btnCheat_SelfKill = Obj(go, "BtnCheatSelfKill");
    btnCheat_KillOther_All = Obj(go, "BtnCheatKillOtherAll");
    for (const auto& button : {btnSFX, btnBGM, btnPlayerNick, m_btnClose, m_btnExit})
        GOU::SafeSetClickEvent(button.Get(), [this](engine::GameObject* b) { OnClickFunction(b); });
    for (const auto& button : {btnCheat_AutoAttack, btnCheat_SelfKill, btnCheat_KillOther_All}) {
        GOU::SafeSetActive(button, false);
        GOU::SafeSetClickEvent(button.Get(), [this](engine::GameObject* b) { OnClickCheatBtn(b); });
    }
}

// The marks are read anew each time the popup comes in, so a change made elsewhere in the meantime
// is shown.
void PanelPopupIngameSetting::OnIn(bool /*isFirstCall*/) {
    ShowSwitch(objSFXOn, objSFXOff, Audio().GetEffectVolume() != 0);
    ShowSwitch(objBGMOn, objBGMOff, Audio().GetBGMVolume() != 0);
    ShowSwitch(objNickOn, objNickOff, CommonDefine::IsPlayerNickActive());
}

// One handler serves the five buttons and tells them apart by object identity; a button that
// matches none is ignored.
void PanelPopupIngameSetting::OnClickFunction(engine::GameObject* button) {
    if (Is(btnSFX, button)) {
        ToggleEffect(objSFXOn, objSFXOff);
    } else if (Is(btnBGM, button)) {
        ToggleMusic(objBGMOn, objBGMOff);
    } else if (Is(btnPlayerNick, button)) {
        // The choice is stored right away, but the name bars in the HUD follow when OnOut
        // refreshes them.
        const bool shown = !CommonDefine::IsPlayerNickActive();
        ShowSwitch(objNickOn, objNickOff, shown);
        CommonDefine::SetPlayerNickActive(shown);
    } else if (Is(m_btnClose, button)) {
        OutNow(false);
    } else if (Is(m_btnExit, button)) {
        // Nothing is sent to the session here: this asks for the exit popup and then closes the
        // settings. Without a manager the settings still close.
        if (UIPopupPanelManager* manager = UIPopupPanelManager::Instance()) manager->PlayPopupExit();
        OutNow(false);
    }
}

// Saving sits here and not in the click branches, so one save covers however many switches were
// flipped while the popup was open.
void PanelPopupIngameSetting::OnOut(bool /*isCloseAll*/) {
    SaveAndRefreshHud();
}

void PanelPopupIngameSetting::OnBackButton() {
    OutNow(false);
}

// The component is added after the children that its Awake looks up by name.
void PanelPopupIngameSetting::BuildTemplate(engine::GameObject& root) {
    BuildSettingTemplate(root, true);
    root.AddComponent<PanelPopupIngameSetting>();
}

// ---- The variant without the nickname switch.

void PanelPopupIngameCustomSetting::Awake() {
    engine::GameObject& go = *GetGameObject();
    btnSFX = Obj(go, "BtnSFX"), objSFXOn = Obj(go, "BtnSFX/On"), objSFXOff = Obj(go, "BtnSFX/Off");
    btnBGM = Obj(go, "BtnBGM"), objBGMOn = Obj(go, "BtnBGM/On"), objBGMOff = Obj(go, "BtnBGM/Off");
    m_btnClose = Obj(go, "BtnClose"), m_btnExit = Obj(go, "BtnExit");
    for (const auto& button : {btnSFX, btnBGM, m_btnClose, m_btnExit})
        GOU::SafeSetClickEvent(button.Get(), [this](engine::GameObject* b) { OnClickFunction(b); });
}

// There is no nickname mark to set in this variant; the two sound marks follow the same rule of
// volume 0 meaning off.
void PanelPopupIngameCustomSetting::OnIn(bool /*isFirstCall*/) {
    ShowSwitch(objSFXOn, objSFXOff, Audio().GetEffectVolume() != 0);
    ShowSwitch(objBGMOn, objBGMOff, Audio().GetBGMVolume() != 0);
}

void PanelPopupIngameCustomSetting::OnClickFunction(engine::GameObject* button) {
    if (Is(btnSFX, button)) {
        ToggleEffect(objSFXOn, objSFXOff);
    } else if (Is(btnBGM, button)) {
        ToggleMusic(objBGMOn, objBGMOff);
    } else if (Is(m_btnClose, button)) {
        OutNow(false);
    } else if (Is(m_btnExit, button)) {
        if (UIPopupPanelManager* manager = UIPopupPanelManager::Instance()) manager->PlayPopupExit();
        OutNow(false);
    }
}

// The HUD names are refreshed here too, although this variant cannot change the nickname choice.
void PanelPopupIngameCustomSetting::OnOut(bool /*isCloseAll*/) {
    SaveAndRefreshHud();
}

void PanelPopupIngameCustomSetting::OnBackButton() {
    OutNow(false);
}

void PanelPopupIngameCustomSetting::BuildTemplate(engine::GameObject& root) {
    BuildSettingTemplate(root, false);
    root.AddComponent<PanelPopupIngameCustomSetting>();
}

// ---- Leaving the match.

void PanelPopupExit::Awake() {
    engine::GameObject& go = *GetGameObject();
    m_btnExit = Obj(go, "BtnExit"), m_btnStay = Obj(go, "BtnStay");
    m_objSpectateExit = Obj(go, "SpectateExit"), m_objPlayGameExit = Obj(go, "PlayGameExit");
    for (const auto& button : {m_btnExit, m_btnStay})
        GOU::SafeSetClickEvent(button.Get(), [this](engine::GameObject* b) { OnClickFuntion(b); });
}

// Without a round the popup falls back to the player's wording; the spectator's needs a round that
// reports spectating.
void PanelPopupExit::OnIn(bool /*isFirstCall*/) {
    const RoundManager* round = RoundManager::Instance();
    SetVisiblePlayGame(!(round && round->IsSpectate()));
}

void PanelPopupExit::SetVisiblePlayGame(bool isPlayGame) {
    GOU::SafeSetActive(m_objPlayGameExit, isPlayGame);
    GOU::SafeSetActive(m_objSpectateExit, !isPlayGame);
}

void PanelPopupExit::OnClickFuntion(engine::GameObject* button) {
    if (Is(m_btnExit, button)) {
        // The session sends one leave per match; a second press finds it under way and sends nothing.
        if (RunNetworkManager* session = RunNetworkManager::Instance()) {
            // The role is read again at the press, not remembered from OnIn, and it decides which
            // of the two leave messages goes out.
            const RoundManager* round = RoundManager::Instance();
            if (round && round->IsSpectate())
                session->SendNotifyObservingLeaveRoom(1, "");
            else
                session->SendNotifyLeaveRoom(false, 1, "");
        }
        // The popup closes even when there is no session to notify.
        Out(false);
    } else if (Is(m_btnStay, button)) {
        Out(false);
    }
}

void PanelPopupExit::OnBackButton() {
    Out(false);
}

// Both wordings are built at the same spot, so SetVisiblePlayGame must hide one or the texts
// overlap. The child names here are the ones Awake searches for.
void PanelPopupExit::BuildTemplate(engine::GameObject& root) {
    ui::build::Panel(root, 40);
    menu::Box(root, "Background", {0, 0, 0}, 560, 300, 0, kPanel);
    ui::build::Label(*ui::build::Child(root, "PlayGameExit"), "Label", {0, 60, 0}, 500, 80, 2)
        ->text(LocalizeUtility::Localize("InGameExit_PlayerDesc"));
    ui::build::Label(*ui::build::Child(root, "SpectateExit"), "Label", {0, 60, 0}, 500, 80, 2)
        ->text(LocalizeUtility::Localize("InGameExit_SpectatorDesc"));
    menu::Button(root, "BtnExit", {-120, -80, 0}, 200, 60, 2, kExit,
                 LocalizeUtility::Localize("Common_Exit"));
    menu::Button(root, "BtnStay", {120, -80, 0}, 200, 60, 2, kStay, LocalizeUtility::Localize("Common_Stay"));
    root.AddComponent<PanelPopupExit>();
}

}  // namespace client
