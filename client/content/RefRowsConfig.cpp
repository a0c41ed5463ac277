/*
 * Lists the columns of the configuration, ranking, reward, tip and link rows as pairs of a column
 * name and a field pointer. Each Columns() returns a view of its own static array, which is built
 * once and outlives its callers. The order of entries follows the field declarations in the
 * header, with the key field first, so a change to one side needs the same change on the other.
 */
#include "client/content/RefRowsConfig.h"

namespace VRAX::ReferenceTable {

// Value is plain optional text, so turning a setting into a number or flag is left to whoever
// reads the row.
std::span<const Column<CRefCommonConfig>> CRefCommonConfig::Columns() noexcept {
    static const Column<CRefCommonConfig> columns[] = {
        {"Name", &CRefCommonConfig::Name},
        {"Value", &CRefCommonConfig::Value},
    };
    return columns;
}

// Same two names as CRefCommonConfig, yet the list cannot be shared: a member pointer belongs to
// one struct, and these structs are unrelated types.
std::span<const Column<CRefTutorial>> CRefTutorial::Columns() noexcept {
    static const Column<CRefTutorial> columns[] = {
        {"Name", &CRefTutorial::Name},
        {"Value", &CRefTutorial::Value},
    };
    return columns;
}

std::span<const Column<CRefRankPointRankingConfig>> CRefRankPointRankingConfig::Columns() noexcept {
    static const Column<CRefRankPointRankingConfig> columns[] = {
        {"Name", &CRefRankPointRankingConfig::Name},
        {"Value", &CRefRankPointRankingConfig::Value},
    };
    return columns;
}

std::span<const Column<CRefIngameConfig>> CRefIngameConfig::Columns() noexcept {
    static const Column<CRefIngameConfig> columns[] = {
        {"Name", &CRefIngameConfig::Name},
        {"Value", &CRefIngameConfig::Value},
    };
    return columns;
}

std::span<const Column<CRefDailyRankingConfig>> CRefDailyRankingConfig::Columns() noexcept {
    static const Column<CRefDailyRankingConfig> columns[] = {
        {"Name", &CRefDailyRankingConfig::Name},
        {"Value", &CRefDailyRankingConfig::Value},
    };
    return columns;
}

// Two entries share a source line here; read left to right, the order is still that of the
// declaration.
std::span<const Column<CRefDailyRankingReward>> CRefDailyRankingReward::Columns() noexcept {
    static const Column<CRefDailyRankingReward> columns[] = {
        {"StartRank", &CRefDailyRankingReward::StartRank},   {"EndRank", &CRefDailyRankingReward::EndRank},
        {"ItemType", &CRefDailyRankingReward::ItemType},     {"ItemID", &CRefDailyRankingReward::ItemID},
        {"ItemAmount", &CRefDailyRankingReward::ItemAmount},
    };
    return columns;
}

// StartRank and EndRank are both 32-bit, so swapping their pointers would compile and silently
// reverse the range.
std::span<const Column<CRefReward>> CRefReward::Columns() noexcept {
    static const Column<CRefReward> columns[] = {
        {"ID", &CRefReward::ID},
        {"Type", &CRefReward::Type},
        {"StartRank", &CRefReward::StartRank},
        {"EndRank", &CRefReward::EndRank},
        {"ItemType", &CRefReward::ItemType},
        {"ItemID", &CRefReward::ItemID},
        {"ItemAmount", &CRefReward::ItemAmount},
        {"PointAmount", &CRefReward::PointAmount},
    };
    return columns;
}

// IsUsing is an 8-bit number, not a bool, so its pointer type differs from that of the bool fields
// in other rows.
std::span<const Column<CRefGameTip>> CRefGameTip::Columns() noexcept {
    static const Column<CRefGameTip> columns[] = {
        {"ID", &CRefGameTip::ID},
        {"GameTipDesc", &CRefGameTip::GameTipDesc},
        {"IsUsing", &CRefGameTip::IsUsing},
    };
    return columns;
}

// The two link columns have the same type; only the pairing of name and pointer keeps them apart.
std::span<const Column<CRefAgreePopUpURL>> CRefAgreePopUpURL::Columns() noexcept {
    static const Column<CRefAgreePopUpURL> columns[] = {
        {"ID", &CRefAgreePopUpURL::ID},
        {"LocCode", &CRefAgreePopUpURL::LocCode},
        {"PrivacyPolicyURL", &CRefAgreePopUpURL::PrivacyPolicyURL},
        {"TermsOfServiceURL", &CRefAgreePopUpURL::TermsOfServiceURL},
    };
    return columns;
}

}  // namespace VRAX::ReferenceTable
