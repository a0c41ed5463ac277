/*
 * Describes a group's machines as two plain records, the inner one being the element type of the
 * outer one's list. Each has a Fields() table that ties a JSON name to a member, so generic code
 * can walk the record without knowing its type.
 */
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "net/engine/CPreparedField.h"
#include "net/engine/EServerGroupType.h"

namespace VRAX::Engine::NetworkCommon {

// The game-server machines of a server group with their load, in the resource server's JSON family.
// The client declares it but never reads one.
struct CServerConnectRefreshInfo {
    struct CConnectInfo {
        std::int32_t MachineID = 0;
        std::string ServerIP;
        std::int32_t ServerPort = 0;
        std::string BuildVersion;
        std::int32_t UserCnt = 0;

        // The quoted names are independent of the C++ names: renaming a member alone leaves the
        // JSON unchanged, and a new member stays out of it until it is listed here.
        static constexpr auto Fields() {
            return std::tuple{
                Field("MachineID", &CConnectInfo::MachineID), Field("ServerIP", &CConnectInfo::ServerIP),
                Field("ServerPort", &CConnectInfo::ServerPort),
                Field("BuildVersion", &CConnectInfo::BuildVersion), Field("UserCnt", &CConnectInfo::UserCnt)};
        }
    };

    EServerGroupType ServerGroupType = EServerGroupType::None;
    std::int32_t ThreshouldUserCnt = 0;
    std::vector<CConnectInfo> ConnectInfos;

    static constexpr auto Fields() {
        // The quoted spelling is the JSON key itself, so both sides must use exactly these
        // letters.
        return std::tuple{Field("ServerGroupType", &CServerConnectRefreshInfo::ServerGroupType),
                          Field("ThreshouldUserCnt", &CServerConnectRefreshInfo::ThreshouldUserCnt),
                          Field("ConnectInfos", &CServerConnectRefreshInfo::ConnectInfos)};
    }
};

}  // namespace VRAX::Engine::NetworkCommon
