/*
 * Defines four messages as structs that describe themselves to the field encoding. Each gives a
 * full name, an id from `S2CSystemProtocol` and a `Fields()` list that pairs a field name with a
 * pointer to the member. The name and the list are what make a struct a `WireClass` in TypeInfo.h.
 * The two enumerations become encodable through the `EnumInfo` specialisations at the end, which
 * also supply their member names.
 */
#pragma once
// The system messages that the server sends: the handshake answer, its receipt confirmations, the
// pong and the rejection. None of them is numbered, resent, encrypted or compressed.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "net/engine/Array.h"
#include "net/engine/C2SSystemProtocolData.h"
#include "net/engine/CPreparedField.h"
#include "net/engine/CProtocolData.h"
#include "net/engine/DateTime.h"
#include "net/engine/S2CSystemProtocol.h"

namespace VRAX::Engine::NetworkCommon {

// The fixed underlying type sets the wire form: `TypeInfo` reports Int32 and at least 4 bytes.
// Another underlying type would change both.
enum class ESystemErrorCode : std::int32_t { SUCCESS = 0, INVALID = 1, UNKNOWN = 2, FAILED_RECONNECT = 3 };

// A value without a row in `EnumInfo` still has a text: `EnumToString` gives "Ban" for 8 but "11"
// for 11.
enum class ERejectReason : std::int32_t {
    None = 0,
    UnHandledException = 1,
    Invalid = 2,
    Unknown = 3,
    ProtocolError = 4,
    Abusing = 5,
    PingTimeOut = 6,
    DuplicateLogin = 7,
    Ban = 8,
    ReconnectTimeOut = 9,
    ForcedReconnect = 10,
};

namespace S2CSystemProtocolData {

// Going by `MinWireSize`, the twelve fields other than PeerID need at least 40 bytes, even with
// empty texts and an empty key.
struct CAuthAck : CProtocolDataOf<CAuthAck> {
    static constexpr std::string_view FullName = "VRAX.Engine.NetworkCommon.S2CSystemProtocolData+CAuthAck";
    // Gives the id alone, so every other setting keeps the default of the attribute.
    static constexpr ProtocolDataAttribute ProtocolData{S2CSystemProtocol::AuthAck};
    ESystemErrorCode ErrorCode = ESystemErrorCode::SUCCESS;
    /// True when the server resumed the session that the request named.
    bool IsReConnect = false;
    std::string SessionID;
    EPeerID PeerID = EPeerID::None;
    // `Array` and `std::vector` are different wire types: this one is described as
    // "System.Byte[]", while a vector of bytes would be a generic list with another descriptor.
    Array<std::uint8_t> OpponentPublicKey;
    /// How long the client may try to reconnect, in seconds.
    std::int32_t TimeOutReConnectSec = 0;
    std::int32_t PingIntervalSec = 0;
    bool IsUtcServerTime = false;
    // MaxProtocolLength goes with this switch; as one byte it can express at most 255 KiB, which
    // is 261120 bytes.
    bool EnableBulkSend = false;
    /// The bulk message limit in KiB.
    std::uint8_t MaxProtocolLength = 0;
    DateTime ServerTime;
    std::int32_t ReSendCnt = 0;
    std::string CountryCode;
    // A member missing from this list is not described to the encoding and keeps its default on
    // the receiving side.
    static constexpr auto Fields() {
        return std::tuple{Field("ErrorCode", &CAuthAck::ErrorCode),
                          Field("IsReConnect", &CAuthAck::IsReConnect),
                          Field("SessionID", &CAuthAck::SessionID),
                          Field("PeerID", &CAuthAck::PeerID),
                          Field("OpponentPublicKey", &CAuthAck::OpponentPublicKey),
                          Field("TimeOutReConnectSec", &CAuthAck::TimeOutReConnectSec),
                          Field("PingIntervalSec", &CAuthAck::PingIntervalSec),
                          Field("IsUtcServerTime", &CAuthAck::IsUtcServerTime),
                          Field("EnableBulkSend", &CAuthAck::EnableBulkSend),
                          Field("MaxProtocolLength", &CAuthAck::MaxProtocolLength),
                          Field("ServerTime", &CAuthAck::ServerTime),
                          Field("ReSendCnt", &CAuthAck::ReSendCnt),
                          Field("CountryCode", &CAuthAck::CountryCode)};
    }
};

struct CNotifyRecvedProtocolInfos : CProtocolDataOf<CNotifyRecvedProtocolInfos> {
    static constexpr std::string_view FullName =
        "VRAX.Engine.NetworkCommon.S2CSystemProtocolData+CNotifyRecvedProtocolInfos";
    static constexpr ProtocolDataAttribute ProtocolData{S2CSystemProtocol::NotifyRecvedProtocolInfos};
    // The list takes at least 4 bytes when empty, and three numbers raise that to 4 + 3 * 8 = 28.
    std::vector<std::int64_t> RecvedSequenceNums;
    static constexpr auto Fields() {
        return std::tuple{Field("RecvedSequenceNums", &CNotifyRecvedProtocolInfos::RecvedSequenceNums)};
    }
};

// The echoed time lets the client measure the round trip on its own clock: a ping sent at 500 ms
// whose pong arrives at 580 ms took 80 ms.
struct CNotifyPongInfo : CProtocolDataOf<CNotifyPongInfo> {
    static constexpr std::string_view FullName =
        "VRAX.Engine.NetworkCommon.S2CSystemProtocolData+CNotifyPongInfo";
    static constexpr ProtocolDataAttribute ProtocolData{S2CSystemProtocol::NotifyPongInfo};
    /// The server's clock when it answered.
    DateTime ServerTime;
    /// The ping's send time, echoed.
    DateTime PingSentTime;
    static constexpr auto Fields() {
        return std::tuple{Field("ServerTime", &CNotifyPongInfo::ServerTime),
                          Field("PingSentTime", &CNotifyPongInfo::PingSentTime)};
    }
};

struct CNotifyReject : CProtocolDataOf<CNotifyReject> {
    static constexpr std::string_view FullName =
        "VRAX.Engine.NetworkCommon.S2CSystemProtocolData+CNotifyReject";
    static constexpr ProtocolDataAttribute ProtocolData{S2CSystemProtocol::NotifyReject};
    // The code is meant for decisions and the text beside it for detail; an untouched message
    // carries None.
    ERejectReason RejectReason = ERejectReason::None;
    std::string DetailReason;
    static constexpr auto Fields() {
        return std::tuple{Field("RejectReason", &CNotifyReject::RejectReason),
                          Field("DetailReason", &CNotifyReject::DetailReason)};
    }
};

}  // namespace S2CSystemProtocolData
}  // namespace VRAX::Engine::NetworkCommon

// Written outside the namespaces with a qualified name. It has to be visible before anything
// instantiates `EnumInfo` for this type, since the primary template is only declared.
template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<VRAX::Engine::NetworkCommon::ESystemErrorCode> {
    static constexpr std::string_view FullName = "VRAX.Engine.NetworkCommon.ESystemErrorCode";
    static constexpr std::array<EnumMember<VRAX::Engine::NetworkCommon::ESystemErrorCode>, 4> Members{{
        {VRAX::Engine::NetworkCommon::ESystemErrorCode::SUCCESS, "SUCCESS"},
        {VRAX::Engine::NetworkCommon::ESystemErrorCode::INVALID, "INVALID"},
        {VRAX::Engine::NetworkCommon::ESystemErrorCode::UNKNOWN, "UNKNOWN"},
        {VRAX::Engine::NetworkCommon::ESystemErrorCode::FAILED_RECONNECT, "FAILED_RECONNECT"},
    }};
};

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<VRAX::Engine::NetworkCommon::ERejectReason> {
    static constexpr std::string_view FullName = "VRAX.Engine.NetworkCommon.ERejectReason";
    // The count is fixed by hand: a surplus row fails to compile, and a value without a row loses
    // its name in both lookups.
    static constexpr std::array<EnumMember<VRAX::Engine::NetworkCommon::ERejectReason>, 11> Members{{
        {VRAX::Engine::NetworkCommon::ERejectReason::None, "None"},
        {VRAX::Engine::NetworkCommon::ERejectReason::UnHandledException, "UnHandledException"},
        {VRAX::Engine::NetworkCommon::ERejectReason::Invalid, "Invalid"},
        {VRAX::Engine::NetworkCommon::ERejectReason::Unknown, "Unknown"},
        {VRAX::Engine::NetworkCommon::ERejectReason::ProtocolError, "ProtocolError"},
        {VRAX::Engine::NetworkCommon::ERejectReason::Abusing, "Abusing"},
        {VRAX::Engine::NetworkCommon::ERejectReason::PingTimeOut, "PingTimeOut"},
        {VRAX::Engine::NetworkCommon::ERejectReason::DuplicateLogin, "DuplicateLogin"},
        {VRAX::Engine::NetworkCommon::ERejectReason::Ban, "Ban"},
        {VRAX::Engine::NetworkCommon::ERejectReason::ReconnectTimeOut, "ReconnectTimeOut"},
        {VRAX::Engine::NetworkCommon::ERejectReason::ForcedReconnect, "ForcedReconnect"},
    }};
};
