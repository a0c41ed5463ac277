/*
 * Finds the season of a ranking that runs at a given time. The stored season is returned while it
 * lasts; otherwise a new one is worked out, saved and returned, so a call can write to the store.
 */
#include "servers/game/CRankingSeasons.h"

namespace servers::game {

using namespace Osvek::NetworkCommon;
using VRAX::Engine::NetworkCommon::DateTime;

CRankingSeasonInfo CRankingSeasons::Current(ERankingType type, DateTime now) {
    const auto key = static_cast<std::uint8_t>(type);
    std::optional<CRankingSeasonInfo> season = m_Store.RankingSeason(key);
    if (season && now >= season->StartTime && now < season->EndTime) return *season;

    const std::int64_t resetHour =
        type == ERankingType::Daily ? m_Content.ConfigInt("DailyResetHourUTC", 0) % 24 : 0;
    const std::int64_t offset = resetHour * (TicksPerDay / 24);
    // Shifting by the reset hour before rounding puts earlier hours in the previous day: with a
    // reset at 5, a call at 03:00 gets the season that began yesterday at 05:00.
    std::int64_t start = (now.Ticks - offset) / TicksPerDay * TicksPerDay + offset;
    const std::int64_t length = type == ERankingType::Daily ? TicksPerDay : RankPointSeasonDays * TicksPerDay;
    if (type == ERankingType::RankPoint && season && now >= season->EndTime) {
        // Rank-point seasons follow each other without gaps.
        start = season->EndTime.Ticks + (now.Ticks - season->EndTime.Ticks) / length * length;
    }
    CRankingSeasonInfo next;
    next.RankingType = type;
    next.SeasonNum = season ? season->SeasonNum + 1 : 1;
    next.StartTime = DateTime{start};
    next.EndTime = DateTime{start + length};
    next.State = ERankingSeasonState::Running;
    m_Store.SetRankingSeason(next);
    return next;
}

}  // namespace servers::game
