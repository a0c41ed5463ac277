#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "net/engine/CPreparedField.h"
#include "net/engine/EServerGroupType.h"

namespace VRAX::Engine::NetworkCommon {

enum class EResourceErrorCode : std::int32_t {
    SUCCESS = 0,
    INVALID = 1,
    UNKNOWN = 2,
    NOT_FOUND_CONNECT_INFO = 100,
    MAINTENANCE_TIME = 101,
};

// The resource server's answer: where the game server and the content files are, and whether an
// update or a maintenance is due. Read from JSON by field name.
struct CResultResourceServer {
    EResourceErrorCode ErrorCode = EResourceErrorCode::SUCCESS;
    EServerGroupType ServerGroupType = EServerGroupType::None;
    std::int32_t ResourceVersion = 0;
    std::string MarketURL;  // store page of a required update, when not empty
    bool IsRecommendUpdate = false;
    std::string RefsFileName;
    std::string BaseAssetURL;
    std::string AvFileName;
    std::string LocalFileName;
    std::string ServerURL;  // WebSocket address of the game server
    std::string MaintenanceURL;
    std::int32_t RemainMaintenanceSec = 0;  // 0 or less: no maintenance running

    static constexpr auto Fields() {
        return std::tuple{Field("ErrorCode", &CResultResourceServer::ErrorCode),
                          Field("ServerGroupType", &CResultResourceServer::ServerGroupType),
                          Field("ResourceVersion", &CResultResourceServer::ResourceVersion),
                          Field("MarketURL", &CResultResourceServer::MarketURL),
                          Field("IsRecommendUpdate", &CResultResourceServer::IsRecommendUpdate),
                          Field("RefsFileName", &CResultResourceServer::RefsFileName),
                          Field("BaseAssetURL", &CResultResourceServer::BaseAssetURL),
                          Field("AvFileName", &CResultResourceServer::AvFileName),
                          Field("LocalFileName", &CResultResourceServer::LocalFileName),
                          Field("ServerURL", &CResultResourceServer::ServerURL),
                          Field("MaintenanceURL", &CResultResourceServer::MaintenanceURL),
                          Field("RemainMaintenanceSec", &CResultResourceServer::RemainMaintenanceSec)};
    }
};

}  // namespace VRAX::Engine::NetworkCommon
