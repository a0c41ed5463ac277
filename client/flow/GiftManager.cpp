/*
 * Holds the gift list built from the server's notices, absent until the first one arrives. The
 * first notice fills the list, later ones merge into it by GiftID, and a removal erases one entry.
 * Expired gifts stay stored and are filtered out when gifts are listed by type or counted, so
 * those results can change without a new notice.
 */
#include "client/flow/GiftManager.h"

#include <algorithm>

#include "client/content/DataManager.h"
#include "client/foundation/ui/UIUtility.h"

namespace client {
namespace {

// Drops the empty entries, so the stored list holds real gifts only.
std::vector<GiftManager::CGiftInfo> Present(const std::vector<std::optional<GiftManager::CGiftInfo>>& list) {
    std::vector<GiftManager::CGiftInfo> out;
    out.reserve(list.size());
    for (const auto& gift : list)
        if (gift) out.push_back(*gift);
    return out;
}

}  // namespace

bool GiftManager::IsExpired(const CGiftInfo& gift) {
    // A gift without an expiration time never expires; otherwise its ticks are read as UTC, and a
    // negative comparison result means expired.
    return gift.ExpirationTime && UIUtility::CheckTimeNow(engine::DateTime(gift.ExpirationTime->Ticks,
                                                                           engine::DateTimeKind::Utc)) < 0;
}

void GiftManager::OnGiftInfo(const std::vector<std::optional<CGiftInfo>>& list) {
    // Either condition starts a fresh list, so setting the public IsGift to false also makes the
    // next notice replace the gifts instead of merging them.
    if (!IsGift || !m_GiftInfos) {
        m_GiftInfos = Present(list);
        IsGift = true;
        return;
    }
    for (const auto& incoming : list) {
        if (!incoming) continue;
        auto held = std::find_if(m_GiftInfos->begin(), m_GiftInfos->end(),
                                 [&](const CGiftInfo& g) { return g.GiftID == incoming->GiftID; });
        if (held != m_GiftInfos->end())
            *held = *incoming;
        else
            m_GiftInfos->push_back(*incoming);
    }
}

void GiftManager::OnRemoveGift(std::int64_t giftID) {
    if (!m_GiftInfos) return;
    const auto it = std::find_if(m_GiftInfos->begin(), m_GiftInfos->end(),
                                 [&](const CGiftInfo& g) { return g.GiftID == giftID; });
    if (it != m_GiftInfos->end()) m_GiftInfos->erase(it);
}

// Also finds expired gifts. The pointer goes into the stored vector, so a later notice, removal or
// Clear can invalidate it.
const GiftManager::CGiftInfo* GiftManager::GetGiftInfo(std::int64_t giftID) const {
    if (!m_GiftInfos) return nullptr;
    const auto it = std::find_if(m_GiftInfos->begin(), m_GiftInfos->end(),
                                 [&](const CGiftInfo& g) { return g.GiftID == giftID; });
    return it == m_GiftInfos->end() ? nullptr : &*it;
}

std::optional<std::vector<GiftManager::CGiftInfo>> GiftManager::GetGiftInfos(EGiftType type) const {
    if (!m_GiftInfos) return std::nullopt;
    std::vector<CGiftInfo> out;
    for (const CGiftInfo& gift : *m_GiftInfos)
        if (gift.GiftType == type && !IsExpired(gift)) out.push_back(gift);
    // No match gives the same empty result as no list at all, so a returned list has at least one
    // gift.
    if (out.empty()) return std::nullopt;
    return out;
}

int GiftManager::GetGiftCount() const {
    if (!m_GiftInfos) return 0;
    const DataManager& data = DataManager::Instance();
    return static_cast<int>(
        std::count_if(m_GiftInfos->begin(), m_GiftInfos->end(), [&](const CGiftInfo& gift) {
            // Of three gifts, one expired and one of a type without a table row, the count is 1.
            return !IsExpired(gift) &&
                   static_cast<bool>(data.GetGiftBox(static_cast<std::int32_t>(gift.GiftType)));
        }));
}

void GiftManager::Clear() {
    m_GiftInfos.reset();
    IsGift = false;
}

}  // namespace client
