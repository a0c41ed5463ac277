#pragma once
// The send options of a message type, copied from its ProtocolDataAttribute.

#include <cstdint>

#include "net/engine/EProtocolID.h"

namespace VRAX::Engine::NetworkCommon {

struct CProtocolOption {
    EProtocolID ProtocolID = EProtocolID::None;
    bool IsEncrypt = false;
    uint32_t CompressibleSize = 0;  // 0: never compress
    bool IsProtoBuf = false;        // false for every type of this program
};

}  // namespace VRAX::Engine::NetworkCommon
