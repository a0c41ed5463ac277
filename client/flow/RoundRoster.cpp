/*
 * Keeps the match's users, bots and monsters in one list and answers lookups by walking it from
 * the front, so the first match wins. AddRoomPlayers rebuilds the list and has to run before
 * SetInGameInfo, which searches it. The entry pointers that lookups return point into that list
 * and go stale with the next rebuild or Clear.
 */
#include "client/flow/RoundRoster.h"

#include <algorithm>

namespace client {

using Osvek::NetworkCommon::CInGameItemInfo;
using Osvek::NetworkCommon::EPlayerType;

namespace {

std::vector<CInGameItemInfo> Present(const std::vector<std::optional<CInGameItemInfo>>& items) {
    std::vector<CInGameItemInfo> out;
    for (const auto& item : items)
        if (item) out.push_back(*item);
    return out;
}

}  // namespace

std::vector<const RosterEntry*> IPlayerRoster::GetPlayers(EPlayerType type) const {
    std::vector<const RosterEntry*> out;
    for (const RosterEntry& e : Entries())
        if (e.Type == type) out.push_back(&e);
    return out;
}

const RosterEntry* IPlayerRoster::GetPlayerInfo(int64_t pid) const {
    for (const RosterEntry& e : Entries())
        if (e.PID == pid) return &e;
    return nullptr;
}

int64_t IPlayerRoster::ItemOwner(int16_t index) const {
    for (const RosterEntry& e : Entries())
        if (std::any_of(e.Items.begin(), e.Items.end(),
                        [index](const CInGameItemInfo& i) { return i.Index == index; }))
            return e.PID;
    return 0;
}

void RoundRoster::AddRoomPlayers(const PlayerList& players, const BotList& bots,
                                 const MonsterList& monsters) {
    // Clearing also forgets the local slot, so a slot set for the previous match does not carry
    // over.
    Clear();
    for (const auto& p : players)
        if (p)
            m_entries.push_back({EPlayerType::User, p->PID, p->RoomIndex, p->InGameSkillInfo, 0, 0,
                                 Present(p->InGameItemInfos)});
    for (const auto& b : bots)
        if (b)
            m_entries.push_back({EPlayerType::AI, b->PID, b->RoomIndex, b->InGameSkillInfo, b->AITypeID, 0,
                                 Present(b->InGameItemInfos)});
    for (const auto& m : monsters)
        if (m)
            m_entries.push_back({EPlayerType::Monster, m->PID, m->RoomIndex, std::nullopt, 0, m->MonsterID,
                                 Present(m->DropItemInfos)});
}

// A bot or monster with the own PID does not count as the player. The local slot is reset here
// even on failure, so SetLocalPlayer has to come afterwards.
bool RoundRoster::SetInGameInfo(int64_t ownPid) {
    m_localSlot.reset();
    const RosterEntry* own = GetPlayerInfo(ownPid);
    return own != nullptr && own->Type == EPlayerType::User;
}

void RoundRoster::Clear() {
    m_entries.clear();
    m_localSlot.reset();
}

}  // namespace client
