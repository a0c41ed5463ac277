#pragma once
// The contents handler of the bulk id. The network client unpacks bulk messages itself; this handler
// exists so that the bulk id has a message type to decode into, and does nothing.

#include <memory>
#include <vector>

#include "net/engine/CPData_NotifyMessages.h"
#include "net/engine/CProtocolAssembly.h"
#include "net/engine/IProtocolHandler.h"

namespace VRAX::Engine::NetworkCommon {

class CBulkProtocolMethod : public IContentsProtocolHandler {
public:
    static std::vector<CMethodInfo> ProtocolMethods();

private:
    void OnNotifyMessages(std::unique_ptr<CPData_NotifyMessages> message);
};

}  // namespace VRAX::Engine::NetworkCommon
