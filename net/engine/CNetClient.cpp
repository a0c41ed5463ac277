/*
 * Runs the client end of a connection as a state machine that its owner advances by calling Update
 * regularly. Socket callbacks and public calls mostly leave requested states and queued messages
 * behind; Update applies the request, sends what is waiting, handles what has arrived and then
 * checks the deadlines. Connect leads through the auth request to OnAuthAck, after which
 * application messages flow; a lost line goes through Offline and ReConnecting and tries to resume
 * the same session. Received system messages bypass the ordering that application messages go
 * through. Numbering, resends and ordering come from the CMessageProcessor base.
 */
#include "net/engine/CNetClient.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "net/engine/BulkProtocol.h"
#include "net/engine/CExtensionMethod.h"
#include "net/engine/CPData_NotifyMessages.h"
#include "net/engine/CProtocolMethod.h"
#include "net/engine/CProtocolMethodManager.h"
#include "net/engine/TypeInfo.h"

namespace VRAX::Engine::NetClient {

namespace NC = NetworkCommon;
using NC::AddMilliseconds;
using NC::BulkProtocol;
using NC::ProtocolMethod;

namespace {

// How much a requested state outranks others: a rejection is never overwritten by a close, and a
// close never by a loss or a reconnection.
int Rank(ENetClientState state) {
    switch (state) {
        case ENetClientState::Rejected:
            return 3;
        case ENetClientState::Closing:
        case ENetClientState::Closed:
            return 2;
        default:
            return 1;
    }
}

// Zero stands for no deadline, so setting a time to 0 switches its check off.
bool IsDue(std::int64_t deadline, NC::DateTime now) {
    return deadline != 0 && deadline <= now.Ticks;
}

const std::span<const std::uint8_t> NoKey{};

}  // namespace

CNetClient::CNetClient(std::shared_ptr<const NC::CProtocolMethodManager> registry, bool enablePingTimer,
                       bool enableRecvedProtocolNoticeTimer, ECryptographicKeySize keySize,
                       const INetClock& clock, NC::CWebSocketSettings socketSettings)
    : CMessageProcessor(std::move(registry), clock),
      m_SocketSettings(std::move(socketSettings)),
      m_EnablePingTimer(enablePingTimer),
      m_EnableRecvedProtocolNoticeTimer(enableRecvedProtocolNoticeTimer),
      m_KeySize(keySize) {}

// The socket's callbacks and timers hold a raw this, so the socket is disposed before the members
// go away.
CNetClient::~CNetClient() {
    DisposeSocket();
}

std::vector<NC::CMethodInfo> CNetClient::ProtocolMethods() {
    return {
        ProtocolMethod(NC::S2CSystemProtocol::AuthAck, "_OnAuthAck", &CNetClient::OnAuthAck),
        ProtocolMethod(NC::S2CSystemProtocol::NotifyRecvedProtocolInfos, "_OnNotifyRecvedProtocolInfos",
                       &CNetClient::OnNotifyRecvedProtocolInfos),
        ProtocolMethod(NC::S2CSystemProtocol::NotifyPongInfo, "_OnNotifyPong", &CNetClient::OnNotifyPong),
        ProtocolMethod(NC::S2CSystemProtocol::NotifyReject, "_OnNotifyReject", &CNetClient::OnNotifyReject),
    };
}

std::string CNetClient::RemoteIP() const {
    return m_Address ? m_Address->Host : std::string();
}

int CNetClient::RemotePort() const {
    return m_Address ? m_Address->Port : 0;
}

// Also stores the matching standard deviation, so call this before reading LatencyStddevMs.
std::int32_t CNetClient::AvgLatencyMs() {
    std::int32_t stddev = 0;
    const std::int32_t average = m_LatencySample.GetValue(stddev);
    m_LatencyStddevMs = stddev;
    return average;
}

// Carries the last known server time forward by the local time passed since: 250.4 ms later it has
// moved on by 250 ms. A negative difference, as after the local clock was set back, counts as 0.
NC::DateTime CNetClient::ServerTime() const {
    const double elapsed = NC::MillisecondsBetween(NC::DateTime{m_UpdateServerTime.load()}, Now());
    const std::int64_t elapsedMs = std::max<std::int64_t>(0, std::llround(elapsed));
    return AddMilliseconds(NC::DateTime{m_LastServerTime.load()}, elapsedMs);
}

std::vector<std::uint8_t> CNetClient::CryptoSharedKey() const {
    return m_CryptoKey ? m_CryptoKey->SharedKey() : std::vector<std::uint8_t>{};
}

std::size_t CNetClient::WaitingSendMessageCount() const {
    std::lock_guard lock(m_WaitingSendLock);
    return m_QueueWaitingSendMessage.size();
}

// ---- connection ------------------------------------------------------------------------------

void CNetClient::Connect(const std::string& uri) {
    try {
        InitNetClient(uri);
        std::lock_guard lock(m_StateLock);
        m_NextState = ENetClientState::FirstConnecting;  // an explicit connect overrides every request
    } catch (const std::exception& e) {
        Exception(e);
    }
}

void CNetClient::InitNetClient(const std::string& uri) {
    // Parsed first: a bad address throws here and leaves the present connection untouched.
    NC::CWebSocketAddress address = NC::CWebSocketAddress::Parse(uri);
    DisposeSocket();
    m_Address = std::move(address);
    m_Uri = uri;
    // Each callback carries the number of its own socket; a mismatch with the current number tells
    // the handler that the event comes from a socket already replaced.
    const std::uint64_t generation = ++m_SocketGeneration;
    NC::CWebSocket::CCallbacks callbacks;
    callbacks.Opened = [this, generation] { OnOpened(generation); };
    callbacks.Closed = [this, generation] { OnClosed(generation); };
    callbacks.Data = [this, generation](std::vector<std::uint8_t>&& data) {
        OnDataReceived(generation, std::move(data));
    };
    callbacks.Error = [this, generation](const std::exception& failure) { OnError(generation, failure); };
    auto socket = std::make_shared<NC::CWebSocket>(*m_Address, m_SocketSettings, std::move(callbacks));
    {
        std::lock_guard lock(m_SocketLock);
        m_WebSocket = std::move(socket);
    }
    // A reject seen on the former socket would otherwise make OnClosed ignore the loss of this
    // one.
    m_RejectReceived = false;
    ResetLatency();
}

void CNetClient::DisposeSocket() {
    // Detached under the lock but disposed outside it, so threads that need m_SocketLock in the
    // meantime do not have to wait for Dispose.
    std::shared_ptr<NC::CWebSocket> socket;
    {
        std::lock_guard lock(m_SocketLock);
        socket.swap(m_WebSocket);
    }
    ++m_SocketGeneration;  // late callbacks of the old socket are dropped
    if (socket) socket->Dispose();
}

void CNetClient::ResetLatency() {
    // The lowest time keeps the silence check in Update from firing before this connection has
    // sent its first ping.
    m_LastSendPingTime = NC::DateTime::MinTicks;
    m_LatencyStddevMs = 0;
    m_LatencySample.Clear();
}

void CNetClient::SetState(ENetClientState state) {
    std::lock_guard lock(m_StateLock);
    const ENetClientState current = m_State.load();
    // The rank counts only while a request is still waiting. With Rejected pending, a Closing is
    // dropped; once Rejected has been entered, the Closed asked for by CloseImpl goes through.
    if (m_NextState != current && Rank(m_NextState) > Rank(state)) return;
    // Leaving Closed for Closing would run the closing again and call LeaveServerHandler a second
    // time.
    if (state == ENetClientState::Closing &&
        (current == ENetClientState::Closing || current == ENetClientState::Closed))
        return;
    m_NextState = state;
}

// The order matters: requests from other threads are applied before sending, and replies are
// handled before the deadlines are judged, so an auth answer already queued beats a timeout in the
// same call. A state requested after UpdateState has run takes effect in the next call.
void CNetClient::Update() {
    try {
        UpdateState();
        UpdateSend();
        UpdateRecv();
        const NC::DateTime now = Now();
        switch (State()) {
            case ENetClientState::FirstConnect:
                if (IsDue(m_TimeoutAuthTime, now)) SetState(ENetClientState::Closing);
                break;
            case ENetClientState::Connected: {
                // Two ping intervals without news from the server: with an interval of 5 s, a ping
                // sent 10 s or more after the last server time update means the line is taken as
                // lost. The last ping is compared, not the present time, so without sent pings
                // this check does not fire.
                const std::int64_t silence =
                    static_cast<std::int64_t>(PingIntervalSec()) * 2 * NC::TicksPerSecond;
                if (m_LastSendPingTime.load() >= m_UpdateServerTime.load() + silence) {
                    SetState(ENetClientState::Offline);
                    Information("Forced Offline By Ping - LastSendPingTime(" +
                                NC::FormatDateTime(LastSendPingTime()) + ") UpdateServerTime(" +
                                NC::FormatDateTime(NC::DateTime{m_UpdateServerTime.load()}) + ")");
                    break;
                }
                std::vector<MessagePtr> reSend;
                bool isForcedOffline = false;
                EProtocolID exceedProtocolID = EProtocolID::None;
                CheckSendingMessages(reSend, isForcedOffline, exceedProtocolID);
                if (isForcedOffline) {
                    Information("Forced Offline By Exceed ReSendCnt - " +
                                NC::CExtensionMethod::ToName(Registry(), exceedProtocolID));
                    SetState(ENetClientState::Offline);
                } else if (!reSend.empty()) {
                    AddWaitingSendMessage(std::move(reSend));
                }
                break;
            }
            case ENetClientState::ReConnecting:
                if (IsDue(m_TimeOutReConnectTime, now))
                    SetState(ENetClientState::Closing);
                else if (IsDue(m_NextReConnectTime.load(), now))
                    ReConnect();
                break;
            default:
                break;
        }
    } catch (const std::exception& e) {
        Exception(e);
    }
}

// Applies at most one change per call; of several requests made since the last call, only the one
// left in m_NextState counts. m_State is set before EnterState because the entry code relies on
// it: SendMessage lets the auth request through only once the state is FirstConnect.
void CNetClient::UpdateState() {
    ENetClientState next;
    {
        std::lock_guard lock(m_StateLock);
        next = m_NextState;
    }
    const ENetClientState previous = m_State.load();
    if (next == previous) return;
    m_State = next;
    EnterState(next, previous);
}

void CNetClient::EnterState(ENetClientState state, ENetClientState previous) {
    const NC::DateTime now = Now();
    switch (state) {
        case ENetClientState::FirstConnecting: {
            m_CryptoKey = std::make_unique<NC::CCryptographicKey>(m_KeySize);
            {
                std::lock_guard lock(m_WaitingSendLock);
                m_QueueWaitingSendMessage.clear();
            }
            {
                std::lock_guard lock(m_WaitingRecvLock);
                m_QueueWaitingRecvMessage.clear();
            }
            Reset();
            // Opened last, so that nothing from the new connection can land in a queue that is
            // still to be cleared.
            std::lock_guard lock(m_SocketLock);
            if (m_WebSocket) m_WebSocket->Open();
            break;
        }
        case ENetClientState::FirstConnect: {
            m_TimeoutAuthTime = AddMilliseconds(now, AuthTimeOutMs).Ticks;
            NC::C2SSystemProtocolData::CAuthReq request;
            if (m_CryptoKey) {
                const std::vector<std::uint8_t> publicKey = m_CryptoKey->PublicKey();
                request.MyPublicKey.assign(publicKey.begin(), publicKey.end());
            }
            request.KeySize = m_KeySize;
            // Remembered until the answer comes: OnAuthAck needs it to tell a first session from a
            // resumption that the server did not grant.
            m_IsReConnectHandshake = previous == ENetClientState::ReConnecting;
            if (m_IsReConnectHandshake) {
                request.PrevPeerID = PeerID();
                request.PrevSessionID = m_SessionID;
            }
            SendProtocol(request);
            break;
        }
        case ENetClientState::Connected:
            m_NextReConnectTime = 0;
            break;
        case ENetClientState::Offline:
            if (OfflineServerHandler) OfflineServerHandler();
            // Resends that failed on the dead line must not count against the next one.
            ResetSendingMessageResendCnt();
            SetState(ENetClientState::ReConnecting);
            break;
        case ENetClientState::ReConnecting:
            m_NextReConnectTime = AddMilliseconds(now, ReConnectIntervalMs).Ticks;
            // Set once per outage: a failed handshake that returns here does not extend the limit.
            // With a limit of 0 seconds the deadline is already due, and Update asks for Closing
            // in the same call.
            if (m_TimeOutReConnectTime == 0)
                m_TimeOutReConnectTime =
                    AddMilliseconds(now, std::int64_t{m_TimeOutReConnectSec} * 1000).Ticks;
            break;
        case ENetClientState::Rejected:
            if (RejectServerHandler) RejectServerHandler();
            CloseImpl();
            break;
        case ENetClientState::Closing:
            CloseImpl();
            break;
        case ENetClientState::Closed:
            m_PeerID = EPeerID::None;
            m_SessionID.clear();
            Reset();
            // Called last: the old session is already cleared, so a Connect made from the handler
            // is not undone here.
            if (LeaveServerHandler) LeaveServerHandler();
            break;
        default:
            break;
    }
}

void CNetClient::ReConnect() {
    if (State() != ENetClientState::ReConnecting)
        throw std::runtime_error("Can't ReConnect - Invalid State : " + NC::EnumToString(State()));
    InitNetClient(m_Uri);
    m_NextReConnectTime = AddMilliseconds(Now(), ReConnectIntervalMs).Ticks;
    std::lock_guard lock(m_SocketLock);
    if (m_WebSocket) m_WebSocket->Open();
}

// Skips Offline, so OfflineServerHandler is not called and the resend counts go on. The old socket
// stays until ReConnect replaces it.
void CNetClient::ForcedReConnect() {
    if (State() == ENetClientState::Connected) SetState(ENetClientState::ReConnecting);
}

void CNetClient::Close(bool isImmediately) {
    const ENetClientState state = State();
    if (state == ENetClientState::Closing || state == ENetClientState::Closed) return;
    // Immediate means that the socket is disposed within this call; the Closed state and
    // LeaveServerHandler still wait for the next Update.
    if (isImmediately)
        CloseImpl();
    else
        SetState(ENetClientState::Closing);
}

void CNetClient::CloseImpl() {
    if (State() == ENetClientState::Closed) return;
    m_TimeoutAuthTime = 0;
    m_NextReConnectTime = 0;
    m_TimeOutReConnectTime = 0;
    ResetLatency();
    DisposeSocket();
    DisposeTimers();
    SetState(ENetClientState::Closed);
}

void CNetClient::StartTimers() {
    std::shared_ptr<NC::CWebSocket> socket;
    {
        std::lock_guard lock(m_SocketLock);
        socket = m_WebSocket;
    }
    if (!socket) return;
    if (m_EnablePingTimer) {
        // The ping timer's first tick is due at once, but the handshake is answered inside a frame whose
        // state is still FirstConnect, in which a ping is not sent. That tick is left out rather than
        // raced against the next frame's change to Connected, so the first ping of every connection
        // leaves one interval after the handshake.
        const std::chrono::milliseconds period(std::int64_t{PingIntervalSec()} * 1000);
        socket->StartTimer(kPingTimer, Clock(), period, period, [this] { SendPing(); });
    }
    if (m_EnableRecvedProtocolNoticeTimer) {
        const std::chrono::milliseconds interval(ConfirmIntervalMs);
        socket->StartTimer(kRecvedProtocolNoticeTimer, Clock(), interval, interval,
                           [this] { NotifyRecvedProtocolInfos(); });
    }
}

void CNetClient::DisposeTimers() {
    std::lock_guard lock(m_SocketLock);
    if (!m_WebSocket) return;
    m_WebSocket->StopTimer(kPingTimer);
    m_WebSocket->StopTimer(kRecvedProtocolNoticeTimer);
}

// ---- socket callbacks (socket thread) ---------------------------------------------------------

void CNetClient::OnOpened(std::uint64_t generation) {
    if (generation != m_SocketGeneration) return;
    SetState(ENetClientState::FirstConnect);
}

void CNetClient::OnClosed(std::uint64_t generation) {
    // After a reject the close is expected, and the queued reject message decides the state.
    // Treating it as a loss would start reconnecting to a server that refused.
    if (generation != m_SocketGeneration || m_RejectReceived) return;
    switch (State()) {
        case ENetClientState::ReConnecting:
            m_NextReConnectTime = AddMilliseconds(Now(), ReConnectIntervalMs).Ticks;
            break;
        case ENetClientState::Connected:
            SetState(ENetClientState::Offline);
            break;
        case ENetClientState::FirstConnect:
            // A known peer id means a session existed before, so the connection is tried again; a
            // first connection gives up.
            SetState(PeerID() != EPeerID::None ? ENetClientState::ReConnecting : ENetClientState::Closing);
            break;
        case ENetClientState::Closing:
        case ENetClientState::Closed:
            break;
        default:
            SetState(ENetClientState::Closing);
            break;
    }
}

void CNetClient::OnDataReceived(std::uint64_t generation, std::vector<std::uint8_t>&& data) {
    if (generation != m_SocketGeneration || data.empty()) return;
    try {
        auto message = std::make_shared<CMessage>(std::move(data));
        const EProtocolID id = message->ProtocolID();
        // Handled here on the socket thread, since waiting for the next Update would be counted as
        // network latency.
        if (id == NC::S2CSystemProtocol::NotifyPongInfo) {
            const NC::CProtocolMethod* method = Registry().FindProtocolMethod(id);
            if (method == nullptr)
                throw std::runtime_error("Invalid Protocol : " + std::to_string(NC::ToInt(id)));
            method->Invoke(this, message.get(), Registry(), NoKey);
            return;
        }
        if (id == NC::S2CSystemProtocol::NotifyReject) m_RejectReceived = true;
        const bool numbered = !Registry().IsUnReSendableProtocol(id);
        // Checked before queueing, so a refused message is not confirmed. An accepted one still
        // fits when UpdateRecv gets to it, because ordinary handling only raises the last handled
        // number.
        if (numbered && !IsWithinReceiveWindow(message->SequenceNum())) return;
        const std::int64_t sequenceNum = message->SequenceNum();
        {
            std::lock_guard lock(m_WaitingRecvLock);
            m_QueueWaitingRecvMessage.push_back(std::move(message));
        }
        // Confirmed only once it is queued. A duplicate is confirmed again, as the earlier
        // confirmation may have been lost.
        if (numbered) AddRecvedProtocolSequenceNum(sequenceNum);
    } catch (const std::exception& e) {
        Exception(e);
    }
}

void CNetClient::OnError(std::uint64_t generation, const std::exception& failure) {
    if (generation != m_SocketGeneration) return;
    Exception(failure);
}

// ---- send path -------------------------------------------------------------------------------

void CNetClient::SendProtocol(const IProtocolData& protocolData) {
    try {
        auto message = std::make_shared<CMessage>();
        // System messages go to SendMessage at once on the calling thread; the rest wait for
        // UpdateSend.
        const bool isSystem = NC::IsSystemProtocolID(protocolData.ProtocolID());
        if (isSystem) {
            message->FromProtocolData(&protocolData, NoKey);
            SendMessage(message);
        } else {
            const std::vector<std::uint8_t> key = CryptoSharedKey();
            message->FromProtocolData(&protocolData, key);
            AddWaitingSendMessage({message});
        }
    } catch (const std::exception& e) {
        Exception(e);
    }
}

void CNetClient::SendProtocol(EProtocolID protocolID) {
    try {
        auto message = std::make_shared<CMessage>(protocolID);
        if (NC::IsSystemProtocolID(protocolID))
            SendMessage(message);
        else
            AddWaitingSendMessage({message});
    } catch (const std::exception& e) {
        Exception(e);
    }
}

// Builds the messages and, when bulk sending is on, packs them up to the length limit before
// queueing the result as one block. With a limit of 1024 and sizes 400, 500 and 300, the first two
// share a bulk and the third is queued as itself, since 1200 would be too long.
void CNetClient::SendProtocol(std::span<const IProtocolData* const> protocolDatas) {
    try {
        const std::vector<std::uint8_t> key = CryptoSharedKey();
        const bool packing = EnableBulkSend();
        const std::int64_t limit = MaxProtocolLength();
        std::vector<MessagePtr> queued;
        // The packed group's first message, kept whole so that a group of one is queued as itself.
        MessagePtr single;
        std::vector<std::vector<std::uint8_t>> packed;
        std::int64_t packedLength = 0;
        const auto flush = [&] {
            if (packed.size() == 1)
                queued.push_back(std::move(single));
            else if (!packed.empty())
                queued.push_back(MakeBulk(packed));
            single.reset();
            packed.clear();
            packedLength = 0;
        };
        for (const IProtocolData* data : protocolDatas) {
            if (!data) continue;
            auto message = std::make_shared<CMessage>();
            const EProtocolID id = data->ProtocolID();
            message->FromProtocolData(data, NC::IsSystemProtocolID(id) ? NoKey : key);
            // Left unpacked: unpacking as done in Deliver goes one level deep and does not
            // dispatch system messages.
            if (!packing || NC::IsSystemProtocolID(id) || id == BulkProtocol::NotifyMessages) {
                queued.push_back(std::move(message));
                continue;
            }
            // The limit is tested before adding, and not for an empty group, so one message longer
            // than the limit still goes out on its own.
            if (!packed.empty() && packedLength + message->Size() > limit) flush();
            if (packed.empty()) single = message;
            packed.push_back(message->ToArray());
            packedLength += message->Size();
        }
        flush();
        AddWaitingSendMessage(std::move(queued));
    } catch (const std::exception& e) {
        Exception(e);
    }
}

void CNetClient::AddWaitingSendMessage(std::vector<MessagePtr> messages) {
    if (messages.empty()) return;
    std::lock_guard lock(m_WaitingSendLock);
    for (MessagePtr& message : messages)
        m_QueueWaitingSendMessage.push_back(std::move(message));
}

void CNetClient::SendMessage(const MessagePtr& message) {
    if (!message) return;
    const ENetClientState state = State();
    if (state == ENetClientState::FirstConnect || state == ENetClientState::Connected) {
        // Number 0 marks a message not sent before; a resend keeps its number and its entry. The
        // entry is made before the socket is looked up, so a numbered message that finds no socket
        // is still in the sending list.
        if (message->SequenceNum() == 0) AddSendingMessage(message);
        std::shared_ptr<NC::CWebSocket> socket;
        {
            std::lock_guard lock(m_SocketLock);
            socket = m_WebSocket;
        }
        if (!socket) return;
        // A frame is not changed once it has been sent (a resend carries the very bytes of the first
        // send), so the socket writes the frame's own bytes.
        if (const auto* frame = dynamic_cast<const CMessage*>(message.get()))
            socket->Send(message, frame->Wire());
        else
            socket->Send(message->ToArray());
    } else if (state == ENetClientState::Offline || state == ENetClientState::ReConnecting) {
        // Parked until OnAuthAck puts it back into the waiting queue of a resumed session. In the
        // remaining states the message is dropped.
        AddPendingSendMessage(message);
    }
}

// Moves the frames out and leaves packed empty. The inner frames keep whatever key they were built
// with; the wrapper adds none.
MessagePtr CNetClient::MakeBulk(std::vector<std::vector<std::uint8_t>>& packed) {
    NC::CPData_NotifyMessages bulk;
    bulk.Datas.reserve(packed.size());
    for (std::vector<std::uint8_t>& frame : packed)
        bulk.Datas.emplace_back(std::move(frame));
    packed.clear();
    auto message = std::make_shared<CMessage>();
    message->FromProtocolData(&bulk, NoKey);
    return message;
}

void CNetClient::SendBulk(std::vector<std::vector<std::uint8_t>>& packed) {
    if (packed.empty()) return;
    SendMessage(MakeBulk(packed));
}

void CNetClient::UpdateSend() {
    // In other states the messages stay queued, so what an application sends during an outage
    // waits here for the resumed line.
    if (State() != ENetClientState::Connected) return;
    // Held for the whole run. SendMessage takes other locks, but nothing called from here may
    // queue through AddWaitingSendMessage, which needs this one.
    std::lock_guard lock(m_WaitingSendLock);
    if (!EnableBulkSend()) {
        for (int sent = 0; sent < MaxSendPerFrame && !m_QueueWaitingSendMessage.empty();) {
            MessagePtr message = std::move(m_QueueWaitingSendMessage.front());
            m_QueueWaitingSendMessage.pop_front();
            if (!message) continue;
            SendMessage(message);
            ++sent;
        }
        return;
    }
    const std::int64_t limit = MaxProtocolLength();
    std::vector<std::vector<std::uint8_t>> packed;
    std::int64_t packedLength = 0;
    // With bulk sending the whole queue is emptied in one call; MaxSendPerFrame does not apply.
    while (!m_QueueWaitingSendMessage.empty()) {
        MessagePtr message = std::move(m_QueueWaitingSendMessage.front());
        m_QueueWaitingSendMessage.pop_front();
        if (!message) continue;
        const EProtocolID id = message->ProtocolID();
        // Sent by itself: an unnumbered message is not tied to a numbered bulk, a bulk is not
        // nested, and a message that already has a number must go out under it.
        if (Registry().IsUnReSendableProtocol(id) || id == BulkProtocol::NotifyMessages ||
            message->SequenceNum() != 0) {
            SendMessage(message);
            continue;
        }
        if (!packed.empty() && packedLength + message->Size() > limit) {
            SendBulk(packed);
            packedLength = 0;
        }
        // The last message with nothing to join goes out plain, without a wrapper.
        if (m_QueueWaitingSendMessage.empty() && packed.empty()) {
            SendMessage(message);
            continue;
        }
        // Packed before any number is given. A number, if the registry calls for one, goes to the
        // bulk as a whole in SendMessage, so its content is confirmed and resent together.
        packed.push_back(message->ToArray());
        packedLength += message->Size();
    }
    SendBulk(packed);
}

// ---- receive path ----------------------------------------------------------------------------

void CNetClient::UpdateRecv() {
    std::vector<MessagePtr> batch;
    {
        std::lock_guard lock(m_WaitingRecvLock);
        batch.swap(m_QueueWaitingRecvMessage);
    }
    // Handlers run outside the lock, so the socket thread never waits for a handler.
    for (const MessagePtr& message : batch) {
        if (!message) continue;
        // Inside the loop, so that one failing message does not take the rest of the batch with
        // it.
        try {
            const EProtocolID id = message->ProtocolID();
            if (NC::IsSystemProtocolID(id)) {
                const NC::CProtocolMethod* method = Registry().FindProtocolMethod(id);
                if (method == nullptr)
                    throw std::runtime_error("Invalid Protocol : " + std::to_string(NC::ToInt(id)));
                method->Invoke(this, message.get(), Registry(), NoKey);
                continue;
            }
            // One arrival may release none or several. They have already left the buffer and count
            // as handled, so Deliver catches handler exceptions itself; one that escaped would
            // lose the messages behind it.
            for (const MessagePtr& ready : ProcessableRecvMessages(message))
                Deliver(*ready);
        } catch (const std::exception& e) {
            Exception(e);
        }
    }
}

void CNetClient::Deliver(const IMessage& message) {
    if (message.ProtocolID() != BulkProtocol::NotifyMessages) {
        try {
            if (RecvMessageHandler) RecvMessageHandler(message);
        } catch (const std::exception& e) {
            Exception(e);
        }
        return;
    }
    std::unique_ptr<IProtocolData> data;
    try {
        data = message.ToProtocolData(Registry(), NoKey);
    } catch (const std::exception& e) {
        Exception(e);
        return;
    }
    auto* bulk = dynamic_cast<NC::CPData_NotifyMessages*>(data.get());
    if (bulk == nullptr) return;
    // A list that claims more entries than follow is refused whole, never half delivered.
    if (bulk->IsDataMissing()) {
        Exception(std::runtime_error("bulk message decoded short: refused with its " +
                                     std::to_string(bulk->Datas.size()) + " entries"));
        return;
    }
    // The bulk has already had its turn in the ordering, so its entries go straight to the handler
    // in list order, each with its own catch.
    for (auto& frame : bulk->Datas) {
        if (frame.empty()) continue;
        try {
            const CMessage inner{std::move(frame)};
            if (RecvMessageHandler) RecvMessageHandler(inner);
        } catch (const std::exception& e) {
            Exception(e);
        }
    }
}

// ---- system handlers (main thread, but the pong on the socket thread) --------------------------

void CNetClient::OnAuthAck(std::unique_ptr<NC::S2CSystemProtocolData::CAuthAck> message) {
    // A failed answer changes nothing here; the connection stays in FirstConnect until the auth
    // deadline closes it.
    if (!message || message->ErrorCode != NC::ESystemErrorCode::SUCCESS) return;
    const NC::DateTime now = Now();
    m_PeerID = message->PeerID;
    m_SessionID = message->SessionID;
    m_TimeOutReConnectSec = std::clamp(message->TimeOutReConnectSec, 0, 24 * 3600);
    // At least 1 second, since 0 would make both the ping period and the silence limit in Update
    // zero.
    m_PingIntervalSec = std::clamp(message->PingIntervalSec, 1, 3600);
    m_EnableBulkSend = message->EnableBulkSend;
    m_MaxProtocolLength = std::max<std::int32_t>(1, message->MaxProtocolLength) * 1024;
    m_LastServerTime = message->ServerTime.Ticks;
    m_UpdateServerTime = now.Ticks;
    // The server can raise the limit but not lower it below the default: 3 becomes 5. The top of
    // 255 is the highest value ReSendCnt reaches, so the limit can still be hit.
    SetMaxReSendCnt(std::clamp(message->ReSendCnt, DefaultMaxReSendCnt, 255));
    m_CountryCode = message->CountryCode;

    std::function<void()>* handler = nullptr;
    if (message->IsReConnect) {
        m_TimeOutReConnectTime = 0;
        // Fetches batches until an empty one: 45 parked messages come as 20, 20 and 5. They go out
        // once Connected is entered.
        for (auto parked = ProcessablePendingSendMessages(); !parked.empty();
             parked = ProcessablePendingSendMessages())
            AddWaitingSendMessage(std::move(parked));
        handler = &OnlineServerHandler;
    } else {
        if (m_IsReConnectHandshake) {
            // The old session is gone: its numbering, unconfirmed frames, parked and waiting messages
            // and confirmations belong to it, and the new session starts again at 1.
            Reset();
            std::lock_guard lock(m_WaitingSendLock);
            m_QueueWaitingSendMessage.clear();
        }
        m_TimeOutReConnectTime = 0;
        if (!m_CryptoKey) m_CryptoKey = std::make_unique<NC::CCryptographicKey>(m_KeySize);
        // Must precede the handler, which may already send application messages that need the
        // shared key.
        m_CryptoKey->GenerateSharedKey(message->OpponentPublicKey);
        m_IsUtcServerTime = message->IsUtcServerTime;
        handler = &JoinServerHandler;
    }
    // The state is still FirstConnect when Update checks the deadline after this, so it must be
    // cleared now.
    m_TimeoutAuthTime = 0;
    if (*handler) (*handler)();
    // If the handler called Close, the pending Closing or Closed outranks this request. After an
    // immediate close StartTimers finds no socket and does nothing.
    SetState(ENetClientState::Connected);
    StartTimers();
}

void CNetClient::OnNotifyRecvedProtocolInfos(
    std::unique_ptr<NC::S2CSystemProtocolData::CNotifyRecvedProtocolInfos> message) {
    if (message) RemoveSendingMessages(message->RecvedSequenceNums);
}

void CNetClient::OnNotifyPong(std::unique_ptr<NC::S2CSystemProtocolData::CNotifyPongInfo> message) {
    if (!message) return;
    const NC::DateTime now = Now();
    const auto roundTrip =
        static_cast<std::int32_t>(std::llround(NC::MillisecondsBetween(message->PingSentTime, now)));
    m_LatencySample.Regist(roundTrip);
    // Half the round trip stands for the way back: 81 ms gives 41, and the server time in the
    // message is moved on by that much.
    const std::int64_t half = std::lround(static_cast<float>(roundTrip) / 2.0F);
    m_LastServerTime = AddMilliseconds(message->ServerTime, half).Ticks;
    m_UpdateServerTime = now.Ticks;
}

void CNetClient::OnNotifyReject(std::unique_ptr<NC::S2CSystemProtocolData::CNotifyReject> message) {
    if (message) {
        m_RejectReason = message->RejectReason;
        m_DetailRejectReason = message->DetailReason;
    }
    SetState(ENetClientState::Rejected);
}

// ---- timers ----------------------------------------------------------------------------------

void CNetClient::SendPing() {
    try {
        {
            // The lock ends with this block, because SendProtocol takes it again through
            // SendMessage.
            std::lock_guard lock(m_SocketLock);
            if (!m_WebSocket) return;
        }
        if (State() != ENetClientState::Connected) return;
        const NC::DateTime now = Now();
        m_LastSendPingTime = now.Ticks;
        NC::C2SSystemProtocolData::CNotifyPingInfo ping;
        ping.LastLatencyMs = m_LatencySample.LastValue();
        // Comes before the next line because it refreshes the deviation reported there.
        ping.AvgLatencyMs = AvgLatencyMs();
        ping.LatencyStddevMs = LatencyStddevMs();
        ping.PingSendTime = now;
        SendProtocol(ping);
    } catch (const std::exception& e) {
        Exception(e);
    }
}

void CNetClient::NotifyRecvedProtocolInfos() {
    try {
        {
            std::lock_guard lock(m_SocketLock);
            if (!m_WebSocket) return;
        }
        // Tested before the queue is drained: numbers taken out and not sent would be lost, and
        // the peer would keep resending those messages.
        if (State() != ENetClientState::Connected) return;
        NC::C2SSystemProtocolData::CNotifyRecvedProtocolInfos notice;
        notice.RecvedSequenceNums = GetRecvedProtocolSequenceNums();
        if (notice.RecvedSequenceNums.empty()) return;
        SendProtocol(notice);
    } catch (const std::exception& e) {
        Exception(e);
    }
}

// ---- reports ---------------------------------------------------------------------------------

void CNetClient::Exception(const std::exception& failure) const {
    if (ExceptionHandler) ExceptionHandler(failure);
}

// Lines carry the estimated server time, not the local clock.
void CNetClient::Information(const std::string& message) const {
    if (message.empty() || !InformationHandler) return;
    InformationHandler("[" + NC::FormatDateTime(ServerTime()) + "] " + message);
}

}  // namespace VRAX::Engine::NetClient
