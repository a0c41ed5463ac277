/*
 * Connects the network facade's connection, login and lobby events to this object and turns them
 * into account changes, notices and delegate calls. Awake publishes the instance and installs the
 * handlers; from then on Update pumps the facade and then writes out the reports that gathered in
 * a locked queue. A lobby request goes out under a raised input overlay, and its answer passes
 * through LobbyReply, which lowers the overlay before the result is handled. Pushed notices skip
 * that step and go to the manager that keeps the data. The flags for destruction, rejection and a
 * pending server change decide what a closing link may still show.
 */
#include "client/flow/RunNetworkManager.h"

#include "client/content/ClientVersion.h"
#include "client/content/CommonDefine.h"
#include "client/content/VersionManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/EquipItemManager.h"
#include "client/flow/FlowServices.h"
#include "client/flow/GiftManager.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RankingManager.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/Utility.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "net/protocol/C2GSProtocolData.h"
#include "platform/engine/Application.h"

namespace client {
namespace {

using Osvek::NetworkCommon::CNetworkManager;
using Osvek::NetworkCommon::EErrorCode;
namespace C2GS = Osvek::NetworkCommon::C2GSProtocolData;
using VRAX::Engine::NetworkCommon::EnumInfo;
using VRAX::Engine::NetworkCommon::EStoreType;

// May answer null, so callers test the pointer before they use it.
UIPopupPanelManager* Popups() {
    return UIPopupPanelManager::Instance();
}

void CloseTouchDefence() {
    if (UIPopupPanelManager* popups = Popups()) popups->CloseTouchDefence();
}

// Blocks input until an answer closes the overlay. The first argument is the delay of the loading
// icon, which the room requests choose for themselves.
void RaiseOverlay() {
    if (UIPopupPanelManager* popups = Popups()) popups->SetInputDefenceLoadingIcon(1, 0, "");
}

// Searches the enum's member table. A value without a member falls through to its decimal number,
// so the notice still identifies it.
std::string MemberName(RunNetworkManager::ERejectReason reason) {
    for (const auto& member : EnumInfo<RunNetworkManager::ERejectReason>::Members)
        if (member.Value == reason) return std::string(member.Name);
    return std::to_string(static_cast<int>(reason));
}

// The device's reachability: 0 none, 1 mobile data, 2 local network. The client runs on a local
// network or loopback.
constexpr std::uint8_t kNetworkTypeLocal = 2;

}  // namespace

// Puts the localized error on the first line and the reason on the second; a value 250 without a
// member would end in "ERejectReason.250".
std::string RunNetworkManager::RejectNoticeText(ERejectReason reason) {
    return LocalizeUtility::Localize("Error_NetworkError") + "\nError>> ERejectReason." + MemberName(reason);
}

// Publishes this object before Init, so Instance() already answers when the handlers are
// installed. A later object that wakes takes the slot over, which is why OnDestroy compares the
// slot with itself.
void RunNetworkManager::Awake() {
    shared().Instance = this;
    m_isDestroy = false;
    Init();
}

// The handlers hold a bare this pointer, and assigning them replaces the earlier ones, so the
// facade serves one session object at a time.
void RunNetworkManager::Init() {
    CNetworkManager& net = Net();
    net.StoreType = EStoreType::AOS;
    // A version string that does not parse leaves the facade's build version as it was.
    if (auto version =
            VRAX::Engine::NetworkCommon::CBuildVersion::FromString(ClientVersion::BuildVersionDetailString()))
        net.BuildVersion = *version;

    net.JoinServerHandler = [this] { OnJoinServer(); };
    net.LeaveServerHandler = [this](bool isChangeServer) { OnLeaveServer(isChangeServer); };
    net.RejectServerHandler = [this](ERejectReason reason, const std::string& detail) {
        OnRejectServer(reason, detail);
    };
    // Going offline or online is met with an empty handler; the flow reacts to the leave and
    // reject events instead.
    net.OfflineServerHandler = [] {};
    net.OnlineServerHandler = [] {};
    // The text is copied out of the exception here, because the report is written later, when the
    // exception object may be gone.
    net.ExceptionHandler = [this](const std::exception& failure) {
        QueueNetworkLog(engine::LogType::Exception, std::string("network: ") + failure.what());
    };
    net.InformationHandler = [this](const std::string& text) {
        QueueNetworkLog(engine::LogType::Info, "network: " + text);
    };
    net.DebugHandler = [this](const std::string& text) {
        QueueNetworkLog(engine::LogType::Info, "network debug: " + text);
    };

    net.LoginAckEvent = [this](const GS::LoginAck& m) { OnLoginAck(m); };
    net.NotifyMoneyInfoEvent = [this](const GS::NotifyMoneyInfo& m) { OnNotifyMoneyInfoEvent(m); };
    net.NotifySkillInfoEvent = [this](const GS::NotifySkillInfo& m) { OnNotifySkillInfoEvent(m); };
    net.BuySkillAckEvent = [this](const GS::BuySkillAck& m) { OnBuySkillAckEvent(m); };
    net.LevelUpSkillAckEvent = [this](const GS::LevelUpSkillAck& m) { OnLevelUpSkillAckEvent(m); };
    net.EquipSkillAckEvent = [this](const GS::EquipSkillAck& m) { OnEquipSkillAckEvent(m); };
    net.ReceiveGiftAckEvent = [this](const GS::ReceiveGiftAck& m) { OnReceiveGiftAckEvent(m); };
    net.NotifyGiftBoxInfoEvent = [this](const GS::NotifyGiftBoxInfo& m) { OnNotifyGiftBoxInfoEvent(m); };
    net.CreateCustomizeCharacterAckEvent = [this](const GS::CreateCustomizeCharacterAck& m) {
        OnCreateCustomizeCharacterAck(m);
    };
    net.NotifyCustomizeSetInfoEvent = [this](const GS::NotifyCustomizeSetInfo& m) {
        OnNotifyCustomizeSetInfo(m);
    };
    net.NotifyCustomizePartsInfoEvent = [this](const GS::NotifyCustomizePartsInfo& m) {
        OnNotifyCustomizePartsInfo(m);
    };
    net.EquipCustomizeSetAckEvent = [this](const GS::EquipCustomizeSetAck& m) { OnEquipCustomizeSetAck(m); };
    net.BuyCustomizeSetAckEvent = [this](const GS::BuyCustomizeSetAck& m) { OnBuyCustomizeSetAck(m); };
    net.ChangeNicknameAckEvent = [this](const GS::ChangeNicknameAck& m) { OnChangeNicknameAckEvent(m); };
    net.NotifyProfileInfoEvent = [this](const GS::NotifyProfileInfo& m) { OnNotifyProfileInfoEvent(m); };
    net.SearchRankingAckEvent = [this](const GS::SearchRankingAck& m) { OnSearchRankingAckEvent(m); };
    net.NotifyRankingSeasonInfoEvent = [this](const GS::NotifyRankingSeasonInfo& m) {
        OnNotifyRankingSeasonInfoEvent(m);
    };
    net.NotifyRankingPrevSeasonResultInfoEvent = [this](const GS::NotifyRankingPrevSeasonResultInfo& m) {
        OnNotifyRankingPrevSeasonResultInfoEvent(m);
    };
    // Installs the room and match messages as well, so one Init call covers the whole session.
    InitRoomDelegate();
}

// Pumps first and flushes second, so reports made during the pump reach the log in the same frame.
void RunNetworkManager::Update() {
    Net().Update();
    FlushNetworkLog();
}

// Holds the lock just for the append, so the socket thread and the main thread can both call it.
void RunNetworkManager::QueueNetworkLog(engine::LogType type, std::string text) {
    std::lock_guard lock(m_NetworkLogLock);
    m_NetworkLog.emplace_back(type, std::move(text));
}

// Swaps the queue out under the lock and writes after releasing it. A slow log write therefore
// does not hold up the socket thread, and a report raised while writing cannot deadlock on the
// mutex. Reports keep their order.
void RunNetworkManager::FlushNetworkLog() {
    std::vector<std::pair<engine::LogType, std::string>> reports;
    {
        std::lock_guard lock(m_NetworkLogLock);
        reports.swap(m_NetworkLog);
    }
    for (const auto& [type, text] : reports)
        engine::Log::Write(type, text);
}

// Sets the destroy flag before closing, so a leave or reject handler raised by the close returns
// without a notice. When another object has taken the slot, the connection is its own and stays
// open.
void RunNetworkManager::OnDestroy() {
    m_isDestroy = true;
    if (shared().Instance == this) {
        CNetworkManager& net = Net();
        net.Close(true);
        shared().Instance = nullptr;
        // The connection is closed, so no socket thread reports any more; the log handlers point here.
        net.ExceptionHandler = nullptr;
        net.InformationHandler = nullptr;
        net.DebugHandler = nullptr;
    }
}

// Login, lobby and room search requests pass false and go out in local mode too; the own leave,
// the ready report and player actions pass true.
void RunNetworkManager::SendProtocol(const IProtocolData& protocolData, bool isCheckLocalClient) {
    if (isCheckLocalClient && IsLocalClient()) return;
    Net().SendProtocol(protocolData);
}

// Only opens the link. The login follows from OnJoinServer once the facade reports that the server
// was joined.
void RunNetworkManager::SendConnect(const std::string& serverUrl) {
    Net().Connect(serverUrl);
}

// Needs an AccountManager with its PID and access key in place before the server is joined, since
// both are read here without a fallback.
void RunNetworkManager::SendLogin() {
    AccountManager* account = AccountManager::Instance();
    C2GS::LoginReq req;
    req.PID = account->PID;
    req.AccessKey = account->AccessKey;
    req.BuildVersion = ClientVersion::BuildVersionDetailString();
    req.StoreType = EStoreType::AOS;
    req.DeviceModel = engine::Application::Device().deviceModel;
    req.OSVersion = engine::Application::Device().operatingSystem;
    req.LanguageCode = CommonDefine::ConvertToLanguageCode(0);
    // Without a version manager the field keeps the request's default.
    if (const auto* versions = VRAXAssets::VersionManager::Instance())
        req.QuantumVersion = versions->QuantumVersion();
    req.NetworkType = kNetworkTypeLocal;
    RaiseOverlay();
    SendProtocol(req, false);
    // A PID of 0 means that no account id exists yet. The mark is taken now, while PID still holds
    // the value that was sent, before the answer is applied to the account.
    account->IsIDFirstCreated = account->PID == 0;
}

void RunNetworkManager::OnDisconnectOk() {
    AccountManager::Instance()->Logout();
}

// Drops the listeners of all the delegates, so a screen that outlives a full clear has to
// subscribe again. The two room answer callbacks are not touched.
void RunNetworkManager::InitDelegate() {
    OnNotifyMoneyInfoEventDelegate.Clear();
    OnSkillRefreshEventDelegate.Clear();
    OnReceiveGiftAckEventDelegate.Clear();
    OnNickNameChangeEventDelegate.Clear();
    OnLoginDelegate.Clear();
    OnCreateCustomizeCharacterDelegate.Clear();
    OnEquipCustomizeSetDelegate.Clear();
    OnBuyCustomizeSetDelegate.Clear();
}

// With false, just the room state is reset, and the rejection mark and the listeners survive. The
// mark stays set until a full clear, which keeps OnLeaveServer quiet after a rejection.
void RunNetworkManager::Clear(bool isAll) {
    if (isAll) {
        m_isReject = false;
        InitDelegate();
    }
    ClearRoom();
}

// ---- Connection.

void RunNetworkManager::OnJoinServer() {
    SendLogin();
}

// Shared teardown of a lost link and a rejection. The overlay goes because the answer it waits for
// can no longer arrive, and it goes before the callers raise their notice.
void RunNetworkManager::EndConnection() {
    if (ClientManager* relay = ClientManager::Instance()) relay->Clear(true, false);
    CloseTouchDefence();
    FlowServices::Current().Audio().StopAllAudioClip();
}

void RunNetworkManager::OnLeaveServer(bool isChangeServer) {
    // A move to another server with a room to join there: its overlay stays until the join's answer.
    m_isServerChangeJoinPending = isChangeServer && Net().RoomID() > 0;
    UIPopupPanelManager* popups = Popups();
    // The pending mark is set ahead of this exit because a server change returns here and
    // OnLoginAck reads the mark later. With a change and room 7 it is true; with a change and room
    // 0 it is false.
    if (m_isDestroy || !popups || !popups->IsUIPopupPanelManagerAwake() || isChangeServer) return;
    EndConnection();
    // The rejection has already shown its own notice, so a leave that follows it ends the
    // connection without a second one.
    if (m_isReject) return;
    popups->SetNoticePopup(
        LocalizeUtility::Localize("Error_NetworkError"), NoticeType::ErrorCode, NoticeButtonType::Ok,
        [this] { OnDisconnectOk(); }, nullptr, UIPopupLevel::Sky);
}

// Marks the rejection before anything else, so the leave that may follow finds it. The detail text
// is not used.
void RunNetworkManager::OnRejectServer(ERejectReason reason, const std::string&) {
    if (m_isDestroy) return;
    m_isReject = true;
    EndConnection();
    UIPopupPanelManager* popups = Popups();
    if (!popups) return;
    if (reason == ERejectReason::DuplicateLogin) {
        popups->SetNoticePopup(
            LocalizeUtility::Localize("Error_DupeLogin"), NoticeType::None, NoticeButtonType::Ok,
            [] { Utility::OnAppQuit(); }, nullptr, UIPopupLevel::Sky);
        // Returns here so the general notice, whose button logs out, is not raised as well.
        return;
    }
    popups->SetNoticePopup(
        RejectNoticeText(reason), NoticeType::ErrorCode, NoticeButtonType::Ok, [this] { OnDisconnectOk(); },
        nullptr, UIPopupLevel::Sky);
}

// Applies the answer to the account before raising the delegate, so listeners read the new
// account. The delegate's argument tells them whether a character has been created.
void RunNetworkManager::OnLoginAck(const GS::LoginAck& ack) {
    if (ack.ErrorCode != EErrorCode::SUCCESS) {
        if (UIPopupPanelManager* popups = Popups())
            popups->SetNoticeError(
                static_cast<int>(ack.ErrorCode), NoticeButtonType::Ok, [this] { OnDisconnectOk(); }, nullptr,
                UIPopupLevel::Top);
        return;
    }
    AccountManager::Instance()->Login(ack);
    // A login outside the title sequence (a new session on a reconnect) has no phase change to
    // close its overlay.
    const PhaseManager* phases = PhaseManager::Instance();
    // A reconnect in the Main phase closes the overlay here; the same login with a room join
    // pending leaves it to OnJoinRoomAck.
    if (phases && phases->CurrentPhase() != PhaseManager::Phase::Title && !m_isServerChangeJoinPending)
        CloseTouchDefence();
    OnLoginDelegate(ack.IsCustomizeCharacterCreated);
}

// ---- Lobby requests.

void RunNetworkManager::SendLobbyRequest(const IProtocolData& request) {
    // The overlay raised here is closed by LobbyReply, so the answer to a request sent this way
    // has to pass through it or input stays blocked.
    RaiseOverlay();
    SendProtocol(request, false);
}

// Changes no skill locally: the skill data is set when a NotifySkillInfo arrives, and the answer
// just tells screens to refresh.
void RunNetworkManager::SendBuySkillReq(std::int32_t SkillID) {
    C2GS::BuySkillReq req;
    req.SkillID = SkillID;
    SendLobbyRequest(req);
}

void RunNetworkManager::SendLevelUpSkillReq(std::int32_t SkillID) {
    C2GS::LevelUpSkillReq req;
    req.SkillID = SkillID;
    SendLobbyRequest(req);
}

void RunNetworkManager::SendEquipSkillReq(std::int32_t SkillID) {
    C2GS::EquipSkillReq req;
    req.SkillID = SkillID;
    SendLobbyRequest(req);
}

// The id comes back in the answer, which is how OnReceiveGiftAckEvent knows which gift to remove.
void RunNetworkManager::SendReceiveGiftReq(std::int64_t GiftID) {
    C2GS::ReceiveGiftReq req;
    req.GiftID = GiftID;
    SendLobbyRequest(req);
}

void RunNetworkManager::SendCreateCustomizeCharacterReq(const std::vector<std::int32_t>& listPartsID) {
    C2GS::CreateCustomizeCharacterReq req;
    req.CustomizePartsIDs = listPartsID;
    SendLobbyRequest(req);
}

void RunNetworkManager::SendEquipCustomizeSetReq(std::int32_t setID, bool set_equip) {
    C2GS::EquipCustomizeSetReq req;
    req.IsEquip = set_equip;
    req.SetID = setID;
    SendLobbyRequest(req);
}

void RunNetworkManager::SendBuyCusomizeSetReq(std::int32_t setID) {
    C2GS::BuyCustomizeSetReq req;
    req.SetID = setID;
    SendLobbyRequest(req);
}

void RunNetworkManager::SendChangeNicknameReq(const std::string& nickname) {
    C2GS::ChangeNicknameReq req;
    req.Nickname = nickname;
    SendLobbyRequest(req);
}

// Raises no overlay, because no answer is handled for this message and nothing would close it.
void RunNetworkManager::SendWriteTenminRetentionReq(std::int32_t playMin) {
    C2GS::NotifyWriteTenminRetention req;
    req.PlayMinute = playMin;
    SendProtocol(req, false);
}

// Raises no overlay either: the answer goes to the RankingManager without passing through
// LobbyReply.
void RunNetworkManager::SearchRankingReq(ERankingType type) {
    C2GS::SearchRankingReq req;
    req.RankingType = type;
    SendProtocol(req, false);
}

// Steps are reported until the tutorial counts as finished, a mark that OnNotifyEndGame sets at
// the end of a match.
void RunNetworkManager::NotifyWriteNRUPlayStep(std::int32_t step) {
    if (AccountManager::Instance()->IsTutorialFinished()) return;
    C2GS::NotifyWriteNRUPlayStep req;
    req.PlayStep = step;
    SendProtocol(req, false);
}

// ---- Replies.

bool RunNetworkManager::LobbyReply(EErrorCode code) {
    // Lowers the overlay before looking at the code, so a refusal does not leave the screen
    // blocked. The error notice has no callback: the player stays on the current screen and the
    // session goes on, unlike after a refused login.
    CloseTouchDefence();
    if (code == EErrorCode::SUCCESS) return true;
    if (UIPopupPanelManager* popups = Popups())
        popups->SetNoticeError(static_cast<int>(code), NoticeButtonType::Ok, nullptr, nullptr,
                               UIPopupLevel::Top);
    return false;
}

// The argument tells listeners which request succeeded: 0 for buying, 1 for levelling up, 2 for
// equipping. A refused request raises no event.
void RunNetworkManager::OnBuySkillAckEvent(const GS::BuySkillAck& ack) {
    if (LobbyReply(ack.ErrorCode)) OnSkillRefreshEventDelegate(0);
}

void RunNetworkManager::OnLevelUpSkillAckEvent(const GS::LevelUpSkillAck& ack) {
    if (LobbyReply(ack.ErrorCode)) OnSkillRefreshEventDelegate(1);
}

void RunNetworkManager::OnEquipSkillAckEvent(const GS::EquipSkillAck& ack) {
    if (LobbyReply(ack.ErrorCode)) OnSkillRefreshEventDelegate(2);
}

// Removes the gift before raising the event, so a listener that redraws its list no longer finds
// it.
void RunNetworkManager::OnReceiveGiftAckEvent(const GS::ReceiveGiftAck& ack) {
    if (!LobbyReply(ack.ErrorCode)) return;
    GiftManager::Instance()->OnRemoveGift(ack.GiftID);
    OnReceiveGiftAckEventDelegate(ack.GiftID);
}

void RunNetworkManager::OnCreateCustomizeCharacterAck(const GS::CreateCustomizeCharacterAck& ack) {
    if (LobbyReply(ack.ErrorCode)) OnCreateCustomizeCharacterDelegate();
}

// The event carries no data; the sets themselves are updated by OnNotifyCustomizeSetInfo.
void RunNetworkManager::OnEquipCustomizeSetAck(const GS::EquipCustomizeSetAck& ack) {
    if (LobbyReply(ack.ErrorCode)) OnEquipCustomizeSetDelegate();
}

void RunNetworkManager::OnBuyCustomizeSetAck(const GS::BuyCustomizeSetAck& ack) {
    if (LobbyReply(ack.ErrorCode)) OnBuyCustomizeSetDelegate();
}

void RunNetworkManager::OnChangeNicknameAckEvent(const GS::ChangeNicknameAck& ack) {
    if (LobbyReply(ack.ErrorCode)) OnNickNameChangeEventDelegate();
}

// ---- Notices.

void RunNetworkManager::OnNotifyMoneyInfoEvent(const GS::NotifyMoneyInfo& notice) {
    // Stores the amounts first, so listeners that read the account see the new ones.
    AccountManager::Instance()->SetUserMoney(notice);
    OnNotifyMoneyInfoEventDelegate();
}

// Raises no event of its own; screens refresh on the skill answers. Without an EquipItemManager
// the notice is dropped.
void RunNetworkManager::OnNotifySkillInfoEvent(const GS::NotifySkillInfo& notice) {
    if (EquipItemManager* equip = EquipItemManager::Instance()) equip->SetSkillInfo(notice.SkillInfos);
}

void RunNetworkManager::OnNotifyGiftBoxInfoEvent(const GS::NotifyGiftBoxInfo& notice) {
    GiftManager::Instance()->OnGiftInfo(notice.GiftInfos);
}

// The pointer leads into the notice, which belongs to the caller, so count on it for the length of
// this call.
void RunNetworkManager::OnNotifyCustomizeSetInfo(const GS::NotifyCustomizeSetInfo& notice) {
    if (EquipItemManager* equip = EquipItemManager::Instance())
        equip->SetCustomizeSet(&notice.CustomizeSetInfos);
}

void RunNetworkManager::OnNotifyCustomizePartsInfo(const GS::NotifyCustomizePartsInfo& notice) {
    if (EquipItemManager* equip = EquipItemManager::Instance())
        equip->SetCustomizeParts(&notice.CustomizePartsInfos);
}

void RunNetworkManager::OnNotifyProfileInfoEvent(const GS::NotifyProfileInfo& notice) {
    AccountManager::Instance()->SetProfileInfo(notice);
}

// Hands the answer over whole; its result is not examined here.
void RunNetworkManager::OnSearchRankingAckEvent(const GS::SearchRankingAck& ack) {
    RankingManager::Instance()->OnSearchRankingAckEvent(ack);
}

void RunNetworkManager::OnNotifyRankingSeasonInfoEvent(const GS::NotifyRankingSeasonInfo& notice) {
    RankingManager::Instance()->OnNotifyRankingSeasonInfoEvent(notice);
}

void RunNetworkManager::OnNotifyRankingPrevSeasonResultInfoEvent(
    const GS::NotifyRankingPrevSeasonResultInfo& notice) {
    RankingManager::Instance()->OnNotifyRankingPrevSeasonResultInfoEvent(notice);
}

}  // namespace client
