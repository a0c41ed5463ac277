#pragma once
// The client side of the game-server link. The game flow connects, pumps, sends and closes through this
// facade, which owns the network engine's client and turns each decoded game message into one event.
// Three room rules are settled here, before the game flow hears of the answer:
// - when a room search or creation succeeds on this server, JoinRoomReq goes out straight away;
// - when the answer points at another server, this connection is closed, the other server is dialled,
//   and JoinRoomReq follows once the flow's login there has succeeded;
// - when a match ends the room is dropped, so that the next login joins nothing.
// The resource-server check lives here too.
//
// Threads: everything runs on the main thread inside Update (every event and every handler but
// ExceptionHandler, which the engine client also calls from its socket and timer threads).
//
// Guards of the facade:
// - a failure inside an event handler is always reported, also when it carries no message of its own;
// - an address to connect to, the resource server's or a room answer's, must be wss:// unless it names
//   this machine: the login carries the account's access key, which must not cross a network in clear.
//   A room answer naming a refused or unreadable address starts no server change;
// - a server change whose new server cannot be reached ends there: the flag is cleared and
//   LeaveServerHandler(false) tells of a plain loss, instead of connecting again without end.
//
// The application uses the one instance (Instance); tests may make several.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/engine/CBuildVersion.h"
#include "net/engine/CNetClient.h"
#include "net/engine/CProtocolAssembly.h"
#include "net/engine/CWebSocket.h"
#include "net/engine/DateTime.h"
#include "net/engine/EServerGroupType.h"
#include "net/engine/EStoreType.h"
#include "net/engine/IProtocolHandler.h"
#include "net/engine/NetClock.h"
#include "net/protocol/CResourceServerCheck.h"
#include "net/protocol/CResultResourceServer.h"
#include "net/protocol/GS2CProtocolData.h"
#include "net/protocol/ProtocolEnums.h"
#include "net/protocol/ProtocolRecords.h"

namespace Osvek::NetworkCommon {

using VRAX::Engine::NetworkCommon::CBuildVersion;
using VRAX::Engine::NetworkCommon::CResourceCheckSettings;
using VRAX::Engine::NetworkCommon::CResultResourceServer;
using VRAX::Engine::NetworkCommon::EServerGroupType;

/// What the application configures of the facade when it is made.
struct CNetworkManagerSettings {
    static constexpr std::string_view DefaultResourceServerUrl = "https://127.0.0.1:8443/CheckClient.aspx";

    CNetworkManagerSettings() { ResourceCheck.Url = std::string(DefaultResourceServerUrl); }

    /// The resource-server check: its address ("…/CheckClient.aspx"), pass phrase, trust and time-outs.
    CResourceCheckSettings ResourceCheck;
    /// The game-server connection: trust for wss://, connect time-out, message cap, and the caller's
    /// I/O loop to run on instead of a socket thread (Socket.Loop, with Clock driving the loop clock).
    VRAX::Engine::NetworkCommon::CWebSocketSettings Socket;
    /// The clock of the engine client; the machine's clock when null. Must outlive the facade.
    const VRAX::Engine::NetworkCommon::INetClock* Clock = nullptr;
    /// The client's protocol registry; when null, the facade builds its own from ClientProtocolAssembly.
    std::shared_ptr<const VRAX::Engine::NetworkCommon::CProtocolMethodManager> Registry;
};

class CNetworkManager final : public VRAX::Engine::NetworkCommon::IContentsProtocolHandler {
public:
    template <class M>
    using Event = std::function<void(const M&)>;
    using CNetClient = VRAX::Engine::NetClient::CNetClient;
    using DateTime = VRAX::Engine::NetworkCommon::DateTime;
    using ERejectReason = VRAX::Engine::NetworkCommon::ERejectReason;
    using IMessage = VRAX::Engine::NetworkCommon::IMessage;
    using IProtocolData = VRAX::Engine::NetworkCommon::IProtocolData;

    /// The current client's facade (see MakeCurrent); without one, a facade of the process's own,
    /// made with the default settings on first use.
    [[nodiscard]] static CNetworkManager& Instance();
    /// Makes `current` the facade that Instance gives (null: the process's own). The owner keeps it
    /// alive while it is current.
    static void MakeCurrent(CNetworkManager* current) noexcept;

    explicit CNetworkManager(CNetworkManagerSettings settings = {});
    ~CNetworkManager() override;
    CNetworkManager(const CNetworkManager&) = delete;
    CNetworkManager& operator=(const CNetworkManager&) = delete;

    /// The handler methods of the game server's messages, for the protocol registry.
    [[nodiscard]] static std::vector<VRAX::Engine::NetworkCommon::CMethodInfo> ProtocolMethods();
    /// The client's game protocol module: the game's definers and messages, with this facade as the
    /// handler of every server message, from which the client's registry is built.
    [[nodiscard]] static const VRAX::Engine::NetworkCommon::CProtocolAssembly& ClientProtocolAssembly();

    // ---- configuration, set by the game flow -----------------------------------------------------

    VRAX::Engine::NetworkCommon::EStoreType StoreType = VRAX::Engine::NetworkCommon::EStoreType::None;
    CBuildVersion BuildVersion;

    std::function<void()> JoinServerHandler;
    /// The connection ended; true when it ended for a server change, which the facade continues itself.
    std::function<void(bool isChangeServer)> LeaveServerHandler;
    std::function<void(ERejectReason reason, const std::string& detail)> RejectServerHandler;
    std::function<void()> OfflineServerHandler;
    std::function<void()> OnlineServerHandler;
    /// Also called from the engine client's socket and timer threads.
    std::function<void(const std::exception&)> ExceptionHandler;
    std::function<void(const std::string&)> InformationHandler;
    std::function<void(const std::string&)> DebugHandler;

    std::function<void(const CResultResourceServer&)> CheckResourceServerHandler;

    // One event per server message, in id order.
    Event<GS2CProtocolData::LoginAck> LoginAckEvent;
    Event<GS2CProtocolData::CreateRoomAck> CreateRoomAckEvent;
    Event<GS2CProtocolData::SearchRoomAck> SearchRoomAckEvent;
    Event<GS2CProtocolData::SearchRandomRoomAck> SearchRandomRoomAckEvent;
    Event<GS2CProtocolData::JoinRoomAck> JoinRoomAckEvent;
    Event<GS2CProtocolData::NotifyJoinUser> NotifyJoinUserEvent;
    Event<GS2CProtocolData::NotifyLeaveUser> NotifyLeaveUserEvent;
    Event<GS2CProtocolData::NotifyReadyToStart> NotifyReadyToStartEvent;
    Event<GS2CProtocolData::NotifyStartGame> NotifyStartGameEvent;
    Event<GS2CProtocolData::NotifyEndGame> NotifyEndGameEvent;
    Event<GS2CProtocolData::NotifyRoomPropertyChanged> NotifyRoomPropertyChangedEvent;
    Event<GS2CProtocolData::NotifyMoneyInfo> NotifyMoneyInfoEvent;
    Event<GS2CProtocolData::CheatCommandAck> CheatCommandAckEvent;
    Event<GS2CProtocolData::NotifySkillInfo> NotifySkillInfoEvent;
    Event<GS2CProtocolData::BuySkillAck> BuySkillAckEvent;
    Event<GS2CProtocolData::LevelUpSkillAck> LevelUpSkillAckEvent;
    Event<GS2CProtocolData::EquipSkillAck> EquipSkillAckEvent;
    Event<GS2CProtocolData::ReceiveGiftAck> ReceiveGiftAckEvent;
    Event<GS2CProtocolData::NotifyGiftBoxInfo> NotifyGiftBoxInfoEvent;
    Event<GS2CProtocolData::PlayerActionAck> PlayerActionAckEvent;
    Event<GS2CProtocolData::NotifyCustomizeSetInfo> NotifyCustomizeSetInfoEvent;
    Event<GS2CProtocolData::NotifyCustomizePartsInfo> NotifyCustomizePartsInfoEvent;
    Event<GS2CProtocolData::CreateCustomizeCharacterAck> CreateCustomizeCharacterAckEvent;
    Event<GS2CProtocolData::BuyCustomizeSetAck> BuyCustomizeSetAckEvent;
    Event<GS2CProtocolData::EquipCustomizeSetAck> EquipCustomizeSetAckEvent;
    Event<GS2CProtocolData::ChangeNicknameAck> ChangeNicknameAckEvent;
    Event<GS2CProtocolData::NotifyProfileInfo> NotifyProfileInfoEvent;
    Event<GS2CProtocolData::NotifyCustomizeItemInfos> NotifyCustomizeItemInfosEvent;
    Event<GS2CProtocolData::AttachCustomizeItemAck> AttachCustomizeItemAckEvent;
    Event<GS2CProtocolData::SearchRankingAck> SearchRankingAckEvent;
    Event<GS2CProtocolData::NotifyRankingSeasonInfo> NotifyRankingSeasonInfoEvent;
    Event<GS2CProtocolData::NotifyRankingPrevSeasonResultInfo> NotifyRankingPrevSeasonResultInfoEvent;
    Event<GS2CProtocolData::PlayRoomAck> PlayRoomAckEvent;

    // ---- operations --------------------------------------------------------------------------

    /// Remembers the address and connects to it (a ws:// address only on this machine). A refused or
    /// unreadable address goes to ExceptionHandler and connects nothing.
    void Connect(const std::string& serverUrl);
    /// The per-frame step: connection changes, sending, and the delivery of received messages.
    void Update();
    /// Queues a request, when its id is one of the client's requests (10000 to 10999); any other is
    /// dropped without a report.
    void SendProtocol(const IProtocolData& protocolData);
    void Close(bool isImmediately);
    /// Forgets the account identity, the remembered room, the server address and a server change.
    void Clear();

    [[nodiscard]] DateTime ServerTime() const { return m_NetClient->ServerTime(); }
    [[nodiscard]] std::int32_t AvgLatencyMs() { return m_NetClient->AvgLatencyMs(); }
    [[nodiscard]] std::int32_t LatencyStddevMs() const noexcept { return m_NetClient->LatencyStddevMs(); }

    /// Asks the resource server which game server and content to use; blocks until
    /// CheckResourceServerHandler has been called, which happens exactly once.
    void CheckResourceServer(std::int32_t currentResourceVersion, EServerGroupType forcedServerGroupType);

    /// A developer request that grants an item; nothing in the client calls it.
    void CheatCommandReceiveItem(EItemType itemType, std::int32_t itemId, std::int32_t itemAmount,
                                 bool isGiftBox);

    // ---- state -------------------------------------------------------------------------------

    [[nodiscard]] CNetClient& NetClient() noexcept { return *m_NetClient; }
    [[nodiscard]] const CNetClient& NetClient() const noexcept { return *m_NetClient; }
    [[nodiscard]] const CResourceCheckSettings& ResourceCheckSettings() const noexcept {
        return m_ResourceCheck;
    }
    /// Where the resource-server check goes and whom it trusts, for the application's instance.
    void SetResourceCheckSettings(CResourceCheckSettings settings) { m_ResourceCheck = std::move(settings); }
    /// The account identity of the last successful login.
    [[nodiscard]] std::int64_t PID() const noexcept { return m_PID; }
    [[nodiscard]] const std::string& AccessKey() const noexcept { return m_AccessKey; }
    /// The room of the last successful room answer; 0 when none is remembered.
    [[nodiscard]] std::int64_t RoomID() const noexcept { return m_RoomID; }
    [[nodiscard]] const std::optional<CRoomOptionsInfo>& RoomOptionsInfo() const noexcept {
        return m_RoomOptionsInfo;
    }
    /// The game server connected to, or being changed to.
    [[nodiscard]] const std::string& ServerUrl() const noexcept { return m_ServerUrl; }
    [[nodiscard]] bool IsChangeServer() const noexcept { return m_IsChangeServer; }

    /// Whether the facade would connect to this address: wss://, or ws:// to this machine.
    [[nodiscard]] static bool IsAllowedServerUrl(const std::string& serverUrl);

private:
    // Handlers of the engine client.
    void OnJoinServer();
    void OnLeaveServer();
    void OnRecvMessage(const IMessage& message);
    void OnRejectServer();
    void OnOfflineServer();
    void OnOnlineServer();
    void OnException(const std::exception& failure) const;
    /// Whether the facade may connect to this address; a refused one goes to ExceptionHandler.
    [[nodiscard]] bool AcceptServerUrl(const std::string& serverUrl) const;
    void OnInformation(const std::string& text) const;
    void OnDebug(const std::string& text) const;

    // Handlers of the messages with a step of the facade's own; the others only raise their event.
    void OnLoginAck(std::unique_ptr<GS2CProtocolData::LoginAck> message);
    void OnCreateRoomAck(std::unique_ptr<GS2CProtocolData::CreateRoomAck> message);
    void OnSearchRoomAck(std::unique_ptr<GS2CProtocolData::SearchRoomAck> message);
    void OnSearchRandomRoomAck(std::unique_ptr<GS2CProtocolData::SearchRandomRoomAck> message);
    void OnNotifyEndGame(std::unique_ptr<GS2CProtocolData::NotifyEndGame> message);

    template <class M>
    void OnRoomAck(const M& message);
    void SendJoinRoom();
    void DisconnectAndChangeServer(const std::string& serverUrl);

    template <class M, Event<M> CNetworkManager::*E>
    void Raise(std::unique_ptr<M> message);
    template <class M, Event<M> CNetworkManager::*E>
    static VRAX::Engine::NetworkCommon::CMethodInfo Bind(const char* name);

    std::unique_ptr<CNetClient> m_NetClient;
    CResourceCheckSettings m_ResourceCheck;
    std::int64_t m_PID = 0;
    std::string m_AccessKey;
    std::int64_t m_RoomID = 0;
    std::optional<CRoomOptionsInfo> m_RoomOptionsInfo;
    std::string m_ServerUrl;
    bool m_IsChangeServer = false;
    // A connection to the new server of a change has been started and has not reached its handshake.
    bool m_IsChangeServerConnecting = false;
};

}  // namespace Osvek::NetworkCommon
