#pragma once
// A game server for client tests: the real connection level (servers::game::CGameServer) with a small
// script of the game level on top. It keeps accounts in memory, answers a login with LoginAck and the
// account's notices, answers room requests with the answers the test put in place, and records every
// request it received. Handlers run on the server's thread; the record is guarded.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "net/engine/CBinaryConverter.h"
#include "net/engine/CPreparedType.h"
#include "net/protocol/C2GSProtocolData.h"
#include "net/protocol/GS2CProtocolData.h"
#include "servers/game/CGameServer.h"

namespace test_support {

namespace GS2C = Osvek::NetworkCommon::GS2CProtocolData;
namespace C2GS = Osvek::NetworkCommon::C2GSProtocolData;
using Osvek::NetworkCommon::EErrorCode;
using VRAX::Engine::NetworkCommon::CMessage;
using VRAX::Engine::NetworkCommon::EPeerID;
using VRAX::Engine::NetworkCommon::EProtocolID;

/// Decodes a request received by the server into its type (null when it does not read as one).
template <class M>
std::unique_ptr<M> DecodeRequest(const CMessage& message) {
    if (message.ProtocolID() != M::ProtocolData.ProtocolID || message.Data().empty()) return nullptr;
    auto data = VRAX::Engine::NetworkCommon::CBinaryConverter::Deserialize(
        message.Data(), VRAX::Engine::NetworkCommon::CPreparedType::Prepare<M>());
    return std::unique_ptr<M>(dynamic_cast<M*>(data.release()));
}

class ScriptedGameServer {
public:
    struct Account {
        std::int64_t PID = 0;
        std::string AccessKey;
        std::string Nickname;
        bool HasCharacter = false;
        std::int64_t Gold = 0;
        std::int64_t Diamond = 0;
    };

    explicit ScriptedGameServer(servers::game::CGameServerSettings settings = {})
        : m_Server(std::move(settings)) {
        servers::game::CGameServer::CHandlers handlers;
        handlers.Message = [this](EPeerID peer, const CMessage& message) { OnMessage(peer, message); };
        handlers.FrameReceived = [this](EPeerID, const CMessage& message) {
            std::lock_guard lock(m_Lock);
            m_FrameIds.push_back(message.ProtocolID());
        };
        handlers.SessionJoined = [this](EPeerID) { ++m_Sessions; };
        m_Server.SetHandlers(std::move(handlers));
        m_Server.Start();
    }
    ~ScriptedGameServer() { m_Server.Stop(); }
    ScriptedGameServer(const ScriptedGameServer&) = delete;
    ScriptedGameServer& operator=(const ScriptedGameServer&) = delete;

    [[nodiscard]] std::string Url() const { return m_Server.Url(); }
    [[nodiscard]] servers::game::CGameServer& Connection() { return m_Server; }
    /// Handshakes the server has answered with a new session.
    [[nodiscard]] int Sessions() const { return m_Sessions.load(); }

    /// Adds an account that a login with its PID and access key reaches.
    void AddAccount(Account account) {
        std::lock_guard lock(m_Lock);
        m_NextPID = std::max(m_NextPID, account.PID + 1);
        m_Accounts[account.PID] = std::move(account);
    }

    /// What the server sends for a room request (Create, Search or SearchRandom) of the client, in
    /// order; it sends nothing when the list is empty. Set before the request arrives.
    void SetRoomAnswers(std::vector<std::shared_ptr<VRAX::Engine::NetworkCommon::IProtocolData>> answers) {
        std::lock_guard lock(m_Lock);
        m_RoomAnswers = std::move(answers);
    }

    /// Sends a message to every session that has logged in.
    void SendToLoggedIn(const VRAX::Engine::NetworkCommon::IProtocolData& message) {
        for (EPeerID peer : LoggedInPeers())
            Send(peer, message);
    }

    /// The game frames sent so far, to every session together: the number of the last one when one
    /// session is served.
    [[nodiscard]] std::int64_t SentFrames() const { return m_SentFrames.load(); }

    /// The requests of one type received so far, in order.
    template <class M>
    [[nodiscard]] std::vector<M> Requests() const {
        std::lock_guard lock(m_Lock);
        std::vector<M> out;
        for (const auto& message : m_Requests)
            if (auto request = DecodeRequest<M>(*message)) out.push_back(std::move(*request));
        return out;
    }
    /// The ids of every request received so far, in order.
    [[nodiscard]] std::vector<EProtocolID> RequestIds() const {
        std::lock_guard lock(m_Lock);
        std::vector<EProtocolID> ids;
        for (const auto& message : m_Requests)
            ids.push_back(message->ProtocolID());
        return ids;
    }
    /// The ids of every frame read from a socket (system frames included), in order.
    [[nodiscard]] std::vector<EProtocolID> FrameIds() const {
        std::lock_guard lock(m_Lock);
        return m_FrameIds;
    }

private:
    void Send(EPeerID peer, const VRAX::Engine::NetworkCommon::IProtocolData& message) {
        ++m_SentFrames;
        m_Server.Send(peer, message);
    }

    std::vector<EPeerID> LoggedInPeers() const {
        std::lock_guard lock(m_Lock);
        std::vector<EPeerID> peers;
        for (const auto& [peer, pid] : m_LoggedIn)
            peers.push_back(peer);
        return peers;
    }

    void OnMessage(EPeerID peer, const CMessage& message) {
        {
            std::lock_guard lock(m_Lock);
            m_Requests.push_back(std::make_shared<CMessage>(message));
        }
        const EProtocolID id = message.ProtocolID();
        if (auto login = DecodeRequest<C2GS::LoginReq>(message)) {
            OnLogin(peer, *login);
        } else if (id == C2GS::CreateRoomReq::ProtocolData.ProtocolID ||
                   id == C2GS::SearchRoomReq::ProtocolData.ProtocolID ||
                   id == C2GS::SearchRandomRoomReq::ProtocolData.ProtocolID) {
            std::vector<std::shared_ptr<VRAX::Engine::NetworkCommon::IProtocolData>> answers;
            {
                std::lock_guard lock(m_Lock);
                answers = m_RoomAnswers;
            }
            for (const auto& answer : answers)
                Send(peer, *answer);
        } else if (auto join = DecodeRequest<C2GS::JoinRoomReq>(message)) {
            GS2C::JoinRoomAck ack;
            ack.RoomID = join->RoomID;
            ack.RoomType =
                join->RoomOptionsInfo ? join->RoomOptionsInfo->RoomType : Osvek::NetworkCommon::ERoomType{};
            Send(peer, ack);
        }
    }

    void OnLogin(EPeerID peer, const C2GS::LoginReq& login) {
        Account account;
        GS2C::LoginAck ack;
        {
            std::lock_guard lock(m_Lock);
            auto found = m_Accounts.find(login.PID);
            if (login.PID == 0) {
                account.PID = m_NextPID++;
                account.AccessKey = "key-" + std::to_string(account.PID * 7919);
                account.Nickname = "Guest" + std::to_string(account.PID);
                m_Accounts[account.PID] = account;
            } else if (found != m_Accounts.end() && found->second.AccessKey == login.AccessKey) {
                account = found->second;
            } else {
                ack.ErrorCode = static_cast<EErrorCode>(1);
            }
            if (ack.ErrorCode == EErrorCode::SUCCESS) m_LoggedIn[peer] = account.PID;
        }
        if (ack.ErrorCode != EErrorCode::SUCCESS) {
            Send(peer, ack);
            return;
        }
        m_Server.BindPID(peer, account.PID);
        ack.PID = account.PID;
        ack.AccessKey = account.AccessKey;
        ack.IsCustomizeCharacterCreated = account.HasCharacter;
        Send(peer, ack);

        GS2C::NotifyMoneyInfo money;
        money.Gold = account.Gold;
        money.Diamond = account.Diamond;
        Send(peer, money);
        GS2C::NotifySkillInfo skills;
        skills.SkillInfos.push_back(Osvek::NetworkCommon::CSkillInfo{101, 1, true});
        skills.SkillInfos.push_back(Osvek::NetworkCommon::CSkillInfo{102, 3, false});
        Send(peer, skills);
        GS2C::NotifyCustomizeSetInfo sets;
        sets.CustomizeSetInfos.push_back(Osvek::NetworkCommon::CCustomizeSetInfo{5001, true});
        Send(peer, sets);
        GS2C::NotifyGiftBoxInfo gifts;
        Osvek::NetworkCommon::CGiftInfo gift;
        gift.GiftID = 900;
        gift.GiftType = Osvek::NetworkCommon::EGiftType::SystemReward;
        gift.ItemType = Osvek::NetworkCommon::EItemType::Gold;
        gift.ItemID = 1;
        gift.ItemAmount = 250;
        gift.Comment = "Welcome";
        gifts.GiftInfos.push_back(gift);
        Send(peer, gifts);
        GS2C::NotifyRankingSeasonInfo season;
        season.RankingSeasonInfo.emplace();
        season.RankingSeasonInfo->RankingType = Osvek::NetworkCommon::ERankingType::RankPoint;
        season.RankingSeasonInfo->SeasonNum = 3;
        season.RankingSeasonInfo->State = Osvek::NetworkCommon::ERankingSeasonState::Running;
        Send(peer, season);
        if (account.HasCharacter) {
            GS2C::NotifyCustomizePartsInfo parts;
            parts.CustomizePartsInfos.push_back(Osvek::NetworkCommon::CCustomizePartsInfo{
                Osvek::NetworkCommon::ECustomizeType::Hair, Osvek::NetworkCommon::ECustomizeSlot::Character,
                2001});
            Send(peer, parts);
        } else {
            GS2C::NotifyProfileInfo profile;
            profile.Nickname = account.Nickname;
            Send(peer, profile);
        }
    }

    servers::game::CGameServer m_Server;
    mutable std::mutex m_Lock;
    std::map<std::int64_t, Account> m_Accounts;
    std::int64_t m_NextPID = 1000;
    std::map<EPeerID, std::int64_t> m_LoggedIn;
    std::vector<std::shared_ptr<VRAX::Engine::NetworkCommon::IProtocolData>> m_RoomAnswers;
    std::vector<std::shared_ptr<CMessage>> m_Requests;
    std::vector<EProtocolID> m_FrameIds;
    std::atomic<int> m_Sessions{0};
    std::atomic<std::int64_t> m_SentFrames{0};
};

}  // namespace test_support
