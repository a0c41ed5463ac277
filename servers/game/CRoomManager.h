#pragma once
// The rooms of every game-server instance of a deployment, and the matches played in them.
//
// A room lives on one instance (its host), whose address the room answers name; the client joins it
// there. A random search places the player in an open normal room that suits its region, simulation
// version and maps, or opens one on the instance the searching instance sends its matches to; a
// friendly room is opened by its master and found by its six-digit code. A seat is held for the
// searcher until it joins or the reservation runs out.
//
// A normal room starts when it is full, or after the match group's wait with bots in the free seats
// (without bots, after the longest wait, with the players there are); a friendly room starts when its
// master says so. Starting sends every player the ready notice with the whole match; once each has
// reported ready (or the ready time-out has passed, which removes those who have not) the start
// notice follows. Player actions get one verdict per action number, sent to every sender: a pick-up
// is approved for the first player to claim the item only. The first end report closes the match:
// each player still in the room gets the reward of its rank (winner 1, then by the reverse order of
// deaths and leaves) and the end notice.
//
// All operations run under the game world's lock; waits and time-outs run on Tick.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/engine/C2SSystemProtocolData.h"
#include "net/engine/IProtocolData.h"
#include "net/engine/NetClock.h"
#include "net/protocol/C2GSProtocolData.h"
#include "net/protocol/GS2CProtocolData.h"
#include "platform/lockstep/RNGSession.h"
#include "servers/game/CAccountStore.h"
#include "servers/game/CGameContent.h"
#include "servers/game/CLobby.h"

namespace servers::game {

using VRAX::Engine::NetworkCommon::EPeerID;

struct CRoomSettings {
    /// The relay regions that rooms may name; empty accepts any.
    std::vector<std::string> RelayRegions;
    /// The simulation versions that rooms may name; empty accepts any.
    std::vector<std::string> SimulationVersions;
    std::chrono::milliseconds ReadyTimeout{30000};
    std::chrono::milliseconds ReservationTimeout{30000};
    /// The reward group of a match's ranks.
    std::int32_t RewardID = 1;
    /// Seeds the draws of maps, seeds, codes and spawns; 0 takes a random seed.
    std::uint32_t Seed = 0;
};

enum class ERoomState : std::uint8_t { Waiting, Ready, Playing };

struct CRoomMember {
    std::int64_t PID = 0;
    std::string Nickname;
    int Host = 0;
    EPeerID Peer = EPeerID::None;
    bool Ready = false;
};

struct CGameRoom {
    std::int64_t RoomID = 0;
    Osvek::NetworkCommon::CRoomOptionsInfo Options;
    std::string Code;
    int Host = 0;
    ERoomState State = ERoomState::Waiting;
    std::int64_t MasterPID = 0;
    std::uint8_t MaxUsers = 0;
    const CMatchGroupRow* MatchGroup = nullptr;
    VRAX::Engine::NetworkCommon::DateTime OpenedAt;
    VRAX::Engine::NetworkCommon::DateTime ReadyDeadline;
    std::vector<CRoomMember> Members;
    std::map<std::int64_t, VRAX::Engine::NetworkCommon::DateTime> Reservations;
    std::set<std::int64_t> Kicked;
    // The match, from the ready notice on.
    std::set<std::int64_t> Participants;
    std::map<std::int32_t, Osvek::NetworkCommon::EErrorCode> Verdicts;
    std::map<std::string, std::int64_t> ItemClaims;
    std::vector<std::int64_t> Departed;  // deaths and leaves, in order
};

/// The answer to a room search or creation.
struct CRoomAnswer {
    Osvek::NetworkCommon::EErrorCode ErrorCode = Osvek::NetworkCommon::EErrorCode::SUCCESS;
    std::int64_t RoomID = 0;
    std::string ServerUrl;
    std::optional<Osvek::NetworkCommon::CRoomOptionsInfo> Options;
};

class CRoomManager {
public:
    using CSend = std::function<void(EPeerID, const VRAX::Engine::NetworkCommon::IProtocolData&)>;

    CRoomManager(const CGameContent& content, CAccountStore& store, CLobby& lobby,
                 const VRAX::Engine::NetworkCommon::INetClock& clock, CRoomSettings settings);

    /// An instance that hosts rooms: its public address and how to send to its sessions.
    [[nodiscard]] int RegisterHost(std::string url, CSend send);
    /// Rooms opened through `host` are hosted by `matchHost` from now on.
    void SetMatchHost(int host, int matchHost);

    [[nodiscard]] CRoomAnswer SearchRandom(
        int host, const CAccount& account,
        const std::optional<Osvek::NetworkCommon::CRoomOptionsInfo>& options);
    [[nodiscard]] CRoomAnswer Create(int host, const CAccount& account,
                                     const std::optional<Osvek::NetworkCommon::CRoomOptionsInfo>& options);
    [[nodiscard]] CRoomAnswer SearchByCode(
        const CAccount& account, const std::optional<Osvek::NetworkCommon::CRoomOptionsInfo>& options);
    /// Joins the room hosted by `host`: answers the joiner and tells the others.
    void Join(int host, EPeerID peer, const CAccount& account, std::int64_t roomID);
    /// Takes the player out of its room; the leaver always gets a leave notice with its own PID.
    void Leave(int host, EPeerID peer, std::int64_t pid, Osvek::NetworkCommon::ELeaveRoomReason reason);
    /// The player's session on `host` is gone: out of its room, the others are told (a session on
    /// another instance keeps the player in its room).
    void Lost(std::int64_t pid, int host);
    /// The friendly room's master removes a player. False when the request does not hold.
    bool Kick(std::int64_t masterPID, std::int64_t target);
    /// The master starts its waiting room. The error when it may not.
    [[nodiscard]] Osvek::NetworkCommon::EErrorCode Play(std::int64_t pid);
    /// The player's client has set the match up. False when it is in no match being readied.
    bool Ready(std::int64_t pid);
    /// The verdict on a player action, sent to the sender.
    void Action(int host, EPeerID peer, std::int64_t sender,
                const Osvek::NetworkCommon::C2GSProtocolData::PlayerActionReq& action);
    /// Runs the matchmaking waits, ready time-outs and reservation expiry that are due.
    void Tick();

    [[nodiscard]] const CGameRoom* Find(std::int64_t roomID) const;
    [[nodiscard]] const CGameRoom* RoomOf(std::int64_t pid) const;
    [[nodiscard]] std::size_t Count() const noexcept { return m_Rooms.size(); }

private:
    struct CHost {
        std::string Url;
        CSend Send;
        int MatchHost = 0;
    };

    [[nodiscard]] Osvek::NetworkCommon::EErrorCode Check(
        const std::optional<Osvek::NetworkCommon::CRoomOptionsInfo>& options,
        Osvek::NetworkCommon::ERoomType type) const;
    CGameRoom& Open(int host, const CAccount& account, const Osvek::NetworkCommon::CRoomOptionsInfo& options);
    [[nodiscard]] CRoomAnswer Reserve(CGameRoom& room, std::int64_t pid);
    [[nodiscard]] std::size_t Taken(const CGameRoom& room, std::int64_t pid) const;
    [[nodiscard]] CGameRoom* Mutable(std::int64_t roomID);
    [[nodiscard]] CGameRoom* MutableRoomOf(std::int64_t pid);
    void Send(int host, EPeerID peer, const VRAX::Engine::NetworkCommon::IProtocolData& message) const;
    void SendAll(const CGameRoom& room, const VRAX::Engine::NetworkCommon::IProtocolData& message) const;
    /// Removes a member; tells the others (and the leaver at `leaverHost`/`leaverPeer` when given).
    void Remove(CGameRoom& room, std::int64_t pid, Osvek::NetworkCommon::ELeaveRoomReason reason,
                std::optional<std::pair<int, EPeerID>> leaver);
    void StartReady(CGameRoom& room, bool fillWithBots);
    void StartMatch(CGameRoom& room);
    void EndMatch(CGameRoom& room, std::int64_t winner);
    void Close(std::int64_t roomID);
    /// Closes an empty room, starts a readied one whose remaining players are all ready.
    void Settle(std::int64_t roomID);

    const CGameContent& m_Content;
    CAccountStore& m_Store;
    CLobby& m_Lobby;
    const VRAX::Engine::NetworkCommon::INetClock& m_Clock;
    CRoomSettings m_Settings;
    lockstep::RNGSession m_Random;
    std::map<int, CHost> m_Hosts;
    std::map<std::int64_t, CGameRoom> m_Rooms;
    std::int64_t m_NextRoomID = 1;
    std::int64_t m_NextNpcBlock = 0;
};

}  // namespace servers::game
