#pragma once
// The bulk message: whole encoded frames packed into one numbered frame, compressed from 10000 bytes.

#include <cstdint>
#include <string_view>
#include <tuple>
#include <vector>

#include "net/engine/Array.h"
#include "net/engine/BulkProtocol.h"
#include "net/engine/CPreparedField.h"
#include "net/engine/CProtocolData.h"

namespace VRAX::Engine::NetworkCommon {

struct CPData_NotifyMessages : CProtocolDataOf<CPData_NotifyMessages> {
    static constexpr std::string_view FullName = "VRAX.Engine.NetworkCommon.CPData_NotifyMessages";
    static constexpr ProtocolDataAttribute ProtocolData{BulkProtocol::NotifyMessages, false, 10000};

    std::vector<Array<uint8_t>> Datas;

    static constexpr auto Fields() { return std::tuple{Field("Datas", &CPData_NotifyMessages::Datas)}; }
};

}  // namespace VRAX::Engine::NetworkCommon
