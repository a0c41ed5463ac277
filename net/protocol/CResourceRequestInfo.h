#pragma once

#include <cstdint>
#include <string>

namespace Osvek::NetworkCommon {

// The question of the resource-server check, written as JSON in this field order.
struct CResourceRequestInfo {
    std::string BuildVersionString;          // the build's detailed text, e.g. "1.02.03.000045"
    std::int32_t StoreType = 0;              // EStoreType
    std::int32_t ResourceVersion = 0;        // the reference-data version held now
    std::int32_t ForcedServerGroupType = 0;  // EServerGroupType asked for, 0 to let the server decide

    template <class Self, class V>
    static void VisitFields(Self& self, V&& visit) {
        visit("BuildVersionString", self.BuildVersionString);
        visit("StoreType", self.StoreType);
        visit("ResourceVersion", self.ResourceVersion);
        visit("ForcedServerGroupType", self.ForcedServerGroupType);
    }
};

}  // namespace Osvek::NetworkCommon
