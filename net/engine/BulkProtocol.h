#pragma once
// The id of the bulk message, which packs several whole frames into one.

#include <array>
#include <string_view>

#include "net/engine/CProtocolAssembly.h"

namespace VRAX::Engine::NetworkCommon {

struct BulkProtocol {
    static constexpr std::string_view Name = "BulkProtocol";
    static constexpr EProtocolID NotifyMessages{1000000};

    static constexpr std::array Constants{
        CProtocolConstant{"NotifyMessages", NotifyMessages},
    };
};

}  // namespace VRAX::Engine::NetworkCommon
