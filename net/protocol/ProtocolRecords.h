/*
 * Holds the value types for nested message data and describes each to generic code without
 * run-time reflection. Every record pairs its members with a static FullName and a static
 * Fields(), which returns a tuple of member names and pointers to members, so code walking the
 * tuple can reach the members of any instance. The records share no state and have no logic beyond
 * equality. Larger ones contain smaller ones by value, so a contained record has to be defined
 * above its container. A new member needs its own entry in Fields(), or equality will count it
 * while the tuple leaves it out.
 */
#pragma once
// Plain record classes nested in game messages, each written out in its declared field order. Nested
// records and lists may be missing; a fresh record is all zeros and false, with nothing else present.
//
// Score comes before Rank in one of the two season records and after it in the other: the wire holds
// them that way, so keep the declarations as they are. No message carries CReplaceItemInfo.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "net/engine/CPreparedField.h"
#include "net/engine/DateTime.h"
#include "net/engine/OrderedDictionary.h"
#include "net/protocol/ProtocolEnums.h"

namespace Osvek::NetworkCommon {

using VRAX::Engine::NetworkCommon::DateTime;
using VRAX::Engine::NetworkCommon::Field;
using VRAX::Engine::NetworkCommon::OrderedDictionary;

// Only the std::optional members can tell "not given" from a zero value. For the rest, an empty
// RegionCode, a MapID of 0 or an empty map list looks the same as one never set.
struct CRoomOptionsInfo {
    // Spelled out by hand, so it does not follow a rename of the struct or namespace. The literal
    // has static storage, which keeps the view valid for the whole run.
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CRoomOptionsInfo";
    ERoomType RoomType{};
    /// The relay region.
    std::string RegionCode;
    /// The simulation version.
    std::string PhotonVersion;
    std::optional<uint8_t> MaxUserCnt;
    // Three states: missing, false and true. Testing the optional itself only asks whether a value
    // is present, so a present false passes such a test; read the value itself once presence is
    // known.
    std::optional<bool> IsOpen;
    std::optional<bool> IsIncludeAI;
    std::optional<bool> IsCustom;
    int32_t MapID = 0;
    /// The maps the client can load.
    std::vector<int32_t> UsableMapIDList;
    OrderedDictionary<ERoomAddOptionKey, std::string> DictAddOption;
    // Pointers to members need no instance, so one tuple serves every record of the type. Its
    // order follows the declarations: RoomType is element 0 and DictAddOption element 9. The
    // strings are separate from the members, so renaming a member leaves its string as it was.
    static constexpr auto Fields() {
        return std::tuple{Field("RoomType", &CRoomOptionsInfo::RoomType),
                          Field("RegionCode", &CRoomOptionsInfo::RegionCode),
                          Field("PhotonVersion", &CRoomOptionsInfo::PhotonVersion),
                          Field("MaxUserCnt", &CRoomOptionsInfo::MaxUserCnt),
                          Field("IsOpen", &CRoomOptionsInfo::IsOpen),
                          Field("IsIncludeAI", &CRoomOptionsInfo::IsIncludeAI),
                          Field("IsCustom", &CRoomOptionsInfo::IsCustom),
                          Field("MapID", &CRoomOptionsInfo::MapID),
                          Field("UsableMapIDList", &CRoomOptionsInfo::UsableMapIDList),
                          Field("DictAddOption", &CRoomOptionsInfo::DictAddOption)};
    }
    // Compares the members in declaration order. Two missing optionals are equal, and a missing
    // one differs from any present value, 0 and false included. A new member is picked up without
    // an edit here, but its type must have == or this operator becomes deleted.
    bool operator==(const CRoomOptionsInfo&) const = default;
};

// Nested whole in CRankingPrevSeasonRecordInfo, while CGiftInfo repeats the same three members
// flat.
struct CItemInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CItemInfo";
    EItemType ItemType{};
    int32_t ItemID = 0;
    int32_t ItemAmount = 0;
    static constexpr auto Fields() {
        return std::tuple{Field("ItemType", &CItemInfo::ItemType), Field("ItemID", &CItemInfo::ItemID),
                          Field("ItemAmount", &CItemInfo::ItemAmount)};
    }
    bool operator==(const CItemInfo&) const = default;
};

// Starts like CInGameSkillInfo, but the third member is a bool here and an int32_t there, so the
// two layouts are not interchangeable.
struct CSkillInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CSkillInfo";
    int32_t SkillID = 0;
    // One byte, so 255 is the highest level that fits; assigning 256 would wrap to 0.
    uint8_t Level = 0;
    bool Equipped = false;
    static constexpr auto Fields() {
        return std::tuple{Field("SkillID", &CSkillInfo::SkillID), Field("Level", &CSkillInfo::Level),
                          Field("Equipped", &CSkillInfo::Equipped)};
    }
    bool operator==(const CSkillInfo&) const = default;
};

// CInGameCustomizePartsInfo has no Slot, so a copy into that record loses it and cannot be turned
// back into this one alone.
struct CCustomizePartsInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CCustomizePartsInfo";
    ECustomizeType Type{};
    ECustomizeSlot Slot{};
    int32_t PartsID = 0;
    static constexpr auto Fields() {
        return std::tuple{Field("Type", &CCustomizePartsInfo::Type),
                          Field("Slot", &CCustomizePartsInfo::Slot),
                          Field("PartsID", &CCustomizePartsInfo::PartsID)};
    }
    bool operator==(const CCustomizePartsInfo&) const = default;
};

// Same member types as CCustomizeItemInfo, yet a distinct type, so the compiler refuses a list of
// one where a list of the other is expected.
struct CCustomizeSetInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CCustomizeSetInfo";
    int32_t SetID = 0;
    bool Equipped = false;
    static constexpr auto Fields() {
        return std::tuple{Field("SetID", &CCustomizeSetInfo::SetID),
                          Field("Equipped", &CCustomizeSetInfo::Equipped)};
    }
    bool operator==(const CCustomizeSetInfo&) const = default;
};

// The item is written flat, not as a nested CItemInfo. Folding it into one would turn three
// elements of Fields() into one and change the layout.
struct CGiftInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CGiftInfo";
    // 64 bits wide, unlike ItemID: a copy into an int32_t cannot hold values above 2147483647.
    int64_t GiftID = 0;
    EGiftType GiftType{};
    EItemType ItemType{};
    int32_t ItemID = 0;
    int32_t ItemAmount = 0;
    std::string Comment;
    // A missing time is distinct from a present zero one. Check for presence first, since
    // dereferencing an empty optional is undefined behaviour.
    std::optional<DateTime> ExpirationTime;
    static constexpr auto Fields() {
        return std::tuple{Field("GiftID", &CGiftInfo::GiftID),
                          Field("GiftType", &CGiftInfo::GiftType),
                          Field("ItemType", &CGiftInfo::ItemType),
                          Field("ItemID", &CGiftInfo::ItemID),
                          Field("ItemAmount", &CGiftInfo::ItemAmount),
                          Field("Comment", &CGiftInfo::Comment),
                          Field("ExpirationTime", &CGiftInfo::ExpirationTime)};
    }
    bool operator==(const CGiftInfo&) const = default;
};

// Both amounts are int32_t, so swapping them in a braced initializer still compiles: {type, 5, 2}
// means ItemAmount 5 and ReplaceItemAmount 2.
struct CReplaceItemInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CReplaceItemInfo";
    EItemType ItemType{};
    int32_t ItemAmount = 0;
    int32_t ReplaceItemAmount = 0;
    static constexpr auto Fields() {
        return std::tuple{Field("ItemType", &CReplaceItemInfo::ItemType),
                          Field("ItemAmount", &CReplaceItemInfo::ItemAmount),
                          Field("ReplaceItemAmount", &CReplaceItemInfo::ReplaceItemAmount)};
    }
    bool operator==(const CReplaceItemInfo&) const = default;
};

// Has to stay above the chest, player and monster records, because std::optional needs the
// complete type.
struct CInGameItemInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CInGameItemInfo";
    // Signed 16 bits, up to 32767, while RoomIndex is unsigned and ends at 255, so the two do not
    // share a range.
    int16_t Index = 0;
    int32_t ID = 0;
    uint8_t RoomIndex = 0;
    static constexpr auto Fields() {
        return std::tuple{Field("Index", &CInGameItemInfo::Index), Field("ID", &CInGameItemInfo::ID),
                          Field("RoomIndex", &CInGameItemInfo::RoomIndex)};
    }
    bool operator==(const CInGameItemInfo&) const = default;
};

struct CInstanceRoomInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CInstanceRoomInfo";
    // The same uint8_t as RoomIndex in the item, chest, player and monster records. Widening it
    // here alone would admit indexes that those records cannot hold.
    uint8_t RoomIndex = 0;
    /// The room's cell in the map grid.
    uint8_t X = 0;
    uint8_t Y = 0;
    static constexpr auto Fields() {
        return std::tuple{Field("RoomIndex", &CInstanceRoomInfo::RoomIndex),
                          Field("X", &CInstanceRoomInfo::X), Field("Y", &CInstanceRoomInfo::Y)};
    }
    bool operator==(const CInstanceRoomInfo&) const = default;
};

// The two player records hold this as a single optional, not a list, so each carries one skill at
// most.
struct CInGameSkillInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CInGameSkillInfo";
    int32_t SkillID = 0;
    uint8_t Level = 0;
    int32_t LevelGroupID = 0;
    static constexpr auto Fields() {
        return std::tuple{Field("SkillID", &CInGameSkillInfo::SkillID),
                          Field("Level", &CInGameSkillInfo::Level),
                          Field("LevelGroupID", &CInGameSkillInfo::LevelGroupID)};
    }
    bool operator==(const CInGameSkillInfo&) const = default;
};

struct CInGameChestInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CInGameChestInfo";
    int32_t ID = 0;
    uint8_t ChestIndex = 0;
    // The contained item has a RoomIndex of its own. Nothing here ties the two together, so
    // changing one leaves the other as it was.
    uint8_t RoomIndex = 0;
    /// The chest's content.
    std::optional<CInGameItemInfo> InGameItemInfo;
    static constexpr auto Fields() {
        return std::tuple{Field("ID", &CInGameChestInfo::ID),
                          Field("ChestIndex", &CInGameChestInfo::ChestIndex),
                          Field("RoomIndex", &CInGameChestInfo::RoomIndex),
                          Field("InGameItemInfo", &CInGameChestInfo::InGameItemInfo)};
    }
    bool operator==(const CInGameChestInfo&) const = default;
};

struct CInGameCustomizePartsInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CInGameCustomizePartsInfo";
    ECustomizeType Type{};
    int32_t PartsID = 0;
    static constexpr auto Fields() {
        return std::tuple{Field("Type", &CInGameCustomizePartsInfo::Type),
                          Field("PartsID", &CInGameCustomizePartsInfo::PartsID)};
    }
    bool operator==(const CInGameCustomizePartsInfo&) const = default;
};

// Shares no base with CAIPlayerInfo or CAIMonsterInfo although the three begin alike, so a member
// added to one does not appear in the others.
struct CPlayerInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CPlayerInfo";
    EPlayerType Type{};
    int64_t PID = 0;
    std::string Name;
    /// The start room.
    uint8_t RoomIndex = 0;
    std::optional<CInGameSkillInfo> InGameSkillInfo;
    // Each element may itself be missing, so test it before dereferencing. A missing element still
    // takes its place: a list of one missing and one present item has size 2 and differs from a
    // list of that item alone.
    std::vector<std::optional<CInGameItemInfo>> InGameItemInfos;
    std::vector<std::optional<CInGameCustomizePartsInfo>> InGameCustomizePartsInfos;
    static constexpr auto Fields() {
        return std::tuple{Field("Type", &CPlayerInfo::Type),
                          Field("PID", &CPlayerInfo::PID),
                          Field("Name", &CPlayerInfo::Name),
                          Field("RoomIndex", &CPlayerInfo::RoomIndex),
                          Field("InGameSkillInfo", &CPlayerInfo::InGameSkillInfo),
                          Field("InGameItemInfos", &CPlayerInfo::InGameItemInfos),
                          Field("InGameCustomizePartsInfos", &CPlayerInfo::InGameCustomizePartsInfos)};
    }
    bool operator==(const CPlayerInfo&) const = default;
};

// Repeats CPlayerInfo with AITypeID put between Name and RoomIndex. Element 3 of Fields() is
// therefore an int32_t here but the uint8_t RoomIndex there, and everything after it sits one
// place later.
struct CAIPlayerInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CAIPlayerInfo";
    EPlayerType Type{};
    int64_t PID = 0;
    std::string Name;
    int32_t AITypeID = 0;
    uint8_t RoomIndex = 0;
    std::optional<CInGameSkillInfo> InGameSkillInfo;
    std::vector<std::optional<CInGameItemInfo>> InGameItemInfos;
    std::vector<std::optional<CInGameCustomizePartsInfo>> InGameCustomizePartsInfos;
    static constexpr auto Fields() {
        return std::tuple{Field("Type", &CAIPlayerInfo::Type),
                          Field("PID", &CAIPlayerInfo::PID),
                          Field("Name", &CAIPlayerInfo::Name),
                          Field("AITypeID", &CAIPlayerInfo::AITypeID),
                          Field("RoomIndex", &CAIPlayerInfo::RoomIndex),
                          Field("InGameSkillInfo", &CAIPlayerInfo::InGameSkillInfo),
                          Field("InGameItemInfos", &CAIPlayerInfo::InGameItemInfos),
                          Field("InGameCustomizePartsInfos", &CAIPlayerInfo::InGameCustomizePartsInfos)};
    }
    bool operator==(const CAIPlayerInfo&) const = default;
};

// Lines up with CAIPlayerInfo through element 4, with MonsterID in the place of AITypeID. Element
// 5 then differs: a list of items here, an optional skill there.
struct CAIMonsterInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CAIMonsterInfo";
    EPlayerType Type{};
    int64_t PID = 0;
    std::string Name;
    int32_t MonsterID = 0;
    uint8_t RoomIndex = 0;
    std::vector<std::optional<CInGameItemInfo>> DropItemInfos;
    static constexpr auto Fields() {
        return std::tuple{Field("Type", &CAIMonsterInfo::Type),
                          Field("PID", &CAIMonsterInfo::PID),
                          Field("Name", &CAIMonsterInfo::Name),
                          Field("MonsterID", &CAIMonsterInfo::MonsterID),
                          Field("RoomIndex", &CAIMonsterInfo::RoomIndex),
                          Field("DropItemInfos", &CAIMonsterInfo::DropItemInfos)};
    }
    bool operator==(const CAIMonsterInfo&) const = default;
};

struct CCustomizeItemInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CCustomizeItemInfo";
    int32_t ItemID = 0;
    bool Equipped = false;
    static constexpr auto Fields() {
        return std::tuple{Field("ItemID", &CCustomizeItemInfo::ItemID),
                          Field("Equipped", &CCustomizeItemInfo::Equipped)};
    }
    bool operator==(const CCustomizeItemInfo&) const = default;
};

// Score and Rank share a type, so nothing stops a mix-up with the previous-season record: {7,
// 1500, 3} gives Score 1500 and Rank 3 here, but Rank 1500 and Score 3 there. Set them by name
// when copying between the two.
struct CRankingSeasonRecordInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CRankingSeasonRecordInfo";
    int64_t PID = 0;
    int32_t Score = 0;
    int32_t Rank = 0;
    std::string Name;
    std::string CountryCode;
    static constexpr auto Fields() {
        return std::tuple{
            Field("PID", &CRankingSeasonRecordInfo::PID), Field("Score", &CRankingSeasonRecordInfo::Score),
            Field("Rank", &CRankingSeasonRecordInfo::Rank), Field("Name", &CRankingSeasonRecordInfo::Name),
            Field("CountryCode", &CRankingSeasonRecordInfo::CountryCode)};
    }
    bool operator==(const CRankingSeasonRecordInfo&) const = default;
};

struct CRankingPrevSeasonRecordInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CRankingPrevSeasonRecordInfo";
    int64_t PID = 0;
    int32_t Rank = 0;
    int32_t Score = 0;
    std::string Name;
    std::string CountryCode;
    // Missing means no reward record at all, which does not equal a present record whose amount is
    // 0.
    std::optional<CItemInfo> RewardInfo;
    static constexpr auto Fields() {
        return std::tuple{Field("PID", &CRankingPrevSeasonRecordInfo::PID),
                          Field("Rank", &CRankingPrevSeasonRecordInfo::Rank),
                          Field("Score", &CRankingPrevSeasonRecordInfo::Score),
                          Field("Name", &CRankingPrevSeasonRecordInfo::Name),
                          Field("CountryCode", &CRankingPrevSeasonRecordInfo::CountryCode),
                          Field("RewardInfo", &CRankingPrevSeasonRecordInfo::RewardInfo)};
    }
    bool operator==(const CRankingPrevSeasonRecordInfo&) const = default;
};

// Both times are plain DateTime values, so unlike a gift's expiration they have no missing state.
// State is stored, not worked out from them, and nothing here keeps it in step or puts the times
// in order.
struct CRankingSeasonInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CRankingSeasonInfo";
    ERankingType RankingType{};
    int32_t SeasonNum = 0;
    DateTime StartTime;
    DateTime EndTime;
    ERankingSeasonState State{};
    static constexpr auto Fields() {
        return std::tuple{Field("RankingType", &CRankingSeasonInfo::RankingType),
                          Field("SeasonNum", &CRankingSeasonInfo::SeasonNum),
                          Field("StartTime", &CRankingSeasonInfo::StartTime),
                          Field("EndTime", &CRankingSeasonInfo::EndTime),
                          Field("State", &CRankingSeasonInfo::State)};
    }
    bool operator==(const CRankingSeasonInfo&) const = default;
};

// The name is called Nickname here, in the member and in its Fields() string, while the other
// records with a PID use Name. Code that looks fields up by name has to allow for both.
struct CRoomUserInfo {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.CRoomUserInfo";
    int64_t PID = 0;
    std::string Nickname;
    static constexpr auto Fields() {
        return std::tuple{Field("PID", &CRoomUserInfo::PID), Field("Nickname", &CRoomUserInfo::Nickname)};
    }
    bool operator==(const CRoomUserInfo&) const = default;
};

}  // namespace Osvek::NetworkCommon
