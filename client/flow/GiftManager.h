#pragma once
// The gift box as the server's notices give it; a gift leaves it only when it was received.

#include <cstdint>
#include <optional>
#include <vector>

#include "client/foundation/MonoSingleton.h"
#include "net/protocol/ProtocolRecords.h"

namespace client {

class GiftManager : public MonoSingleton<GiftManager> {
public:
    using CGiftInfo = Osvek::NetworkCommon::CGiftInfo;
    using EGiftType = Osvek::NetworkCommon::EGiftType;

    bool IsGift = false;

    /// The first notice's list is taken as it is; later ones replace gifts by GiftID in place or append.
    void OnGiftInfo(const std::vector<std::optional<CGiftInfo>>& list);
    void OnRemoveGift(std::int64_t giftID);
    [[nodiscard]] const CGiftInfo* GetGiftInfo(std::int64_t giftID) const;
    /// The gifts of the type that do not expire or expire after the server's current time; none when
    /// no gift matches.
    [[nodiscard]] std::optional<std::vector<CGiftInfo>> GetGiftInfos(EGiftType type) const;
    /// The unexpired gifts whose type has a gift-box table row.
    [[nodiscard]] int GetGiftCount() const;
    [[nodiscard]] const std::optional<std::vector<CGiftInfo>>& GiftInfos() const noexcept {
        return m_GiftInfos;
    }
    void Clear();

    [[nodiscard]] static bool IsExpired(const CGiftInfo& gift);

private:
    std::optional<std::vector<CGiftInfo>> m_GiftInfos;
};

}  // namespace client
