#pragma once
// The match's roster as the round state needs it: the users, bots and monsters of the ready notice
// in that order, each with its start room, skill and items, which of them is the own player, and
// which game slot plays locally. The presentation's player manager takes the same calls.

#include <cstdint>
#include <optional>
#include <vector>

#include "net/protocol/ProtocolEnums.h"
#include "net/protocol/ProtocolRecords.h"

namespace client {

/// One user, bot or monster of the match.
struct RosterEntry {
    Osvek::NetworkCommon::EPlayerType Type{};
    int64_t PID = 0;
    uint8_t RoomIndex = 0;
    std::optional<Osvek::NetworkCommon::CInGameSkillInfo> Skill;
    int32_t AITypeID = 0;   // bots
    int32_t MonsterID = 0;  // monsters
    /// A user's or bot's items, a monster's drops.
    std::vector<Osvek::NetworkCommon::CInGameItemInfo> Items;
};

class IPlayerRoster {
public:
    using PlayerList = std::vector<std::optional<Osvek::NetworkCommon::CPlayerInfo>>;
    using BotList = std::vector<std::optional<Osvek::NetworkCommon::CAIPlayerInfo>>;
    using MonsterList = std::vector<std::optional<Osvek::NetworkCommon::CAIMonsterInfo>>;

    virtual ~IPlayerRoster() = default;
    /// Replaces the roster with the match's users, bots and monsters (absent entries skipped).
    virtual void AddRoomPlayers(const PlayerList& players, const BotList& bots,
                                const MonsterList& monsters) = 0;
    /// Prepares the match for the own player; false when the own PID is not among the users (the
    /// client only watches).
    virtual bool SetInGameInfo(int64_t ownPid) = 0;
    [[nodiscard]] virtual const std::vector<RosterEntry>& Entries() const = 0;
    /// The game slot that plays locally; none before the join data went out.
    virtual void SetLocalPlayer(int32_t slot) = 0;
    [[nodiscard]] virtual std::optional<int32_t> LocalPlayer() const = 0;
    virtual void Clear() = 0;

    [[nodiscard]] int32_t PlayerInfoCount() const { return static_cast<int32_t>(Entries().size()); }
    [[nodiscard]] std::vector<const RosterEntry*> GetPlayers(Osvek::NetworkCommon::EPlayerType type) const;
    [[nodiscard]] const RosterEntry* GetPlayerInfo(int64_t pid) const;
    /// The PID of the first entry whose own items hold a record with this index; 0 for none.
    [[nodiscard]] int64_t ItemOwner(int16_t index) const;
};

/// The roster kept by the round state itself.
class RoundRoster final : public IPlayerRoster {
public:
    void AddRoomPlayers(const PlayerList& players, const BotList& bots, const MonsterList& monsters) override;
    bool SetInGameInfo(int64_t ownPid) override;
    [[nodiscard]] const std::vector<RosterEntry>& Entries() const override { return m_entries; }
    void SetLocalPlayer(int32_t slot) override { m_localSlot = slot; }
    [[nodiscard]] std::optional<int32_t> LocalPlayer() const override { return m_localSlot; }
    void Clear() override;

private:
    std::vector<RosterEntry> m_entries;
    std::optional<int32_t> m_localSlot;
};

}  // namespace client
