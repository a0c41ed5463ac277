/*
 * Turns each game message of a session into a call on the shared world's lobby or rooms and sends
 * the answer back. The server hands a message to OnMessage, which takes the world's lock and lets
 * Handle find the player, decode the request by its protocol ID and dispatch it. A login fills the
 * session-to-player map that later requests are checked against, and OnExpired removes the entry
 * again. The same lock covers the map, the counters and Tick, which a timer on the server's loop
 * or on the world's clock drives. Start has to run before room requests, because it obtains the
 * host ID they pass on.
 */
#include "servers/game/CGameLogic.h"

#include <boost/asio/io_context.hpp>

#include <cstdio>
#include <exception>

#include "net/engine/CBinaryConverter.h"
#include "net/engine/CPreparedType.h"
#include "net/engine/LoopClock.h"
#include "net/protocol/C2GSProtocol.h"
#include "net/protocol/GameProtocolAssembly.h"

namespace servers::game {

using namespace Osvek::NetworkCommon;
using namespace Osvek::NetworkCommon::C2GSProtocolData;
using namespace Osvek::NetworkCommon::GS2CProtocolData;
namespace NC = VRAX::Engine::NetworkCommon;

namespace {

/// The request in a frame, or null when it cannot be read whole.
template <class M>
std::unique_ptr<M> Decode(const NC::CMessage& message) {
    try {
        const std::vector<std::uint8_t> data = message.PlainData({});
        // Empty data counts as unreadable, so a request type without fields cannot go through
        // here; Handle checks those with loggedIn instead.
        if (data.empty()) return nullptr;
        std::unique_ptr<NC::IProtocolData> decoded =
            NC::CBinaryConverter::Deserialize(data, NC::CPreparedType::Prepare<M>());
        // On a wrong type or missing fields `decoded` still owns the object and frees it on
        // return.
        auto* typed = dynamic_cast<M*>(decoded.get());
        if (typed == nullptr || typed->IsDataMissing()) return nullptr;
        (void)decoded.release();
        // `decoded` has to let go first, otherwise both pointers would delete the same object.
        return std::unique_ptr<M>(typed);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Sets only the error code; a caller that wants to echo an ID of the request fills it in before
// sending.
template <class Ack>
std::shared_ptr<Ack> Refusal() {
    auto ack = std::make_shared<Ack>();
    ack->ErrorCode = EErrorCode::INVALID;
    return ack;
}

// Shared by the random, create and by-code requests. The rooms' own error code is copied through,
// so a failed search also leaves this way and not as a Refusal.
template <class Ack>
std::shared_ptr<Ack> RoomAnswer(const CRoomAnswer& answer) {
    auto ack = std::make_shared<Ack>();
    ack->ErrorCode = answer.ErrorCode;
    ack->RoomID = answer.RoomID;
    ack->ServerUrl = answer.ServerUrl;
    ack->RoomOptionsInfo = answer.Options;
    return ack;
}

}  // namespace

const NC::CProtocolAssembly& CGameLogic::ProtocolAssembly() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const NC::CProtocolAssembly assembly{"Osvek.NetworkCommon", GameProtocolClasses(), {}};
    return assembly;
}

// The rooms' timer on the server's loop. Its handler may still be queued there after Stop, so it
// holds this and finds it stopped.
struct CGameLogic::CLoopTicks : std::enable_shared_from_this<CLoopTicks> {
    CLoopTicks(boost::asio::io_context& loop, std::chrono::milliseconds period, CGameLogic& logic)
        : Timer(loop), Period(period), Logic(&logic) {}
    // Arms a single wait, and the handler arms the next one only after Tick returns. The period
    // therefore counts from the end of a tick: with 100 ms and a tick of 30 ms, ticks start about
    // 130 ms apart and do not overlap.
    void Next() {
        Timer.expires_after(Period);
        Timer.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
            // Cancelling ends a pending wait with an error, but a handler that was already queued
            // arrives without one; the null Logic catches that case.
            if (error || self->Logic == nullptr) return;
            self->Logic->Tick();
            self->Next();
        });
    }
    NC::LoopTimer Timer;
    std::chrono::milliseconds Period;
    CGameLogic* Logic;
};

CGameLogic::CGameLogic(CGameWorld& world, CGameServer& server, CGameLogicSettings settings)
    : m_World(world), m_Server(server), m_Settings(std::move(settings)) {
    // Both handlers hold a plain `this`, so this object must outlive the server's last call to
    // them.
    CGameServer::CHandlers handlers;
    handlers.Message = [this](EPeerID peer, const NC::CMessage& message) { OnMessage(peer, message); };
    handlers.SessionExpired = [this](EPeerID peer) { OnExpired(peer); };
    m_Server.SetHandlers(std::move(handlers));
}

CGameLogic::~CGameLogic() {
    Stop();
}

void CGameLogic::Start() {
    {
        // Held for the registration only; the timer is set up after the scope ends, and its Tick
        // takes the same lock.
        std::lock_guard lock(m_World.Lock());
        m_Url = m_Settings.PublicUrl.empty() ? m_Server.Url() : m_Settings.PublicUrl;
        // The sender captures the server and not this object, so the rooms reach a peer of this
        // host without passing through the game logic.
        m_HostID = m_World.Rooms().RegisterHost(
            m_Url, [server = &m_Server](EPeerID peer, const NC::IProtocolData& message) {
                server->Send(peer, message);
            });
    }
    if (m_Settings.TickInterval.count() <= 0) return;
    // A server without a loop of its caller yields null here, and the world's clock runs the ticks
    // instead.
    if (boost::asio::io_context* loop = m_Server.Loop()) {
        m_LoopTicks = std::make_shared<CLoopTicks>(*loop, m_Settings.TickInterval, *this);
        m_LoopTicks->Next();
        return;
    }
    m_Timer = std::make_unique<NC::CNetTimer>(m_World.Clock(), m_Settings.TickInterval,
                                              m_Settings.TickInterval, [this] { Tick(); });
}

// Can be called repeatedly, since both timers are tested and then reset; the destructor relies on
// this after an explicit Stop.
void CGameLogic::Stop() {
    if (m_Timer) m_Timer->Dispose();
    m_Timer.reset();
    if (m_LoopTicks) {
        // Cleared before the cancel, so a tick still queued on the loop does nothing and does not
        // arm another.
        m_LoopTicks->Logic = nullptr;
        m_LoopTicks->Timer.cancel();
    }
    m_LoopTicks.reset();
}

// Both instances must have been started, as a host ID is 0 until then, and must share this world,
// whose rooms look the IDs up.
void CGameLogic::SendMatchesTo(const CGameLogic& host) {
    std::lock_guard lock(m_World.Lock());
    m_World.Rooms().SetMatchHost(m_HostID, host.m_HostID);
}

// Takes the lock itself, so the rooms' time-outs run between requests and not in the middle of
// one.
void CGameLogic::Tick() {
    std::lock_guard lock(m_World.Lock());
    m_World.Rooms().Tick();
}

CGameLogicStats CGameLogic::Stats() const {
    std::lock_guard lock(m_World.Lock());
    return m_Stats;
}

// Returns 0 for a session that has not logged in, which the callers test for. Takes no lock; the
// caller must hold the world's.
std::int64_t CGameLogic::PlayerOf(EPeerID peer) const {
    const auto it = m_Players.find(peer);
    return it == m_Players.end() ? 0 : it->second;
}

void CGameLogic::Reply(EPeerID peer, const CReplies& replies) {
    for (const auto& message : replies)
        m_Server.Send(peer, *message);
}

void CGameLogic::OnExpired(EPeerID peer) {
    std::lock_guard lock(m_World.Lock());
    const std::int64_t pid = PlayerOf(peer);
    // Erased before the search below, or the session would find its own entry. If sessions 5 and 8
    // both belong to player 42 and 5 expires, 8 is still found and the rooms are not told of a
    // loss.
    m_Players.erase(peer);
    // A player who logged in again elsewhere keeps its room.
    const bool elsewhere =
        std::any_of(m_Players.begin(), m_Players.end(), [pid](const auto& e) { return e.second == pid; });
    if (pid != 0 && !elsewhere) m_World.Rooms().Lost(pid, m_HostID);
}

void CGameLogic::OnMessage(EPeerID peer, const NC::CMessage& message) {
    std::lock_guard lock(m_World.Lock());
    // Counted before dispatch, so refused, unknown and failing messages are included.
    ++m_Stats.Requests;
    try {
        Handle(peer, message);
    } catch (const std::exception& e) {
        // A fault of one request (a store failure) costs that request only.
        std::fprintf(stderr, "game server: %s (%d) failed: %s\n",
                     m_Server.Registry().FindProtocolName(message.ProtocolID()).c_str(),
                     static_cast<int>(message.ProtocolID()), e.what());
    }
}

void CGameLogic::Handle(EPeerID peer, const NC::CMessage& message) {
    // Read once, before dispatch: a login handled in this call does not change it.
    const std::int64_t pid = PlayerOf(peer);
    CLobby& lobby = m_World.Lobby();
    CRoomManager& rooms = m_World.Rooms();

    // Decodes the request; when it cannot be read or the session has not logged in, `refusal` goes
    // back instead (none for requests without an answer).
    auto take =
        [&]<class Request>(const std::shared_ptr<NC::IProtocolData>& refusal) -> std::unique_ptr<Request> {
        // Request appears in no parameter, so it cannot be deduced and callers must name it
        // through operator().
        std::unique_ptr<Request> request = Decode<Request>(message);
        if (request && pid != 0) return request;
        ++m_Stats.Refused;
        if (refusal) m_Server.Send(peer, *refusal);
        return nullptr;
    };
    // Fieldless requests carry no data; only the login matters.
    auto loggedIn = [&] {
        // Counts the refusal but sends nothing; a caller that owes an answer sends it itself.
        if (pid != 0) return true;
        ++m_Stats.Refused;
        return false;
    };

    const NC::EProtocolID id = message.ProtocolID();
    if (id == C2GSProtocol::LoginReq) {
        // `take` does not fit here because it demands a login, while this demands none: a second
        // login on the same session is refused.
        std::unique_ptr<LoginReq> request = Decode<LoginReq>(message);
        if (!request || pid != 0) {
            ++m_Stats.Refused;
            m_Server.Send(peer, *Refusal<LoginAck>());
            return;
        }
        std::optional<CAccount> account;
        const CReplies replies = lobby.Login(*request, account);
        if (account) {
            m_Players[peer] = account->PID;
            // An older session of the player is rejected with DuplicateLogin.
            m_Server.BindPID(peer, account->PID);
        }
        // Sent with or without an account, so a login the lobby turns down still gets its replies.
        Reply(peer, replies);
    } else if (id == C2GSProtocol::BuySkillReq) {
        // A null result means `take` has already counted and answered. Rules broken inside the
        // lobby come back in its replies and are not added to Refused here.
        if (auto r = take.operator()<BuySkillReq>(Refusal<BuySkillAck>()))
            Reply(peer, lobby.BuySkill(pid, r->SkillID));
    } else if (id == C2GSProtocol::LevelUpSkillReq) {
        if (auto r = take.operator()<LevelUpSkillReq>(Refusal<LevelUpSkillAck>()))
            Reply(peer, lobby.LevelUpSkill(pid, r->SkillID));
    } else if (id == C2GSProtocol::EquipSkillReq) {
        if (auto r = take.operator()<EquipSkillReq>(Refusal<EquipSkillAck>()))
            Reply(peer, lobby.EquipSkill(pid, r->SkillID));
    } else if (id == C2GSProtocol::ReceiveGiftReq) {
        auto refusal = Refusal<ReceiveGiftAck>();
        // Decoded once more just for the refusal: a readable request for gift 7 before login is
        // refused with GiftID 7, an unreadable one keeps the default.
        if (auto known = Decode<ReceiveGiftReq>(message)) refusal->GiftID = known->GiftID;
        if (auto r = take.operator()<ReceiveGiftReq>(refusal)) Reply(peer, lobby.ReceiveGift(pid, r->GiftID));
    } else if (id == C2GSProtocol::CreateCustomizeCharacterReq) {
        if (auto r = take.operator()<CreateCustomizeCharacterReq>(Refusal<CreateCustomizeCharacterAck>()))
            Reply(peer, lobby.CreateCustomizeCharacter(pid, r->CustomizePartsIDs));
    } else if (id == C2GSProtocol::BuyCustomizeSetReq) {
        if (auto r = take.operator()<BuyCustomizeSetReq>(Refusal<BuyCustomizeSetAck>()))
            Reply(peer, lobby.BuyCustomizeSet(pid, r->SetID));
    } else if (id == C2GSProtocol::EquipCustomizeSetReq) {
        if (auto r = take.operator()<EquipCustomizeSetReq>(Refusal<EquipCustomizeSetAck>()))
            Reply(peer, lobby.EquipCustomizeSet(pid, r->IsEquip, r->SetID));
    } else if (id == C2GSProtocol::ChangeNicknameReq) {
        if (auto r = take.operator()<ChangeNicknameReq>(Refusal<ChangeNicknameAck>()))
            Reply(peer, lobby.ChangeNickname(pid, r->Nickname));
    } else if (id == C2GSProtocol::SearchRankingReq) {
        auto refusal = Refusal<SearchRankingAck>();
        if (auto known = Decode<SearchRankingReq>(message)) refusal->RankingType = known->RankingType;
        // The ranking does not depend on the player, yet the login is still required.
        if (auto r = take.operator()<SearchRankingReq>(refusal))
            Reply(peer, lobby.SearchRanking(r->RankingType));
    } else if (id == C2GSProtocol::SearchRandomRoomReq) {
        if (auto r = take.operator()<SearchRandomRoomReq>(Refusal<SearchRandomRoomAck>()))
            if (auto account = m_World.Store().Load(pid))
                m_Server.Send(peer, *RoomAnswer<SearchRandomRoomAck>(
                                        rooms.SearchRandom(m_HostID, *account, r->RoomOptionsInfo)));
    } else if (id == C2GSProtocol::CreateRoomReq) {
        if (auto r = take.operator()<CreateRoomReq>(Refusal<CreateRoomAck>()))
            if (auto account = m_World.Store().Load(pid))
                m_Server.Send(
                    peer, *RoomAnswer<CreateRoomAck>(rooms.Create(m_HostID, *account, r->RoomOptionsInfo)));
    } else if (id == C2GSProtocol::SearchRoomReq) {
        // Unlike the other two room requests this passes no host ID, so the search is not tied to
        // this instance.
        if (auto r = take.operator()<SearchRoomReq>(Refusal<SearchRoomAck>()))
            if (auto account = m_World.Store().Load(pid))
                m_Server.Send(peer,
                              *RoomAnswer<SearchRoomAck>(rooms.SearchByCode(*account, r->RoomOptionsInfo)));
    } else if (id == C2GSProtocol::JoinRoomReq) {
        auto refusal = Refusal<JoinRoomAck>();
        if (auto known = Decode<JoinRoomReq>(message)) refusal->RoomID = known->RoomID;
        // Nothing is sent from here after a join; the rooms receive the host ID and peer, which is
        // what the sender registered in Start needs.
        if (auto r = take.operator()<JoinRoomReq>(refusal))
            if (auto account = m_World.Store().Load(pid)) rooms.Join(m_HostID, peer, *account, r->RoomID);
    } else if (id == C2GSProtocol::NotifyLeaveRoom) {
        if (auto r = take.operator()<NotifyLeaveRoom>(nullptr)) rooms.Leave(m_HostID, peer, pid, r->Reason);
    } else if (id == C2GSProtocol::NotifyKickUser) {
        // The first ID is the sender, the second the player to remove; the rooms decide whether
        // the kick is allowed.
        if (auto r = take.operator()<NotifyKickUser>(nullptr))
            if (!rooms.Kick(pid, r->PID)) ++m_Stats.Refused;
    } else if (id == C2GSProtocol::PlayRoomReq || id == C2GSProtocol::NotifyForceStartGame) {
        if (!loggedIn()) {
            if (id == C2GSProtocol::PlayRoomReq) m_Server.Send(peer, *Refusal<PlayRoomAck>());
            return;
        }
        // Both messages start the game the same way, but only PlayRoomReq gets the code back; a
        // failed NotifyForceStartGame is merely counted.
        const EErrorCode code = rooms.Play(pid);
        if (code != EErrorCode::SUCCESS) ++m_Stats.Refused;
        if (id == C2GSProtocol::PlayRoomReq) {
            PlayRoomAck ack;
            ack.ErrorCode = code;
            m_Server.Send(peer, ack);
        }
    } else if (id == C2GSProtocol::NotifyReadyOK) {
        // Without a login the && stops before Ready, so the refusal counted by loggedIn is not
        // counted twice.
        if (loggedIn() && !rooms.Ready(pid)) ++m_Stats.Refused;
    } else if (id == C2GSProtocol::PlayerActionReq) {
        // Decoded here and not through `take`, which would discard the request before its SeqNum
        // could be echoed in the refusal.
        std::unique_ptr<PlayerActionReq> request = Decode<PlayerActionReq>(message);
        if (!request || pid == 0) {
            ++m_Stats.Refused;
            auto ack = Refusal<PlayerActionAck>();
            if (request) ack->SeqNum = request->SeqNum;
            m_Server.Send(peer, *ack);
            return;
        }
        rooms.Action(m_HostID, peer, pid, *request);
    } else if (id == C2GSProtocol::CheatCommandReq) {
        // Developer cheats are not served.
        (void)take.operator()<CheatCommandReq>(nullptr);
        // Goes out whatever the decoding gave; `take` ran only to count unreadable or early
        // requests, so a well-formed one is refused without raising Refused.
        m_Server.Send(peer, *Refusal<CheatCommandAck>());
    } else if (id == C2GSProtocol::AttachCustomizeItemReq) {
        (void)take.operator()<AttachCustomizeItemReq>(nullptr);
        m_Server.Send(peer, *Refusal<AttachCustomizeItemAck>());
    } else if (id == C2GSProtocol::NotifyActivePlayer || id == C2GSProtocol::NotifyWriteTenminRetention ||
               id == C2GSProtocol::NotifyWriteNRUPlayStep) {
        // Heartbeat and play statistics: nothing to answer.
        (void)loggedIn();
    } else {
        // Kept apart from Refused, and the sender gets no answer.
        ++m_Stats.Unknown;
    }
}

}  // namespace servers::game
