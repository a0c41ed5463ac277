#include "net/engine/NetworkEngineAssembly.h"

#include "net/engine/BulkProtocol.h"
#include "net/engine/C2SSystemProtocol.h"
#include "net/engine/CBulkProtocolMethod.h"
#include "net/engine/CPData_NotifyMessages.h"
#include "net/engine/S2CSystemProtocol.h"

namespace VRAX::Engine::NetworkCommon {

const CProtocolAssembly& NetworkEngineAssembly() {
    static const CProtocolAssembly assembly{
        "VRAX.Engine.NetworkCommon",
        {
            CProtocolClass::Definer<C2SSystemProtocol>(),
            CProtocolClass::Definer<S2CSystemProtocol>(),
            CProtocolClass::Definer<BulkProtocol>(),
            CProtocolClass::Message<CPData_NotifyMessages>(),
            CProtocolClass::ContentsHandler<CBulkProtocolMethod>("CBulkProtocolMethod"),
        },
        {},
    };
    return assembly;
}

}  // namespace VRAX::Engine::NetworkCommon
