#pragma once
// The running season of each ranking: a daily season from the configured reset hour (UTC) to the
// same hour of the next day, and a rank-point season of four weeks. A season that has ended is
// replaced by the next one, numbered one higher, the first time it is asked for after its end.

#include <cstdint>

#include "net/engine/DateTime.h"
#include "net/protocol/ProtocolRecords.h"
#include "servers/game/CAccountStore.h"
#include "servers/game/CGameContent.h"

namespace servers::game {

class CRankingSeasons {
public:
    static constexpr std::int64_t TicksPerDay = 864'000'000'000LL;
    static constexpr std::int32_t RankPointSeasonDays = 28;

    CRankingSeasons(CAccountStore& store, const CGameContent& content) : m_Store(store), m_Content(content) {}

    /// The season of `type` (Daily or RankPoint) that runs at `now`.
    [[nodiscard]] Osvek::NetworkCommon::CRankingSeasonInfo Current(Osvek::NetworkCommon::ERankingType type,
                                                                   VRAX::Engine::NetworkCommon::DateTime now);

private:
    CAccountStore& m_Store;
    const CGameContent& m_Content;
};

}  // namespace servers::game
