#pragma once
// A WebSocket link to one game server. On top of CMessageProcessor's reliability it runs the key and
// session handshake, reconnects into the same session after a drop, pings to estimate the server's
// clock, and tells its owner through callbacks about joins, drops, rejections, failures and messages.
//
// Threads: socket callbacks and the socket's two timers (pings, receipt confirmations) run on the socket
// thread; the callbacks do no more than ask for state changes, queue what arrived and answer pongs. The
// main thread's Update, once a frame, applies the state changes, sends, delivers and checks deadlines.
// All handlers except ExceptionHandler run there, inside Update, holding no lock. Every write reaches
// the socket through its single write queue. With a socket on the caller's I/O loop (the settings'
// Loop) there is no socket thread: the loop and Update run on the caller's thread.
//
// Where the connection rules leave room for harm, this client
// - keeps a requested Rejected, Closing or Closed from being overwritten by a later loss, so a
//   rejection that the server follows with a close is still reported as a rejection;
// - disposes every old socket and ignores the callbacks of sockets it has replaced;
// - gives every connection attempt a time-out;
// - clamps the handshake's values (ping interval at least 1 s, a budget of no less than 0 s, a bulk
//   limit of at least 1 KiB);
// - on a resume, moves every parked message, 20 at a time, instead of the first 20 only;
// - when a reconnection is answered with a new session, drops the old session's sequence state,
//   unconfirmed, parked and waiting messages before JoinServerHandler, so the new session's frames
//   start again at 1 on both sides;
// - never sends an empty bulk message, and bounds its receive buffer by a window ahead of the last
//   delivered number (frames beyond it are not confirmed, so the server sends them again).

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/engine/C2SSystemProtocolData.h"
#include "net/engine/CCryptographicKey.h"
#include "net/engine/CMessage.h"
#include "net/engine/CMessageProcessor.h"
#include "net/engine/CProtocolAssembly.h"
#include "net/engine/CProtocolMethodManager.h"
#include "net/engine/CSampling.h"
#include "net/engine/CWebSocket.h"
#include "net/engine/ENetClientState.h"
#include "net/engine/INetClient.h"
#include "net/engine/IProtocolHandler.h"
#include "net/engine/NetClock.h"
#include "net/engine/S2CSystemProtocolData.h"

namespace VRAX::Engine::NetClient {

using NetworkCommon::CMessage;
using NetworkCommon::DateTime;
using NetworkCommon::ECryptographicKeySize;
using NetworkCommon::EPeerID;
using NetworkCommon::EProtocolID;
using NetworkCommon::ERejectReason;
using NetworkCommon::IMessage;
using NetworkCommon::INetClock;
using NetworkCommon::IProtocolData;
using NetworkCommon::MessagePtr;

class CNetClient : public INetClient,
                   public NetworkCommon::CMessageProcessor,
                   public NetworkCommon::ISystemProtocolHandler {
public:
    /// Game messages sent per frame when bulk packing is off.
    static constexpr int MaxSendPerFrame = 20;
    static constexpr std::int32_t DefaultMaxProtocolLength = 8192;
    static constexpr std::int64_t AuthTimeOutMs = 5000;
    static constexpr std::int64_t ReConnectIntervalMs = 2000;
    static constexpr std::int64_t ConfirmIntervalMs = 200;

    /// `registry` is the client's protocol registry (the game module's handlers and this class's).
    CNetClient(std::shared_ptr<const NetworkCommon::CProtocolMethodManager> registry, bool enablePingTimer,
               bool enableRecvedProtocolNoticeTimer, ECryptographicKeySize keySize,
               const INetClock& clock = INetClock::System(),
               NetworkCommon::CWebSocketSettings socketSettings = {});
    ~CNetClient() override;

    /// The handler methods of the system ids, for the protocol registry.
    static std::vector<NetworkCommon::CMethodInfo> ProtocolMethods();

    // The handlers of INetClient are set by the owner before Connect.

    [[nodiscard]] EPeerID PeerID() const noexcept override { return m_PeerID.load(); }
    [[nodiscard]] const std::string& SessionID() const noexcept override { return m_SessionID; }
    [[nodiscard]] std::string RemoteIP() const override;
    [[nodiscard]] int RemotePort() const override;
    [[nodiscard]] ENetClientState State() const noexcept override { return m_State.load(); }
    [[nodiscard]] std::int32_t LastLatencyMs() const noexcept override { return m_LatencySample.LastValue(); }
    /// The trimmed average of the round trips; stores the spread for LatencyStddevMs.
    [[nodiscard]] std::int32_t AvgLatencyMs() override;
    [[nodiscard]] std::int32_t LatencyStddevMs() const noexcept override { return m_LatencyStddevMs.load(); }
    [[nodiscard]] std::int32_t PingIntervalSec() const noexcept override { return m_PingIntervalSec.load(); }
    [[nodiscard]] bool EnablePingTimer() const noexcept override { return m_EnablePingTimer; }
    [[nodiscard]] DateTime LastSendPingTime() const noexcept override {
        return DateTime{m_LastSendPingTime.load()};
    }
    /// The estimated server time: the last synchronised server time plus the time elapsed since.
    [[nodiscard]] DateTime ServerTime() const override;
    [[nodiscard]] bool EnableBulkSend() const noexcept override { return m_EnableBulkSend.load(); }
    [[nodiscard]] std::int32_t MaxProtocolLength() const noexcept override {
        return m_MaxProtocolLength.load();
    }
    /// The agreed shared key; empty before a key pair exists or before the first handshake.
    [[nodiscard]] std::vector<std::uint8_t> CryptoSharedKey() const override;
    [[nodiscard]] const std::string& CountryCode() const noexcept override { return m_CountryCode; }
    [[nodiscard]] ERejectReason RejectReason() const noexcept { return m_RejectReason; }
    [[nodiscard]] const std::string& DetailRejectReason() const noexcept { return m_DetailRejectReason; }
    [[nodiscard]] std::int32_t TimeOutReConnectSec() const noexcept { return m_TimeOutReConnectSec.load(); }

    /// Prepares a socket for `uri` (ws:// or wss://) and requests FirstConnecting; the socket opens at
    /// the next Update. An address that cannot be read goes to ExceptionHandler.
    void Connect(const std::string& uri) override;
    /// The per-frame step (main thread).
    void Update() override;
    /// In Connected, requests ReConnecting without passing through Offline.
    void ForcedReConnect() override;
    /// Nothing in Closing or Closed; otherwise the close step now (immediately) or at the next frame.
    void Close(bool isImmediately) override;
    void SendPing() override;
    void NotifyRecvedProtocolInfos() override;
    /// A game message is queued for the send step; a system message is written at once.
    void SendProtocol(const IProtocolData& protocolData) override;
    void SendProtocol(EProtocolID protocolID) override;
    /// Queues every present entry for the send step, in order. With bulk packing on, the game
    /// messages among them are packed into bulk messages of at most MaxProtocolLength bytes (a group
    /// of one travels by itself); the rest are queued as they are. When one message cannot be built,
    /// the failure goes to ExceptionHandler and none of the list is queued.
    void SendProtocol(std::span<const IProtocolData* const> protocolDatas);

    /// Messages waiting for the send step (tests and the facade's diagnostics).
    [[nodiscard]] std::size_t WaitingSendMessageCount() const;
    /// Takes these bytes as if the current socket had received them (fuzzers and tests); the next
    /// Update handles them.
    void InjectReceivedData(std::vector<std::uint8_t> data) {
        OnDataReceived(m_SocketGeneration, std::move(data));
    }

private:
    enum class ESocketEvent { Opened, Closed };

    void OnAuthAck(std::unique_ptr<NetworkCommon::S2CSystemProtocolData::CAuthAck> message);
    void OnNotifyRecvedProtocolInfos(
        std::unique_ptr<NetworkCommon::S2CSystemProtocolData::CNotifyRecvedProtocolInfos> message);
    void OnNotifyPong(std::unique_ptr<NetworkCommon::S2CSystemProtocolData::CNotifyPongInfo> message);
    void OnNotifyReject(std::unique_ptr<NetworkCommon::S2CSystemProtocolData::CNotifyReject> message);

    void InitNetClient(const std::string& uri);
    void DisposeSocket();
    void SetState(ENetClientState state);
    void UpdateState();
    void EnterState(ENetClientState state, ENetClientState previous);
    void UpdateSend();
    void UpdateRecv();
    void Deliver(const IMessage& message);
    void SendBulk(std::vector<std::vector<std::uint8_t>>& packed);
    [[nodiscard]] static MessagePtr MakeBulk(std::vector<std::vector<std::uint8_t>>& packed);
    void SendMessage(const MessagePtr& message);
    void AddWaitingSendMessage(std::vector<MessagePtr> messages);
    void ReConnect();
    void CloseImpl();
    void ResetLatency();
    void StartTimers();
    void DisposeTimers();

    void OnOpened(std::uint64_t generation);
    void OnClosed(std::uint64_t generation);
    void OnDataReceived(std::uint64_t generation, std::vector<std::uint8_t>&& data);
    void OnError(std::uint64_t generation, const std::exception& failure);

    void Exception(const std::exception& failure) const;
    void Information(const std::string& message) const;
    [[nodiscard]] DateTime Now() const { return Clock().UtcNow(); }

    NetworkCommon::CWebSocketSettings m_SocketSettings;
    const bool m_EnablePingTimer;
    const bool m_EnableRecvedProtocolNoticeTimer;
    const ECryptographicKeySize m_KeySize;

    // The socket is replaced on the main thread and read by the timer threads.
    mutable std::mutex m_SocketLock;
    std::shared_ptr<NetworkCommon::CWebSocket> m_WebSocket;
    std::atomic<std::uint64_t> m_SocketGeneration{0};
    std::optional<NetworkCommon::CWebSocketAddress> m_Address;
    std::string m_Uri;

    std::atomic<EPeerID> m_PeerID{EPeerID::None};
    std::string m_SessionID;

    // Deadlines as wire ticks, 0 when unset; the next attempt time is also written by the socket thread.
    std::int64_t m_TimeoutAuthTime = 0;
    std::atomic<std::int64_t> m_NextReConnectTime{0};
    std::int64_t m_TimeOutReConnectTime = 0;

    std::atomic<ENetClientState> m_State{ENetClientState::None};
    mutable std::mutex m_StateLock;
    ENetClientState m_NextState = ENetClientState::None;
    // Set when the socket delivered a rejection; a close that follows it then requests nothing.
    std::atomic<bool> m_RejectReceived{false};
    // Set by FirstConnect when the handshake resumes a session after ReConnecting.
    bool m_IsReConnectHandshake = false;

    std::unique_ptr<NetworkCommon::CCryptographicKey> m_CryptoKey;

    mutable std::mutex m_WaitingSendLock;
    std::deque<MessagePtr> m_QueueWaitingSendMessage;
    std::mutex m_WaitingRecvLock;
    std::vector<MessagePtr> m_QueueWaitingRecvMessage;

    std::atomic<std::int32_t> m_TimeOutReConnectSec{0};
    std::atomic<std::int32_t> m_PingIntervalSec{0};
    bool m_IsUtcServerTime = false;
    static constexpr std::size_t kPingTimer = 0;
    static constexpr std::size_t kRecvedProtocolNoticeTimer = 1;

    std::atomic<std::int64_t> m_LastSendPingTime{DateTime::MinTicks};
    NetworkCommon::CSampling m_LatencySample;
    std::atomic<std::int32_t> m_LatencyStddevMs{0};
    std::atomic<std::int64_t> m_LastServerTime{0};
    std::atomic<std::int64_t> m_UpdateServerTime{0};

    std::string m_CountryCode;
    std::atomic<bool> m_EnableBulkSend{false};
    std::atomic<std::int32_t> m_MaxProtocolLength{DefaultMaxProtocolLength};
    ERejectReason m_RejectReason = ERejectReason::None;
    std::string m_DetailRejectReason;
};

}  // namespace VRAX::Engine::NetClient
