/*
 * Runs the two popups shown while a match is being gathered: the matchmaking wait and the friendly
 * waiting room. Opening either one fills in the player count and starts coroutines for the loading
 * text and a tip, and cancelling tells the server that the player leaves. The friendly popup also
 * follows its room between OnIn and OnOut, so that changes to players or properties refresh the
 * count and the master's controls. Its isStartGame flag links the start click to those refreshes:
 * once a start is requested, they leave the buttons alone.
 */
#include "client/screens/PanelPopupInGameReady.h"

#include <vector>

#include "client/content/DataManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/RoundManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/services/VoiceChatManager.h"
#include "platform/engine/Random.h"
#include "platform/ui/Clipboard.h"

namespace client {

namespace NC = Osvek::NetworkCommon;
using GOU = GameObjectUtility;

namespace ready {

// The colour tag opens after the count, so only the slash and the maximum are tinted: 3 and 8 give
// 3[75c5fd]/8[-].
std::string PlayerCountText(int count, int maxCount) {
    return std::to_string(count) + "[75c5fd]/" + std::to_string(maxCount) + "[-]";
}

// Returns an empty string when there is no round, no room options or no code entry; callers take
// empty to mean that there is no code to show, copy or use for voice.
std::string CurrentRoomCode() {
    const RoundManager* round = RoundManager::Instance();
    if (!round || !round->RoomOptionsInfo()) return {};
    const std::string* code = round->RoomOptionsInfo()->DictAddOption.Find(NC::ERoomAddOptionKey::RoomCode);
    return code ? *code : std::string();
}

// Loops until its owner stops it. Both parameters are taken by value because the coroutine frame
// outlives the call that started it, and references could dangle after the first wait.
engine::Routine LoadingTextRoutine(engine::Ref<ui::UILabel> label, std::string term) {
    const std::string text = LocalizeUtility::Localize(term);
    int dots = 0;
    for (;;) {
        GOU::SafeTextFormat(label.Get(), text + std::string(static_cast<std::size_t>(dots), '.'));
        co_await engine::WaitForSeconds(0.5f);
        // The dots run 0, 1, 2, 3 and back to 0 at half a second each, so a full cycle takes two
        // seconds.
        dots = dots == 3 ? 0 : dots + 1;
    }
}

void ShowRandomTip(ui::UILabel* label) {
    const auto& tips = DataManager::Tables::Instance().GetRefGameTips();
    std::vector<const VRAX::ReferenceTable::CRefGameTip*> usable;
    for (const auto& [id, row] : tips)
        if (row && row->IsUsing == 1) usable.push_back(row.get());
    // With no usable tip the label keeps its text, and the pick below never indexes an empty list.
    if (usable.empty()) return;
    // The upper bound is exclusive: with 5 usable tips the pick is 0 to 4.
    const int pick = engine::Random::Range(0, static_cast<int>(usable.size()));
    GOU::SafeText(
        label, LocalizeUtility::Localize(usable[static_cast<std::size_t>(pick)]->GameTipDesc.value_or("")));
}

}  // namespace ready

namespace {

bool IsRoomMaster() {
    const RoundManager* round = RoundManager::Instance();
    return round && round->IsRoomMaster();
}

// Without a round the maximum is 0, which the count label shows as it is.
int RoomMaxUsers() {
    const RoundManager* round = RoundManager::Instance();
    return round ? round->CurrMatchMaxUserCount() : 0;
}

void LeaveRoom() {
    if (RunNetworkManager* session = RunNetworkManager::Instance())
        session->SendNotifyLeaveRoom(false, 1, "");
}

// The tip routine of both ready popups: one tip, shown at once.
engine::Routine TipOnce(engine::Ref<ui::UILabel> label) {
    ready::ShowRandomTip(label.Get());
    // This makes the function a coroutine, so StartCoroutine can take it although it never waits.
    co_return;
}

}  // namespace

// ---- The matchmaking wait.

void PanelPopupInGameReady_Normal::Awake() {
    GOU::SafeSetClickEvent(m_btnCacel.Get(), [this](engine::GameObject* go) { OnClickFunction(go); });
}

void PanelPopupInGameReady_Normal::OnIn(bool /*isFirstCall*/) {
    AccountManager* account = AccountManager::Instance();
    GOU::SafeText(m_labelNickName.Get(), account ? account->NickName() : std::string());
    // A player still in the tutorial may have the intro video on screen, so it is taken down when
    // the wait opens.
    if (account && !account->IsTutorialFinished()) {
        auto* video = PrefabManager::Get<IPanelIntroVideo>(IPanelIntroVideo::kName);
        if (video && video->GetGameObject()->ActiveSelf()) video->OutNow(false);
    }
    SetVisibleCancel(true);
    SetPlayerCount(1, RoomMaxUsers());
    SetVisibleStartButton(false);
    StartCoroutine(ready::LoadingTextRoutine(m_labelLoading, kLoadingTerm));
    StartCoroutine(TipOnce(m_labelLoadingTip));
}

void PanelPopupInGameReady_Normal::SetPlayerCount(int count, int maxCount) {
    GOU::SafeText(m_labelPlayerCount.Get(), ready::PlayerCountText(count, maxCount));
}

void PanelPopupInGameReady_Normal::SetVisibleCancel(bool isVisible) {
    GOU::SafeSetActive(m_btnCacel, isVisible);
}

// The argument is ignored: matchmaking offers no manual start, so the button stays hidden even if
// a caller asks for it.
void PanelPopupInGameReady_Normal::SetVisibleStartButton(bool /*isVisible*/) {
    GOU::SafeSetActive(m_btnStart, false);
}

void PanelPopupInGameReady_Normal::OnClickFunction(engine::GameObject* button) {
    if (button == m_btnCacel.Get()) {
        // Hidden before the notice goes out, so a second click cannot send another.
        SetVisibleCancel(false);
        LeaveRoom();
    }
}

// ---- The friendly waiting room.

void PanelPopupInGameReady_FriendlyMatch::Awake() {
    const auto onClick = [this](engine::GameObject* go) { OnClickFunction(go); };
    for (engine::GameObject* button : {btnStart.Get(), btnCancel.Get(), btnPlayerList.Get(), btnInvite.Get()})
        GOU::SafeSetClickEvent(button, onClick);
    // The callbacks are bound once here; Follow in OnIn and Unfollow in OnOut decide when they
    // apply.
    m_room.Bind([this](int count) { OnFriendlyPlayerListUpdated(count); },
                [this] { OnFriendlyRoomPropertyChanged(); });
}

void PanelPopupInGameReady_FriendlyMatch::OnIn(bool /*isFirstCall*/) {
    RoundManager* round = RoundManager::Instance();
    isStartGame = false;
    SetPlayerCount(0, 0);
    SetPlayerCount(round ? round->CurrentFriendlyPlayerListCount() : 0, RoomMaxUsers());
    SetVisibleCancel(true);
    SetVisibleStartButton(IsRoomMaster());
    const std::string code = ready::CurrentRoomCode();
    if (!code.empty()) GOU::SafeText(labelFriendlyMatchCode.Get(), code);
    ShowMasterControls();
    if (onLoadingTip) StopCoroutine(onLoadingTip);
    onLoadingTip = StartCoroutine(TipOnce(labelLoadingTip));
    // The loading loop never ends by itself, so a leftover one must be stopped or two loops would
    // write different dot counts to the same label.
    if (onLoadingText) StopCoroutine(onLoadingText);
    onLoadingText = StartCoroutine(ready::LoadingTextRoutine(labelLoading, kLoadingTerm));
    if (UIPopupPanelManager* manager = UIPopupPanelManager::Instance()) manager->CloseTouchDefence();
    m_room.Follow(round);
    // The voice layer refuses a code outside the room-code rule, so a bad code never names a channel.
    if (!code.empty()) VoiceChatManager::Instance()->SetupReservedChannel(code);
}

void PanelPopupInGameReady_FriendlyMatch::OnOut(bool isCloseAll) {
    UIPopupPanel::OnOut(isCloseAll);
    isStartGame = false;
    SetPlayerCount(0, 0);
    m_room.Unfollow();
}

void PanelPopupInGameReady_FriendlyMatch::SetPlayerCount(int count, int maxCount) {
    GOU::SafeText(labelPlayerCount.Get(), ready::PlayerCountText(count, maxCount));
}

void PanelPopupInGameReady_FriendlyMatch::SetVisibleCancel(bool isVisible) {
    GOU::SafeSetActive(btnCancel, isVisible);
}

void PanelPopupInGameReady_FriendlyMatch::SetVisibleStartButton(bool isVisible) {
    GOU::SafeSetActive(btnStart, isVisible);
}

// Resets the flag and the count but, unlike OnOut, keeps following the room.
void PanelPopupInGameReady_FriendlyMatch::Clear() {
    isStartGame = false;
    SetPlayerCount(0, 0);
}

// The start button and the waiting notice are opposites: the master sees the first, everyone else
// the second.
void PanelPopupInGameReady_FriendlyMatch::ShowMasterControls() {
    const bool master = IsRoomMaster();
    SetVisibleStartButton(master);
    GOU::SafeSetActive(waitObj, !master);
}

void PanelPopupInGameReady_FriendlyMatch::OnClickFunction(engine::GameObject* button) {
    // A null button could otherwise compare equal to an unassigned button reference and trigger
    // its action.
    if (!button) return;
    if (button == btnCancel.Get()) {
        SetVisibleCancel(false);
        SetVisibleStartButton(false);
        LeaveRoom();
    } else if (button == btnStart.Get()) {
        SetVisibleCancel(false);
        if (isStartGame) return;
        // Set before the request is sent, so a repeated click returns above, and room updates
        // arriving meanwhile do not bring the start button back.
        isStartGame = true;
        SetVisibleStartButton(false);
        if (RunNetworkManager* session = RunNetworkManager::Instance())
            session->SendStartGame_FriendlyMatch();
    } else if (button == btnPlayerList.Get()) {
        auto* list =
            PrefabManager::Get<IPanelPopupFriendlyMatchPlayerList>(IPanelPopupFriendlyMatchPlayerList::kName);
        if (!list) return;
        // The button works as a toggle: an open list is closed, a closed one is opened.
        if (list->GetGameObject()->ActiveSelf())
            list->Out(false);
        else
            UIPopupPanelManager::PlayPopup(list, true, UIPopupLevel::Bottom, true);
    } else if (button == btnInvite.Get()) {
        const std::string code = ready::CurrentRoomCode();
        if (code.empty()) return;
        ui::Clipboard::SetText(code);
        if (UIPopupPanelManager* manager = UIPopupPanelManager::Instance())
            manager->OpenFadeOutTextCommon(LocalizeUtility::Localize(kCodeCopiedTerm), eMsgType::Success,
                                           2.0f);
    }
}

void PanelPopupInGameReady_FriendlyMatch::OnFriendlyPlayerListUpdated(int userCount) {
    // The master may have changed along with the players, so the role is read again; the count
    // below is updated even after a start was requested.
    if (!isStartGame) ShowMasterControls();
    SetPlayerCount(userCount, RoomMaxUsers());
}

void PanelPopupInGameReady_FriendlyMatch::OnFriendlyRoomPropertyChanged() {
    if (!isStartGame) ShowMasterControls();
}

}  // namespace client
