/*
 * Runs match rooms from the search to the result. A search or a creation reserves a place and
 * names the host to connect to; Join turns the reservation into a member; StartReady sends the
 * match and moves the room from Waiting to Ready, StartMatch moves it to Playing, and EndMatch
 * books the ranks and erases it. Settle, EndMatch and Tick can erase a room, so a pointer or
 * reference to it must not be used after them. Tick has to be called regularly, since the time
 * limits are applied there alone.
 */
#include "servers/game/CRoomManager.h"

#include <algorithm>
#include <random>

#include "servers/game/CMatchBuilder.h"

namespace servers::game {

using namespace Osvek::NetworkCommon;
using namespace Osvek::NetworkCommon::GS2CProtocolData;
using VRAX::Engine::NetworkCommon::AddMilliseconds;
using VRAX::Engine::NetworkCommon::DateTime;
using VRAX::Engine::NetworkCommon::IProtocolData;

namespace {

// An empty list puts no limit on the value.
bool Contains(const std::vector<std::string>& list, const std::string& value) {
    return list.empty() || std::find(list.begin(), list.end(), value) != list.end();
}

bool SharesMap(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b) {
    return std::any_of(a.begin(), a.end(),
                       [&](std::int32_t id) { return std::find(b.begin(), b.end(), id) != b.end(); });
}

std::int64_t Milliseconds(DateTime from, DateTime to) {
    return (to.Ticks - from.Ticks) / DateTime::TicksPerMillisecond;
}

}  // namespace

// Members are initialised in the order the class declares them, so m_Settings has to stand before
// m_Random, which takes its seed from it. Seed 0 asks the system for a random one; any other value
// repeats the same room codes and match draws for the same run of calls.
CRoomManager::CRoomManager(const CGameContent& content, CAccountStore& store, CLobby& lobby,
                           const VRAX::Engine::NetworkCommon::INetClock& clock, CRoomSettings settings)
    : m_Content(content),
      m_Store(store),
      m_Lobby(lobby),
      m_Clock(clock),
      m_Settings(std::move(settings)),
      m_Random(static_cast<std::int32_t>(m_Settings.Seed != 0 ? m_Settings.Seed : std::random_device{}())) {}

// The ID is the number of hosts plus one, which relies on hosts staying registered: after a
// removal a new host could get an ID in use, and emplace would keep the old entry. A new host
// holds its own matches.
int CRoomManager::RegisterHost(std::string url, CSend send) {
    const int id = static_cast<int>(m_Hosts.size()) + 1;
    m_Hosts.emplace(id, CHost{std::move(url), std::move(send), id});
    return id;
}

// Rooms that a random search on the first host opens from now on are held by the second; open
// rooms stay where they are. An unknown ID on either side changes nothing.
void CRoomManager::SetMatchHost(int host, int matchHost) {
    if (m_Hosts.count(host) > 0 && m_Hosts.count(matchHost) > 0) m_Hosts[host].MatchHost = matchHost;
}

void CRoomManager::Send(int host, EPeerID peer, const IProtocolData& message) const {
    const auto it = m_Hosts.find(host);
    if (it != m_Hosts.end() && it->second.Send) it->second.Send(peer, message);
}

void CRoomManager::SendAll(const CGameRoom& room, const IProtocolData& message) const {
    for (const CRoomMember& member : room.Members)
        Send(member.Host, member.Peer, message);
}

CGameRoom* CRoomManager::Mutable(std::int64_t roomID) {
    const auto it = m_Rooms.find(roomID);
    return it == m_Rooms.end() ? nullptr : &it->second;
}

const CGameRoom* CRoomManager::Find(std::int64_t roomID) const {
    const auto it = m_Rooms.find(roomID);
    return it == m_Rooms.end() ? nullptr : &it->second;
}

// Looks through the members of the rooms one by one. A reservation does not count, so a player who
// has only been given a place is in no room yet.
CGameRoom* CRoomManager::MutableRoomOf(std::int64_t pid) {
    for (auto& [id, room] : m_Rooms)
        if (std::any_of(room.Members.begin(), room.Members.end(),
                        [pid](const CRoomMember& m) { return m.PID == pid; }))
            return &room;
    return nullptr;
}

const CGameRoom* CRoomManager::RoomOf(std::int64_t pid) const {
    return const_cast<CRoomManager*>(this)->MutableRoomOf(pid);
}

// The first failed test decides the error. An empty map list fails too, as it holds no playable
// map.
EErrorCode CRoomManager::Check(const std::optional<CRoomOptionsInfo>& options, ERoomType type) const {
    if (!options || options->RoomType != type) return EErrorCode::INVALID_ROOM_OPTIONS;
    if (!Contains(m_Settings.RelayRegions, options->RegionCode)) return EErrorCode::NOT_MATCH_REGION_CODE;
    if (!Contains(m_Settings.SimulationVersions, options->PhotonVersion))
        return EErrorCode::NOT_MATCH_PHOTON_VERSION;
    const auto& maps = options->UsableMapIDList;
    if (std::none_of(maps.begin(), maps.end(),
                     [this](std::int32_t id) { return m_Content.IsPlayableMap(id); }))
        return EErrorCode::INVALID_ROOM_OPTIONS;
    return EErrorCode::SUCCESS;
}

// The player's own reservation is left out, so that it does not block its holder. With 4 places, 3
// members and a reservation of A, the count is 3 for A, who gets in, and 4 for B, who finds the
// room full.
std::size_t CRoomManager::Taken(const CGameRoom& room, std::int64_t pid) const {
    std::size_t taken = room.Members.size();
    for (const auto& [holder, until] : room.Reservations)
        if (holder != pid) ++taken;
    return taken;
}

// The play count of the one who opens the room picks its match group, and with it the waiting
// times and the default size for everyone who joins. The group is read even when the options give
// a size, so MatchGroupFor must return one.
CGameRoom& CRoomManager::Open(int host, const CAccount& account, const CRoomOptionsInfo& options) {
    const int roomHost = m_Hosts.count(host) > 0 ? m_Hosts[host].MatchHost : host;
    CGameRoom room;
    room.RoomID = m_NextRoomID++;
    room.Host = roomHost;
    room.Options = options;
    room.MatchGroup = m_Content.MatchGroupFor(account.PlayCount);
    room.MaxUsers = options.MaxUserCnt.value_or(room.MatchGroup->MaxGameStartPlayer);
    // A size of 0 is taken as not given; kept as it is, it would make the room full from the
    // start.
    if (room.MaxUsers == 0) room.MaxUsers = room.MatchGroup->MaxGameStartPlayer;
    room.Options.MaxUserCnt = room.MaxUsers;
    room.OpenedAt = m_Clock.UtcNow();
    return m_Rooms.emplace(room.RoomID, std::move(room)).first->second;
}

// Also renews a reservation the player already holds, with a full new timeout. The URL is that of
// the room's host, the only one where Join accepts the player.
CRoomAnswer CRoomManager::Reserve(CGameRoom& room, std::int64_t pid) {
    room.Reservations[pid] = AddMilliseconds(m_Clock.UtcNow(), m_Settings.ReservationTimeout.count());
    CRoomAnswer answer;
    answer.RoomID = room.RoomID;
    answer.ServerUrl = m_Hosts[room.Host].Url;
    answer.Options = room.Options;
    return answer;
}

CRoomAnswer CRoomManager::SearchRandom(int host, const CAccount& account,
                                       const std::optional<CRoomOptionsInfo>& options) {
    if (const EErrorCode code = Check(options, ERoomType::Normal); code != EErrorCode::SUCCESS)
        return {code, 0, {}, options};
    if (RoomOf(account.PID) != nullptr) return {EErrorCode::ALREADY_EXISTS_USER_IN_ROOM, 0, {}, options};
    for (auto& [id, room] : m_Rooms) {
        if (room.Options.RoomType != ERoomType::Normal || room.State != ERoomState::Waiting) continue;
        if (room.Options.RegionCode != options->RegionCode ||
            room.Options.PhotonVersion != options->PhotonVersion)
            continue;
        if (!SharesMap(room.Options.UsableMapIDList, options->UsableMapIDList) ||
            room.Kicked.count(account.PID) > 0)
            continue;
        if (room.Reservations.count(account.PID) == 0 && Taken(room, account.PID) >= room.MaxUsers) continue;
        return Reserve(room, account.PID);
    }
    CRoomOptionsInfo roomOptions = *options;
    roomOptions.DictAddOption = {};
    return Reserve(Open(host, account, roomOptions), account.PID);
}

CRoomAnswer CRoomManager::Create(int host, const CAccount& account,
                                 const std::optional<CRoomOptionsInfo>& options) {
    if (const EErrorCode code = Check(options, ERoomType::FriendlyMatch); code != EErrorCode::SUCCESS)
        return {code, 0, {}, options};
    if (RoomOf(account.PID) != nullptr) return {EErrorCode::ALREADY_EXISTS_USER_IN_ROOM, 0, {}, options};
    std::string code;
    // Draws six digits until no open room has them. Normal rooms have an empty code and cannot
    // clash.
    do {
        code = std::to_string(m_Random.NextInclusive(100000, 999999));
    } while (std::any_of(m_Rooms.begin(), m_Rooms.end(),
                         [&](const auto& entry) { return entry.second.Code == code; }));
    CRoomOptionsInfo roomOptions = *options;
    roomOptions.DictAddOption = {};
    roomOptions.DictAddOption.Add(ERoomAddOptionKey::RoomCode, code);
    // A friendly room is played where it was made.
    CGameRoom& room = Open(host, account, roomOptions);
    // Open may have put the room on the match host. The host has to be set back before Reserve,
    // which reads it for the URL.
    room.Host = host;
    room.Code = code;
    room.MasterPID = account.PID;
    return Reserve(room, account.PID);
}

CRoomAnswer CRoomManager::SearchByCode(const CAccount& account,
                                       const std::optional<CRoomOptionsInfo>& options) {
    if (!options || options->RoomType != ERoomType::FriendlyMatch)
        return {EErrorCode::INVALID_ROOM_OPTIONS, 0, {}, options};
    const std::string* code = options->DictAddOption.Find(ERoomAddOptionKey::RoomCode);
    // Normal rooms have an empty code, so an empty one must be stopped here or it could find one
    // of them.
    if (code == nullptr || code->empty()) return {EErrorCode::NOT_FOUND_ROOM, 0, {}, options};
    const auto it = std::find_if(m_Rooms.begin(), m_Rooms.end(),
                                 [&](const auto& entry) { return entry.second.Code == *code; });
    if (it == m_Rooms.end()) return {EErrorCode::NOT_FOUND_ROOM, 0, {}, options};
    CGameRoom& room = it->second;
    if (room.Kicked.count(account.PID) > 0) return {EErrorCode::KICK_OUT_USER, 0, {}, options};
    if (room.State != ERoomState::Waiting) return {EErrorCode::ROOM_CLOSED, 0, {}, options};
    if (RoomOf(account.PID) != nullptr) return {EErrorCode::ALREADY_EXISTS_USER_IN_ROOM, 0, {}, options};
    if (room.Reservations.count(account.PID) == 0 && Taken(room, account.PID) >= room.MaxUsers)
        return {EErrorCode::ROOM_FULL, 0, {}, options};
    return Reserve(room, account.PID);
}

// The refusals come before any change, so a failed join leaves the room as it was. A reservation
// is not required: without one the player gets in if a place is free.
void CRoomManager::Join(int host, EPeerID peer, const CAccount& account, std::int64_t roomID) {
    auto ack = std::make_shared<JoinRoomAck>();
    ack->RoomID = roomID;
    CGameRoom* room = Mutable(roomID);
    const bool member =
        room != nullptr && std::any_of(room->Members.begin(), room->Members.end(),
                                       [&](const CRoomMember& m) { return m.PID == account.PID; });
    if (room == nullptr || room->Host != host)
        ack->ErrorCode = EErrorCode::NOT_FOUND_ROOM;
    else if (room->Kicked.count(account.PID) > 0)
        ack->ErrorCode = EErrorCode::KICK_OUT_USER;
    else if (member || RoomOf(account.PID) != nullptr)
        ack->ErrorCode = EErrorCode::ALREADY_EXISTS_USER_IN_ROOM;
    else if (room->State != ERoomState::Waiting)
        ack->ErrorCode = EErrorCode::ROOM_CLOSED;
    else if (room->Reservations.count(account.PID) == 0 && Taken(*room, account.PID) >= room->MaxUsers)
        ack->ErrorCode = EErrorCode::ROOM_FULL;
    if (ack->ErrorCode != EErrorCode::SUCCESS) {
        Send(host, peer, *ack);
        return;
    }
    room->Reservations.erase(account.PID);
    room->Members.push_back({account.PID, account.Nickname, host, peer, false});
    // A friendly room has its master from Create. A normal room takes its first member, also when
    // it was emptied and still names the player who left.
    if (room->MasterPID == 0 || (room->Options.RoomType == ERoomType::Normal && room->Members.size() == 1))
        room->MasterPID = account.PID;
    ack->RoomType = room->Options.RoomType;
    ack->RoomMasterPID = room->MasterPID;
    for (const CRoomMember& m : room->Members)
        ack->RoomUserInfos.emplace_back(CRoomUserInfo{m.PID, m.Nickname});
    Send(host, peer, *ack);
    NotifyJoinUser joined;
    joined.RoomID = roomID;
    joined.RoomUserCnt = static_cast<std::int32_t>(room->Members.size());
    joined.RoomUserInfo = CRoomUserInfo{account.PID, account.Nickname};
    // The newcomer hears of its own join too: that notice is what fills its list of the room's players.
    SendAll(*room, joined);
    // A full normal room starts at once and needs no bots; a friendly room waits for Play. This
    // comes last so that the clients hear of the newcomer before the match arrives.
    if (room->Options.RoomType == ERoomType::Normal && room->Members.size() >= room->MaxUsers)
        StartReady(*room, false);
}

// Takes the player out and tells the others, but does not close an emptied room: that is left to
// the caller, through Settle or Close.
void CRoomManager::Remove(CGameRoom& room, std::int64_t pid, ELeaveRoomReason reason,
                          std::optional<std::pair<int, EPeerID>> leaver) {
    std::erase_if(room.Members, [pid](const CRoomMember& m) { return m.PID == pid; });
    room.Reservations.erase(pid);
    // Participants are set when the match is built, so leaving earlier is not recorded. Each one
    // is listed once, in the order of going out, which EndMatch turns into ranks.
    if (room.Participants.count(pid) > 0 &&
        std::find(room.Departed.begin(), room.Departed.end(), pid) == room.Departed.end())
        room.Departed.push_back(pid);
    NotifyLeaveUser left;
    left.RoomID = room.RoomID;
    left.PID = pid;
    left.RoomUserCnt = static_cast<std::int32_t>(room.Members.size());
    left.Reason = reason;
    // The leaver is no longer a member, so SendAll does not reach it. After a lost connection
    // there is no address to write to.
    if (leaver) Send(leaver->first, leaver->second, left);
    SendAll(room, left);
    if (room.MasterPID == pid && !room.Members.empty()) {
        room.MasterPID = room.Members.front().PID;
        NotifyRoomPropertyChanged changed;
        changed.RoomID = room.RoomID;
        changed.RoomMasterPID = room.MasterPID;
        changed.RoomOptionsInfo = room.Options;
        SendAll(room, changed);
    }
}

void CRoomManager::Leave(int host, EPeerID peer, std::int64_t pid, ELeaveRoomReason reason) {
    CGameRoom* room = MutableRoomOf(pid);
    if (room == nullptr) {
        // Answered all the same, so that a client leaving a room the server has already closed is
        // not left waiting.
        NotifyLeaveUser left;
        left.PID = pid;
        left.Reason = reason;
        Send(host, peer, left);
        return;
    }
    const std::int64_t roomID = room->RoomID;
    Remove(*room, pid, reason, std::pair{host, peer});
    Settle(roomID);
}

// Reservations are dropped in every room without closing any; a waiting room left empty by this is
// closed by the next Tick.
void CRoomManager::Lost(std::int64_t pid, int host) {
    for (auto& [id, room] : m_Rooms)
        room.Reservations.erase(pid);
    CGameRoom* room = MutableRoomOf(pid);
    if (room == nullptr) return;
    // A player who changed server for the match plays through another instance's session: the
    // loss of its earlier session elsewhere does not take it out of the room.
    const auto member = std::find_if(room->Members.begin(), room->Members.end(),
                                     [pid](const CRoomMember& m) { return m.PID == pid; });
    if (member->Host != host) return;
    const std::int64_t roomID = room->RoomID;
    Remove(*room, pid, ELeaveRoomReason::AbnormalClose, std::nullopt);
    Settle(roomID);
}

bool CRoomManager::Kick(std::int64_t masterPID, std::int64_t target) {
    CGameRoom* room = MutableRoomOf(masterPID);
    if (room == nullptr || room->Options.RoomType != ERoomType::FriendlyMatch ||
        room->State != ERoomState::Waiting || room->MasterPID != masterPID || target == masterPID)
        return false;
    const auto victim = std::find_if(room->Members.begin(), room->Members.end(),
                                     [target](const CRoomMember& m) { return m.PID == target; });
    if (victim == room->Members.end()) return false;
    // Copied now, because Remove erases the member that victim points to.
    const std::pair<int, EPeerID> address{victim->Host, victim->Peer};
    room->Kicked.insert(target);
    Remove(*room, target, ELeaveRoomReason::KickOut, address);
    return true;
}

EErrorCode CRoomManager::Play(std::int64_t pid) {
    CGameRoom* room = MutableRoomOf(pid);
    if (room == nullptr || room->MasterPID != pid) return EErrorCode::INVALID;
    if (room->State != ERoomState::Waiting) return EErrorCode::ROOM_CLOSED;
    StartReady(*room, room->Options.IsIncludeAI.value_or(true));
    return EErrorCode::SUCCESS;
}

// Builds the match, closes the room to newcomers and sends the notice. Accounts are loaded again
// here, so the match shows skills and outfits as stored now, not as they were at joining.
void CRoomManager::StartReady(CGameRoom& room, bool fillWithBots) {
    std::vector<CAccount> players;
    for (const CRoomMember& member : room.Members)
        if (std::optional<CAccount> account = m_Store.Load(member.PID))
            players.push_back(std::move(*account));
    CMatchRequest request;
    request.UsableMapIDs = room.Options.UsableMapIDList;
    request.MatchGroup = room.MatchGroup;
    request.Players = std::move(players);
    // Signed, so that a room over its size would give a negative number and no bots instead of a
    // huge count. With 8 places and 5 members, 3 bots are added.
    const auto free =
        static_cast<std::int32_t>(room.MaxUsers) - static_cast<std::int32_t>(room.Members.size());
    request.BotCount = fillWithBots ? std::max(free, 0) : 0;
    // Each match gets a block of 1000 PIDs, so that matches running together keep theirs apart:
    // block 2 starts at NpcPIDStart + 2000. The block number starts over after a billion, which
    // keeps the sum below the 64-bit limit.
    request.NpcPIDBase = CMatchBuilder::NpcPIDStart + (m_NextNpcBlock++ % 1'000'000'000LL) * 1000;
    CMatchBuilder builder(m_Content, m_Random);
    const std::int32_t mapID = builder.ChooseMap(request);
    const NotifyReadyToStart ready = builder.Build(request, mapID);

    room.State = ERoomState::Ready;
    room.Reservations.clear();
    room.ReadyDeadline = AddMilliseconds(m_Clock.UtcNow(), m_Settings.ReadyTimeout.count());
    room.Options.MapID = mapID;
    // Bots take part like players: they can be named in actions and they take up ranks. Monsters
    // are left out.
    for (const auto& player : ready.PlayerInfos)
        if (player) room.Participants.insert(player->PID);
    for (const auto& bot : ready.AIPlayerInfos)
        if (bot) room.Participants.insert(bot->PID);
    SendAll(room, ready);
}

bool CRoomManager::Ready(std::int64_t pid) {
    CGameRoom* room = MutableRoomOf(pid);
    if (room == nullptr || room->State != ERoomState::Ready) return false;
    for (CRoomMember& member : room->Members)
        if (member.PID == pid) member.Ready = true;
    Settle(room->RoomID);
    return true;
}

void CRoomManager::StartMatch(CGameRoom& room) {
    room.State = ERoomState::Playing;
    SendAll(room, NotifyStartGame{});
}

// The sender only reports; the action belongs to action.PID, which may be another player or a bot.
// It is judged once per sequence number, so a repeated report changes nothing.
void CRoomManager::Action(int host, EPeerID peer, std::int64_t sender,
                          const C2GSProtocolData::PlayerActionReq& action) {
    PlayerActionAck ack;
    ack.SeqNum = action.SeqNum;
    CGameRoom* room = MutableRoomOf(sender);
    if (room == nullptr || room->State == ERoomState::Waiting) {
        ack.ErrorCode = EErrorCode::INVALID;
        Send(host, peer, ack);
        return;
    }
    const auto known = room->Verdicts.find(action.SeqNum);
    if (known != room->Verdicts.end()) {
        // Every client of the match may report the same action; each gets the first verdict.
        ack.ErrorCode = known->second;
        Send(host, peer, ack);
        return;
    }
    const bool participant = room->Participants.count(action.PID) > 0;
    bool ends = false;
    switch (action.Type) {
        case EActionType::GainItem: {
            if (!participant || action.Value.empty()) {
                ack.ErrorCode = EErrorCode::INVALID;
                break;
            }
            // The first to claim an item keeps it: emplace leaves an existing claim alone and
            // returns it. If PID 10 has the item, a later claim by 11 is refused, while 10 is told
            // yes again.
            const auto claim = room->ItemClaims.emplace(action.Value, action.PID).first;
            ack.ErrorCode = claim->second == action.PID ? EErrorCode::SUCCESS : EErrorCode::INVALID;
            break;
        }
        case EActionType::Died:
            ack.ErrorCode = participant ? EErrorCode::SUCCESS : EErrorCode::INVALID;
            if (participant &&
                std::find(room->Departed.begin(), room->Departed.end(), action.PID) == room->Departed.end())
                room->Departed.push_back(action.PID);
            break;
        case EActionType::MoveRoom:
            ack.ErrorCode = participant ? EErrorCode::SUCCESS : EErrorCode::INVALID;
            break;
        case EActionType::EndGame:
            // PID 0: the last ones standing fell together and the match ends without a winner.
            ends = participant || action.PID == 0;
            ack.ErrorCode = ends ? EErrorCode::SUCCESS : EErrorCode::INVALID;
            break;
        default:
            ack.ErrorCode = EErrorCode::INVALID;
            break;
    }
    room->Verdicts.emplace(action.SeqNum, ack.ErrorCode);
    Send(host, peer, ack);
    // Comes last because EndMatch erases the room; the verdict and the answer have to be done
    // before.
    if (ends) EndMatch(*room, action.PID);
}

// With A, B, C and D in the match, C out first and then A, and B the winner, the order is B, D, A,
// C. Only members still in the room have a result booked; the others just hold their rank.
void CRoomManager::EndMatch(CGameRoom& room, std::int64_t winner) {
    // Ranks: the winner first, then whoever is still standing, then the departed, last out first.
    std::vector<std::int64_t> order;
    if (winner != 0) order.push_back(winner);
    for (const std::int64_t pid : room.Participants)
        if (pid != winner &&
            std::find(room.Departed.begin(), room.Departed.end(), pid) == room.Departed.end())
            order.push_back(pid);
    for (auto it = room.Departed.rbegin(); it != room.Departed.rend(); ++it)
        if (*it != winner) order.push_back(*it);
    for (const CRoomMember& member : room.Members) {
        const auto at = std::find(order.begin(), order.end(), member.PID);
        // A member missing from the order gets the rank after the last; the cap keeps the value
        // within a byte.
        const auto rank = static_cast<std::uint8_t>(std::min<std::ptrdiff_t>(at - order.begin() + 1, 255));
        for (const auto& message : m_Lobby.RecordMatchResult(member.PID, m_Settings.RewardID, rank))
            Send(member.Host, member.Peer, *message);
    }
    Close(room.RoomID);
}

void CRoomManager::Close(std::int64_t roomID) {
    m_Rooms.erase(roomID);
}

void CRoomManager::Settle(std::int64_t roomID) {
    CGameRoom* room = Mutable(roomID);
    if (room == nullptr) return;
    // Tested before the ready check, since all_of is true for an empty list.
    if (room->Members.empty()) {
        // A waiting room stays open for those who hold a reservation and may still come; after
        // that stage nobody can join, so it is closed at once.
        if (room->State != ERoomState::Waiting || room->Reservations.empty()) Close(roomID);
        return;
    }
    // Also holds when the last one who was not ready has just left.
    if (room->State == ERoomState::Ready &&
        std::all_of(room->Members.begin(), room->Members.end(), [](const CRoomMember& m) { return m.Ready; }))
        StartMatch(*room);
}

void CRoomManager::Tick() {
    const DateTime now = m_Clock.UtcNow();
    // The IDs are copied first, because closing a room erases it from the container being walked.
    std::vector<std::int64_t> ids;
    for (const auto& [id, room] : m_Rooms)
        ids.push_back(id);
    for (const std::int64_t id : ids) {
        CGameRoom* room = Mutable(id);
        if (room == nullptr) continue;
        // Done before the tests below, which ask whether someone still holds a place.
        std::erase_if(room->Reservations, [now](const auto& entry) { return entry.second <= now; });
        if (room->State == ERoomState::Ready && now >= room->ReadyDeadline) {
            // Collected first, because Remove changes the member list. The match then starts with
            // whoever is left, even a single player.
            std::vector<std::int64_t> late;
            for (const CRoomMember& member : room->Members)
                if (!member.Ready) late.push_back(member.PID);
            for (const std::int64_t pid : late) {
                const auto m = std::find_if(room->Members.begin(), room->Members.end(),
                                            [pid](const CRoomMember& member) { return member.PID == pid; });
                const std::pair<int, EPeerID> address{m->Host, m->Peer};
                Remove(*room, pid, ELeaveRoomReason::ReadyTimeExpired, address);
            }
            if (room->Members.empty())
                Close(id);
            else
                StartMatch(*room);
            continue;
        }
        // Only normal rooms have a limit on waiting; a friendly room is closed here just when it
        // has neither members nor reservations.
        if (room->State != ERoomState::Waiting || room->Options.RoomType != ERoomType::Normal) {
            if (room->State == ERoomState::Waiting && room->Members.empty() && room->Reservations.empty())
                Close(id);
            continue;
        }
        if (room->Members.empty()) {
            if (room->Reservations.empty()) Close(id);
            continue;
        }
        // Counted from the opening of the room, not from the last join.
        const std::int64_t waited = Milliseconds(room->OpenedAt, now);
        const CMatchGroupRow& group = *room->MatchGroup;
        const auto players = static_cast<std::int32_t>(room->Members.size());
        // The group's times are in seconds: with AIPlayerMatchingTime 10, a room opened 12 seconds
        // ago has 12000 against 10000 and starts with bots, if enough players are in.
        if (group.AIPlayerMatchingOnOff && players >= group.AIPlayerMatchingPlayerCnt &&
            waited >= std::int64_t{group.AIPlayerMatchingTime} * 1000) {
            StartReady(*room, true);
        } else if (waited >= std::int64_t{group.MaxMatchingTime} * 1000) {
            // Two are enough for a match without bots; one alone is sent away and the room closed.
            if (players >= 2) {
                StartReady(*room, false);
            } else {
                const CRoomMember& alone = room->Members.front();
                const std::pair<int, EPeerID> address{alone.Host, alone.Peer};
                Remove(*room, alone.PID, ELeaveRoomReason::MatchingTimeExpired, address);
                Close(id);
            }
        }
    }
}

}  // namespace servers::game
