#pragma once
// The game flow's one link to the game server. When the engine creates it, it configures the
// game-server facade, binds the facade's connection handlers and the handlers of the login and the
// lobby messages, and builds the protocol registry; every frame it pumps the facade; when its scene
// object is destroyed it closes the connection. It builds the login and the lobby requests, turns the
// replies and notices into state in the account, equipment, gift and ranking managers, and raises the
// callbacks that screens attach to. A lost connection, a rejection and a refused login each show
// their notice; confirming one logs out, a duplicate login quits.

#include <cstdint>
#include <string>
#include <vector>

#include "net/protocol/CNetworkManager.h"
#include "net/protocol/ProtocolEnums.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"

namespace client {

namespace GS = Osvek::NetworkCommon::GS2CProtocolData;

class RunNetworkManager : public engine::Behaviour {
public:
    using ERejectReason = VRAX::Engine::NetworkCommon::ERejectReason;
    using IProtocolData = VRAX::Engine::NetworkCommon::IProtocolData;
    using ERankingType = Osvek::NetworkCommon::ERankingType;

    using VoidDelegate = engine::Event<>;
    using IntDelegate = engine::Event<int>;
    using LongDelegate = engine::Event<std::int64_t>;
    using BoolDelegate = engine::Event<bool>;

    VoidDelegate OnNotifyMoneyInfoEventDelegate;
    IntDelegate OnSkillRefreshEventDelegate;
    LongDelegate OnReceiveGiftAckEventDelegate;
    VoidDelegate OnNickNameChangeEventDelegate;
    BoolDelegate OnLoginDelegate;
    VoidDelegate OnCreateCustomizeCharacterDelegate;
    VoidDelegate OnEquipCustomizeSetDelegate;
    VoidDelegate OnBuyCustomizeSetDelegate;

    [[nodiscard]] static RunNetworkManager* Instance() noexcept { return s_instance; }
    [[nodiscard]] static Osvek::NetworkCommon::CNetworkManager& Net() {
        return Osvek::NetworkCommon::CNetworkManager::Instance();
    }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    /// Hands a request to the facade; a match request (isCheckLocalClient) is dropped while the round
    /// runs as a local client without a server.
    void SendProtocol(const IProtocolData& protocolData, bool isCheckLocalClient);
    void SendConnect(const std::string& serverUrl);
    void SendLogin();
    /// Logs the account out, which returns to the title phase.
    void OnDisconnectOk();
    void Clear(bool isAll);
    [[nodiscard]] bool IsReject() const noexcept { return m_isReject; }
    /// Whether a round runs as a local client without a server; nothing in the client sets it.
    static inline bool IsLocalClient = false;

    // ---- Lobby requests.
    void SendBuySkillReq(std::int32_t SkillID);
    void SendLevelUpSkillReq(std::int32_t SkillID);
    void SendEquipSkillReq(std::int32_t SkillID);
    void SendReceiveGiftReq(std::int64_t GiftID);
    void SendCreateCustomizeCharacterReq(const std::vector<std::int32_t>& listPartsID);
    void SendEquipCustomizeSetReq(std::int32_t setID, bool set_equip);
    void SendBuyCusomizeSetReq(std::int32_t setID);
    void SendChangeNicknameReq(const std::string& nickname);
    void SendWriteTenminRetentionReq(std::int32_t playMin);
    void SearchRankingReq(ERankingType type);
    void NotifyWriteNRUPlayStep(std::int32_t step);

    // ---- Connection handlers.
    void OnJoinServer();
    void OnLeaveServer(bool isChangeServer);
    void OnRejectServer(ERejectReason reason, const std::string& detailReason);

    // ---- Message handlers.
    void OnLoginAck(const GS::LoginAck& ack);
    void OnNotifyMoneyInfoEvent(const GS::NotifyMoneyInfo& notice);
    void OnNotifySkillInfoEvent(const GS::NotifySkillInfo& notice);
    void OnBuySkillAckEvent(const GS::BuySkillAck& ack);
    void OnLevelUpSkillAckEvent(const GS::LevelUpSkillAck& ack);
    void OnEquipSkillAckEvent(const GS::EquipSkillAck& ack);
    void OnReceiveGiftAckEvent(const GS::ReceiveGiftAck& ack);
    void OnNotifyGiftBoxInfoEvent(const GS::NotifyGiftBoxInfo& notice);
    void OnCreateCustomizeCharacterAck(const GS::CreateCustomizeCharacterAck& ack);
    void OnNotifyCustomizeSetInfo(const GS::NotifyCustomizeSetInfo& notice);
    void OnNotifyCustomizePartsInfo(const GS::NotifyCustomizePartsInfo& notice);
    void OnEquipCustomizeSetAck(const GS::EquipCustomizeSetAck& ack);
    void OnBuyCustomizeSetAck(const GS::BuyCustomizeSetAck& ack);
    void OnChangeNicknameAckEvent(const GS::ChangeNicknameAck& ack);
    void OnNotifyProfileInfoEvent(const GS::NotifyProfileInfo& notice);
    void OnSearchRankingAckEvent(const GS::SearchRankingAck& ack);
    void OnNotifyRankingSeasonInfoEvent(const GS::NotifyRankingSeasonInfo& notice);
    void OnNotifyRankingPrevSeasonResultInfoEvent(const GS::NotifyRankingPrevSeasonResultInfo& notice);

    /// The text of a rejection's notice.
    [[nodiscard]] static std::string RejectNoticeText(ERejectReason reason);

private:
    void Init();
    void InitDelegate();
    void SendLobbyRequest(const IProtocolData& request);
    /// Closes the overlay; a refused reply shows its error notice and answers false.
    bool LobbyReply(Osvek::NetworkCommon::EErrorCode code);
    void EndConnection();

    static inline RunNetworkManager* s_instance = nullptr;
    bool m_isDestroy = false;
    bool m_isReject = false;
    std::uint8_t m_LeaveRoomReason = 0;
    bool m_isInGameLeave = false;
    float m_OnApplicationTime = -1;
};

}  // namespace client
