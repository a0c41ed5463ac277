#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "net/engine/CPreparedField.h"

namespace Osvek::NetworkCommon {

// The question of the resource-server check, written as JSON in this field order.
struct CResourceRequestInfo {
    std::string BuildVersionString;          // the build's detailed text, e.g. "1.02.03.000045"
    std::int32_t StoreType = 0;              // EStoreType
    std::int32_t ResourceVersion = 0;        // the reference-data version held now
    std::int32_t ForcedServerGroupType = 0;  // EServerGroupType asked for, 0 to let the server decide

    static constexpr auto Fields() {
        return std::tuple{
            VRAX::Engine::NetworkCommon::Field("BuildVersionString",
                                               &CResourceRequestInfo::BuildVersionString),
            VRAX::Engine::NetworkCommon::Field("StoreType", &CResourceRequestInfo::StoreType),
            VRAX::Engine::NetworkCommon::Field("ResourceVersion", &CResourceRequestInfo::ResourceVersion),
            VRAX::Engine::NetworkCommon::Field("ForcedServerGroupType",
                                               &CResourceRequestInfo::ForcedServerGroupType)};
    }
};

}  // namespace Osvek::NetworkCommon
