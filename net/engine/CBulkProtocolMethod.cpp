/*
 * Ties the bulk id to a handler that takes ownership of the decoded message and lets it be
 * destroyed unread.
 */
#include "net/engine/CBulkProtocolMethod.h"

namespace VRAX::Engine::NetworkCommon {

std::vector<CMethodInfo> CBulkProtocolMethod::ProtocolMethods() {
    return {ProtocolMethod(BulkProtocol::NotifyMessages, "_OnNotifyMessages",
                           &CBulkProtocolMethod::OnNotifyMessages)};
}

void CBulkProtocolMethod::OnNotifyMessages(std::unique_ptr<CPData_NotifyMessages>) {}

}  // namespace VRAX::Engine::NetworkCommon
