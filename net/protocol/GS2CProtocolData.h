/*
 * Describes each message the game server sends as a plain struct that can be inspected at compile
 * time. FullName holds the type name, ProtocolData ties the struct to its GS2CProtocol id, and
 * Fields() lists its members as pairs of name and member pointer. Each struct passes itself to
 * CProtocolDataOf, which gives the shared base the concrete type to work with. Answers end in Ack
 * and lead with an ErrorCode, while notices start with Notify and carry none.
 * GameProtocolClasses() picks the structs up from the GS2CMessageTypes tuple, so a new message
 * needs an entry there as well.
 */
#pragma once
// The answers and notices of the game server.
//
// Every message is numbered, confirmed and resent by the reliability layer and travels unencrypted
// and uncompressed; its fields are encoded in the order declared here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "net/engine/CProtocolData.h"
#include "net/engine/EStoreType.h"
#include "net/protocol/EErrorCode.h"
#include "net/protocol/GS2CProtocol.h"
#include "net/protocol/ProtocolRecords.h"

namespace Osvek::NetworkCommon::GS2CProtocolData {

using VRAX::Engine::NetworkCommon::CProtocolDataOf;
using VRAX::Engine::NetworkCommon::EStoreType;
using VRAX::Engine::NetworkCommon::ProtocolDataAttribute;

// The struct's own name appears in its base, in FullName, in ProtocolData and in every member
// pointer. When a message is copied to make a new one, all of them must change, because a leftover
// FullName or id still compiles and would describe the wrong message.
struct LoginAck : CProtocolDataOf<LoginAck> {
    // Written in the .NET form for nested types: namespace and outer type joined by dots, then a
    // plus sign before the nested type. The text does not follow a rename of the struct by itself.
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+LoginAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::LoginAck, false, 0};
    /// SUCCESS (0) when the request succeeded; the other fields are meaningful only then.
    EErrorCode ErrorCode{};
    // Stays 0 when the sender fills in only ErrorCode, so read it after the error check.
    int64_t PID = 0;
    std::string AccessKey;
    bool IsCustomizeCharacterCreated = false;
    // Stores member pointers rather than values, so the list needs no instance and can be a
    // constant. A member that is declared but missing from the tuple still compiles, so the two
    // must be changed together: here four members match four entries, in the same order.
    static constexpr auto Fields() {
        return std::tuple{Field("ErrorCode", &LoginAck::ErrorCode), Field("PID", &LoginAck::PID),
                          Field("AccessKey", &LoginAck::AccessKey),
                          Field("IsCustomizeCharacterCreated", &LoginAck::IsCustomizeCharacterCreated)};
    }
};

// Has the same four fields, in the same order, as SearchRoomAck and SearchRandomRoomAck. Only the
// id and the type name tell them apart, and since nothing is shared between the structs, a change
// to one layout has to be repeated in the others by hand.
struct CreateRoomAck : CProtocolDataOf<CreateRoomAck> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+CreateRoomAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::CreateRoomAck, false, 0};
    // The empty braces set the value to zero, which means success. An answer built without
    // touching this member therefore reads as an approval, so each failing path has to assign a
    // code.
    EErrorCode ErrorCode{};
    int64_t RoomID = 0;
    /// The WebSocket address of the game server that hosts the room.
    std::string ServerUrl;
    // Empty until the sender assigns it, and an empty value differs from a present record with
    // default contents. Test it before use, because dereferencing an empty optional is undefined
    // behaviour.
    std::optional<CRoomOptionsInfo> RoomOptionsInfo;
    static constexpr auto Fields() {
        return std::tuple{Field("ErrorCode", &CreateRoomAck::ErrorCode),
                          Field("RoomID", &CreateRoomAck::RoomID),
                          Field("ServerUrl", &CreateRoomAck::ServerUrl),
                          Field("RoomOptionsInfo", &CreateRoomAck::RoomOptionsInfo)};
    }
};

// Answers a search with the room and the server address together, so the receiver needs no second
// message to learn where the room is hosted.
struct SearchRoomAck : CProtocolDataOf<SearchRoomAck> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+SearchRoomAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::SearchRoomAck, false, 0};
    EErrorCode ErrorCode{};
    // On a failed search this keeps its initial 0 unless the sender sets it, so ErrorCode decides
    // whether a room was found.
    int64_t RoomID = 0;
    std::string ServerUrl;
    std::optional<CRoomOptionsInfo> RoomOptionsInfo;
    static constexpr auto Fields() {
        return std::tuple{Field("ErrorCode", &SearchRoomAck::ErrorCode),
                          Field("RoomID", &SearchRoomAck::RoomID),
                          Field("ServerUrl", &SearchRoomAck::ServerUrl),
                          Field("RoomOptionsInfo", &SearchRoomAck::RoomOptionsInfo)};
    }
};

// A separate type from SearchRoomAck despite the equal fields, because ProtocolData allows one id
// for each struct and the two answers have different ids.
struct SearchRandomRoomAck : CProtocolDataOf<SearchRandomRoomAck> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+SearchRandomRoomAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::SearchRandomRoomAck, false, 0};
    EErrorCode ErrorCode{};
    int64_t RoomID = 0;
    std::string ServerUrl;
    std::optional<CRoomOptionsInfo> RoomOptionsInfo;
    static constexpr auto Fields() {
        return std::tuple{Field("ErrorCode", &SearchRandomRoomAck::ErrorCode),
                          Field("RoomID", &SearchRandomRoomAck::RoomID),
                          Field("ServerUrl", &SearchRandomRoomAck::ServerUrl),
                          Field("RoomOptionsInfo", &SearchRandomRoomAck::RoomOptionsInfo)};
    }
};

// Gives the joining client the state of the whole room at once; later changes to the membership
// are described one user at a time by NotifyJoinUser and NotifyLeaveUser.
struct JoinRoomAck : CProtocolDataOf<JoinRoomAck> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+JoinRoomAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::JoinRoomAck, false, 0};
    EErrorCode ErrorCode{};
    // Starts as ERoomType::None, the zero value, so a failed answer does not look like a normal or
    // friendly room.
    ERoomType RoomType{};
    int64_t RoomID = 0;
    int64_t RoomMasterPID = 0;
    // Both the list and its entries can be empty. An entry without a value still takes a place, so
    // size() counts it too, and a loop must test each optional before reading the user in it.
    std::vector<std::optional<CRoomUserInfo>> RoomUserInfos;
    static constexpr auto Fields() {
        return std::tuple{Field("ErrorCode", &JoinRoomAck::ErrorCode),
                          Field("RoomType", &JoinRoomAck::RoomType), Field("RoomID", &JoinRoomAck::RoomID),
                          Field("RoomMasterPID", &JoinRoomAck::RoomMasterPID),
                          Field("RoomUserInfos", &JoinRoomAck::RoomUserInfos)};
    }
};

// A notice without an ErrorCode: it reports something that has happened and so has no success or
// failure to state.
struct NotifyJoinUser : CProtocolDataOf<NotifyJoinUser> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+NotifyJoinUser";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::NotifyJoinUser, false, 0};
    int64_t RoomID = 0;
    // The count travels beside the single user record, so a receiver can compare it with its own
    // list instead of only adding one.
    int32_t RoomUserCnt = 0;
    std::optional<CRoomUserInfo> RoomUserInfo;
    static constexpr auto Fields() {
        return std::tuple{Field("RoomID", &NotifyJoinUser::RoomID),
                          Field("RoomUserCnt", &NotifyJoinUser::RoomUserCnt),
                          Field("RoomUserInfo", &NotifyJoinUser::RoomUserInfo)};
    }
};

// Names the user by PID alone, unlike NotifyJoinUser with its full record, so the receiver must
// already hold that user's details to show who left.
struct NotifyLeaveUser : CProtocolDataOf<NotifyLeaveUser> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+NotifyLeaveUser";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::NotifyLeaveUser, false, 0};
    int64_t RoomID = 0;
    int64_t PID = 0;
    int32_t RoomUserCnt = 0;
    // Travels as ELeaveRoomReason, where zero is None; a sender that does not set it reports no
    // reason rather than a wrong one.
    ELeaveRoomReason Reason{};
    static constexpr auto Fields() {
        return std::tuple{Field("RoomID", &NotifyLeaveUser::RoomID), Field("PID", &NotifyLeaveUser::PID),
                          Field("RoomUserCnt", &NotifyLeaveUser::RoomUserCnt),
                          Field("Reason", &NotifyLeaveUser::Reason)};
    }
};

// Bundles the whole starting state of a match in one message: seed, map, rooms, chests, the three
// kinds of participants and the reference texts. NotifyStartGame carries none of this, so a
// receiver has to keep what arrives here.
struct NotifyReadyToStart : CProtocolDataOf<NotifyReadyToStart> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+NotifyReadyToStart";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::NotifyReadyToStart, false, 0};
    int32_t RandomSeed = 0;
    int32_t MapID = 0;
    // This list and the four after it hold optional records. An empty list means no records, while
    // an empty entry means a record is absent at that position, and the two cases need separate
    // checks.
    std::vector<std::optional<CInstanceRoomInfo>> InstanceRoomInfos;
    std::vector<std::optional<CInGameChestInfo>> InGameChestInfos;
    std::vector<std::optional<CPlayerInfo>> PlayerInfos;
    std::vector<std::optional<CAIPlayerInfo>> AIPlayerInfos;
    std::vector<std::optional<CAIMonsterInfo>> AIMonsterInfos;
    /// The per-match reference data, as texts.
    std::vector<std::string> SerializedInGameData;
    // Eight members and eight entries. Most of the lists differ only in their element type, so a
    // name paired with the wrong member pointer would still compile; check each pair when adding
    // one.
    static constexpr auto Fields() {
        return std::tuple{Field("RandomSeed", &NotifyReadyToStart::RandomSeed),
                          Field("MapID", &NotifyReadyToStart::MapID),
                          Field("InstanceRoomInfos", &NotifyReadyToStart::InstanceRoomInfos),
                          Field("InGameChestInfos", &NotifyReadyToStart::InGameChestInfos),
                          Field("PlayerInfos", &NotifyReadyToStart::PlayerInfos),
                          Field("AIPlayerInfos", &NotifyReadyToStart::AIPlayerInfos),
                          Field("AIMonsterInfos", &NotifyReadyToStart::AIMonsterInfos),
                          Field("SerializedInGameData", &NotifyReadyToStart::SerializedInGameData)};
    }
};

// Declares no members and no Fields() of its own, so its id is all it tells. Whatever the start of
// the game needs must have been delivered before.
struct NotifyStartGame : CProtocolDataOf<NotifyStartGame> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+NotifyStartGame";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::NotifyStartGame, false, 0};
};

// Describes a single result rather than a table of players: one reward, one rank and one point
// value.
struct NotifyEndGame : CProtocolDataOf<NotifyEndGame> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+NotifyEndGame";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::NotifyEndGame, false, 0};
    // Left empty when there is no reward to report, which keeps that case apart from an item
    // record with zero contents.
    std::optional<CItemInfo> RewardInfo;
    // One byte, so it holds 0 to 255; assigning 256 would wrap to 0. RankPoint next to it is
    // signed and 32 bits wide, so it can also hold a negative number.
    uint8_t Rank = 0;
    int32_t RankPoint = 0;
    static constexpr auto Fields() {
        return std::tuple{Field("RewardInfo", &NotifyEndGame::RewardInfo),
                          Field("Rank", &NotifyEndGame::Rank), Field("RankPoint", &NotifyEndGame::RankPoint)};
    }
};

// Reports changes to a room, with optional members for the parts that may be left out. A plain
// RoomMasterPID could not tell "unchanged" from an id of 0, which is why it differs from the
// member of the same name in JoinRoomAck.
struct NotifyRoomPropertyChanged : CProtocolDataOf<NotifyRoomPropertyChanged> {
    static constexpr std::string_view FullName =
        "Osvek.NetworkCommon.GS2CProtocolData+NotifyRoomPropertyChanged";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::NotifyRoomPropertyChanged, false, 0};
    int64_t RoomID = 0;
    /// Present only when the room master changed.
    std::optional<int64_t> RoomMasterPID;
    // When this is empty the notice brings no options, so a receiver should keep the ones it has
    // rather than reset them.
    std::optional<CRoomOptionsInfo> RoomOptionsInfo;
    static constexpr auto Fields() {
        return std::tuple{Field("RoomID", &NotifyRoomPropertyChanged::RoomID),
                          Field("RoomMasterPID", &NotifyRoomPropertyChanged::RoomMasterPID),
                          Field("RoomOptionsInfo", &NotifyRoomPropertyChanged::RoomOptionsInfo)};
    }
};

// Both amounts travel together and neither is optional, so a sender that sets only Gold also sends
// a Diamond of 0. Fill in both every time.
struct NotifyMoneyInfo : CProtocolDataOf<NotifyMoneyInfo> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+NotifyMoneyInfo";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::NotifyMoneyInfo, false, 0};
    int64_t Gold = 0;
    int64_t Diamond = 0;
    static constexpr auto Fields() {
        return std::tuple{Field("Gold", &NotifyMoneyInfo::Gold), Field("Diamond", &NotifyMoneyInfo::Diamond)};
    }
};

// Returns only the ruling on the command. Anything the command changed has to reach the client
// through other messages.
struct CheatCommandAck : CProtocolDataOf<CheatCommandAck> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+CheatCommandAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::CheatCommandAck, false, 0};
    EErrorCode ErrorCode{};
    static constexpr auto Fields() { return std::tuple{Field("ErrorCode", &CheatCommandAck::ErrorCode)}; }
};

// Carries the skill records that the answers to buying, levelling up and equipping leave out.
struct NotifySkillInfo : CProtocolDataOf<NotifySkillInfo> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+NotifySkillInfo";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::NotifySkillInfo, false, 0};
    // Starts as an empty list, which is a valid message; each entry may also lack a value and must
    // be tested before it is read.
    std::vector<std::optional<CSkillInfo>> SkillInfos;
    static constexpr auto Fields() { return std::tuple{Field("SkillInfos", &NotifySkillInfo::SkillInfos)}; }
};

// Carries no skill, price or request number, so the client must remember which purchase it asked
// for.
struct BuySkillAck : CProtocolDataOf<BuySkillAck> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+BuySkillAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::BuySkillAck, false, 0};
    EErrorCode ErrorCode{};
    static constexpr auto Fields() { return std::tuple{Field("ErrorCode", &BuySkillAck::ErrorCode)}; }
};

// Holds no new level; a success code alone does not tell the receiver what the skill looks like
// now.
struct LevelUpSkillAck : CProtocolDataOf<LevelUpSkillAck> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+LevelUpSkillAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::LevelUpSkillAck, false, 0};
    EErrorCode ErrorCode{};
    static constexpr auto Fields() { return std::tuple{Field("ErrorCode", &LevelUpSkillAck::ErrorCode)}; }
};

// Same single-field layout as the other skill answers, kept apart by its id so that the receiver
// knows which request was ruled on.
struct EquipSkillAck : CProtocolDataOf<EquipSkillAck> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+EquipSkillAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::EquipSkillAck, false, 0};
    EErrorCode ErrorCode{};
    static constexpr auto Fields() { return std::tuple{Field("ErrorCode", &EquipSkillAck::ErrorCode)}; }
};

// Unlike the skill answers it names its subject: GiftID lets the receiver match the ruling to one
// gift even when several requests are open.
struct ReceiveGiftAck : CProtocolDataOf<ReceiveGiftAck> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+ReceiveGiftAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::ReceiveGiftAck, false, 0};
    EErrorCode ErrorCode{};
    int64_t GiftID = 0;
    static constexpr auto Fields() {
        return std::tuple{Field("ErrorCode", &ReceiveGiftAck::ErrorCode),
                          Field("GiftID", &ReceiveGiftAck::GiftID)};
    }
};

// Brings a list of gift records without an ErrorCode. An empty list is a message in its own right,
// distinct from no message at all.
struct NotifyGiftBoxInfo : CProtocolDataOf<NotifyGiftBoxInfo> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+NotifyGiftBoxInfo";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::NotifyGiftBoxInfo, false, 0};
    std::vector<std::optional<CGiftInfo>> GiftInfos;
    static constexpr auto Fields() { return std::tuple{Field("GiftInfos", &NotifyGiftBoxInfo::GiftInfos)}; }
};

// Pairs the ruling with the number of the action. Approval of SeqNum 7 says nothing about 8, so a
// client with several actions open must look each one up by number instead of assuming the latest.
struct PlayerActionAck : CProtocolDataOf<PlayerActionAck> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+PlayerActionAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::PlayerActionAck, false, 0};
    /// The ruling on the action with that SeqNum: 0 approves it.
    EErrorCode ErrorCode{};
    int32_t SeqNum = 0;
    static constexpr auto Fields() {
        return std::tuple{Field("ErrorCode", &PlayerActionAck::ErrorCode),
                          Field("SeqNum", &PlayerActionAck::SeqNum)};
    }
};

// Describes customize sets; the parts and the items have notices of their own, with different
// record types that cannot be swapped.
struct NotifyCustomizeSetInfo : CProtocolDataOf<NotifyCustomizeSetInfo> {
    static constexpr std::string_view FullName =
        "Osvek.NetworkCommon.GS2CProtocolData+NotifyCustomizeSetInfo";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::NotifyCustomizeSetInfo, false, 0};
    std::vector<std::optional<CCustomizeSetInfo>> CustomizeSetInfos;
    static constexpr auto Fields() {
        return std::tuple{Field("CustomizeSetInfos", &NotifyCustomizeSetInfo::CustomizeSetInfos)};
    }
};

// Mirrors NotifyCustomizeSetInfo but holds CCustomizePartsInfo records, so code written for one
// list does not compile against the other.
struct NotifyCustomizePartsInfo : CProtocolDataOf<NotifyCustomizePartsInfo> {
    static constexpr std::string_view FullName =
        "Osvek.NetworkCommon.GS2CProtocolData+NotifyCustomizePartsInfo";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::NotifyCustomizePartsInfo, false, 0};
    std::vector<std::optional<CCustomizePartsInfo>> CustomizePartsInfos;
    static constexpr auto Fields() {
        return std::tuple{Field("CustomizePartsInfos", &NotifyCustomizePartsInfo::CustomizePartsInfos)};
    }
};

// Only the ruling comes back here. LoginAck has the flag IsCustomizeCharacterCreated, which tells
// the client at login whether this step was already done.
struct CreateCustomizeCharacterAck : CProtocolDataOf<CreateCustomizeCharacterAck> {
    static constexpr std::string_view FullName =
        "Osvek.NetworkCommon.GS2CProtocolData+CreateCustomizeCharacterAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::CreateCustomizeCharacterAck, false, 0};
    EErrorCode ErrorCode{};
    static constexpr auto Fields() {
        return std::tuple{Field("ErrorCode", &CreateCustomizeCharacterAck::ErrorCode)};
    }
};

// Does not name the set that was bought, so the ruling has to be matched to the request by the
// receiver.
struct BuyCustomizeSetAck : CProtocolDataOf<BuyCustomizeSetAck> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+BuyCustomizeSetAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::BuyCustomizeSetAck, false, 0};
    EErrorCode ErrorCode{};
    static constexpr auto Fields() { return std::tuple{Field("ErrorCode", &BuyCustomizeSetAck::ErrorCode)}; }
};

// Reports success or failure only and does not repeat which set or slot was involved.
struct EquipCustomizeSetAck : CProtocolDataOf<EquipCustomizeSetAck> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+EquipCustomizeSetAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::EquipCustomizeSetAck, false, 0};
    EErrorCode ErrorCode{};
    static constexpr auto Fields() {
        return std::tuple{Field("ErrorCode", &EquipCustomizeSetAck::ErrorCode)};
    }
};

// Does not repeat the nickname; the text itself travels in NotifyProfileInfo.
struct ChangeNicknameAck : CProtocolDataOf<ChangeNicknameAck> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+ChangeNicknameAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::ChangeNicknameAck, false, 0};
    EErrorCode ErrorCode{};
    static constexpr auto Fields() { return std::tuple{Field("ErrorCode", &ChangeNicknameAck::ErrorCode)}; }
};

// Holds the nickname as a plain string, so an unset name and an empty one look the same to the
// receiver.
struct NotifyProfileInfo : CProtocolDataOf<NotifyProfileInfo> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+NotifyProfileInfo";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::NotifyProfileInfo, false, 0};
    std::string Nickname;
    static constexpr auto Fields() { return std::tuple{Field("Nickname", &NotifyProfileInfo::Nickname)}; }
};

// The list type is CCustomizeItemInfo, the third kind of customize record beside sets and parts.
struct NotifyCustomizeItemInfos : CProtocolDataOf<NotifyCustomizeItemInfos> {
    static constexpr std::string_view FullName =
        "Osvek.NetworkCommon.GS2CProtocolData+NotifyCustomizeItemInfos";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::NotifyCustomizeItemInfos, false, 0};
    std::vector<std::optional<CCustomizeItemInfo>> CustomizeItemInfos;
    static constexpr auto Fields() {
        return std::tuple{Field("CustomizeItemInfos", &NotifyCustomizeItemInfos::CustomizeItemInfos)};
    }
};

// Gives the ruling alone; the resulting item records are not part of this answer.
struct AttachCustomizeItemAck : CProtocolDataOf<AttachCustomizeItemAck> {
    static constexpr std::string_view FullName =
        "Osvek.NetworkCommon.GS2CProtocolData+AttachCustomizeItemAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::AttachCustomizeItemAck, false, 0};
    EErrorCode ErrorCode{};
    static constexpr auto Fields() {
        return std::tuple{Field("ErrorCode", &AttachCustomizeItemAck::ErrorCode)};
    }
};

// Repeats the ranking type beside the records, so the receiver can tell a daily table from a rank
// point table without remembering its request.
struct SearchRankingAck : CProtocolDataOf<SearchRankingAck> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+SearchRankingAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::SearchRankingAck, false, 0};
    EErrorCode ErrorCode{};
    ERankingType RankingType{};
    // An empty list with a success code means the search worked and found no records, so test
    // ErrorCode and not the size to detect a failure.
    std::vector<std::optional<CRankingSeasonRecordInfo>> RankingSeasonRecordInfos;
    static constexpr auto Fields() {
        return std::tuple{Field("ErrorCode", &SearchRankingAck::ErrorCode),
                          Field("RankingType", &SearchRankingAck::RankingType),
                          Field("RankingSeasonRecordInfos", &SearchRankingAck::RankingSeasonRecordInfos)};
    }
};

// Wraps a single season record in an optional, so the notice can also be sent with no season in
// it.
struct NotifyRankingSeasonInfo : CProtocolDataOf<NotifyRankingSeasonInfo> {
    static constexpr std::string_view FullName =
        "Osvek.NetworkCommon.GS2CProtocolData+NotifyRankingSeasonInfo";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::NotifyRankingSeasonInfo, false, 0};
    std::optional<CRankingSeasonInfo> RankingSeasonInfo;
    static constexpr auto Fields() {
        return std::tuple{Field("RankingSeasonInfo", &NotifyRankingSeasonInfo::RankingSeasonInfo)};
    }
};

// Covers one ranking type per message, so results for both daily and rank point seasons take two
// notices. Its records are CRankingPrevSeasonRecordInfo, not the type used by SearchRankingAck.
struct NotifyRankingPrevSeasonResultInfo : CProtocolDataOf<NotifyRankingPrevSeasonResultInfo> {
    static constexpr std::string_view FullName =
        "Osvek.NetworkCommon.GS2CProtocolData+NotifyRankingPrevSeasonResultInfo";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::NotifyRankingPrevSeasonResultInfo,
                                                        false, 0};
    ERankingType RankingType{};
    std::vector<std::optional<CRankingPrevSeasonRecordInfo>> RankingPrevSeasonRecordInfos;
    static constexpr auto Fields() {
        return std::tuple{Field("RankingType", &NotifyRankingPrevSeasonResultInfo::RankingType),
                          Field("RankingPrevSeasonRecordInfos",
                                &NotifyRankingPrevSeasonResultInfo::RankingPrevSeasonRecordInfos)};
    }
};

// Carries no room id or game data, only whether the request was accepted.
struct PlayRoomAck : CProtocolDataOf<PlayRoomAck> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.GS2CProtocolData+PlayRoomAck";
    static constexpr ProtocolDataAttribute ProtocolData{GS2CProtocol::PlayRoomAck, false, 0};
    EErrorCode ErrorCode{};
    static constexpr auto Fields() { return std::tuple{Field("ErrorCode", &PlayRoomAck::ErrorCode)}; }
};

}  // namespace Osvek::NetworkCommon::GS2CProtocolData
