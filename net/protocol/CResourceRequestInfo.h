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
        using VRAX::Engine::NetworkCommon::Field;
        return std::tuple{Field("BuildVersionString", &CResourceRequestInfo::BuildVersionString),
                          Field("StoreType", &CResourceRequestInfo::StoreType),
                          Field("ResourceVersion", &CResourceRequestInfo::ResourceVersion),
                          Field("ForcedServerGroupType", &CResourceRequestInfo::ForcedServerGroupType)};
    }
};

}  // namespace Osvek::NetworkCommon
