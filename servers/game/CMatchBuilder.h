#pragma once
// Builds the ready notice of a match from the content set: the map, the rooms of its grid, the chests
// with their items, the players with their start rooms, skills, start items and outfit parts, the
// bots, the monsters with their drops, and the per-match tables as they are stored.
//
// Start rooms are dealt round-robin over the shuffled player-spawn rooms, up to the map's players per
// room; chests and monsters follow the map's spawn groups, up to its per-room caps. Every in-game
// item of the match has its own index, counted from 1.

#include <cstdint>
#include <vector>

#include "net/protocol/GS2CProtocolData.h"
#include "platform/lockstep/RNGSession.h"
#include "servers/game/CAccountStore.h"
#include "servers/game/CGameContent.h"

namespace servers::game {

struct CMatchRequest {
    /// The maps the players' clients can load.
    std::vector<std::int32_t> UsableMapIDs;
    const CMatchGroupRow* MatchGroup = nullptr;
    std::vector<CAccount> Players;
    std::int32_t BotCount = 0;
    /// Bot and monster PIDs are this plus 1, 2, 3... (outside the range of account PIDs).
    std::int64_t NpcPIDBase = 0;
};

class CMatchBuilder {
public:
    /// The first PID of the range kept for bots and monsters.
    static constexpr std::int64_t NpcPIDStart = 9'000'000'000'000'000'000LL;

    CMatchBuilder(const CGameContent& content, lockstep::RNGSession& random)
        : m_Content(content), m_Random(random) {}

    /// The map of the match: a weighted draw from the match group's maps that the clients can load,
    /// else the first playable map they can load; 0 when there is none.
    [[nodiscard]] std::int32_t ChooseMap(const CMatchRequest& request);
    /// The whole ready notice for the map.
    [[nodiscard]] Osvek::NetworkCommon::GS2CProtocolData::NotifyReadyToStart Build(
        const CMatchRequest& request, std::int32_t mapID);

private:
    [[nodiscard]] std::int32_t Draw(const std::vector<CWeightedRow>& rows);
    [[nodiscard]] std::int32_t Uniform(std::int32_t count);
    [[nodiscard]] Osvek::NetworkCommon::CInGameSkillInfo SkillInfo(std::int32_t skillID,
                                                                   std::uint8_t level) const;

    const CGameContent& m_Content;
    lockstep::RNGSession& m_Random;
};

}  // namespace servers::game
