#pragma once
// Marker interfaces of the classes whose methods handle received messages: the network client handles
// the system ids, the game-server facade (and the bulk handler) the contents ids.

namespace VRAX::Engine::NetworkCommon {

class IProtocolHandler {
public:
    virtual ~IProtocolHandler() = default;

protected:
    IProtocolHandler() = default;
    IProtocolHandler(const IProtocolHandler&) = default;
    IProtocolHandler& operator=(const IProtocolHandler&) = default;
};

class ISystemProtocolHandler : public IProtocolHandler {};

class IContentsProtocolHandler : public IProtocolHandler {};

}  // namespace VRAX::Engine::NetworkCommon
