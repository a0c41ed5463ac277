#pragma once
// The game flow's side of the game-server session. On creation it sets up the facade with its connection,
// login and lobby handlers; it pumps the facade each frame, writes the network engine's reports to the
// log, and closes the link when its object goes away. It writes the login and lobby requests, applies
// answers and notices to the account, equipment, gift and ranking state, and raises the callbacks
// screens listen to. A dropped link, a rejection or a refused login shows a notice: confirming it logs
// out, and a duplicate login quits.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/foundation/ClientSlots.h"
#include "net/protocol/CNetworkManager.h"
#include "net/protocol/ProtocolEnums.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "simulation/FieldTypes.h"

namespace client {

namespace GS = Osvek::NetworkCommon::GS2CProtocolData;

/// A player action sent to the game server and held until its acknowledgement.
struct PlayerActionInfo {
    std::int32_t EventIdex = 0;
    sim::EntityRef Entity{};
    std::string Value;
    Osvek::NetworkCommon::EActionType ActionType{};
};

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

    [[nodiscard]] static RunNetworkManager* Instance() noexcept { return shared().Instance; }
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
    [[nodiscard]] static bool& IsLocalClient() noexcept { return shared().IsLocalClient; }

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

    // ---- Rooms and the match (RunNetworkManagerRoom.cpp).
    using ERoomType = Osvek::NetworkCommon::ERoomType;
    using ELeaveRoomReason = Osvek::NetworkCommon::ELeaveRoomReason;
    using EActionType = Osvek::NetworkCommon::EActionType;
    using CRoomOptionsInfo = Osvek::NetworkCommon::CRoomOptionsInfo;

    /// What the room flow calls in the presentation, the screens and the platform services; unset
    /// hooks do nothing.
    struct RoomHooks {
        /// The room roster of the presentation drops a player that left.
        std::function<void(std::int64_t pid)> RemoveRoomPlayer;
        /// The normal ready popup, when open, shows or hides its cancel button.
        std::function<void(bool visible)> SetVisibleCancel;
        /// The attribution and analytics events of a completed tutorial.
        std::function<void()> SendTutorialCompleted;
    };
    /// The current client's room hooks (FlowHooks).
    [[nodiscard]] static RoomHooks& roomHooks() noexcept;

    std::function<void(const GS::SearchRoomAck&)> OnSearchRoomAckAction;
    std::function<void(const GS::JoinRoomAck&)> OnJoinRoomAckAction;

    void SendSearchRandomRoomReq(ERoomType roomType, const std::string& lodingMsg);
    void SendCreateRoomReq_FriendlyMatch();
    void SendSearchRoomReq_FriendlyMatch(const std::string& roomCode);
    void SendNotifyKickUser_FriendlyMatch(std::int64_t kickPID);
    void SendStartGame_FriendlyMatch();
    void SendCreateRoomReq(const std::string& lodingMsg, bool isIncludeAI, bool isCustom,
                           std::uint8_t maxUserCnt, bool isOpen, ERoomType roomType);
    void SendSearchRoomReq(const std::string& lodingMsg, ERoomType roomType);
    void SendNotifyForceStartGame();
    void SendNotifyLeaveRoom(bool isQuatumError, float dealyIcon, const std::string& detailReason);
    void SendNotifyObservingLeaveRoom(float dealyIcon, const std::string& detailReason);
    void FailedReadytoStart();
    void SendNotifyReadyCompleted();
    void SendPlayerActionInfoReq(sim::EntityRef entity, std::int64_t pid, std::int32_t eventNum,
                                 EActionType actionType, const std::string& value);
    /// Applies the queued action of `eventIndex` once; the removed action, none without one.
    std::optional<PlayerActionInfo> ApplyPlayerActionInfo(std::int32_t eventIndex, bool isSuccess);
    /// True without a predicted frame, else whether the predicted frame already shows the action.
    [[nodiscard]] bool CheckCompleteAction(std::int32_t eventIndex) const;
    [[nodiscard]] static CRoomOptionsInfo CreateRoomOption(ERoomType roomType);
    [[nodiscard]] static CRoomOptionsInfo CreateRoomOption(const CRoomOptionsInfo& option);

    [[nodiscard]] bool IsLeaveRoom() const noexcept { return m_LeaveRoomReason != ELeaveRoomReason::None; }
    [[nodiscard]] bool IsAbNormalLeave() const noexcept;
    [[nodiscard]] bool IsGiveUpGame() const;
    [[nodiscard]] bool IsReadyToStart() const { return IsRoutineRunning(m_ReadyToStartCoroutine); }
    [[nodiscard]] ELeaveRoomReason LeaveRoomReason() const noexcept { return m_LeaveRoomReason; }
    [[nodiscard]] bool IsInGameLeave() const noexcept { return m_isInGameLeave; }
    [[nodiscard]] std::int32_t SendActionEventIndex() const noexcept { return m_SendActionEventIndex; }
    [[nodiscard]] const std::vector<PlayerActionInfo>& ListAction() const noexcept { return m_ListAction; }
    [[nodiscard]] bool IsActivePlayerRunning() const { return IsRoutineRunning(m_ActivePlayerCoroutine); }

    void OnCreateRoomAck(const GS::CreateRoomAck& ack);
    void OnSearchRoomAck(const GS::SearchRoomAck& ack);
    void OnSearchRandomRoomAck(const GS::SearchRandomRoomAck& ack);
    void OnJoinRoomAck(const GS::JoinRoomAck& ack);
    void OnNotifyJoinUser(const GS::NotifyJoinUser& notice);
    void OnNotifyLeaveUser(const GS::NotifyLeaveUser* notice);
    void OnNotifyRoomPropertyChanged(const GS::NotifyRoomPropertyChanged& notice);
    void OnNotifyReadyToStart(const GS::NotifyReadyToStart& notice);
    void OnNotifyStartGame(const GS::NotifyStartGame& notice);
    void OnNotifyEndGame(const GS::NotifyEndGame& notice);
    void OnPlayerActionAck(const GS::PlayerActionAck& ack);
    /// The pause rule: a resume after a long pause in the ready room or the match leaves the room.
    void OnApplicationPause(bool paused) override;

    /// The text of a rejection's notice.
    [[nodiscard]] static std::string RejectNoticeText(ERejectReason reason);

private:
    void Init();
    /// Keeps a report of the network engine for the log; the engine reports from its socket thread too.
    void QueueNetworkLog(engine::LogType type, std::string text);
    /// Writes the kept reports to the log, on the main thread.
    void FlushNetworkLog();
    void InitDelegate();
    void SendLobbyRequest(const IProtocolData& request);
    /// Closes the overlay; a refused reply shows its error notice and answers false.
    bool LobbyReply(Osvek::NetworkCommon::EErrorCode code);
    void EndConnection();
    void InitRoomDelegate();
    void ClearRoom();
    void StopMatchRoutines();
    void SendLeaveRoom(ELeaveRoomReason reason, float dealyIcon, const std::string& detailReason);
    void ShowLeaveNotice(const std::string& text);
    engine::Routine ActivePlayerCoroutine();
    engine::Routine ReadyToStartCoroutine(GS::NotifyReadyToStart notice);
    engine::Routine StartGameCoroutine(GS::NotifyStartGame notice);

    // The session of the current client and its mode.
    struct Shared {
        RunNetworkManager* Instance = nullptr;
        bool IsLocalClient = false;
    };
    static Shared& shared() noexcept { return CurrentSlot<Shared>(); }
    bool m_isDestroy = false;
    bool m_isReject = false;
    bool m_isServerChangeJoinPending = false;  // a server change whose room join is not answered yet
    ELeaveRoomReason m_LeaveRoomReason = ELeaveRoomReason::None;
    bool m_isInGameLeave = false;
    float m_OnApplicationTime = -1;
    engine::RoutineId m_ActivePlayerCoroutine = 0;
    engine::RoutineId m_ReadyToStartCoroutine = 0;
    engine::RoutineId m_StartGameCoroutine = 0;
    std::int32_t m_SendActionEventIndex = -1;
    std::vector<PlayerActionInfo> m_ListAction;

    std::mutex m_NetworkLogLock;
    std::vector<std::pair<engine::LogType, std::string>> m_NetworkLog;
};

}  // namespace client
