/*
 * Gives the client's system messages compile-time ids and lists the same ids with their names in
 * Constants, so an id added as a member also needs an entry there to appear in that table.
 */
#pragma once
// Ids of the system messages that the client sends.

#include <array>
#include <string_view>

#include "net/engine/CProtocolAssembly.h"

namespace VRAX::Engine::NetworkCommon {

struct C2SSystemProtocol {
    static constexpr std::string_view Name = "C2SSystemProtocol";
    static constexpr EProtocolID AuthReq{100};
    static constexpr EProtocolID NotifyRecvedProtocolInfos{101};
    static constexpr EProtocolID NotifyPingInfo{102};

    static constexpr std::array Constants{
        CProtocolConstant{"AuthReq", AuthReq},
        CProtocolConstant{"NotifyRecvedProtocolInfos", NotifyRecvedProtocolInfos},
        CProtocolConstant{"NotifyPingInfo", NotifyPingInfo, true},
    };
};

}  // namespace VRAX::Engine::NetworkCommon
