// Rooms and matches on the game-server session: searches and friendly rooms, who joins and leaves, the
// own leave (sent once a room), leaving after a long pause, the steps from the ready notice to the start
// command, the match's end, and the queue carrying player actions to the server and its answers back.

#include <algorithm>

#include "client/content/CommonDefine.h"
#include "client/content/DataManager.h"
#include "client/content/VersionManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RoundManager.h"
#include "client/flow/RunNetworkManager.h"

#include "client/flow/FlowHooks.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/TimeHelper.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "net/protocol/C2GSProtocolData.h"
#include "simulation/Frame.h"
#include "simulation/GamePlay.h"

namespace client {

// Looks the hooks up on each call and returns them by reference, so the presentation can fill them
// in place. A hook may be unset and has to be tested before it is called.
RunNetworkManager::RoomHooks& RunNetworkManager::roomHooks() noexcept {
    return FlowHooks::Current().Room;
}
namespace {

using Osvek::NetworkCommon::EErrorCode;
using Osvek::NetworkCommon::ERoomAddOptionKey;
namespace C2GS = Osvek::NetworkCommon::C2GSProtocolData;
using Phase = PhaseManager::Phase;
using ELeaveRoomReason = RunNetworkManager::ELeaveRoomReason;

// Seconds, compared with a strict greater-than: a pause of exactly 10 seconds does not leave the
// room.
constexpr float kPauseLimitSec = 10;
constexpr float kFriendlyReadyPauseLimitSec = 30;
// Shown as it stands, without going through Localize.
constexpr const char* kMapLoadingFailed = "Map...loading..failed...";

UIPopupPanelManager* Popups() {
    return UIPopupPanelManager::Instance();
}

void CloseTouchDefence() {
    if (UIPopupPanelManager* popups = Popups()) popups->CloseTouchDefence();
}

void RaiseOverlay(float iconDelay, const std::string& text) {
    if (UIPopupPanelManager* popups = Popups()) popups->SetInputDefenceLoadingIcon(iconDelay, 0, text);
}

// Without a phase manager the answer is None, which counts neither as a ready or match phase nor
// as Main.
Phase CurrentPhase() {
    const PhaseManager* phases = PhaseManager::Instance();
    return phases ? phases->CurrentPhase() : Phase::None;
}

// The heartbeat loop, the pause rule and the handling of the own leave share this test, so a
// change here affects all three.
bool IsReadyOrInGame(Phase phase) {
    return phase == Phase::InGameReady || phase == Phase::InGame;
}

void MovePhaseMain() {
    if (PhaseManager* phases = PhaseManager::Instance()) phases->MovePhaseMain();
}

// A refused room answer: the home screen checks its best region again and the overlay goes.
void RoomRefused() {
    if (UIPopupPanelManager* popups = Popups()) popups->CheckBestRegion();
    CloseTouchDefence();
}

// With a null callback the OK button has no further effect, and the player stays where they are.
void ShowErrorCode(EErrorCode code, UIPopupPanelManager::Callback ok) {
    if (UIPopupPanelManager* popups = Popups())
        popups->SetNoticeError(static_cast<int>(code), NoticeButtonType::Ok, std::move(ok), nullptr,
                               UIPopupLevel::Top);
}

// Keeps the found or created room on the round manager; without one the room is dropped.
void StoreRoom(std::int64_t roomId, const std::optional<RunNetworkManager::CRoomOptionsInfo>& options) {
    if (RoundManager* round = RoundManager::Instance()) round->SetResultMatchMaking(roomId, options);
}

}  // namespace

// The second half of Init. Besides the facade's handlers it fills hooks of the relay control and
// the gameplay side, which lets them report a leave or readiness without holding a pointer to this
// class.
void RunNetworkManager::InitRoomDelegate() {
    Osvek::NetworkCommon::CNetworkManager& net = Net();
    net.CreateRoomAckEvent = [this](const GS::CreateRoomAck& m) { OnCreateRoomAck(m); };
    net.SearchRoomAckEvent = [this](const GS::SearchRoomAck& m) { OnSearchRoomAck(m); };
    net.SearchRandomRoomAckEvent = [this](const GS::SearchRandomRoomAck& m) { OnSearchRandomRoomAck(m); };
    net.JoinRoomAckEvent = [this](const GS::JoinRoomAck& m) { OnJoinRoomAck(m); };
    net.NotifyJoinUserEvent = [this](const GS::NotifyJoinUser& m) { OnNotifyJoinUser(m); };
    net.NotifyLeaveUserEvent = [this](const GS::NotifyLeaveUser& m) { OnNotifyLeaveUser(&m); };
    net.NotifyRoomPropertyChangedEvent = [this](const GS::NotifyRoomPropertyChanged& m) {
        OnNotifyRoomPropertyChanged(m);
    };
    net.NotifyReadyToStartEvent = [this](const GS::NotifyReadyToStart& m) { OnNotifyReadyToStart(m); };
    net.NotifyStartGameEvent = [this](const GS::NotifyStartGame& m) { OnNotifyStartGame(m); };
    net.NotifyEndGameEvent = [this](const GS::NotifyEndGame& m) { OnNotifyEndGame(m); };
    net.PlayerActionAckEvent = [this](const GS::PlayerActionAck& m) { OnPlayerActionAck(m); };

    // The relay control and the command sender reach the session's room side through their hooks().
    ClientManager::hooks().SendNotifyLeaveRoom = [this](float dealyIcon, bool isQuatumError,
                                                        const std::string& detail) {
        // The hook takes the delay first, the method takes the error flag first. A float and a
        // bool convert into each other silently, so a swapped pair would still compile.
        SendNotifyLeaveRoom(isQuatumError, dealyIcon, detail);
    };
    ClientManager::hooks().IsLeaveRoom = [this] { return IsLeaveRoom(); };
    GamePlayManager::hooks().SendNotifyReadyCompleted = [this] { SendNotifyReadyCompleted(); };
}

// Sets the ids back to 0, the value for no routine, so a later check or stop does not work on an
// old id.
void RunNetworkManager::StopMatchRoutines() {
    StopCoroutine(m_ActivePlayerCoroutine);
    StopCoroutine(m_ReadyToStartCoroutine);
    StopCoroutine(m_StartGameCoroutine);
    m_ActivePlayerCoroutine = m_ReadyToStartCoroutine = m_StartGameCoroutine = 0;
}

// Clearing both leave marks is what allows the next room to send a leave again. The number of the
// last sent action is not reset here; ReadyToStartCoroutine does that when a match is prepared.
void RunNetworkManager::ClearRoom() {
    StopMatchRoutines();
    m_OnApplicationTime = -1;
    m_LeaveRoomReason = ELeaveRoomReason::None;
    m_isInGameLeave = false;
    m_ListAction.clear();
}

// ---- Room options.

RunNetworkManager::CRoomOptionsInfo RunNetworkManager::CreateRoomOption(ERoomType roomType) {
    // Starts from the defaults and adds what this client knows. Region and engine version keep
    // their defaults when the relay control or the version manager does not exist.
    CRoomOptionsInfo option;
    option.RoomType = roomType;
    if (ClientManager* relay = ClientManager::Instance()) option.RegionCode = relay->FixedRegion();
    if (const auto* versions = VRAXAssets::VersionManager::Instance())
        option.PhotonVersion = versions->QuantumVersion();
    // The request carries map id 0 together with the list of usable maps, so it names no single
    // map.
    option.MapID = 0;
    VRAXAssets::VersionManager::GetMapVersionInfo(&option.UsableMapIDList);
    return option;
}

RunNetworkManager::CRoomOptionsInfo RunNetworkManager::CreateRoomOption(const CRoomOptionsInfo& option) {
    // Carries over just the room type and the four settings below; region, version and map list
    // are built anew from this client. An option with map 5 and four users comes back with map 0
    // and four users.
    CRoomOptionsInfo copy = CreateRoomOption(option.RoomType);
    copy.MaxUserCnt = option.MaxUserCnt;
    copy.IsOpen = option.IsOpen;
    copy.IsIncludeAI = option.IsIncludeAI;
    copy.IsCustom = option.IsCustom;
    return copy;
}

// ---- Room requests.

void RunNetworkManager::SendSearchRandomRoomReq(ERoomType roomType, const std::string& lodingMsg) {
    // A successful answer does not close this overlay: it stays up through storing the room until
    // OnJoinRoomAck.
    RaiseOverlay(0, lodingMsg);
    C2GS::SearchRandomRoomReq req;
    req.RoomOptionsInfo = CreateRoomOption(roomType);
    SendProtocol(req, false);
}

// Unlike the other search and create requests this one raises no overlay, so blocking input is up
// to the caller.
void RunNetworkManager::SendCreateRoomReq_FriendlyMatch() {
    C2GS::CreateRoomReq req;
    req.RoomOptionsInfo = CreateRoomOption(ERoomType::FriendlyMatch);
    SendProtocol(req, false);
}

void RunNetworkManager::SendSearchRoomReq_FriendlyMatch(const std::string& roomCode) {
    RaiseOverlay(1, "");
    C2GS::SearchRoomReq req;
    CRoomOptionsInfo option = CreateRoomOption(ERoomType::FriendlyMatch);
    // The code travels in the dictionary of added options. A refusal comes back through
    // OnSearchRoomAck, which shows no error itself and leaves that to OnSearchRoomAckAction.
    option.DictAddOption.Add(ERoomAddOptionKey::RoomCode, roomCode);
    req.RoomOptionsInfo = std::move(option);
    SendProtocol(req, false);
}

void RunNetworkManager::SendNotifyKickUser_FriendlyMatch(std::int64_t kickPID) {
    C2GS::NotifyKickUser req;
    req.PID = kickPID;
    SendProtocol(req, false);
}

void RunNetworkManager::SendStartGame_FriendlyMatch() {
    SendProtocol(C2GS::PlayRoomReq{}, false);
}

void RunNetworkManager::SendCreateRoomReq(const std::string& lodingMsg, bool isIncludeAI, bool isCustom,
                                          std::uint8_t maxUserCnt, bool isOpen, ERoomType roomType) {
    RaiseOverlay(0, lodingMsg);
    CRoomOptionsInfo option;
    option.RoomType = roomType;
    option.IsIncludeAI = isIncludeAI;
    option.IsCustom = isCustom;
    option.MaxUserCnt = maxUserCnt;
    option.IsOpen = isOpen;
    C2GS::CreateRoomReq req;
    // Passes the settings through the copying overload, which adds the region, version and usable
    // maps that the caller does not supply.
    req.RoomOptionsInfo = CreateRoomOption(option);
    SendProtocol(req, false);
}

void RunNetworkManager::SendSearchRoomReq(const std::string& lodingMsg, ERoomType roomType) {
    RaiseOverlay(0, lodingMsg);
    C2GS::SearchRoomReq req;
    req.RoomOptionsInfo = CreateRoomOption(roomType);
    SendProtocol(req, false);
}

void RunNetworkManager::SendNotifyForceStartGame() {
    SendProtocol(C2GS::NotifyForceStartGame{}, false);
}

// ---- The own leave, once per room.

void RunNetworkManager::SendNotifyLeaveRoom(bool isQuatumError, float dealyIcon,
                                            const std::string& detailReason) {
    // Either mark blocks a second leave: one is set by a leave from this side, the other also by a
    // leave that the server announced. Both are set before the message goes out, so a repeated
    // call sends nothing until ClearRoom resets them.
    if (m_isInGameLeave || IsLeaveRoom()) return;
    m_isInGameLeave = true;
    SendLeaveRoom(
        isQuatumError ? ELeaveRoomReason::ClientCloseFromQuantumError : ELeaveRoomReason::ClientClose,
        dealyIcon, detailReason);
}

// Same guard as the ordinary leave, with a reason of its own for a player who was watching.
void RunNetworkManager::SendNotifyObservingLeaveRoom(float dealyIcon, const std::string& detailReason) {
    if (m_isInGameLeave || IsLeaveRoom()) return;
    m_isInGameLeave = true;
    SendLeaveRoom(ELeaveRoomReason::ClientCloseFromObserving, dealyIcon, detailReason);
}

// Runs when the player confirms the notice about the failed map. The reason is the same as for an
// ordinary leave, and the detail text tells the two apart.
void RunNetworkManager::FailedReadytoStart() {
    if (m_isInGameLeave || IsLeaveRoom()) return;
    m_isInGameLeave = true;
    SendLeaveRoom(ELeaveRoomReason::ClientClose, 1,
                  std::string(EnumName(ClientLeaveRoomReason::FailedReadytoStart)));
}

// Does no guarding of its own; the callers have checked and set m_isInGameLeave. The reason is
// recorded before sending, so IsLeaveRoom() is already true for the relay control. In local mode
// the message itself is dropped.
void RunNetworkManager::SendLeaveRoom(ELeaveRoomReason reason, float dealyIcon,
                                      const std::string& detailReason) {
    m_LeaveRoomReason = reason;
    RaiseOverlay(dealyIcon, "");
    C2GS::NotifyLeaveRoom req;
    req.Reason = reason;
    req.DetailReason = detailReason;
    SendProtocol(req, true);
}

// A pause stores the time, and the resume measures against it. A resume without an earlier pause
// finds -1 and leaves nothing.
void RunNetworkManager::OnApplicationPause(bool paused) {
    if (paused) {
        m_OnApplicationTime = TimeHelper::realtimeSinceStartup();
        return;
    }
    const Phase phase = CurrentPhase();
    const RoundManager* round = RoundManager::Instance();
    const bool friendlyReady =
        phase == Phase::InGameReady && round && round->MatchRoomType() == ERoomType::FriendlyMatch;
    // A pause of 20 seconds stays within the limit of 30 in the ready phase of a friendly match,
    // but exceeds the 10 that apply in a match.
    const float limit = friendlyReady ? kFriendlyReadyPauseLimitSec : kPauseLimitSec;
    const UIPopupPanelManager* popups = Popups();
    // Time alone is not enough: an open error notice, a leave already under way or a match result
    // that has already arrived keeps the room as it is.
    const bool leave = m_OnApplicationTime >= 0 &&
                       TimeHelper::realtimeSinceStartup() - m_OnApplicationTime > limit &&
                       IsReadyOrInGame(phase) && !(popups && popups->IsNotiPopupError()) && !IsLeaveRoom() &&
                       !(round && round->IsEndGameResult()) && !m_isInGameLeave;
    // Cleared before the exit below, so a later resume cannot measure against this pause again.
    m_OnApplicationTime = -1;
    if (!leave) return;
    m_isInGameLeave = true;
    // The two reasons lead to different endings when the leave notice brings them back: the first
    // changes to the main phase directly, the second shows a notice first.
    if (phase == Phase::InGameReady)
        SendLeaveRoom(ELeaveRoomReason::ClientClose, 0, "TimeOut");
    else
        SendLeaveRoom(ELeaveRoomReason::ClientCloseFromQuantumError, 0, "QuantumTimeOut");
}

// Counts a leave as abnormal when its reason is none of the three listed. ServerReject answers
// true, TimeOut false, and no leave at all false.
bool RunNetworkManager::IsAbNormalLeave() const noexcept {
    return IsLeaveRoom() && m_LeaveRoomReason != ELeaveRoomReason::ClientClose &&
           m_LeaveRoomReason != ELeaveRoomReason::TimeOut &&
           m_LeaveRoomReason != ELeaveRoomReason::ClientCloseFromQuantumError;
}

// Leaving a round that was just being watched is not giving up. Without a round manager the player
// counts as not watching.
bool RunNetworkManager::IsGiveUpGame() const {
    const RoundManager* round = RoundManager::Instance();
    return m_isInGameLeave && !(round && round->IsSpectate());
}

// Called through the hook that InitRoomDelegate gives to the GamePlayManager, and dropped in local
// mode.
void RunNetworkManager::SendNotifyReadyCompleted() {
    SendProtocol(C2GS::NotifyReadyOK{}, true);
}

// ---- Room replies.

void RunNetworkManager::OnSearchRandomRoomAck(const GS::SearchRandomRoomAck& ack) {
    // A refusal closes the overlay before the error notice appears. On success the overlay is left
    // up, because joining the room is still to come.
    if (ack.ErrorCode != EErrorCode::SUCCESS) {
        RoomRefused();
        ShowErrorCode(ack.ErrorCode, nullptr);
        return;
    }
    StoreRoom(ack.RoomID, ack.RoomOptionsInfo);
}

void RunNetworkManager::OnCreateRoomAck(const GS::CreateRoomAck& ack) {
    if (ack.ErrorCode != EErrorCode::SUCCESS) {
        RoomRefused();
        ShowErrorCode(ack.ErrorCode, nullptr);
        return;
    }
    StoreRoom(ack.RoomID, ack.RoomOptionsInfo);
}

// The callback runs for success and failure alike, after the room is stored, so it can already
// read the room from the round manager.
void RunNetworkManager::OnSearchRoomAck(const GS::SearchRoomAck& ack) {
    if (ack.ErrorCode != EErrorCode::SUCCESS)
        RoomRefused();
    else
        StoreRoom(ack.RoomID, ack.RoomOptionsInfo);
    if (OnSearchRoomAckAction) OnSearchRoomAckAction(ack);
}

// Ends the wait that OnLeaveServer began: with the pending mark gone, a later login closes its
// overlay itself again. The round manager receives a successful answer before the callback runs,
// and a refusal leads to the main phase once confirmed.
void RunNetworkManager::OnJoinRoomAck(const GS::JoinRoomAck& ack) {
    m_isServerChangeJoinPending = false;
    CloseTouchDefence();
    if (ack.ErrorCode != EErrorCode::SUCCESS)
        ShowErrorCode(ack.ErrorCode, [] { MovePhaseMain(); });
    else if (RoundManager* round = RoundManager::Instance())
        round->OnJoinRoomAck(ack);
    if (OnJoinRoomAckAction) OnJoinRoomAckAction(ack);
}

// Shows the count that the server sent instead of counting up, so the display cannot drift.
void RunNetworkManager::OnNotifyJoinUser(const GS::NotifyJoinUser& notice) {
    if (UIPopupPanelManager* popups = Popups()) popups->SetPlayerCount(notice.RoomUserCnt);
    if (RoundManager* round = RoundManager::Instance()) round->OnNotifyJoinUserAction(&notice);
}

void RunNetworkManager::OnNotifyRoomPropertyChanged(const GS::NotifyRoomPropertyChanged& notice) {
    if (RoundManager* round = RoundManager::Instance())
        round->OnNotifyRoomPropertyChanged(notice.RoomMasterPID, notice.RoomOptionsInfo);
}

// Closes the overlay first, since an own leave may have raised it. Confirming leads to the main
// phase and not to the title, because the room is gone but the server session is not.
void RunNetworkManager::ShowLeaveNotice(const std::string& text) {
    CloseTouchDefence();
    if (UIPopupPanelManager* popups = Popups())
        popups->SetNoticePopup(
            text, NoticeType::ErrorCode, NoticeButtonType::Ok, [] { MovePhaseMain(); }, nullptr,
            UIPopupLevel::Top);
}

// Sorts the notice into three cases: an ended game or a kick, another player's leave, and the own
// leave, which decides what the player sees. The round state is told last in all three.
void RunNetworkManager::OnNotifyLeaveUser(const GS::NotifyLeaveUser* notice) {
    if (!notice) return;
    const std::string text = CommonDefine::GetRoomErrorMsg(static_cast<std::uint8_t>(notice->Reason));
    const ELeaveRoomReason reason = notice->Reason;
    const Phase phase = CurrentPhase();
    const AccountManager* account = AccountManager::Instance();
    // Without an account manager the leave counts as another player's.
    const bool own = account && account->IsMyPID(notice->PID);
    RoundManager* round = RoundManager::Instance();
    if (reason == ELeaveRoomReason::EndGame || reason == ELeaveRoomReason::KickOut) {
        // Only the round state acts on these.
    } else if (!own) {
        // The roster is updated in any phase, the shown count just in the ready phase.
        if (roomHooks().RemoveRoomPlayer) roomHooks().RemoveRoomPlayer(notice->PID);
        if (phase == Phase::InGameReady)
            if (UIPopupPanelManager* popups = Popups()) popups->SetPlayerCount(notice->RoomUserCnt);
    } else if (phase != Phase::Main) {
        // Stops the routines first, so neither a heartbeat nor a waiting start command goes on for
        // a room that was left. In the main phase this whole branch is skipped.
        StopMatchRoutines();
        // Takes over the server's reason, even over the one this client sent. From here
        // IsLeaveRoom() is also true for a leave that the server began, which blocks a further
        // leave message.
        m_LeaveRoomReason = reason;
        switch (reason) {
            // The player asked for this leave, so the phase changes without a notice.
            case ELeaveRoomReason::ClientClose:
                m_isInGameLeave = true;
                if (IsReadyOrInGame(phase)) {
                    CloseTouchDefence();
                    if (PhaseManager* phases = PhaseManager::Instance())
                        phases->ChangePhase(Phase::Main, true, true, true, 0);
                }
                break;
            // Not the player's choice, so the notice appears in whichever phase this is, apart
            // from Main.
            case ELeaveRoomReason::AbnormalClose:
            case ELeaveRoomReason::ServerReject:
                ShowLeaveNotice(text);
                break;
            // Counts as an in-game leave, but the notice appears just in the ready and match
            // phases.
            case ELeaveRoomReason::TimeOut:
            case ELeaveRoomReason::ClientCloseFromQuantumError:
                m_isInGameLeave = true;
                if (IsReadyOrInGame(phase)) ShowLeaveNotice(text);
                break;
            // Once the match result is there the notice is left out, so it does not cover the
            // result.
            default:
                if (!(round && round->IsEndGameResult())) ShowLeaveNotice(text);
                break;
        }
    }
    // Looked up again, because the hook or the phase change above may have replaced the manager
    // that was read earlier.
    if (RoundManager* current = RoundManager::Instance()) current->OnNotifyLeaveUserAction(notice);
}

// ---- From the ready notice to the end of the match.

void RunNetworkManager::OnNotifyReadyToStart(const GS::NotifyReadyToStart& notice) {
    // A heartbeat that still runs is kept, so repeated ready notices do not double the messages.
    // The other two routines belong to an earlier notice and are replaced.
    if (!IsRoutineRunning(m_ActivePlayerCoroutine))
        m_ActivePlayerCoroutine = StartCoroutine(ActivePlayerCoroutine());
    // A start routine left waiting from before would otherwise send its start command into the new
    // match.
    StopCoroutine(m_StartGameCoroutine);
    m_StartGameCoroutine = 0;
    StopCoroutine(m_ReadyToStartCoroutine);
    m_ReadyToStartCoroutine = StartCoroutine(ReadyToStartCoroutine(notice));
}

// Tests the phase before the wait, so the first message goes out after about one second, and one
// more may follow the end of the match. When the match ends at 2.5 seconds, the message at 3 still
// goes out, and then the loop stops.
engine::Routine RunNetworkManager::ActivePlayerCoroutine() {
    while (IsReadyOrInGame(CurrentPhase())) {
        co_await engine::WaitForSeconds(1);
        C2GS::NotifyActivePlayer req;
        // Looked up after each wait, as a pointer from before it may no longer hold. A ping of -1
        // says that there is no relay control to measure it.
        const ClientManager* relay = ClientManager::Instance();
        req.PingMs = relay ? relay->GetQuantumGamePing() : -1;
        SendProtocol(req, false);
    }
    // Lets the next ready notice start a new heartbeat.
    m_ActivePlayerCoroutine = 0;
}

// Takes the notice by value: the coroutine keeps its own copy and does not depend on the reference
// that the handler received.
engine::Routine RunNetworkManager::ReadyToStartCoroutine(GS::NotifyReadyToStart notice) {
    // SendPlayerActionInfoReq sends numbers above this one, so -1 lets an action numbered 0
    // through.
    m_SendActionEventIndex = -1;
    m_LeaveRoomReason = ELeaveRoomReason::None;
    // Decides from the map whether this is a tutorial; the start routine and the end of the match
    // read the mark later.
    if (AccountManager* account = AccountManager::Instance())
        account->IsTutorialMatch(DataManager::Instance().IsTutorialMap(notice.MapID));
    if (roomHooks().SetVisibleCancel) roomHooks().SetVisibleCancel(false);
    if (GamePlayManager* gameplay = GamePlayManager::Instance()) gameplay->Init(false);
    RoundManager* round = RoundManager::Instance();
    // The relay room is joined only once the round is ready. A missing round manager counts as a
    // failure too, and confirming that notice leaves the room through FailedReadytoStart.
    if (round && round->ReadyToStart(notice)) {
        if (ClientManager* relay = ClientManager::Instance()) relay->JoinOrCreateRoom();
    } else if (UIPopupPanelManager* popups = Popups()) {
        popups->SetNoticePopup(
            kMapLoadingFailed, NoticeType::ErrorCode, NoticeButtonType::Ok, [this] { FailedReadytoStart(); },
            nullptr, UIPopupLevel::Top);
    }
    m_ReadyToStartCoroutine = 0;
    // The one co_await in this body is what makes it a coroutine; without it this would be an
    // ordinary function that returns no Routine.
    co_await engine::NextFrame();
}

void RunNetworkManager::OnNotifyStartGame(const GS::NotifyStartGame& notice) {
    // A second start notice replaces a routine that still waits, so the two do not both send the
    // start command.
    StopCoroutine(m_StartGameCoroutine);
    m_StartGameCoroutine = StartCoroutine(StartGameCoroutine(notice));
}

// Waits first for the loaded round and then for a predicted frame, because the start command needs
// a running simulation to act on. StopMatchRoutines or a new notice ends the wait early. The
// notice's content is not used.
engine::Routine RunNetworkManager::StartGameCoroutine(GS::NotifyStartGame) {
    for (;;) {
        // Read anew in each frame, since the relay control may appear or go away while this waits.
        const ClientManager* relay = ClientManager::Instance();
        if (relay && relay->IsLoadRoundComplete()) break;
        co_await engine::NextFrame();
    }
    for (;;) {
        const ClientManager* relay = ClientManager::Instance();
        if (relay && relay->GetFramePredicted()) break;
        co_await engine::NextFrame();
    }
    if (GamePlayManager* gameplay = GamePlayManager::Instance()) {
        // The start command goes first, and the tutorial data follows it in a tutorial match.
        gameplay->CommandStartGame();
        const AccountManager* account = AccountManager::Instance();
        if (account && account->IsTutorialMatch()) gameplay->CommandTutorial_SetData();
    }
    m_StartGameCoroutine = 0;
}

// Closes the overlay and the exit popup before the result is stored, so no leave dialog stays open
// over a finished match. The result is stored together with whether the player had left.
void RunNetworkManager::OnNotifyEndGame(const GS::NotifyEndGame& notice) {
    CloseTouchDefence();
    if (UIPopupPanelManager* popups = Popups()) popups->ClosePlayPopupExit();
    if (RoundManager* round = RoundManager::Instance()) round->SetEndGameResult(notice, m_isInGameLeave);
    AccountManager* account = AccountManager::Instance();
    if (!account) return;
    const bool wasTutorial = account->IsTutorialMatch();
    // The end of any match marks the tutorial as finished, but the completion hook runs just when
    // this match was one.
    account->IsTutorialFinished(true);
    if (wasTutorial && roomHooks().SendTutorialCompleted) roomHooks().SendTutorialCompleted();
}

// ---- Player actions.

void RunNetworkManager::SendPlayerActionInfoReq(sim::EntityRef entity, std::int64_t pid,
                                                std::int32_t eventNum, EActionType actionType,
                                                const std::string& value) {
    // Numbers have to rise: after 7, both a repeated 7 and a late 5 are dropped, and 8 is sent. A
    // number that was skipped can therefore not be sent afterwards.
    if (eventNum <= m_SendActionEventIndex) return;
    m_SendActionEventIndex = eventNum;
    C2GS::PlayerActionReq req;
    req.SeqNum = eventNum;
    req.PID = pid;
    req.Type = actionType;
    req.Value = value;
    // Queued before sending, so the answer finds the action whenever it arrives.
    m_ListAction.push_back(PlayerActionInfo{eventNum, entity, value, actionType});
    SendProtocol(req, true);
    // In local mode the request above was dropped and no answer will come, so the action is
    // applied at once as a success.
    if (IsLocalClient()) (void)ApplyPlayerActionInfo(eventNum, true);
}

void RunNetworkManager::OnPlayerActionAck(const GS::PlayerActionAck& ack) {
    (void)ApplyPlayerActionInfo(ack.SeqNum, ack.ErrorCode == EErrorCode::SUCCESS);
}

// Removing the action from the queue makes it apply once: a second answer with the same number
// finds nothing and changes nothing.
std::optional<PlayerActionInfo> RunNetworkManager::ApplyPlayerActionInfo(std::int32_t eventIndex,
                                                                         bool isSuccess) {
    const auto it =
        std::find_if(m_ListAction.begin(), m_ListAction.end(),
                     [eventIndex](const PlayerActionInfo& a) { return a.EventIdex == eventIndex; });
    if (it == m_ListAction.end()) return std::nullopt;
    // Copied before the erase, which invalidates the iterator; the copy is also what the caller
    // gets back.
    PlayerActionInfo action = *it;
    m_ListAction.erase(it);
    // Only a gained item leads to a command, and only while the predicted frame does not show it
    // as done. A failed answer sends the command too, with isSuccess false.
    if (action.ActionType == EActionType::GainItem && !CheckCompleteAction(eventIndex))
        if (GamePlayManager* gameplay = GamePlayManager::Instance()) {
            PlayerActionRecord record;
            record.EventIdex = action.EventIdex;
            record.Entity = action.Entity;
            record.Value = action.Value;
            record.ActionType = static_cast<std::int32_t>(action.ActionType);
            gameplay->CommandPlayerAction(record, isSuccess);
        }
    return action;
}

bool RunNetworkManager::CheckCompleteAction(std::int32_t eventIndex) const {
    const ClientManager* relay = ClientManager::Instance();
    lockstep::Frame* frame = relay ? relay->GetFramePredicted() : nullptr;
    // Without a frame there is no simulation to receive a command, so the action counts as
    // complete and ApplyPlayerActionInfo sends none.
    if (!frame) return true;
    // The cast is unchecked and relies on the relay control handing out frames of the type
    // sim::Frame.
    return sim::GamePlay::CheckCompleteAction(*static_cast<sim::Frame*>(frame), eventIndex, false);
}

}  // namespace client
