/*
 * Defines one struct for each id in `C2GSProtocol`, so that a request can be filled in as ordinary
 * members and encoded without code of its own. A struct passes itself to `CProtocolDataOf`, names
 * its type, binds its id and, where it has data, lists its members in `Fields()`. The encoding
 * takes the C++ type of each listed member from the member pointer and looks up its wire form in
 * TypeInfo.h. Changing a member's type therefore changes the message even though the list stays
 * the same, and both peers must agree on it.
 */
#pragma once
// The game requests, sent by the client to the game server.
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
#include "net/protocol/C2GSProtocol.h"
#include "net/protocol/EErrorCode.h"
#include "net/protocol/ProtocolRecords.h"

namespace Osvek::NetworkCommon::C2GSProtocolData {

using VRAX::Engine::NetworkCommon::CProtocolDataOf;
using VRAX::Engine::NetworkCommon::EStoreType;
using VRAX::Engine::NetworkCommon::ProtocolDataAttribute;

// The longest request here. Without StoreType its fields need at least 33 bytes: 8 for the PID, 4
// for each of the six texts and 1 for NetworkType.
struct LoginReq : CProtocolDataOf<LoginReq> {
    // This text becomes the key of the descriptor cache, so it must be unique for each type. The
    // plus sign is how the managed runtime writes a nested class; it stays although the C++ struct
    // sits in a namespace.
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+LoginReq";
    // Binds the struct to its id. The two further arguments, false and 0, are the same for every
    // message in this namespace.
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::LoginReq, false, 0};
    /// Which account this device holds; 0 and an empty key on a device that has none.
    int64_t PID = 0;
    std::string AccessKey;
    /// The client build in its detailed text form ("1.02.03.000004").
    std::string BuildVersion;
    // Empty braces give the enumeration the value 0, whether or not it has a member for 0, so the
    // sender has to set it.
    EStoreType StoreType{};
    std::string DeviceModel;
    std::string OSVersion;
    std::string LanguageCode;
    /// The simulation version text that the client's relay rooms require.
    std::string QuantumVersion;
    /// The device's reachability: 0 none, 1 mobile data, 2 local network.
    uint8_t NetworkType = 0;
    // The order here is the order on the wire, and it is kept by hand: inserting or swapping an
    // entry shifts everything after it for a peer with the old list. The quoted name is separate
    // from the member name and is not checked against it.
    static constexpr auto Fields() {
        return std::tuple{Field("PID", &LoginReq::PID),
                          Field("AccessKey", &LoginReq::AccessKey),
                          Field("BuildVersion", &LoginReq::BuildVersion),
                          Field("StoreType", &LoginReq::StoreType),
                          Field("DeviceModel", &LoginReq::DeviceModel),
                          Field("OSVersion", &LoginReq::OSVersion),
                          Field("LanguageCode", &LoginReq::LanguageCode),
                          Field("QuantumVersion", &LoginReq::QuantumVersion),
                          Field("NetworkType", &LoginReq::NetworkType)};
    }
};

// Asks with the room options alone; an existing room is named by id only in JoinRoomReq.
struct CreateRoomReq : CProtocolDataOf<CreateRoomReq> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+CreateRoomReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::CreateRoomReq, false, 0};
    // Starts out empty, so a sender that forgets it sends a request without options. The optional
    // does not alter the wire type: `TypeInfo` describes an optional record under the record's own
    // name, because a class can always be null there.
    std::optional<CRoomOptionsInfo> RoomOptionsInfo;
    static constexpr auto Fields() {
        return std::tuple{Field("RoomOptionsInfo", &CreateRoomReq::RoomOptionsInfo)};
    }
};

// Has the same content as CreateRoomReq, so the id and the full name are all that tell the two
// apart.
struct SearchRoomReq : CProtocolDataOf<SearchRoomReq> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+SearchRoomReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::SearchRoomReq, false, 0};
    std::optional<CRoomOptionsInfo> RoomOptionsInfo;
    static constexpr auto Fields() {
        return std::tuple{Field("RoomOptionsInfo", &SearchRoomReq::RoomOptionsInfo)};
    }
};

// A type of its own rather than a flag in SearchRoomReq, which lets the receiver choose the
// handling from the id before it reads a field.
struct SearchRandomRoomReq : CProtocolDataOf<SearchRandomRoomReq> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+SearchRandomRoomReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::SearchRandomRoomReq, false, 0};
    std::optional<CRoomOptionsInfo> RoomOptionsInfo;
    static constexpr auto Fields() {
        return std::tuple{Field("RoomOptionsInfo", &SearchRandomRoomReq::RoomOptionsInfo)};
    }
};

// Takes at least 9 bytes: 8 for the RoomID and 1 for the options, which may be absent.
struct JoinRoomReq : CProtocolDataOf<JoinRoomReq> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+JoinRoomReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::JoinRoomReq, false, 0};
    int64_t RoomID = 0;
    std::optional<CRoomOptionsInfo> RoomOptionsInfo;
    static constexpr auto Fields() {
        return std::tuple{Field("RoomID", &JoinRoomReq::RoomID),
                          Field("RoomOptionsInfo", &JoinRoomReq::RoomOptionsInfo)};
    }
};

struct NotifyLeaveRoom : CProtocolDataOf<NotifyLeaveRoom> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+NotifyLeaveRoom";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::NotifyLeaveRoom, false, 0};
    // Needs an `EnumInfo` specialisation, as does every enumeration used as a field; without one
    // `TypeInfo` has no match and the list cannot be encoded.
    ELeaveRoomReason Reason{};
    std::string DetailReason;
    static constexpr auto Fields() {
        return std::tuple{Field("Reason", &NotifyLeaveRoom::Reason),
                          Field("DetailReason", &NotifyLeaveRoom::DetailReason)};
    }
};

// Declares no fields of its own, so the id alone carries the meaning.
struct NotifyForceStartGame : CProtocolDataOf<NotifyForceStartGame> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+NotifyForceStartGame";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::NotifyForceStartGame, false, 0};
};

struct NotifyReadyOK : CProtocolDataOf<NotifyReadyOK> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+NotifyReadyOK";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::NotifyReadyOK, false, 0};
};

// SeqNum is what links an answer to its request: with actions 41 and 42 both under way, the echoed
// number shows which one was answered.
struct PlayerActionReq : CProtocolDataOf<PlayerActionReq> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+PlayerActionReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::PlayerActionReq, false, 0};
    /// The simulation's growing index of the action, echoed in PlayerActionAck.
    int32_t SeqNum = 0;
    int64_t PID = 0;
    EActionType Type{};
    // One text serves every action type, so its content can only be read together with Type.
    std::string Value;
    static constexpr auto Fields() {
        return std::tuple{Field("SeqNum", &PlayerActionReq::SeqNum), Field("PID", &PlayerActionReq::PID),
                          Field("Type", &PlayerActionReq::Type), Field("Value", &PlayerActionReq::Value)};
    }
};

struct NotifyActivePlayer : CProtocolDataOf<NotifyActivePlayer> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+NotifyActivePlayer";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::NotifyActivePlayer, false, 0};
    /// The client's current relay ping in milliseconds.
    int32_t PingMs = 0;
    static constexpr auto Fields() { return std::tuple{Field("PingMs", &NotifyActivePlayer::PingMs)}; }
};

struct CheatCommandReq : CProtocolDataOf<CheatCommandReq> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+CheatCommandReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::CheatCommandReq, false, 0};
    ECheatCommand Command{};
    // Values travel as text whatever they mean, so a number has to be converted on both sides. The
    // descriptor name is built from the key and the value type, so changing either gives a
    // different wire type. An empty set still takes at least 4 bytes.
    OrderedDictionary<ECheatKey, std::string> Parameters;
    static constexpr auto Fields() {
        return std::tuple{Field("Command", &CheatCommandReq::Command),
                          Field("Parameters", &CheatCommandReq::Parameters)};
    }
};

// The three skill requests share this shape, a single 32-bit SkillID, and differ only in id and
// name.
struct BuySkillReq : CProtocolDataOf<BuySkillReq> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+BuySkillReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::BuySkillReq, false, 0};
    int32_t SkillID = 0;
    static constexpr auto Fields() { return std::tuple{Field("SkillID", &BuySkillReq::SkillID)}; }
};

struct LevelUpSkillReq : CProtocolDataOf<LevelUpSkillReq> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+LevelUpSkillReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::LevelUpSkillReq, false, 0};
    int32_t SkillID = 0;
    static constexpr auto Fields() { return std::tuple{Field("SkillID", &LevelUpSkillReq::SkillID)}; }
};

struct EquipSkillReq : CProtocolDataOf<EquipSkillReq> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+EquipSkillReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::EquipSkillReq, false, 0};
    int32_t SkillID = 0;
    static constexpr auto Fields() { return std::tuple{Field("SkillID", &EquipSkillReq::SkillID)}; }
};

struct ReceiveGiftReq : CProtocolDataOf<ReceiveGiftReq> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+ReceiveGiftReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::ReceiveGiftReq, false, 0};
    // Unlike the skill, set and item ids, this one is 64 bits wide, so it must not pass through an
    // `int32_t` on its way here.
    int64_t GiftID = 0;
    static constexpr auto Fields() { return std::tuple{Field("GiftID", &ReceiveGiftReq::GiftID)}; }
};

struct CreateCustomizeCharacterReq : CProtocolDataOf<CreateCustomizeCharacterReq> {
    static constexpr std::string_view FullName =
        "Osvek.NetworkCommon.C2GSProtocolData+CreateCustomizeCharacterReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::CreateCustomizeCharacterReq, false, 0};
    // All parts go in one message; three ids take at least 4 + 3 * 4 = 16 bytes.
    std::vector<int32_t> CustomizePartsIDs;
    static constexpr auto Fields() {
        return std::tuple{Field("CustomizePartsIDs", &CreateCustomizeCharacterReq::CustomizePartsIDs)};
    }
};

struct BuyCustomizeSetReq : CProtocolDataOf<BuyCustomizeSetReq> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+BuyCustomizeSetReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::BuyCustomizeSetReq, false, 0};
    int32_t SetID = 0;
    static constexpr auto Fields() { return std::tuple{Field("SetID", &BuyCustomizeSetReq::SetID)}; }
};

// One message covers both directions, so SetID is sent when taking a set off as well. The flag
// defaults to false, which means that a sender who sets only SetID asks for removal.
struct EquipCustomizeSetReq : CProtocolDataOf<EquipCustomizeSetReq> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+EquipCustomizeSetReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::EquipCustomizeSetReq, false, 0};
    /// True puts the set on, false takes it off.
    bool IsEquip = false;
    int32_t SetID = 0;
    static constexpr auto Fields() {
        return std::tuple{Field("IsEquip", &EquipCustomizeSetReq::IsEquip),
                          Field("SetID", &EquipCustomizeSetReq::SetID)};
    }
};

struct ChangeNicknameReq : CProtocolDataOf<ChangeNicknameReq> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+ChangeNicknameReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::ChangeNicknameReq, false, 0};
    std::string Nickname;
    static constexpr auto Fields() { return std::tuple{Field("Nickname", &ChangeNicknameReq::Nickname)}; }
};

struct AttachCustomizeItemReq : CProtocolDataOf<AttachCustomizeItemReq> {
    static constexpr std::string_view FullName =
        "Osvek.NetworkCommon.C2GSProtocolData+AttachCustomizeItemReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::AttachCustomizeItemReq, false, 0};
    // A single item id, where EquipCustomizeSetReq names a whole set.
    int32_t ItemID = 0;
    static constexpr auto Fields() { return std::tuple{Field("ItemID", &AttachCustomizeItemReq::ItemID)}; }
};

struct NotifyWriteTenminRetention : CProtocolDataOf<NotifyWriteTenminRetention> {
    static constexpr std::string_view FullName =
        "Osvek.NetworkCommon.C2GSProtocolData+NotifyWriteTenminRetention";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::NotifyWriteTenminRetention, false, 0};
    /// Minutes played, for the server's play-time statistics.
    int32_t PlayMinute = 0;
    static constexpr auto Fields() {
        return std::tuple{Field("PlayMinute", &NotifyWriteTenminRetention::PlayMinute)};
    }
};

struct SearchRankingReq : CProtocolDataOf<SearchRankingReq> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+SearchRankingReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::SearchRankingReq, false, 0};
    // The ranking kind is the whole query; no page, range or player is sent with it.
    ERankingType RankingType{};
    static constexpr auto Fields() {
        return std::tuple{Field("RankingType", &SearchRankingReq::RankingType)};
    }
};

// Carries no room id, unlike JoinRoomReq, so the message itself does not say which room is meant.
struct PlayRoomReq : CProtocolDataOf<PlayRoomReq> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+PlayRoomReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::PlayRoomReq, false, 0};
};

struct NotifyKickUser : CProtocolDataOf<NotifyKickUser> {
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+NotifyKickUser";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::NotifyKickUser, false, 0};
    // The only content is this id, as wide as the PID in LoginReq; there is no reason code or text
    // as in NotifyLeaveRoom.
    int64_t PID = 0;
    static constexpr auto Fields() { return std::tuple{Field("PID", &NotifyKickUser::PID)}; }
};

struct NotifyWriteNRUPlayStep : CProtocolDataOf<NotifyWriteNRUPlayStep> {
    static constexpr std::string_view FullName =
        "Osvek.NetworkCommon.C2GSProtocolData+NotifyWriteNRUPlayStep";
    static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::NotifyWriteNRUPlayStep, false, 0};
    // A bare number without a name on the wire, so both sides must keep the same numbering of
    // steps.
    int32_t PlayStep = 0;
    static constexpr auto Fields() {
        return std::tuple{Field("PlayStep", &NotifyWriteNRUPlayStep::PlayStep)};
    }
};

}  // namespace Osvek::NetworkCommon::C2GSProtocolData
