#pragma once
// What a game-server connection offers its owner: its identity and latency figures, the callbacks it
// reports through, and the operations that drive it. CNetClient is the connection; owners and tests
// may hold it through this interface.
//
// The callbacks are fields: reading one gets it, assigning one sets it. They are called on the
// owner's main thread inside Update, except ExceptionHandler, which may run on the socket and timer
// threads.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "net/engine/C2SSystemProtocolData.h"
#include "net/engine/DateTime.h"
#include "net/engine/ENetClientState.h"
#include "net/engine/EProtocolID.h"
#include "net/engine/IMessage.h"
#include "net/engine/IProtocolData.h"

namespace VRAX::Engine::NetClient {

class INetClient {
public:
    virtual ~INetClient() = default;

    [[nodiscard]] virtual NetworkCommon::EPeerID PeerID() const noexcept = 0;
    [[nodiscard]] virtual const std::string& SessionID() const noexcept = 0;
    [[nodiscard]] virtual std::string RemoteIP() const = 0;
    [[nodiscard]] virtual int RemotePort() const = 0;
    [[nodiscard]] virtual ENetClientState State() const noexcept = 0;
    [[nodiscard]] virtual std::int32_t LastLatencyMs() const noexcept = 0;
    [[nodiscard]] virtual std::int32_t AvgLatencyMs() = 0;
    [[nodiscard]] virtual std::int32_t LatencyStddevMs() const noexcept = 0;
    [[nodiscard]] virtual std::int32_t PingIntervalSec() const noexcept = 0;
    [[nodiscard]] virtual bool EnablePingTimer() const noexcept = 0;
    [[nodiscard]] virtual NetworkCommon::DateTime LastSendPingTime() const noexcept = 0;
    [[nodiscard]] virtual NetworkCommon::DateTime ServerTime() const = 0;
    [[nodiscard]] virtual bool EnableBulkSend() const noexcept = 0;
    [[nodiscard]] virtual std::int32_t MaxProtocolLength() const noexcept = 0;
    [[nodiscard]] virtual std::vector<std::uint8_t> CryptoSharedKey() const = 0;
    [[nodiscard]] virtual const std::string& CountryCode() const noexcept = 0;

    std::function<void()> JoinServerHandler;
    std::function<void()> LeaveServerHandler;
    std::function<void()> RejectServerHandler;
    std::function<void(const NetworkCommon::IMessage&)> RecvMessageHandler;
    std::function<void()> OfflineServerHandler;
    std::function<void()> OnlineServerHandler;
    std::function<void(const std::exception&)> ExceptionHandler;
    std::function<void(const std::string&)> InformationHandler;
    std::function<void(const std::string&)> DebugHandler;

    virtual void Connect(const std::string& uri) = 0;
    virtual void Update() = 0;
    virtual void ForcedReConnect() = 0;
    virtual void Close(bool isImmediately) = 0;
    virtual void SendPing() = 0;
    virtual void NotifyRecvedProtocolInfos() = 0;
    virtual void SendProtocol(const NetworkCommon::IProtocolData& protocolData) = 0;
    virtual void SendProtocol(NetworkCommon::EProtocolID protocolID) = 0;
};

}  // namespace VRAX::Engine::NetClient
