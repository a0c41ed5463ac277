#pragma once
// The declaration that makes a class a message type: its id and send options. A message class declares
// it as `static constexpr ProtocolDataAttribute ProtocolData{...}`.

#include <cstdint>

#include "net/engine/EProtocolID.h"

namespace VRAX::Engine::NetworkCommon {

struct ProtocolDataAttribute {
    EProtocolID ProtocolID;
    bool IsEncrypt;
    uint32_t CompressibleSize;

    /// A system message (id up to 998) is never encrypted or compressed, whatever it declares.
    constexpr explicit ProtocolDataAttribute(EProtocolID protocolID, bool isEncrypt = false,
                                             uint32_t compressibleSize = 0) noexcept
        : ProtocolID(protocolID),
          IsEncrypt(!IsSystemProtocolID(protocolID) && isEncrypt),
          CompressibleSize(IsSystemProtocolID(protocolID) ? 0 : compressibleSize) {}
};

}  // namespace VRAX::Engine::NetworkCommon
