/*
 * Runs the popups around a friendly match: entering a room code, an error notice, the list of
 * players with one slot each, and the settings of one other player. The list fills its slots from
 * RoundManager's player list and refills them on room updates, while in a running game
 * EventPlayerState refreshes the marks and the alive count. Clicking another player's slot hands
 * that player to the settings popup and then plays it; the list takes that popup down again when
 * it opens or closes. Session callbacks, room bindings, voice handlers and game events are taken
 * up on opening or enabling and dropped on closing or disabling, so a popup must get its closing
 * calls to stop being called back.
 */
#include "client/screens/PanelPopupFriendlyMatch.h"

#include <cmath>

#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RoundManager.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/UtilityInvoker.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/foundation/ui/UIUtility.h"
#include "client/presentation/PlayerManager.h"
#include "platform/engine/Resources.h"
#include "simulation/Events.h"
#include "simulation/Frame.h"

namespace client {

namespace NC = Osvek::NetworkCommon;
using GOU = GameObjectUtility;
using Phase = PhaseManager::Phase;

namespace friendly {

// Changes only the ASCII letters a to z and leaves other bytes as they are, so the result doesn't
// depend on the locale and keeps its length: "ab-1" gives "AB-1".
std::string UpperInvariant(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Trims blanks at both ends, then accepts only 1 to kRoomCodeMaxLength letters and digits,
// returned in upper case. Within that limit " ab12\n" gives "AB12", while "ab 12" gives nullopt
// because a blank inside isn't trimmed. The result owns its text, so the view passed in may refer
// to a temporary.
std::optional<std::string> NormaliseRoomCode(std::string_view typed) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!typed.empty() && blank(typed.front()))
        typed.remove_prefix(1);
    while (!typed.empty() && blank(typed.back()))
        typed.remove_suffix(1);
    // The length is measured after trimming, so pasted blanks around a code don't count against
    // the limit.
    if (typed.empty() || typed.size() > kRoomCodeMaxLength) return std::nullopt;
    std::string code = UpperInvariant(typed);
    // Runs on the upper-cased copy, which is why lower-case letters needn't be listed here.
    for (char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return std::nullopt;
    return code;
}

}  // namespace friendly

namespace {

constexpr std::string_view kHintInvokeKey = "ReturnToHint";

// False in every phase when there is no PhaseManager, so phase-bound work is skipped then.
bool InPhase(Phase phase) {
    const PhaseManager* phases = PhaseManager::Instance();
    return phases && phases->CurrentPhase() == phase;
}

// Gives 0 without an account manager; callers compare it with a player's PID to tell the own
// player from the others.
std::int64_t OwnPID() {
    const AccountManager* account = AccountManager::Instance();
    return account ? account->PID : 0;
}

void CloseTouchDefence() {
    if (UIPopupPanelManager* manager = UIPopupPanelManager::Instance()) manager->CloseTouchDefence();
}

// Points into RoundManager's own list, or is null without a RoundManager. Callers fetch it afresh
// for each use and don't keep it.
const std::vector<CRoomUserInfo>* FriendlyList() {
    const RoundManager* round = RoundManager::Instance();
    return round ? &round->FriendlyPlayerList() : nullptr;
}

// The player view of a PID among the presentation's agent views, or null.
const RunPlayerBase* FindPlayerView(std::int64_t pid) {
    const PlayerManager* players = PlayerManager::Instance();
    if (!players) return nullptr;
    for (const auto& view : players->ListPlayers())
        if (const RunPlayerBase* p = view.Get(); p && p->PID() == pid) return p;
    return nullptr;
}

// The running game's events, where the list and the settings follow the players' states.
lockstep::EventDispatcher* CurrentEvents() {
    lockstep::Runner* runner = ClientManager::DefaultRunner();
    return runner ? &runner->Events() : nullptr;
}

// Takes the pointer by reference and clears it, so a second call does nothing and the caller can
// subscribe anew. The stored pointer is compared with the running game's dispatcher before it is
// used, never dereferenced first.
void Unsubscribe(lockstep::EventDispatcher*& events, const void* listener) {
    // A finished game takes its dispatcher with it; only the running one can be left.
    if (events && events == CurrentEvents()) events->Unsubscribe(listener);
    events = nullptr;
}

// Turns a rate into a whole percentage without the sign. Rounding matters because a float such as
// 0.29 is stored slightly low: times 100 it is about 28.999999, which a plain cast would cut to
// 28, while this gives "29".
std::string VolumeText(float rate) {
    return std::to_string(static_cast<long long>(std::nearbyint(static_cast<double>(rate) * 100.0)));
}

}  // namespace

// ---- Join by code.

void PanelPopupFriendlyMatchJoin::Awake() {
    const auto onClick = [this](engine::GameObject* go) { OnClickFunction(go); };
    GOU::SafeSetClickEvent(btnJoin.Get(), onClick);
    GOU::SafeSetClickEvent(btnClose.Get(), onClick);
    // Kept as a member because OnOut has to remove the same delegate that OnIn added.
    m_inputHandler = [this] { OnInputValueChanged(); };
}

void PanelPopupFriendlyMatchJoin::OnIn(bool isFirstCall) {
    UIPopupPanel::OnIn(isFirstCall);
    // The field is emptied before the change handler is attached, so this reset isn't treated as
    // typing.
    if (ui::UIInput* input = inputRoomCode.Get()) input->value("");
    ShowHint();
    if (RunNetworkManager* session = RunNetworkManager::Instance()) {
        // Each of these is a single callback that captures this popup. OnOut sets both to null,
        // otherwise a late answer would still be handled here after closing.
        session->OnSearchRoomAckAction = [this](const GS::SearchRoomAck& ack) { OnSearchRoomAckAction(ack); };
        session->OnJoinRoomAckAction = [this](const GS::JoinRoomAck& ack) { OnJoinRoomAckAction(ack); };
    }
    if (ui::UIInput* input = inputRoomCode.Get()) input->onChange.Add(m_inputHandler);
}

void PanelPopupFriendlyMatchJoin::OnOut(bool isCloseAll) {
    UIPopupPanel::OnOut(isCloseAll);
    if (RunNetworkManager* session = RunNetworkManager::Instance()) {
        session->OnSearchRoomAckAction = nullptr;
        session->OnJoinRoomAckAction = nullptr;
    }
    if (ui::UIInput* input = inputRoomCode.Get()) input->onChange.Remove(m_inputHandler);
}

void PanelPopupFriendlyMatchJoin::OnBackButton() {
    Out(false);
}

// Shows the code in upper case while it is typed. Writing the value back may raise the change
// event again; the second pass finds the text already equal and stops, so the comparison is what
// prevents endless recursion.
void PanelPopupFriendlyMatchJoin::OnInputValueChanged() {
    ui::UIInput* input = inputRoomCode.Get();
    if (!input || input->value().empty()) return;
    std::string upper = friendly::UpperInvariant(input->value());
    if (upper != input->value()) input->value(std::move(upper));
}

void PanelPopupFriendlyMatchJoin::OnClickFunction(engine::GameObject* button) {
    if (!button) return;
    if (button == btnJoin.Get()) {
        const std::optional<std::string> code =
            friendly::NormaliseRoomCode(inputRoomCode ? inputRoomCode->value() : std::string());
        // A code that fails the check never reaches the server. The same inline message serves for
        // an empty field, a code that is too long and one with other characters.
        if (!code) {
            ShowInlineError("FriendlyMatchJoinPopUp_Empty");
            return;
        }
        if (RunNetworkManager* session = RunNetworkManager::Instance())
            session->SendSearchRoomReq_FriendlyMatch(*code);
    } else if (button == btnClose.Get()) {
        Out(false);
    }
}

// Handles only failed searches. On SUCCESS it returns with the touch defence and the popup still
// in place; OnJoinRoomAckAction takes both down once the join answer arrives.
void PanelPopupFriendlyMatchJoin::OnSearchRoomAckAction(const GS::SearchRoomAck& packet) {
    if (packet.ErrorCode == NC::EErrorCode::SUCCESS) return;
    CloseTouchDefence();
    switch (packet.ErrorCode) {
        case NC::EErrorCode::NOT_FOUND_ROOM:
            ShowInlineError("FriendlyMatchJoinPopUp_CantFind");
            break;
        case NC::EErrorCode::ROOM_FULL:
            ShowInlineError("FriendlyMatchJoinPopUp_Full");
            break;
        case NC::EErrorCode::ROOM_CLOSED:
            ShowInlineError("FriendlyMatchJoinPopUp_Closed");
            break;
        case NC::EErrorCode::NOT_MATCH_REGION_CODE:
        case NC::EErrorCode::NOT_MATCH_PHOTON_VERSION: {
            // The term is also the stem of the description's key: a region mismatch reads
            // "FriendlyMatchJoinPopUp_RegionDiff" for the title and the same key with "_Desc" for
            // the text.
            const std::string term = packet.ErrorCode == NC::EErrorCode::NOT_MATCH_REGION_CODE
                                         ? "FriendlyMatchJoinPopUp_RegionDiff"
                                         : "FriendlyMatchJoinPopUp_VersionDiff";
            auto* popup =
                PrefabManager::Get<PanelPopupFriendlyMatchError>(PanelPopupFriendlyMatchError::kName);
            if (!popup) return;
            GOU::SafeText(popup->labelTitle.Get(), LocalizeUtility::Localize(term));
            GOU::SafeText(popup->labelDesc.Get(), LocalizeUtility::Localize(term + "_Desc"));
            UIPopupPanelManager::PlayPopup(popup, true, UIPopupLevel::Bottom, true);
            break;
        }
        default:
            break;
    }
}

// Runs on the join answer without reading the packet: it lifts the touch defence and closes the
// popup.
void PanelPopupFriendlyMatchJoin::OnJoinRoomAckAction(const GS::JoinRoomAck& /*packet*/) {
    CloseTouchDefence();
    OutNow(false);
}

// The hint and the error are two objects of which one is shown at a time. This swaps to the error
// and schedules ShowHint to swap back after kInlineErrorTime.
void PanelPopupFriendlyMatchJoin::ShowInlineError(std::string_view term) {
    GOU::SafeSetActive(noti_inputCode, false);
    GOU::SafeSetActive(noti_nonValidCode, true);
    GOU::SafeText(noti_nonValidCode.Get(), LocalizeUtility::Localize(term));
    UtilityInvoker::Invoke(
        this, [this] { ShowHint(); }, kInlineErrorTime, kHintInvokeKey);
}

void PanelPopupFriendlyMatchJoin::ShowHint() {
    GOU::SafeSetActive(noti_inputCode, true);
    GOU::SafeSetActive(noti_nonValidCode, false);
}

// ---- The error popup.

void PanelPopupFriendlyMatchError::Awake() {
    const auto onClick = [this](engine::GameObject* go) { OnClickFunction(go); };
    GOU::SafeSetClickEvent(confirmBtn.Get(), onClick);
    GOU::SafeSetClickEvent(exitBtn.Get(), onClick);
}

void PanelPopupFriendlyMatchError::OnBackButton() {
    Out(false);
}

// Expects text that is already localized; it is put on the labels as given.
void PanelPopupFriendlyMatchError::Setup(const std::string& title, const std::string& desc) {
    GOU::SafeText(labelTitle.Get(), title);
    GOU::SafeText(labelDesc.Get(), desc);
}

void PanelPopupFriendlyMatchError::OnClickFunction(engine::GameObject* button) {
    if (button && (button == confirmBtn.Get() || button == exitBtn.Get())) Out(false);
}

// ---- One player's line.

void UIFriendlyMatchPlayerInfoSlot::Awake() {
    const auto onClick = [this](engine::GameObject* go) { OnClickFunction(go); };
    GOU::SafeSetClickEvent(GetGameObject(), onClick);
    GOU::SafeSetClickEvent(btnMicBase.Get(), onClick);
    // Stored so that ReleaseRoster can remove exactly the delegates that Setup added to the roster
    // entry.
    m_joinHandler = [this](bool joined) { OnJoinVoiceChat(joined); };
    m_muteHandler = [this](bool mute) { OnMuteStateChange(mute); };
}

// A slot that is switched off lets go of its roster entry, so voice changes no longer reach it.
// Setup must run again before it follows anyone.
void UIFriendlyMatchPlayerInfoSlot::OnDisable() {
    ReleaseRoster();
}

// The handlers capture this slot, so they have to come off before the entry is let go. Calling it
// with no entry held does nothing, which lets Setup and OnDisable both call it freely.
void UIFriendlyMatchPlayerInfoSlot::ReleaseRoster() {
    if (!currentRosterItem) return;
    currentRosterItem->onVoiceChatJoined.Remove(m_joinHandler);
    currentRosterItem->onMuteStateChanged.Remove(m_muteHandler);
    currentRosterItem.reset();
}

// Points the slot at a player, or at an empty seat when info is nullopt. The former player's
// roster entry is released first; otherwise that player's mute and join events would keep changing
// the icons of the new one.
void UIFriendlyMatchPlayerInfoSlot::Setup(const std::optional<CRoomUserInfo>& info) {
    ReleaseRoster();
    playerInfo = info;
    if (!info) {
        for (auto* mark : {&objProfileBase, &objMy, &objOther, &objIconMaster, &btnMicBase, &objDie, &objOut})
            GOU::SafeSetActive(*mark, false);
        GOU::SafeSetActive(objNone, true);
        GOU::SafeText(labelName.Get(), "");
        return;
    }
    const bool me = info->PID == OwnPID();
    const RoundManager* round = RoundManager::Instance();
    GOU::SafeSetActive(objProfileBase, true);
    GOU::SafeSetActive(objNone, false);
    GOU::SafeSetActive(objMy, me);
    GOU::SafeSetActive(objOther, !me);
    GOU::SafeSetActive(objIconMaster, round && round->RoomMasterPID() == info->PID);
    GOU::SafeText(labelName.Get(), info->Nickname);
    // In a running game the dead, out and microphone marks depend on the player's view. In other
    // phases nobody is dead or out, and the microphone button shows for everyone but the own
    // player.
    if (InPhase(Phase::InGame)) {
        UpdateIngameRelatedInfos();
    } else {
        GOU::SafeSetActive(objDie, false);
        GOU::SafeSetActive(objOut, false);
        GOU::SafeSetActive(btnMicBase, !me);
    }
    // Without a roster entry there is nothing to follow, and the microphone button keeps the state
    // set above.
    currentRosterItem = VoiceChatManager::Instance()->FindRoster(info->PID);
    if (!currentRosterItem) return;
    // Removing before adding keeps the handler attached once.
    currentRosterItem->onVoiceChatJoined.Remove(m_joinHandler);
    currentRosterItem->onVoiceChatJoined.Add(m_joinHandler);
    currentRosterItem->onMuteStateChanged.Remove(m_muteHandler);
    currentRosterItem->onMuteStateChanged.Add(m_muteHandler);
    // The events report only later changes, so the present state is applied by hand.
    OnJoinVoiceChat(currentRosterItem->IsJoinVoiceChat());
}

// Sorts the player by the view in PlayerManager. No view means the player is out; a view that is
// in Die or has failed gets the dead mark and loses the microphone button; a player still playing
// gets the button unless it is the own one. Without a PlayerManager the marks stay as they are, so
// nobody is shown as out merely because the views don't exist.
void UIFriendlyMatchPlayerInfoSlot::UpdateIngameRelatedInfos() {
    if (!playerInfo || !PlayerManager::Instance()) return;
    if (const RunPlayerBase* view = FindPlayerView(playerInfo->PID)) {
        if (view->AgentState() == sim::QAgentState::Die || view->IsFailed()) {
            GOU::SafeSetActive(objDie, true);
            GOU::SafeSetActive(objOut, false);
            GOU::SafeSetActive(btnMicBase, false);
        } else if (playerInfo->PID != OwnPID()) {
            GOU::SafeSetActive(btnMicBase, true);
        }
    } else {
        GOU::SafeSetActive(objDie, false);
        GOU::SafeSetActive(objOut, true);
    }
}

void UIFriendlyMatchPlayerInfoSlot::SetOut() {
    GOU::SafeSetActive(objDie, false);
    GOU::SafeSetActive(objOut, true);
}

// Not joined hides the microphone button. Joined shows it for others, never for the own player,
// and then picks the icon from the entry's mute state, with a missing entry counting as not muted.
void UIFriendlyMatchPlayerInfoSlot::OnJoinVoiceChat(bool joined) {
    if (!joined) {
        GOU::SafeSetActive(btnMicBase, false);
        return;
    }
    if (!playerInfo || playerInfo->PID != OwnPID()) GOU::SafeSetActive(btnMicBase, true);
    OnMuteStateChange(currentRosterItem && currentRosterItem->IsMute());
}

// Keeps the two icons opposite, so one of them is switched on whichever state comes in.
void UIFriendlyMatchPlayerInfoSlot::OnMuteStateChange(bool mute) {
    GOU::SafeSetActive(objIconMicOn, !mute);
    GOU::SafeSetActive(objIconMicOff, mute);
}

void UIFriendlyMatchPlayerInfoSlot::OnClickFunction(engine::GameObject* button) {
    if (!button) return;
    if (button == btnMicBase.Get()) {
        // Only the roster entry is changed here; the icons are left to m_muteHandler, which
        // follows that entry.
        if (currentRosterItem) currentRosterItem->SetIsMute(!currentRosterItem->IsMute());
        return;
    }
    // The settings open only for another player who is still present: an empty seat, the own line
    // and a line marked out ignore the click.
    if (button != GetGameObject() || !playerInfo || playerInfo->PID == OwnPID() || GOU::IsSafeActive(objOut))
        return;
    auto* settings =
        PrefabManager::Get<PanelPopupFriendlyMatchSetting>(PanelPopupFriendlyMatchSetting::kName);
    if (!settings) return;
    // Setup comes before playing the popup because its update handlers close it when it has no
    // player.
    settings->Setup(*playerInfo);
    UIPopupPanelManager::PlayPopup(settings, true, UIPopupLevel::Bottom, true);
}

// Answers from the mark that Setup switched on, not from the PIDs, so it holds only after Setup
// has run.
bool UIFriendlyMatchPlayerInfoSlot::IsMe() const {
    return GOU::IsSafeActive(objMy);
}

bool UIFriendlyMatchPlayerInfoSlot::MicOn() const {
    return GOU::IsSafeActive(objIconMicOn);
}

// Changes the icons alone; the roster entry's mute state is not touched.
void UIFriendlyMatchPlayerInfoSlot::MicOn(bool on) {
    GOU::SafeSetActive(objIconMicOn, on);
    GOU::SafeSetActive(objIconMicOff, !on);
}

// Inferred from the icons: as soon as either one shows, the player counts as joined, muted or not.
bool UIFriendlyMatchPlayerInfoSlot::IsJoinVoiceChat() const {
    return GOU::IsSafeActive(objIconMicOn) || GOU::IsSafeActive(objIconMicOff);
}

// ---- The player list.

void PanelPopupFriendlyMatchPlayerList::Awake() {
    const auto onClick = [this](engine::GameObject* go) { OnClickFunction(go); };
    for (engine::GameObject* button :
         {btnClosePlayerList.Get(), btnVoiceChatEnable.Get(), btnSound.Get(), btnMic.Get()})
        GOU::SafeSetClickEvent(button, onClick);
    // The template stays hidden; the lines that are shown are instantiated in OnIn.
    GOU::SafeSetActive(slotTemplate, false);
    // Bind only stores the callbacks here; OnIn starts following the room and OnOut stops it.
    m_room.Bind([this](int count) { OnFriendlyPlayerListUpdated(count); },
                [this] { OnFriendlyRoomPropertyChanged(); });
    m_connectingHandler = [this](ConnectingState state) { OnChangeConnectingState(state); };
    m_micHandler = [this](bool muted) { OnMicMuted(muted); };
    m_spkHandler = [this](bool muted) { OnSpkMuted(muted); };
}

void PanelPopupFriendlyMatchPlayerList::OnEnable() {
    UIPopupPanel::OnEnable();
    FollowVoice(false);
    FollowVoice(true);
    VoiceChatManager* voice = VoiceChatManager::Instance();
    // Handlers hear only of changes, so the current connection, microphone and speaker states are
    // applied once by hand after subscribing.
    OnChangeConnectingState(voice->ConnectState());
    OnMicMuted(voice->IsMicMkuted());
    OnSpkMuted(voice->IsSpkMkuted());
    ShowVoiceChatSwitch();
}

void PanelPopupFriendlyMatchPlayerList::OnDisable() {
    FollowVoice(false);
    UIPopupPanel::OnDisable();
}

// Removes everything first and then adds again if asked, so repeated calls don't leave double
// handlers. When only leaving, it doesn't call Instance(), so letting go works without a voice
// manager.
void PanelPopupFriendlyMatchPlayerList::FollowVoice(bool follow) {
    VoiceChatManager* voice = VoiceChatManager::Instance_noneCreate();
    if (voice) {
        voice->onChangeVoiceChatConnectingState.Remove(m_connectingHandler);
        voice->onMicMuted.Remove(m_micHandler);
        voice->onSpkMuted.Remove(m_spkHandler);
    }
    Unsubscribe(m_events, this);
    if (!follow) return;
    if (!voice) voice = VoiceChatManager::Instance();
    voice->onChangeVoiceChatConnectingState.Add(m_connectingHandler);
    voice->onMicMuted.Add(m_micHandler);
    voice->onSpkMuted.Add(m_spkHandler);
    // Outside a running game there is no dispatcher; m_events then stays null and no player states
    // are followed.
    if ((m_events = CurrentEvents()))
        m_events->Subscribe<sim::EventPlayerState>(
            this, [this](const sim::EventPlayerState&) { OnEventPlayerState(); });
}

// Slots are kept between openings: the loop only creates those missing up to the room's maximum,
// and SetupSlots then fills them. Following the room starts last, when the slots its callbacks
// write to exist.
void PanelPopupFriendlyMatchPlayerList::OnIn(bool /*isFirstCall*/) {
    Clear();
    RoundManager* round = RoundManager::Instance();
    const int wanted = round ? round->CurrMatchMaxUserCount() : 0;
    const auto slotPrefab = engine::Resources::Load(std::string(PrefabManager::kPrefabFolder) +
                                                    UIFriendlyMatchPlayerInfoSlot::kName);
    while (static_cast<int>(slotList.size()) < wanted && slotPrefab && playerListGrid) {
        engine::GameObject* go =
            engine::World::Current().Instantiate(slotPrefab, playerListGrid->GetTransform());
        // Two columns of rows, filled left to right.
        const int index = static_cast<int>(slotList.size());
        // Index 3 gives row 1 and the right column, so it sits at x 210, y 150 - 95 = 55; index 4
        // starts row 2 on the left at x -210, y -40.
        const int row = index / 2;  // two slots a row
        go->GetTransform()->SetLocalPosition(
            {index % 2 == 0 ? -210.0f : 210.0f, 150.0f - 95.0f * static_cast<float>(row), 0});
        go->GetTransform()->SetLocalScale(engine::Vector3::One());
        go->SetActive(true);
        auto* slot = go->GetComponent<UIFriendlyMatchPlayerInfoSlot>();
        // The loop ends only when slotList grows. Going on without a slot component would create
        // objects forever, so it has to stop here.
        if (!slot) break;
        slot->Setup(std::nullopt);
        slotList.emplace_back(slot);
    }
    SetupSlots();
    // In a running game the count comes from the frame and can be shown at once. In the ready
    // phase it needs the number that OnFriendlyPlayerListUpdated passes in.
    if (InPhase(Phase::InGame)) SetPlayerCount(std::nullopt);
    m_room.Follow(round);
    CloseTouchDefence();
}

void PanelPopupFriendlyMatchPlayerList::OnOut(bool isCloseAll) {
    UIPopupPanel::OnOut(isCloseAll);
    m_room.Unfollow();
    Clear();
}

void PanelPopupFriendlyMatchPlayerList::OnBackButton() {
    Out(false);
}

// Static, so callers need no pointer to the list: it is fetched by name, and the line holding this
// PID gets the out mark. An unknown PID changes nothing.
void PanelPopupFriendlyMatchPlayerList::MarkSlotOut(std::int64_t pid) {
    auto* list =
        PrefabManager::Get<PanelPopupFriendlyMatchPlayerList>(IPanelPopupFriendlyMatchPlayerList::kName);
    if (!list) return;
    for (auto& slot : list->SlotList())
        if (slot && slot->CurrentSlotPID() == pid) slot->SetOut();
}

// Hides the slots without destroying them, since OnIn uses them again. An open settings popup goes
// too, because it belongs to a player picked from this list.
void PanelPopupFriendlyMatchPlayerList::Clear() {
    for (auto& slot : slotList)
        GOU::SafeSetActive(slot, false);
    auto* settings =
        PrefabManager::Get<PanelPopupFriendlyMatchSetting>(PanelPopupFriendlyMatchSetting::kName);
    if (settings && settings->GetGameObject()->ActiveSelf()) settings->OutNow(false);
}

// Empties every slot before filling from the front, so a player who left doesn't linger. With 6
// slots and 4 players, slots 0 to 3 are filled and 4 and 5 show as empty; players beyond the last
// slot are not shown.
void PanelPopupFriendlyMatchPlayerList::SetupSlots() {
    for (auto& slot : slotList) {
        if (!slot) continue;
        slot->Setup(std::nullopt);
        GOU::SafeSetActive(slot, true);
    }
    const std::vector<CRoomUserInfo>* list = FriendlyList();
    if (!list) return;
    for (std::size_t i = 0; i < list->size() && i < slotList.size(); ++i)
        if (slotList[i]) slotList[i]->Setup((*list)[i]);
}

// The source depends on the phase. While getting ready it shows readyCount against the match
// maximum, so 3 of 6 becomes "3[75c5fd]/6[-]", where the brackets are the label's colour tags;
// nullopt leaves the label alone. In a running game readyCount is ignored and the alive count is
// read from the predicted frame. Other phases change nothing.
void PanelPopupFriendlyMatchPlayerList::SetPlayerCount(std::optional<int> readyCount) {
    const RoundManager* round = RoundManager::Instance();
    if (InPhase(Phase::InGameReady)) {
        if (readyCount)
            GOU::SafeText(labelPlayerCount.Get(),
                          std::to_string(*readyCount) + "[75c5fd]/" +
                              std::to_string(round ? round->CurrMatchMaxUserCount() : 0) + "[-]");
        return;
    }
    if (!InPhase(Phase::InGame)) return;
    const ClientManager* client = ClientManager::Instance();
    auto* frame = client ? static_cast<sim::Frame*>(client->GetFramePredicted()) : nullptr;
    // The frame or its global data may not exist yet; the label then keeps its text until a later
    // call.
    if (!frame || !frame->Global) return;
    const PlayerManager* players = PlayerManager::Instance();
    GOU::SafeText(labelPlayerCount.Get(), std::to_string(frame->Global->CurrAlivePlayerCount) + "[75c5fd]/" +
                                              std::to_string(players ? players->RoomMaxUser() : 0) + "[-]");
}

void PanelPopupFriendlyMatchPlayerList::OnFriendlyPlayerListUpdated(int userCount) {
    SetupSlots();
    SetPlayerCount(userCount);
}

void PanelPopupFriendlyMatchPlayerList::OnFriendlyRoomPropertyChanged() {
    SetupSlots();
}

// The microphone and sound buttons show only while connected, and the connecting mark only in
// between; any other state hides all three.
void PanelPopupFriendlyMatchPlayerList::OnChangeConnectingState(ConnectingState state) {
    GOU::SafeSetActive(objConnecting, state == ConnectingState::InConnecting);
    GOU::SafeSetActive(btnMic, state == ConnectingState::Connected);
    GOU::SafeSetActive(btnSound, state == ConnectingState::Connected);
}

void PanelPopupFriendlyMatchPlayerList::OnMicMuted(bool muted) {
    GOU::SafeSetActive(objMicOn, !muted);
    GOU::SafeSetActive(objMicOff, muted);
}

void PanelPopupFriendlyMatchPlayerList::OnSpkMuted(bool muted) {
    GOU::SafeSetActive(objSoundOn, !muted);
    GOU::SafeSetActive(objSoundOff, muted);
}

// Refreshes just the in-game marks instead of running Setup again, so the slots keep their roster
// entries and handlers. Only slots that have a player in the list are visited, which keeps empty
// seats from being touched.
void PanelPopupFriendlyMatchPlayerList::OnEventPlayerState() {
    const std::vector<CRoomUserInfo>* list = FriendlyList();
    for (std::size_t i = 0; list && i < list->size() && i < slotList.size(); ++i)
        if (slotList[i]) slotList[i]->UpdateIngameRelatedInfos();
    SetPlayerCount(std::nullopt);
}

// Shows the stored option, not the connection, so it must be called after the option is changed.
void PanelPopupFriendlyMatchPlayerList::ShowVoiceChatSwitch() {
    const bool on = VoiceChatManager::OptionAutoEanbleVoiceChat();
    GOU::SafeSetActive(objVoiceChatOn, on);
    GOU::SafeSetActive(objVoiceChatOff, !on);
}

void PanelPopupFriendlyMatchPlayerList::OnClickFunction(engine::GameObject* button) {
    if (!button) return;
    VoiceChatManager* voice = VoiceChatManager::Instance();
    if (button == btnClosePlayerList.Get()) {
        Out(false);
    } else if (button == btnVoiceChatEnable.Get()) {
        // The direction follows the connection, not the switch's picture: a click while still
        // connecting also counts as turning off. Either way the option is stored along with the
        // action.
        if (voice->ConnectState() != ConnectingState::Disconnected) {
            VoiceChatManager::SetOptionAutoEanbleVoiceChat(false);
            voice->VoicChatStandbyMode();
        } else {
            VoiceChatManager::SetOptionAutoEanbleVoiceChat(true);
            voice->StartVoiceChating(false);
        }
        ShowVoiceChatSwitch();
    } else if (button == btnSound.Get()) {
        voice->SetIsSpkMkuted(!voice->IsSpkMkuted());
    } else if (button == btnMic.Get()) {
        // Without the microphone permission the mute state stays as it is and a notice explains
        // why.
        if (voice->IsPermissoinGranted) {
            voice->SetIsMicMkuted(!voice->IsMicMkuted());
        } else if (UIPopupPanelManager* manager = UIPopupPanelManager::Instance()) {
            manager->SetNoticePopup(LocalizeUtility::Localize("MicrophonePermission_Desc_AOS"),
                                    NoticeType::None, NoticeButtonType::Ok, nullptr, nullptr,
                                    UIPopupLevel::Top);
        }
    }
}

// ---- One other player's settings.

void PanelPopupFriendlyMatchSetting::Awake() {
    const auto onClick = [this](engine::GameObject* go) { OnClickFunction(go); };
    GOU::SafeSetClickEvent(btnKickOut.Get(), onClick);
    GOU::SafeSetClickEvent(btnClose.Get(), onClick);
    m_sliderHandler = [this] { OnSliderChange(); };
    // Attached once for the popup's whole life; Setup takes it off for a moment while it moves the
    // slider.
    if (ui::UISlider* slider = sldVolume.Get()) slider->onChange.Add(m_sliderHandler);
    m_room.Bind([this](int count) { OnFriendlyPlayerListUpdated(count); });
}

// Loads the player's data into the popup and has to run before it is played. The info is copied,
// so a later change to the room's list doesn't alter who is shown here.
void PanelPopupFriendlyMatchSetting::Setup(const CRoomUserInfo& info) {
    playerInfo = info;
    rosterItem = VoiceChatManager::Instance()->FindRoster(info.PID);
    if (ui::UISlider* slider = sldVolume.Get(); slider && rosterItem) {
        // The slider follows the entry; its own change handler must not write the value back.
        slider->onChange.Remove(m_sliderHandler);
        slider->value(rosterItem->VolumeRate());
        slider->onChange.Add(m_sliderHandler);
    }
    ShowVolume();
    GOU::SafeSetActive(btnKickOut, CanKick());
    GOU::SafeText(labelNickname.Get(), info.Nickname);
}

void PanelPopupFriendlyMatchSetting::OnIn(bool isFirstCall) {
    UIPopupPanel::OnIn(isFirstCall);
    m_room.Follow(RoundManager::Instance());
    // Leaves any earlier subscription first, so opening twice doesn't handle each event twice.
    Unsubscribe(m_events, this);
    if ((m_events = CurrentEvents()))
        m_events->Subscribe<sim::EventPlayerState>(
            this, [this](const sim::EventPlayerState&) { OnEventPlayerState(); });
}

void PanelPopupFriendlyMatchSetting::OnOut(bool isCloseAll) {
    UIPopupPanel::OnOut(isCloseAll);
    m_room.Unfollow();
    Unsubscribe(m_events, this);
}

void PanelPopupFriendlyMatchSetting::OnBackButton() {
    Out(false);
}

// Kicking needs the room master, another player as target and the ready phase. It decides both
// whether the button shows and whether a click counts.
bool PanelPopupFriendlyMatchSetting::CanKick() const {
    const RoundManager* round = RoundManager::Instance();
    return playerInfo && round && round->IsRoomMaster() && playerInfo->PID != OwnPID() &&
           InPhase(Phase::InGameReady);
}

void PanelPopupFriendlyMatchSetting::ShowVolume() {
    if (rosterItem) GOU::SafeText(labelVolume.Get(), VolumeText(rosterItem->VolumeRate()));
}

// Stores the slider's value in the roster entry and then shows the volume read back from that
// entry, so the label tells what the entry holds.
void PanelPopupFriendlyMatchSetting::OnSliderChange() {
    if (!rosterItem || !sldVolume) return;
    rosterItem->SetVolumeRate(sldVolume->value());
    ShowVolume();
}

void PanelPopupFriendlyMatchSetting::OnClickFunction(engine::GameObject* button) {
    if (!button) return;
    if (button == btnKickOut.Get()) {
        // Checked again because the phase or the room master may have changed since Setup showed
        // the button. It also ensures that playerInfo is set before it is read below.
        if (!CanKick()) return;
        if (RunNetworkManager* session = RunNetworkManager::Instance())
            session->SendNotifyKickUser_FriendlyMatch(playerInfo->PID);
        Out(false);
    } else if (button == btnClose.Get()) {
        Out(false);
    }
}

// Closes the popup as soon as its player is gone from the room's list, so the settings can't stay
// open for someone who left. A missing list counts as gone too.
void PanelPopupFriendlyMatchSetting::OnFriendlyPlayerListUpdated(int /*userCount*/) {
    const std::vector<CRoomUserInfo>* list = FriendlyList();
    const bool present = playerInfo && list &&
                         std::any_of(list->begin(), list->end(),
                                     [this](const CRoomUserInfo& u) { return u.PID == playerInfo->PID; });
    if (!present) OutNow(false);
}

// The in-game counterpart: here the player's view decides, not the room's list. A dead player
// whose view still exists keeps the popup open.
void PanelPopupFriendlyMatchSetting::OnEventPlayerState() {
    if (!playerInfo || !FindPlayerView(playerInfo->PID)) OutNow(false);
}

}  // namespace client
