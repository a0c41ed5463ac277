/*
 * Builds the engine's own protocol table once and hands out the same object to every caller. The
 * entries name types from the included headers, so a new engine message or handler needs both its
 * include and its entry here.
 */
#include "net/engine/NetworkEngineAssembly.h"

#include "net/engine/BulkProtocol.h"
#include "net/engine/C2SSystemProtocol.h"
#include "net/engine/C2SSystemProtocolData.h"
#include "net/engine/CBulkProtocolMethod.h"
#include "net/engine/CNetClient.h"
#include "net/engine/CPData_NotifyMessages.h"
#include "net/engine/S2CSystemProtocol.h"
#include "net/engine/S2CSystemProtocolData.h"

namespace VRAX::Engine::NetworkCommon {

const CProtocolAssembly& NetworkEngineAssembly() {
    // A function-local static is built on the first call, even when several threads arrive
    // together, so it does not depend on the initialization order of globals in other source
    // files. The returned reference stays valid until static objects are destroyed at exit.
    static const CProtocolAssembly assembly{
        "VRAX.Engine.NetworkCommon",
        {
            CProtocolClass::Definer<C2SSystemProtocol>(),
            CProtocolClass::Definer<S2CSystemProtocol>(),
            CProtocolClass::Definer<BulkProtocol>(),
            CProtocolClass::Message<C2SSystemProtocolData::CAuthReq>(),
            CProtocolClass::Message<C2SSystemProtocolData::CNotifyRecvedProtocolInfos>(),
            CProtocolClass::Message<C2SSystemProtocolData::CNotifyPingInfo>(),
            CProtocolClass::Message<S2CSystemProtocolData::CAuthAck>(),
            CProtocolClass::Message<S2CSystemProtocolData::CNotifyRecvedProtocolInfos>(),
            CProtocolClass::Message<S2CSystemProtocolData::CNotifyPongInfo>(),
            CProtocolClass::Message<S2CSystemProtocolData::CNotifyReject>(),
            CProtocolClass::Message<CPData_NotifyMessages>(),
            CProtocolClass::SystemHandler<NetClient::CNetClient>("CNetClient"),
            CProtocolClass::ContentsHandler<CBulkProtocolMethod>("CBulkProtocolMethod"),
        },
        {},
    };
    return assembly;
}

}  // namespace VRAX::Engine::NetworkCommon
