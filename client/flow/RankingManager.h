#pragma once
// The ranking lists and seasons per ranking type, as the server's answers and notices give them;
// kept for the whole run.

#include <map>
#include <optional>
#include <vector>

#include "client/foundation/Singleton.h"
#include "net/protocol/GS2CProtocolData.h"
#include "platform/engine/Event.h"

namespace client {

class RankingManager : public Singleton<RankingManager> {
public:
    using ERankingType = Osvek::NetworkCommon::ERankingType;
    using CRankingSeasonRecordInfo = Osvek::NetworkCommon::CRankingSeasonRecordInfo;
    using CRankingSeasonInfo = Osvek::NetworkCommon::CRankingSeasonInfo;

    engine::Event<ERankingType, const std::vector<CRankingSeasonRecordInfo>*> OnSearchRanking;
    engine::Event<> OnNotifyRankingSeasonInfo;

    [[nodiscard]] const std::vector<CRankingSeasonRecordInfo>* GetRankList(ERankingType type) const;
    [[nodiscard]] const CRankingSeasonInfo* GetRankingSeasonInfo(ERankingType type) const;
    void SearchRanking(ERankingType type);

    /// Records sorted by Rank (equal ranks keep the server's order) replace the type's list; a reply
    /// without records empties the stored list.
    void OnSearchRankingAckEvent(const Osvek::NetworkCommon::GS2CProtocolData::SearchRankingAck& ack);
    void OnNotifyRankingSeasonInfoEvent(
        const Osvek::NetworkCommon::GS2CProtocolData::NotifyRankingSeasonInfo& notice);
    /// With the own record: claims every held gift and, in the lobby, shows the daily reward popup.
    void OnNotifyRankingPrevSeasonResultInfoEvent(
        const Osvek::NetworkCommon::GS2CProtocolData::NotifyRankingPrevSeasonResultInfo& notice);

private:
    std::map<ERankingType, std::vector<CRankingSeasonRecordInfo>> rankRecordDic;
    std::map<ERankingType, CRankingSeasonInfo> rankSeasonDic;
};

}  // namespace client
