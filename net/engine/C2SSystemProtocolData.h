/*
 * Describes the messages as plain structs that CBinaryConverter encodes and decodes without code
 * of their own: ProtocolData ties a struct to its id, and Fields() gives the converter the member
 * pointers to walk. Only values go on the wire, so both ends must hold the same field list. The
 * EnumInfo specializations at the end name the values of the enumerations in CAuthReq.
 */
#pragma once
// The system messages that the client sends: the handshake request, its receipt confirmations and
// its pings. None of them is numbered, resent, encrypted or compressed.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "net/engine/Array.h"
#include "net/engine/C2SSystemProtocol.h"
#include "net/engine/CDiffieHellman.h"
#include "net/engine/CPreparedField.h"
#include "net/engine/CProtocolData.h"
#include "net/engine/DateTime.h"
#include "net/engine/TypeInfo.h"

namespace VRAX::Engine::NetworkCommon {

/// The peer number a server gives a session; None when there is no session.
enum class EPeerID : std::int32_t { None = 0, Max = 2147483647 };

namespace C2SSystemProtocolData {

// With no previous session and a 3-byte key, 16 bytes precede KeySize: null flag 1, PrevPeerID 4,
// empty text count 4, key count 4, key 3.
struct CAuthReq : CProtocolDataOf<CAuthReq> {
    static constexpr std::string_view FullName = "VRAX.Engine.NetworkCommon.C2SSystemProtocolData+CAuthReq";
    static constexpr ProtocolDataAttribute ProtocolData{C2SSystemProtocol::AuthReq};
    /// The session to resume; None and no session on a first connection.
    EPeerID PrevPeerID = EPeerID::None;
    std::string PrevSessionID;
    /// This connection's public key (DER SubjectPublicKeyInfo).
    Array<std::uint8_t> MyPublicKey;
    // Decoding casts the wire number without a range check, so a received value may match no named
    // size.
    ECryptographicKeySize KeySize = ECryptographicKeySize::KS256;
    // This order, not the declaration order, is the wire order, and a member missing here is
    // neither sent nor read.
    static constexpr auto Fields() {
        return std::tuple{Field("PrevPeerID", &CAuthReq::PrevPeerID),
                          Field("PrevSessionID", &CAuthReq::PrevSessionID),
                          Field("MyPublicKey", &CAuthReq::MyPublicKey), Field("KeySize", &CAuthReq::KeySize)};
    }
};

// Three numbers encode as 29 bytes: null flag 1, count 4, then 3 times 8. If only 20 bytes follow
// that count, the third number decodes as 0 and the message is marked as missing data.
struct CNotifyRecvedProtocolInfos : CProtocolDataOf<CNotifyRecvedProtocolInfos> {
    static constexpr std::string_view FullName =
        "VRAX.Engine.NetworkCommon.C2SSystemProtocolData+CNotifyRecvedProtocolInfos";
    static constexpr ProtocolDataAttribute ProtocolData{C2SSystemProtocol::NotifyRecvedProtocolInfos};
    /// Sequence numbers of received numbered frames, in arrival order.
    std::vector<std::int64_t> RecvedSequenceNums;
    static constexpr auto Fields() {
        return std::tuple{Field("RecvedSequenceNums", &CNotifyRecvedProtocolInfos::RecvedSequenceNums)};
    }
};

// All four fields have fixed width, so the decoder checks their 20 bytes (4 + 4 + 4 + 8) once and
// goes field by field only when fewer remain.
struct CNotifyPingInfo : CProtocolDataOf<CNotifyPingInfo> {
    static constexpr std::string_view FullName =
        "VRAX.Engine.NetworkCommon.C2SSystemProtocolData+CNotifyPingInfo";
    static constexpr ProtocolDataAttribute ProtocolData{C2SSystemProtocol::NotifyPingInfo};
    std::int32_t LastLatencyMs = 0;
    std::int32_t AvgLatencyMs = 0;
    std::int32_t LatencyStddevMs = 0;
    // Ticks out of range make decoding throw, while a cut-off value becomes the zero date-time.
    DateTime PingSendTime;
    static constexpr auto Fields() {
        return std::tuple{Field("LastLatencyMs", &CNotifyPingInfo::LastLatencyMs),
                          Field("AvgLatencyMs", &CNotifyPingInfo::AvgLatencyMs),
                          Field("LatencyStddevMs", &CNotifyPingInfo::LatencyStddevMs),
                          Field("PingSendTime", &CNotifyPingInfo::PingSendTime)};
    }
};

}  // namespace C2SSystemProtocolData
}  // namespace VRAX::Engine::NetworkCommon

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<VRAX::Engine::NetworkCommon::EPeerID> {
    static constexpr std::string_view FullName = "VRAX.Engine.NetworkCommon.EPeerID";
    static constexpr std::array<EnumMember<VRAX::Engine::NetworkCommon::EPeerID>, 2> Members{{
        {VRAX::Engine::NetworkCommon::EPeerID::None, "None"},
        {VRAX::Engine::NetworkCommon::EPeerID::Max, "Max"},
    }};
};

// The array count must grow with a new row: too many rows fail to compile, too few leave
// value-initialized entries at the end.
template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<VRAX::Engine::NetworkCommon::ECryptographicKeySize> {
    static constexpr std::string_view FullName = "VRAX.Engine.NetworkCommon.ECryptographicKeySize";
    static constexpr std::array<EnumMember<VRAX::Engine::NetworkCommon::ECryptographicKeySize>, 3> Members{{
        {VRAX::Engine::NetworkCommon::ECryptographicKeySize::KS1024, "KS1024"},
        {VRAX::Engine::NetworkCommon::ECryptographicKeySize::KS512, "KS512"},
        {VRAX::Engine::NetworkCommon::ECryptographicKeySize::KS256, "KS256"},
    }};
};
