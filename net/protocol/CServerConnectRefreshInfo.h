#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

        template <class Self, class V>
        static void VisitFields(Self& self, V&& visit) {
            visit("MachineID", self.MachineID);
            visit("ServerIP", self.ServerIP);
            visit("ServerPort", self.ServerPort);
            visit("BuildVersion", self.BuildVersion);
            visit("UserCnt", self.UserCnt);
        }
    };

    EServerGroupType ServerGroupType = EServerGroupType::None;
    std::int32_t ThreshouldUserCnt = 0;
    std::vector<CConnectInfo> ConnectInfos;

    template <class Self, class V>
    static void VisitFields(Self& self, V&& visit) {
        visit("ServerGroupType", self.ServerGroupType);
        visit("ThreshouldUserCnt", self.ThreshouldUserCnt);
        visit("ConnectInfos", self.ConnectInfos);
    }
};

}  // namespace VRAX::Engine::NetworkCommon
