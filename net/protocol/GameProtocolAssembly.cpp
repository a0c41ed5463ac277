/*
 * Builds the list for the protocol registry: both id definers first, then requests and server
 * messages in the order of their tuples.
 */
#include "net/protocol/GameProtocolAssembly.h"

namespace Osvek::NetworkCommon {

using VRAX::Engine::NetworkCommon::CProtocolClass;

namespace {
// The pointer is never read; it only lets T be deduced, and the fold appends left to right.
template <class... T>
void AddMessages(std::vector<CProtocolClass>& classes, std::tuple<T...>*) {
    (classes.push_back(CProtocolClass::Message<T>()), ...);
}
}  // namespace

std::vector<CProtocolClass> GameProtocolClasses() {
    std::vector<CProtocolClass> classes;
    classes.push_back(CProtocolClass::Definer<C2GSProtocol>());
    classes.push_back(CProtocolClass::Definer<GS2CProtocol>());
    AddMessages(classes, static_cast<C2GSMessageTypes*>(nullptr));
    AddMessages(classes, static_cast<GS2CMessageTypes*>(nullptr));
    return classes;
}

}  // namespace Osvek::NetworkCommon
