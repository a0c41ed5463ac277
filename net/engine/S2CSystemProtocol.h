/*
 * Pairs the four system message ids, 200 to 203, with their names in one table; the messages in
 * S2CSystemProtocolData.h tag themselves with the same constants.
 */
#pragma once
// Ids of the system messages that the server sends.

#include <array>
#include <string_view>

#include "net/engine/CProtocolAssembly.h"

namespace VRAX::Engine::NetworkCommon {

struct S2CSystemProtocol {
    static constexpr std::string_view Name = "S2CSystemProtocol";
    static constexpr EProtocolID AuthAck{200};
    static constexpr EProtocolID NotifyRecvedProtocolInfos{201};
    static constexpr EProtocolID NotifyPongInfo{202};
    static constexpr EProtocolID NotifyReject{203};

    // The array length is deduced from the entries, so an id left out here still compiles and is
    // simply absent from the table.
    static constexpr std::array Constants{
        CProtocolConstant{"AuthAck", AuthAck},
        CProtocolConstant{"NotifyRecvedProtocolInfos", NotifyRecvedProtocolInfos},
        CProtocolConstant{"NotifyPongInfo", NotifyPongInfo, true},
        CProtocolConstant{"NotifyReject", NotifyReject},
    };
};

}  // namespace VRAX::Engine::NetworkCommon
