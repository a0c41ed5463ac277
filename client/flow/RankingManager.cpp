/*
 * Turns ranking packets into stored lists, stored seasons and events. An answer updates the map
 * before OnSearchRanking is raised, so listeners and GetRankList see the same list. Pointers
 * handed out lead into the maps, and what they show changes with the next packet for that type.
 * The notice about the previous season stores nothing: it leads to gift requests and a popup.
 */
#include "client/flow/RankingManager.h"

#include <algorithm>

#include "client/flow/AccountManager.h"
#include "client/flow/FlowScreens.h"
#include "client/flow/GiftManager.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"

namespace client {

using namespace Osvek::NetworkCommon::GS2CProtocolData;

// Null means that no reply with records has been stored for the type yet; an empty list means that
// a later reply had none.
const std::vector<RankingManager::CRankingSeasonRecordInfo>* RankingManager::GetRankList(
    ERankingType type) const {
    const auto it = rankRecordDic.find(type);
    return it == rankRecordDic.end() ? nullptr : &it->second;
}

const RankingManager::CRankingSeasonInfo* RankingManager::GetRankingSeasonInfo(ERankingType type) const {
    const auto it = rankSeasonDic.find(type);
    return it == rankSeasonDic.end() ? nullptr : &it->second;
}

void RankingManager::SearchRanking(ERankingType type) {
    if (RunNetworkManager* session = RunNetworkManager::Instance()) session->SearchRankingReq(type);
}

void RankingManager::OnSearchRankingAckEvent(const SearchRankingAck& ack) {
    std::vector<CRankingSeasonRecordInfo> records;
    for (const auto& record : ack.RankingSeasonRecordInfos)
        if (record) records.push_back(*record);
    if (!records.empty()) {
        // The order of equal ranks is not fixed by the rule; keeping the server's order costs nothing.
        std::stable_sort(records.begin(), records.end(),
                         [](const CRankingSeasonRecordInfo& a, const CRankingSeasonRecordInfo& b) {
                             // Ranks 3, 1, 1 become 1, 1, 3, with the two first places in the
                             // order they came.
                             return a.Rank < b.Rank;
                         });
        rankRecordDic[ack.RankingType] = std::move(records);
        OnSearchRanking(ack.RankingType, &rankRecordDic[ack.RankingType]);
        return;
    }
    // A lookup with find adds no entry, so a type that never had records reports null, while a
    // known type reports its emptied list.
    const auto it = rankRecordDic.find(ack.RankingType);
    if (it != rankRecordDic.end()) it->second.clear();
    OnSearchRanking(ack.RankingType, it != rankRecordDic.end() ? &it->second : nullptr);
}

void RankingManager::OnNotifyRankingSeasonInfoEvent(const NotifyRankingSeasonInfo& notice) {
    if (notice.RankingSeasonInfo) {
        const ERankingType type = notice.RankingSeasonInfo->RankingType;
        // Seasons of other types are not stored, yet the event below is still raised for them, as
        // it is for a notice without season info.
        if (type == ERankingType::RankPoint || type == ERankingType::Daily)
            rankSeasonDic[type] = *notice.RankingSeasonInfo;
    }
    OnNotifyRankingSeasonInfo();
}

void RankingManager::OnNotifyRankingPrevSeasonResultInfoEvent(
    const NotifyRankingPrevSeasonResultInfo& notice) {
    const std::int64_t pid = AccountManager::Instance()->PID;
    const auto own =
        std::find_if(notice.RankingPrevSeasonRecordInfos.begin(), notice.RankingPrevSeasonRecordInfos.end(),
                     [pid](const auto& record) { return record && record->PID == pid; });
    // Without a record of the own account, neither the gifts nor the popup follow.
    if (own == notice.RankingPrevSeasonRecordInfos.end()) return;

    if (const auto& gifts = GiftManager::Instance()->GiftInfos())
        if (RunNetworkManager* session = RunNetworkManager::Instance())
            for (const auto& gift : *gifts)
                session->SendReceiveGiftReq(gift.GiftID);

    // The gift requests are already out here, so being outside the main menu skips just the popup.
    const PhaseManager* phases = PhaseManager::Instance();
    if (!phases || !phases->IsMainMenu()) return;
    if (auto* popup =
            PrefabManager::Get<IPanelPopupDailyRankingReward>(IPanelPopupDailyRankingReward::kName)) {
        popup->recordInfo = **own;
        UIPopupPanelManager::PlayPopup(popup, false, UIPopupLevel::Bottom, true);
    }
}

}  // namespace client
