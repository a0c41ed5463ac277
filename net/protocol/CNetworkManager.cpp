/*
 * Turns the engine client's callbacks into events for the game flow and carries a player's move
 * from one game server to another. A received message goes from OnRecvMessage through its
 * registered method to a handler, which settles login or room state first and raises the event
 * last. A move spans several callbacks: a room answer marks the change and closes the connection,
 * OnLeaveServer dials the new address, and OnLoginAck asks to join the room. The stored address,
 * the room and the two change flags link these steps, so they must be set before the call that
 * leads to the next one.
 */
#include "net/protocol/CNetworkManager.h"

#include <arpa/inet.h>

#include <stdexcept>
#include <utility>

#include "net/engine/CProtocolMethod.h"
#include "net/engine/CProtocolMethodManager.h"
#include "net/engine/TypeInfo.h"
#include "net/protocol/C2GSProtocolData.h"
#include "net/protocol/CResourceRequestInfo.h"
#include "net/protocol/GameProtocolAssembly.h"

namespace Osvek::NetworkCommon {

namespace NC = VRAX::Engine::NetworkCommon;
using NC::CMethodInfo;
using NC::CProtocolAssembly;
using NC::CProtocolClass;
using NC::CProtocolMethodManager;
using NC::EProtocolID;
using NC::ProtocolMethod;

namespace {

constexpr std::int32_t FirstRequestID = 10000;
// The distance to the last accepted id, not a count: 10999 - 10000 = 999 still passes in
// SendProtocol, while 11000 gives 1000 and is dropped.
constexpr std::int32_t RequestIDSpan = 999;

// Judges the text of the host alone and resolves no names, so a name other than "localhost" is
// refused even if it would lead to this machine. For IPv4 the whole 127 block counts: in host byte
// order 0x7F000001 >> 24 gives 127. Without ntohl a little-endian machine would test the last byte
// instead of the first. For IPv6 only ::1 passes.
bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost") return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace

namespace {

CNetworkManager* g_current = nullptr;

}  // namespace

// The current facade is looked up first, so while one is set the process's own is not built, and
// neither are its registry and engine client.
CNetworkManager& CNetworkManager::Instance() {
    if (g_current != nullptr) return *g_current;
    static CNetworkManager instance;
    return instance;
}

// Takes no ownership. The destructor leaves this pointer as it is, so the owner passes null before
// destroying a current facade.
void CNetworkManager::MakeCurrent(CNetworkManager* current) noexcept {
    g_current = current;
}

CNetworkManager::CNetworkManager(CNetworkManagerSettings settings)
    : m_NetClient(std::make_unique<CNetClient>(
          settings.Registry ? std::move(settings.Registry)
                            : CProtocolMethodManager::Create(ClientProtocolAssembly()),
          true, true, NC::ECryptographicKeySize::KS256,
          settings.Clock != nullptr ? *settings.Clock : NC::INetClock::System(), std::move(settings.Socket))),
      m_ResourceCheck(std::move(settings.ResourceCheck)) {
    // The handlers capture this, so the facade must stay at one address; the deleted copy
    // operations, which also rule out moving, ensure that.
    m_NetClient->JoinServerHandler = [this] { OnJoinServer(); };
    m_NetClient->LeaveServerHandler = [this] { OnLeaveServer(); };
    m_NetClient->RecvMessageHandler = [this](const IMessage& message) { OnRecvMessage(message); };
    m_NetClient->RejectServerHandler = [this] { OnRejectServer(); };
    m_NetClient->OfflineServerHandler = [this] { OnOfflineServer(); };
    m_NetClient->OnlineServerHandler = [this] { OnOnlineServer(); };
    m_NetClient->ExceptionHandler = [this](const std::exception& failure) { OnException(failure); };
    m_NetClient->InformationHandler = [this](const std::string& text) { OnInformation(text); };
    m_NetClient->DebugHandler = [this](const std::string& text) { OnDebug(text); };
}

// Left to itself, the engine client would be destroyed after the members declared below it, such
// as m_ServerUrl. The explicit reset ends it while the whole facade still exists.
CNetworkManager::~CNetworkManager() {
    // The engine client's threads may still report failures; they end with it, before the handlers go.
    m_NetClient.reset();
}

// The event is a template argument, so each pairing of message and event becomes a member function
// of its own, whose address the registry can hold. The message is destroyed on return: a
// subscriber copies what it wants to keep. An event nobody has set is skipped.
template <class M, CNetworkManager::Event<M> CNetworkManager::*E>
void CNetworkManager::Raise(std::unique_ptr<M> message) {
    if (!message) throw std::invalid_argument("message is null");
    if (const Event<M>& event = this->*E) event(*message);
}

// The id comes from the message type itself, so a message cannot be bound under another one's id.
// The name serves failure reports.
template <class M, CNetworkManager::Event<M> CNetworkManager::*E>
CMethodInfo CNetworkManager::Bind(const char* name) {
    return ProtocolMethod(M::ProtocolData.ProtocolID, name, &CNetworkManager::Raise<M, E>);
}

std::vector<CMethodInfo> CNetworkManager::ProtocolMethods() {
    namespace D = GS2CProtocolData;
    using F = CNetworkManager;
    // Messages that change the facade's login or room state name their own member function; those
    // that only raise an event go through Bind. A new message needs an entry here as well as its
    // event member.
    return {
        ProtocolMethod(GS2CProtocol::LoginAck, "OnLoginAck", &F::OnLoginAck),
        ProtocolMethod(GS2CProtocol::CreateRoomAck, "OnCreateRoomAck", &F::OnCreateRoomAck),
        ProtocolMethod(GS2CProtocol::SearchRoomAck, "OnSearchRoomAck", &F::OnSearchRoomAck),
        ProtocolMethod(GS2CProtocol::SearchRandomRoomAck, "OnSearchRandomRoomAck", &F::OnSearchRandomRoomAck),
        Bind<D::JoinRoomAck, &F::JoinRoomAckEvent>("OnJoinRoomAck"),
        Bind<D::NotifyJoinUser, &F::NotifyJoinUserEvent>("OnNotifyJoinUser"),
        Bind<D::NotifyLeaveUser, &F::NotifyLeaveUserEvent>("OnNotifyLeaveUser"),
        Bind<D::NotifyReadyToStart, &F::NotifyReadyToStartEvent>("OnNotifyReadyToStart"),
        Bind<D::NotifyStartGame, &F::NotifyStartGameEvent>("OnNotifyStartGame"),
        ProtocolMethod(GS2CProtocol::NotifyEndGame, "OnNotifyEndGame", &F::OnNotifyEndGame),
        Bind<D::NotifyRoomPropertyChanged, &F::NotifyRoomPropertyChangedEvent>("OnNotifyRoomPropertyChanged"),
        Bind<D::NotifyMoneyInfo, &F::NotifyMoneyInfoEvent>("OnNotifyMoneyInfo"),
        Bind<D::CheatCommandAck, &F::CheatCommandAckEvent>("OnCheatCommandAck"),
        Bind<D::NotifySkillInfo, &F::NotifySkillInfoEvent>("OnNotifySkillInfo"),
        Bind<D::BuySkillAck, &F::BuySkillAckEvent>("OnBuySkillAck"),
        Bind<D::LevelUpSkillAck, &F::LevelUpSkillAckEvent>("OnLevelUpSkillAck"),
        Bind<D::EquipSkillAck, &F::EquipSkillAckEvent>("OnEquipSkillAck"),
        Bind<D::ReceiveGiftAck, &F::ReceiveGiftAckEvent>("OnReceiveGiftAck"),
        Bind<D::NotifyGiftBoxInfo, &F::NotifyGiftBoxInfoEvent>("OnNotifyGiftBoxInfo"),
        Bind<D::PlayerActionAck, &F::PlayerActionAckEvent>("OnPlayerActionAck"),
        Bind<D::NotifyCustomizeSetInfo, &F::NotifyCustomizeSetInfoEvent>("OnNotifyCustomizeSetInfo"),
        Bind<D::NotifyCustomizePartsInfo, &F::NotifyCustomizePartsInfoEvent>("OnNotifyCustomizePartsInfo"),
        Bind<D::CreateCustomizeCharacterAck, &F::CreateCustomizeCharacterAckEvent>(
            "OnCreateCustomizeCharacterAck"),
        Bind<D::BuyCustomizeSetAck, &F::BuyCustomizeSetAckEvent>("OnBuyCustomizeSetAck"),
        Bind<D::EquipCustomizeSetAck, &F::EquipCustomizeSetAckEvent>("OnEquipCustomizeSetAck"),
        Bind<D::ChangeNicknameAck, &F::ChangeNicknameAckEvent>("OnChangeNicknameAck"),
        Bind<D::NotifyProfileInfo, &F::NotifyProfileInfoEvent>("OnNotifyProfileInfo"),
        Bind<D::NotifyCustomizeItemInfos, &F::NotifyCustomizeItemInfosEvent>("OnNotifyCustomizeItemInfos"),
        Bind<D::AttachCustomizeItemAck, &F::AttachCustomizeItemAckEvent>("OnAttachCustomizeItemAck"),
        Bind<D::SearchRankingAck, &F::SearchRankingAckEvent>("OnSearchRankingAck"),
        Bind<D::NotifyRankingSeasonInfo, &F::NotifyRankingSeasonInfoEvent>("OnNotifyRankingSeasonInfo"),
        Bind<D::NotifyRankingPrevSeasonResultInfo, &F::NotifyRankingPrevSeasonResultInfoEvent>(
            "OnNotifyRankingPrevSeasonResultInfo"),
        Bind<D::PlayRoomAck, &F::PlayRoomAckEvent>("OnPlayRoomAck"),
    };
}

// Built once, on first use, and kept until the program ends, so the returned reference stays
// valid. The facade's handler class is appended to the game's own classes.
const CProtocolAssembly& CNetworkManager::ClientProtocolAssembly() {
    static const CProtocolAssembly assembly = [] {
        CProtocolAssembly module{"Osvek.NetworkCommon", GameProtocolClasses(), {}};
        module.Classes.push_back(CProtocolClass::ContentsHandler<CNetworkManager>("CNetworkManager"));
        return module;
    }();
    return assembly;
}

// A parse failure becomes false, so callers get a plain yes or no for unreadable text too. The
// host matters only when the address is not secure.
bool CNetworkManager::IsAllowedServerUrl(const std::string& serverUrl) {
    try {
        const NC::CWebSocketAddress address = NC::CWebSocketAddress::Parse(serverUrl);
        return address.IsSecure || IsLoopbackHost(address.Host);
    } catch (const std::exception&) {
        return false;
    }
}

// ---- operations ------------------------------------------------------------------------------

bool CNetworkManager::AcceptServerUrl(const std::string& serverUrl) const {
    if (IsAllowedServerUrl(serverUrl)) return true;
    OnException(std::invalid_argument("Refused game-server address \"" + serverUrl +
                                      "\": a ws:// address must name this machine; use wss://"));
    return false;
}

// A refused address leaves m_ServerUrl as it was. An accepted one is stored because OnRoomAck
// later compares room answers with it.
void CNetworkManager::Connect(const std::string& serverUrl) {
    if (!AcceptServerUrl(serverUrl)) return;
    m_ServerUrl = serverUrl;
    m_NetClient->Connect(serverUrl);
}

void CNetworkManager::Update() {
    m_NetClient->Update();
}

void CNetworkManager::SendProtocol(const IProtocolData& protocolData) {
    const std::int64_t id = NC::ToInt(protocolData.ProtocolID());
    if (id < FirstRequestID || id - FirstRequestID > RequestIDSpan) return;
    m_NetClient->SendProtocol(protocolData);
}

void CNetworkManager::Close(bool isImmediately) {
    m_NetClient->Close(isImmediately);
}

// Leaves the connection, the handlers and the configuration alone. With both change flags down, a
// connection that ends afterwards counts as a plain loss and nothing is dialled.
void CNetworkManager::Clear() {
    m_PID = 0;
    m_AccessKey.clear();
    m_RoomID = 0;
    m_RoomOptionsInfo.reset();
    m_ServerUrl.clear();
    m_IsChangeServer = false;
    m_IsChangeServerConnecting = false;
}

// The request takes BuildVersion and StoreType from the public fields, so the game flow sets them
// before calling.
void CNetworkManager::CheckResourceServer(std::int32_t currentResourceVersion,
                                          EServerGroupType forcedServerGroupType) {
    CResourceRequestInfo request;
    request.BuildVersionString = BuildVersion.ToDetailString();
    request.StoreType = static_cast<std::int32_t>(StoreType);
    request.ResourceVersion = currentResourceVersion;
    request.ForcedServerGroupType = static_cast<std::int32_t>(forcedServerGroupType);
    NC::CResourceServerCheck::Check(
        m_ResourceCheck, request, [this](const std::exception& failure) { OnException(failure); },
        [this](const CResultResourceServer& result) {
            if (CheckResourceServerHandler) CheckResourceServerHandler(result);
        });
}

void CNetworkManager::CheatCommandReceiveItem(EItemType itemType, std::int32_t itemId,
                                              std::int32_t itemAmount, bool isGiftBox) {
    C2GSProtocolData::CheatCommandReq request;
    request.Command = ECheatCommand::ReceiveItem;
    request.Parameters.Add(ECheatKey::ItemType, NC::EnumToString(itemType));
    request.Parameters.Add(ECheatKey::ItemID, std::to_string(itemId));
    request.Parameters.Add(ECheatKey::ItemAmount, std::to_string(itemAmount));
    // Parameters travel as text, so the flag is spelled out as a word; std::to_string would give
    // "1" or "0".
    request.Parameters.Add(ECheatKey::IsGiftBox, isGiftBox ? "True" : "False");
    SendProtocol(request);
}

// ---- handlers of the engine client -----------------------------------------------------------

void CNetworkManager::OnJoinServer() {
    // The new server has answered, so the dial no longer counts as pending. The change itself
    // stays open until OnLoginAck: a connection lost in between is dialled again.
    m_IsChangeServerConnecting = false;
    if (JoinServerHandler) JoinServerHandler();
}

// Runs up to twice in a server change. When the old connection ends, only m_IsChangeServer is set,
// so the new address is dialled and the handler gets true. If that dial ends without OnJoinServer,
// both flags are set: they are cleared, the address is dropped and the handler gets false.
void CNetworkManager::OnLeaveServer() {
    if (m_IsChangeServer && m_IsChangeServerConnecting) {
        // The new server could not be reached: retrying at once would loop without end, so the move
        // ends here and the game flow learns of a plain loss.
        m_IsChangeServer = false;
        m_IsChangeServerConnecting = false;
    }
    // A separate test rather than an else, because the block above may just have cleared the flag
    // and must then end in the plain-loss branch.
    if (m_IsChangeServer) {
        m_IsChangeServerConnecting = true;
        m_NetClient->Connect(m_ServerUrl);
    } else {
        m_ServerUrl.clear();
    }
    // Comes last, so that a handler calling Connect from here stores its new address after the old
    // one was cleared.
    if (LeaveServerHandler) LeaveServerHandler(m_IsChangeServer);
}

void CNetworkManager::OnRejectServer() {
    if (RejectServerHandler)
        RejectServerHandler(m_NetClient->RejectReason(), m_NetClient->DetailRejectReason());
}

void CNetworkManager::OnOfflineServer() {
    if (OfflineServerHandler) OfflineServerHandler();
}

void CNetworkManager::OnOnlineServer() {
    if (OnlineServerHandler) OnlineServerHandler();
}

// The exception is often a temporary of the caller, so a handler that needs it later copies its
// text during the call.
void CNetworkManager::OnException(const std::exception& failure) const {
    if (ExceptionHandler) ExceptionHandler(failure);
}

void CNetworkManager::OnInformation(const std::string& text) const {
    if (InformationHandler) InformationHandler(text);
}

void CNetworkManager::OnDebug(const std::string& text) const {
    if (DebugHandler) DebugHandler(text);
}

// Failures are caught at two levels: an unknown id or a message that cannot be decoded is reported
// as it is, while one thrown by the handler method also gets that method's name.
void CNetworkManager::OnRecvMessage(const IMessage& message) {
    try {
        const NC::CProtocolMethod* method = m_NetClient->Registry().FindProtocolMethod(message.ProtocolID());
        if (method == nullptr)
            throw std::runtime_error("Invalid protocol:" + std::to_string(NC::ToInt(message.ProtocolID())));
        std::unique_ptr<IProtocolData> data;
        // A method registered without a message type is invoked with null data, so null is an
        // error only when a type was expected.
        if (method->ParameterPreparedType() != nullptr) {
            data = message.ToProtocolData(m_NetClient->Registry(), m_NetClient->CryptoSharedKey());
            if (!data) throw std::invalid_argument("message is null");
        }
        // A failure raised inside a handler (an event of the game flow, mostly) is reported with the
        // handler's name in place of a stack trace, which C++ failures do not carry.
        const std::string origin = "\r\n   at CNetworkManager." + method->MethodInfo().Name;
        try {
            method->Invoke(this, std::move(data));
        } catch (const std::exception& inner) {
            // For a method named OnLoginAck that throws "bad item", the text reads "An occurred
            // exception: bad item", then a new line with "at CNetworkManager.OnLoginAck". The
            // original exception type is lost; only its text survives.
            OnException(std::runtime_error("An occurred exception: " + std::string(inner.what()) + origin));
        } catch (...) {
            OnException(std::runtime_error("An occurred exception: an unknown failure" + origin));
        }
    } catch (const std::exception& failure) {
        OnException(failure);
    }
}

// ---- messages with a step of the facade's own --------------------------------------------------

void CNetworkManager::OnLoginAck(std::unique_ptr<GS2CProtocolData::LoginAck> message) {
    if (message && message->ErrorCode == EErrorCode::SUCCESS) {
        m_PID = message->PID;
        m_AccessKey = message->AccessKey;
        // Joins only to finish a server change; an ordinary login sends no join request even if a
        // room is remembered. The request goes out before the event is raised, thus ahead of
        // anything the subscriber sends.
        if (m_IsChangeServer && m_RoomID > 0) SendJoinRoom();
        // Reached only on success: after a failed login the change stays open, and a later
        // successful one can still join the room.
        m_IsChangeServer = false;
    }
    // The move empties the pointer, so all reading of the message is done above. A null message
    // also arrives here, where Raise throws and OnRecvMessage reports it.
    Raise<GS2CProtocolData::LoginAck, &CNetworkManager::LoginAckEvent>(std::move(message));
}

// Shared by the three room answers, which need only have the fields read here. A failed answer
// returns early and keeps the room remembered before.
template <class M>
void CNetworkManager::OnRoomAck(const M& message) {
    if (message.ErrorCode != EErrorCode::SUCCESS) return;
    // Stored before the branch because both ways need it: SendJoinRoom reads these members at
    // once, or OnLoginAck uses them after the move.
    m_RoomID = message.RoomID;
    m_RoomOptionsInfo = message.RoomOptionsInfo;
    // Compares exact text, so the same server written differently, say with a trailing slash,
    // counts as another one and causes a reconnect.
    if (message.ServerUrl == m_ServerUrl)
        SendJoinRoom();
    else
        DisconnectAndChangeServer(message.ServerUrl);
}

// The facade acts first and the event follows, so a subscriber already sees the new RoomID and, if
// a move has begun, IsChangeServer as true.
void CNetworkManager::OnCreateRoomAck(std::unique_ptr<GS2CProtocolData::CreateRoomAck> message) {
    if (message) OnRoomAck(*message);
    Raise<GS2CProtocolData::CreateRoomAck, &CNetworkManager::CreateRoomAckEvent>(std::move(message));
}

void CNetworkManager::OnSearchRoomAck(std::unique_ptr<GS2CProtocolData::SearchRoomAck> message) {
    if (message) OnRoomAck(*message);
    Raise<GS2CProtocolData::SearchRoomAck, &CNetworkManager::SearchRoomAckEvent>(std::move(message));
}

void CNetworkManager::OnSearchRandomRoomAck(std::unique_ptr<GS2CProtocolData::SearchRandomRoomAck> message) {
    if (message) OnRoomAck(*message);
    Raise<GS2CProtocolData::SearchRandomRoomAck, &CNetworkManager::SearchRandomRoomAckEvent>(
        std::move(message));
}

// The room is dropped before the event, so a subscriber that asks for RoomID gets 0.
void CNetworkManager::OnNotifyEndGame(std::unique_ptr<GS2CProtocolData::NotifyEndGame> message) {
    m_RoomID = 0;
    m_RoomOptionsInfo.reset();
    Raise<GS2CProtocolData::NotifyEndGame, &CNetworkManager::NotifyEndGameEvent>(std::move(message));
}

// Builds the request from the remembered room and hands it straight to the engine client, without
// the id check of SendProtocol.
void CNetworkManager::SendJoinRoom() {
    C2GSProtocolData::JoinRoomReq request;
    request.RoomID = m_RoomID;
    request.RoomOptionsInfo = m_RoomOptionsInfo;
    m_NetClient->SendProtocol(request);
}

void CNetworkManager::DisconnectAndChangeServer(const std::string& serverUrl) {
    // While a change is under way a further one is ignored; the flag is tested first, so the
    // second address is then neither checked nor reported.
    if (m_IsChangeServer || !AcceptServerUrl(serverUrl)) return;
    m_ServerUrl = serverUrl;
    // Address and flag must be in place before Close: OnLeaveServer reads both, and without the
    // flag it would take the closing for a plain loss and forget the address. The pending mark
    // starts as false, or that first closing would look like a failed dial.
    m_IsChangeServer = true;
    m_IsChangeServerConnecting = false;
    m_NetClient->Close(false);
}

}  // namespace Osvek::NetworkCommon
