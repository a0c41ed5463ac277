/*
 * Defines the one-byte enumerations that the messages and records use, and gives each one a table
 * of its names. Every enumeration starts with None at 0, so a zeroed field reads as "not set"
 * rather than as a real choice. For each type an EnumInfo specialization further down holds the
 * full type name and the pairs of value and text, which lets generic code turn values into names
 * without a switch. An enumeration and its table are written separately, so a new value needs an
 * enumerator, a table entry and a larger array count.
 */
#pragma once
// The enumerations of the game protocol, with the names the wire types are known by.

#include <array>
#include <cstdint>
#include <string_view>

#include "net/engine/TypeInfo.h"

namespace Osvek::NetworkCommon {

// The fixed uint8_t type lets a variable hold any byte from 0 to 255, including ones without an
// enumerator. A 3 converted to ERoomType is legal and matches no case, so a switch needs a path
// for unknown values.
enum class ERoomType : uint8_t { None = 0, Normal = 1, FriendlyMatch = 2 };
// The values are explicit because they identify the reason outside this program too. Add a new
// reason after 11 instead of inserting one, as a shifted number would change the meaning for a
// peer that uses the old list.
enum class ELeaveRoomReason : uint8_t {
    None = 0,
    SessionLogout = 1,
    EndGame = 2,
    ClientClose = 3,
    AbnormalClose = 4,
    TimeOut = 5,
    ServerReject = 6,
    ClientCloseFromQuantumError = 7,
    ClientCloseFromObserving = 8,
    MatchingTimeExpired = 9,
    ReadyTimeExpired = 10,
    KickOut = 11
};
// A separate key space from ERoomOptionsKey: 1 means MatchGroupID here and RoomType there, so a
// raw number is meaningless without knowing which enumeration it came from.
enum class ERoomAddOptionKey : uint8_t { None = 0, MatchGroupID = 1, RoomCode = 2 };
// EndGame is 4 here but 2 in ELeaveRoomReason. The scoped enumerations keep the two apart, and a
// cast between them would change the meaning.
enum class EActionType : uint8_t { None = 0, Died = 1, GainItem = 2, MoveRoom = 3, EndGame = 4 };
// Gold and Diamond have the same numbers as in ECostType, but the lists part at 3, which is Skill
// here and has no counterpart there.
enum class EItemType : uint8_t { None = 0, Gold = 1, Diamond = 2, Skill = 3, CustomizeSet = 4 };
// None is not a command, so a zeroed request asks for nothing.
enum class ECheatCommand : uint8_t { None = 0, ReceiveItem = 1 };
// Keys that name the arguments of a cheat command, such as ItemType, ItemID and ItemAmount for
// ReceiveItem. The values stored under them are not typed here.
enum class ECheatKey : uint8_t { None = 0, ItemType = 1, ItemID = 2, ItemAmount = 3, IsGiftBox = 4 };
enum class EGiftType : uint8_t { None = 0, SystemReward = 1, DailyRankingReward = 2 };
// Shares some names with EInGameItemType under other numbers: Shield is 13 here and 2 there.
// Convert between the two by name or by an explicit mapping, never by a cast.
enum class ECustomizeType : uint8_t {
    None = 0,
    BaseBody = 1,
    Hair = 2,
    Face = 3,
    Beard = 4,
    Earrings = 5,
    Mask = 6,
    Armor = 7,
    Shoulder = 8,
    Bracelet = 9,
    Belt = 10,
    Hat = 11,
    Weapon = 12,
    Shield = 13,
    Cape = 14
};
// Selects between a character and a set, which is a different question from the body part named by
// ECustomizeType.
enum class ECustomizeSlot : uint8_t { None = 0, Character = 1, Set = 2 };
// Separates human users, AI players and monsters; User is 1, so a record left at zero is not
// mistaken for a human.
enum class EPlayerType : uint8_t { None = 0, User = 1, AI = 2, Monster = 3 };
// Says which ranking a message is about. The scope of a search is a separate choice, made with
// ERankingSearchType.
enum class ERankingType : uint8_t { None = 0, Daily = 1, RankPoint = 2 };
// The numbers are not a scale of progress: Pause is 4 and NewSeason is 5, both above Ended at 3. A
// test such as "greater than Running" would take in a paused season, so compare with the exact
// states.
enum class ERankingSeasonState : uint8_t {
    None = 0,
    Initialized = 1,
    Running = 2,
    Ended = 3,
    Pause = 4,
    NewSeason = 5
};
// Identifies the role of a server process, with None left for one that has not been given a role.
enum class EServerType : uint8_t {
    None = 0,
    ServerManager = 1,
    Launcher = 2,
    Game = 3,
    Community = 4,
    Ranking = 5
};
// Max is 6, one past the last real state. A new state would take 6 and push Max to 7, and both the
// enumeration and its table would have to follow.
enum class ELauncherState : uint8_t {
    None = 0,
    Registed = 1,
    Idle = 2,
    LaunchServer = 3,
    ShutdownServer = 4,
    DownloadServerBuild = 5,
    Max = 6
};
// Names the room settings by number so they can be stored under a key. The key says nothing about
// the kind of value, which ranges from a type or a count to a flag.
enum class ERoomOptionsKey : uint8_t {
    None = 0,
    RoomType = 1,
    RegionCode = 2,
    PhotonVersion = 3,
    MaxUserCnt = 4,
    IsOpen = 5,
    IsIncludeAI = 6,
    IsCustom = 7
};
// Offline is 1 and not 0, so an unknown state and a user known to be offline stay distinct.
enum class EUserState : uint8_t { None = 0, Offline = 1, Online = 2, Gaming = 3 };
// Only the two currencies can be a cost, so this list is narrower than EItemType even though the
// numbers agree from 0 to 2.
enum class ECostType : uint8_t { None = 0, Gold = 1, Diamond = 2 };
// Values rise with rarity, so Epic at 3 compares greater than Rare at 2; a new grade in the middle
// would renumber those above it.
enum class ERarity : uint8_t { None = 0, Common = 1, Rare = 2, Epic = 3, Legendary = 4 };
// Real items run from 1 to 5. Max at 6 is a bound and not an item, so a loop starts after None and
// stops before Max.
enum class EInGameItemType : uint8_t {
    None = 0,
    Sword = 1,
    Shield = 2,
    Helmet = 3,
    Cloak = 4,
    Shoes = 5,
    Max = 6
};
// Sets how wide a search reaches; it does not say which ranking is searched.
enum class ERankingSearchType : uint8_t { None = 0, Local = 1, Global = 2, Country = 3 };
// The real groups start at 100, so the value cannot serve as an index: DevLocal1 has value 100 but
// stands at position 1 in its table. All values still fit in one byte.
enum class ELocalServerGroupType : uint8_t { None = 0, DevLocal1 = 100, DevLocal2 = 101, DevLocal3 = 102 };

}  // namespace Osvek::NetworkCommon

// The specializations stand outside Osvek::NetworkCommon because a template may be specialized
// only in its own namespace or one that encloses it, and the global namespace encloses both.
template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::ERoomType> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.ERoomType";
    // The count is written by hand. Too small a number does not compile, while too large a number
    // compiles and leaves default entries at the end, so it must equal the number of lines below.
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::ERoomType>, 3> Members{{
        {Osvek::NetworkCommon::ERoomType::None, "None"},
        {Osvek::NetworkCommon::ERoomType::Normal, "Normal"},
        {Osvek::NetworkCommon::ERoomType::FriendlyMatch, "FriendlyMatch"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::ELeaveRoomReason> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.ELeaveRoomReason";
    // Twelve entries for the values 0 to 11, in the order of the enumeration. The text is a
    // separate literal, so renaming an enumerator does not change the name that lookups see.
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::ELeaveRoomReason>, 12> Members{{
        {Osvek::NetworkCommon::ELeaveRoomReason::None, "None"},
        {Osvek::NetworkCommon::ELeaveRoomReason::SessionLogout, "SessionLogout"},
        {Osvek::NetworkCommon::ELeaveRoomReason::EndGame, "EndGame"},
        {Osvek::NetworkCommon::ELeaveRoomReason::ClientClose, "ClientClose"},
        {Osvek::NetworkCommon::ELeaveRoomReason::AbnormalClose, "AbnormalClose"},
        {Osvek::NetworkCommon::ELeaveRoomReason::TimeOut, "TimeOut"},
        {Osvek::NetworkCommon::ELeaveRoomReason::ServerReject, "ServerReject"},
        {Osvek::NetworkCommon::ELeaveRoomReason::ClientCloseFromQuantumError, "ClientCloseFromQuantumError"},
        {Osvek::NetworkCommon::ELeaveRoomReason::ClientCloseFromObserving, "ClientCloseFromObserving"},
        {Osvek::NetworkCommon::ELeaveRoomReason::MatchingTimeExpired, "MatchingTimeExpired"},
        {Osvek::NetworkCommon::ELeaveRoomReason::ReadyTimeExpired, "ReadyTimeExpired"},
        {Osvek::NetworkCommon::ELeaveRoomReason::KickOut, "KickOut"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::ERoomAddOptionKey> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.ERoomAddOptionKey";
    // The entries pair the enumerator itself with its text, so a changed number is picked up here
    // without an edit.
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::ERoomAddOptionKey>, 3> Members{{
        {Osvek::NetworkCommon::ERoomAddOptionKey::None, "None"},
        {Osvek::NetworkCommon::ERoomAddOptionKey::MatchGroupID, "MatchGroupID"},
        {Osvek::NetworkCommon::ERoomAddOptionKey::RoomCode, "RoomCode"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::EActionType> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.EActionType";
    // The table holds the short name only; the type name in FullName is needed to tell this
    // EndGame from the one in ELeaveRoomReason.
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::EActionType>, 5> Members{{
        {Osvek::NetworkCommon::EActionType::None, "None"},
        {Osvek::NetworkCommon::EActionType::Died, "Died"},
        {Osvek::NetworkCommon::EActionType::GainItem, "GainItem"},
        {Osvek::NetworkCommon::EActionType::MoveRoom, "MoveRoom"},
        {Osvek::NetworkCommon::EActionType::EndGame, "EndGame"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::EItemType> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.EItemType";
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::EItemType>, 5> Members{{
        {Osvek::NetworkCommon::EItemType::None, "None"},
        {Osvek::NetworkCommon::EItemType::Gold, "Gold"},
        {Osvek::NetworkCommon::EItemType::Diamond, "Diamond"},
        {Osvek::NetworkCommon::EItemType::Skill, "Skill"},
        {Osvek::NetworkCommon::EItemType::CustomizeSet, "CustomizeSet"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::ECheatCommand> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.ECheatCommand";
    // None is listed like any other value, so the text "None" has a match too.
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::ECheatCommand>, 2> Members{{
        {Osvek::NetworkCommon::ECheatCommand::None, "None"},
        {Osvek::NetworkCommon::ECheatCommand::ReceiveItem, "ReceiveItem"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::ECheatKey> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.ECheatKey";
    // Five entries cover 0 to 4; a key added to the enumeration but not here compiles and simply
    // has no name.
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::ECheatKey>, 5> Members{{
        {Osvek::NetworkCommon::ECheatKey::None, "None"},
        {Osvek::NetworkCommon::ECheatKey::ItemType, "ItemType"},
        {Osvek::NetworkCommon::ECheatKey::ItemID, "ItemID"},
        {Osvek::NetworkCommon::ECheatKey::ItemAmount, "ItemAmount"},
        {Osvek::NetworkCommon::ECheatKey::IsGiftBox, "IsGiftBox"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::EGiftType> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.EGiftType";
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::EGiftType>, 3> Members{{
        {Osvek::NetworkCommon::EGiftType::None, "None"},
        {Osvek::NetworkCommon::EGiftType::SystemReward, "SystemReward"},
        {Osvek::NetworkCommon::EGiftType::DailyRankingReward, "DailyRankingReward"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::ECustomizeType> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.ECustomizeType";
    // The longest table, with fifteen entries for 0 to 14. Keep it in value order so that a gap is
    // easy to spot.
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::ECustomizeType>, 15> Members{{
        {Osvek::NetworkCommon::ECustomizeType::None, "None"},
        {Osvek::NetworkCommon::ECustomizeType::BaseBody, "BaseBody"},
        {Osvek::NetworkCommon::ECustomizeType::Hair, "Hair"},
        {Osvek::NetworkCommon::ECustomizeType::Face, "Face"},
        {Osvek::NetworkCommon::ECustomizeType::Beard, "Beard"},
        {Osvek::NetworkCommon::ECustomizeType::Earrings, "Earrings"},
        {Osvek::NetworkCommon::ECustomizeType::Mask, "Mask"},
        {Osvek::NetworkCommon::ECustomizeType::Armor, "Armor"},
        {Osvek::NetworkCommon::ECustomizeType::Shoulder, "Shoulder"},
        {Osvek::NetworkCommon::ECustomizeType::Bracelet, "Bracelet"},
        {Osvek::NetworkCommon::ECustomizeType::Belt, "Belt"},
        {Osvek::NetworkCommon::ECustomizeType::Hat, "Hat"},
        {Osvek::NetworkCommon::ECustomizeType::Weapon, "Weapon"},
        {Osvek::NetworkCommon::ECustomizeType::Shield, "Shield"},
        {Osvek::NetworkCommon::ECustomizeType::Cape, "Cape"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::ECustomizeSlot> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.ECustomizeSlot";
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::ECustomizeSlot>, 3> Members{{
        {Osvek::NetworkCommon::ECustomizeSlot::None, "None"},
        {Osvek::NetworkCommon::ECustomizeSlot::Character, "Character"},
        {Osvek::NetworkCommon::ECustomizeSlot::Set, "Set"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::EPlayerType> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.EPlayerType";
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::EPlayerType>, 4> Members{{
        {Osvek::NetworkCommon::EPlayerType::None, "None"},
        {Osvek::NetworkCommon::EPlayerType::User, "User"},
        {Osvek::NetworkCommon::EPlayerType::AI, "AI"},
        {Osvek::NetworkCommon::EPlayerType::Monster, "Monster"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::ERankingType> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.ERankingType";
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::ERankingType>, 3> Members{{
        {Osvek::NetworkCommon::ERankingType::None, "None"},
        {Osvek::NetworkCommon::ERankingType::Daily, "Daily"},
        {Osvek::NetworkCommon::ERankingType::RankPoint, "RankPoint"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::ERankingSeasonState> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.ERankingSeasonState";
    // Lists the states by number, which is not the order a season must pass through them.
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::ERankingSeasonState>, 6> Members{{
        {Osvek::NetworkCommon::ERankingSeasonState::None, "None"},
        {Osvek::NetworkCommon::ERankingSeasonState::Initialized, "Initialized"},
        {Osvek::NetworkCommon::ERankingSeasonState::Running, "Running"},
        {Osvek::NetworkCommon::ERankingSeasonState::Ended, "Ended"},
        {Osvek::NetworkCommon::ERankingSeasonState::Pause, "Pause"},
        {Osvek::NetworkCommon::ERankingSeasonState::NewSeason, "NewSeason"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::EServerType> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.EServerType";
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::EServerType>, 6> Members{{
        {Osvek::NetworkCommon::EServerType::None, "None"},
        {Osvek::NetworkCommon::EServerType::ServerManager, "ServerManager"},
        {Osvek::NetworkCommon::EServerType::Launcher, "Launcher"},
        {Osvek::NetworkCommon::EServerType::Game, "Game"},
        {Osvek::NetworkCommon::EServerType::Community, "Community"},
        {Osvek::NetworkCommon::EServerType::Ranking, "Ranking"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::ELauncherState> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.ELauncherState";
    // Seven entries because Max is included, so code that walks this table meets six states and
    // one bound, and has to skip Max if it wants states only.
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::ELauncherState>, 7> Members{{
        {Osvek::NetworkCommon::ELauncherState::None, "None"},
        {Osvek::NetworkCommon::ELauncherState::Registed, "Registed"},
        {Osvek::NetworkCommon::ELauncherState::Idle, "Idle"},
        {Osvek::NetworkCommon::ELauncherState::LaunchServer, "LaunchServer"},
        {Osvek::NetworkCommon::ELauncherState::ShutdownServer, "ShutdownServer"},
        {Osvek::NetworkCommon::ELauncherState::DownloadServerBuild, "DownloadServerBuild"},
        {Osvek::NetworkCommon::ELauncherState::Max, "Max"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::ERoomOptionsKey> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.ERoomOptionsKey";
    // Holds None and the seven keys. ERoomAddOptionKey has its own table, so a key name must be
    // looked up in the right one.
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::ERoomOptionsKey>, 8> Members{{
        {Osvek::NetworkCommon::ERoomOptionsKey::None, "None"},
        {Osvek::NetworkCommon::ERoomOptionsKey::RoomType, "RoomType"},
        {Osvek::NetworkCommon::ERoomOptionsKey::RegionCode, "RegionCode"},
        {Osvek::NetworkCommon::ERoomOptionsKey::PhotonVersion, "PhotonVersion"},
        {Osvek::NetworkCommon::ERoomOptionsKey::MaxUserCnt, "MaxUserCnt"},
        {Osvek::NetworkCommon::ERoomOptionsKey::IsOpen, "IsOpen"},
        {Osvek::NetworkCommon::ERoomOptionsKey::IsIncludeAI, "IsIncludeAI"},
        {Osvek::NetworkCommon::ERoomOptionsKey::IsCustom, "IsCustom"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::EUserState> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.EUserState";
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::EUserState>, 4> Members{{
        {Osvek::NetworkCommon::EUserState::None, "None"},
        {Osvek::NetworkCommon::EUserState::Offline, "Offline"},
        {Osvek::NetworkCommon::EUserState::Online, "Online"},
        {Osvek::NetworkCommon::EUserState::Gaming, "Gaming"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::ECostType> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.ECostType";
    // "Gold" and "Diamond" also occur in the table of EItemType; the texts are equal but the
    // enumerator types differ.
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::ECostType>, 3> Members{{
        {Osvek::NetworkCommon::ECostType::None, "None"},
        {Osvek::NetworkCommon::ECostType::Gold, "Gold"},
        {Osvek::NetworkCommon::ECostType::Diamond, "Diamond"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::ERarity> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.ERarity";
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::ERarity>, 5> Members{{
        {Osvek::NetworkCommon::ERarity::None, "None"},
        {Osvek::NetworkCommon::ERarity::Common, "Common"},
        {Osvek::NetworkCommon::ERarity::Rare, "Rare"},
        {Osvek::NetworkCommon::ERarity::Epic, "Epic"},
        {Osvek::NetworkCommon::ERarity::Legendary, "Legendary"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::EInGameItemType> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.EInGameItemType";
    // Includes Max as its seventh entry, so the array size is two more than the number of real
    // items.
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::EInGameItemType>, 7> Members{{
        {Osvek::NetworkCommon::EInGameItemType::None, "None"},
        {Osvek::NetworkCommon::EInGameItemType::Sword, "Sword"},
        {Osvek::NetworkCommon::EInGameItemType::Shield, "Shield"},
        {Osvek::NetworkCommon::EInGameItemType::Helmet, "Helmet"},
        {Osvek::NetworkCommon::EInGameItemType::Cloak, "Cloak"},
        {Osvek::NetworkCommon::EInGameItemType::Shoes, "Shoes"},
        {Osvek::NetworkCommon::EInGameItemType::Max, "Max"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::ERankingSearchType> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.ERankingSearchType";
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::ERankingSearchType>, 4> Members{{
        {Osvek::NetworkCommon::ERankingSearchType::None, "None"},
        {Osvek::NetworkCommon::ERankingSearchType::Local, "Local"},
        {Osvek::NetworkCommon::ERankingSearchType::Global, "Global"},
        {Osvek::NetworkCommon::ERankingSearchType::Country, "Country"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::ELocalServerGroupType> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.ELocalServerGroupType";
    // Four entries span the values 0 to 102. Search this table by value, since indexing with 100
    // would run far past its end.
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::ELocalServerGroupType>, 4> Members{{
        {Osvek::NetworkCommon::ELocalServerGroupType::None, "None"},
        {Osvek::NetworkCommon::ELocalServerGroupType::DevLocal1, "DevLocal1"},
        {Osvek::NetworkCommon::ELocalServerGroupType::DevLocal2, "DevLocal2"},
        {Osvek::NetworkCommon::ELocalServerGroupType::DevLocal3, "DevLocal3"},
    }};
};
