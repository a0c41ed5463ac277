/*
 * Holds the field names of the resource-server JSON documents as compile-time constants, so code
 * that names a key shares one spelling.
 */
#pragma once

#include <string_view>

namespace VRAX::Engine::NetworkCommon {

// Key texts of the resource-server family of JSON documents. The check itself writes and reads the
// field names of CResourceRequestInfo and CResultResourceServer, which differ in places
// ("IsRecommendUpdate", not RecommendUpdate).
struct CJsonKey {
    // JSON names are matched by exact text, so the letter case here is part of the format: "MSG"
    // and "Msg" would be two different fields. The views point at string literals, which live as
    // long as the program, so a copy of one can be kept anywhere. Being static constexpr members
    // they are implicitly inline, and the header can be included in many source files without a
    // separate definition.
    static constexpr std::string_view ErrorCode = "ErrorCode";
    static constexpr std::string_view MSG = "MSG";
    static constexpr std::string_view BuildVersion = "BuildVersion";
    static constexpr std::string_view StoreType = "StoreType";
    static constexpr std::string_view ResourceVersion = "ResourceVersion";
    static constexpr std::string_view RefsFileName = "RefsFileName";
    static constexpr std::string_view AvFileName = "AvFileName";
    static constexpr std::string_view LocalFileName = "LocalFileName";
    static constexpr std::string_view BaseAssetURL = "BaseAssetURL";
    static constexpr std::string_view ServerGroupType = "ServerGroupType";
    static constexpr std::string_view ServerURL = "ServerURL";
    static constexpr std::string_view ServerIP = "ServerIP";
    static constexpr std::string_view ServerPort = "ServerPort";
    static constexpr std::string_view ThresholdUserCnt = "ThresholdUserCnt";
    static constexpr std::string_view EnableDomain = "EnableDomain";
    static constexpr std::string_view ConnectInfos = "ConnectInfos";
    static constexpr std::string_view UserCnt = "UserCnt";
    static constexpr std::string_view MarketURL = "MarketURL";
    static constexpr std::string_view RecommendUpdate = "RecommendUpdate";
    static constexpr std::string_view MaintenanceURL = "MaintenanceURL";
    static constexpr std::string_view RemainMaintenanceSec = "RemainMaintenanceSec";
};

}  // namespace VRAX::Engine::NetworkCommon
