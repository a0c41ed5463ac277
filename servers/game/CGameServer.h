#pragma once
// The local game server's connection level: a WebSocket server (ws://, or wss:// with a certificate)
// that speaks the client's handshake, keeps a session per client across socket losses for the
// reconnection budget, numbers its own game frames from 1 per session (continuing across a resume),
// resends them byte-identically until the client confirms them, confirms and orders the client's
// frames (unpacking bulk messages), answers pings at once and can reject a session.
//
// What the game does with the messages is above this level: the owner gets every game message of a
// session in order through CHandlers::Message and sends with Send.
//
// A fault layer for tests sits between the sessions and the sockets: it drops, duplicates, holds
// back, delays or cuts frames (numbered frames and confirmations, in both directions), withholds
// pongs or confirmations, delays the handshake answer, sends raw frames and kills sockets.
//
// All session state lives on the server's one thread (its own, or the caller's when it is given a
// loop to run on); the public operations may be called from any thread and are carried out on it in
// call order. Handlers run on it. On a caller's loop, the operations that return nothing are carried
// out when the loop next runs, and the ones that answer read the state at once.

#include <boost/system/error_code.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/engine/C2SSystemProtocolData.h"
#include "net/engine/CMessage.h"
#include "net/engine/CProtocolMethodManager.h"
#include "net/engine/IProtocolData.h"
#include "net/engine/NetClock.h"
#include "net/engine/S2CSystemProtocolData.h"

namespace boost::asio {
class io_context;
}

namespace servers::game {

using VRAX::Engine::NetworkCommon::CMessage;
using VRAX::Engine::NetworkCommon::EPeerID;
using VRAX::Engine::NetworkCommon::ERejectReason;

struct CFaultSettings {
    /// Chances per frame, applied to numbered frames and confirmations in each direction.
    double DropRate = 0;
    double DuplicateRate = 0;
    /// A frame held back and sent (or taken in) after the next one.
    double ReorderRate = 0;
    /// Outgoing numbered frames are delayed by up to this many milliseconds (so they also reorder).
    int MaxDelayMs = 0;
    /// Outgoing numbered frames cut short at a random length.
    double CutRate = 0;
    bool WithholdPongs = false;
    bool WithholdConfirmations = false;
    /// The handshake answer leaves this much later.
    int AuthAckDelayMs = 0;
    std::uint32_t Seed = 1;
};

struct CGameServerSettings {
    std::string Host = "127.0.0.1";
    int Port = 0;  // 0: a free port chosen by the system
    std::int32_t TimeOutReConnectSec = 30;
    std::int32_t PingIntervalSec = 3;
    bool EnableBulkSend = true;
    std::uint8_t MaxProtocolLengthKiB = 8;
    std::int32_t ReSendCnt = 5;
    std::string CountryCode = "KR";
    /// A rejected socket is closed this long after the rejection notice.
    std::int32_t RejectCloseDelayMs = 1000;
    /// wss:// when both are set (PEM text).
    std::string CertificatePem;
    std::string PrivateKeyPem;
    /// A socket that completes no WebSocket handshake in this time, or then sends nothing (not even a
    /// ping) for the idle time, is closed.
    std::int32_t HandshakeTimeoutSec = 10;
    std::int32_t IdleTimeoutSec = 30;
    /// Open sockets at most, in all and from one address; a socket above either is closed at once.
    int MaxConnections = 1024;
    int MaxConnectionsPerAddress = 32;
    /// A failed accept (no free file descriptors, say) waits this long, doubling to the maximum,
    /// before the next one.
    std::int32_t AcceptRetryMs = 50;
    std::int32_t AcceptRetryMaxMs = 1000;
    /// Asked before every accept (tests): an error makes that accept fail with it, the pending
    /// connection left queued, as when no file descriptor is free.
    std::function<boost::system::error_code()> AcceptFault;
    /// The clock of every schedule; the machine's clock when null. Must outlive the server.
    const VRAX::Engine::NetworkCommon::INetClock* Clock = nullptr;
    /// The server's protocol registry; when null, the one of the game server's module (CGameLogic).
    std::shared_ptr<const VRAX::Engine::NetworkCommon::CProtocolMethodManager> Registry;
    /// When set, the server runs on this loop and starts no thread: the caller runs the loop and calls
    /// every operation from one thread, and keeps the loop alive until the server's last handler has
    /// run or the loop is destroyed. The socket deadlines (handshake, idle) then follow Clock too.
    boost::asio::io_context* Loop = nullptr;
};

struct CGameServerStats {
    int Sessions = 0;
    int ConnectedSessions = 0;
    int AuthRequests = 0;
    int Resumes = 0;
    /// Frames that could not be read (bad header, bad data, an undecodable bulk); each is dropped.
    int MalformedFrames = 0;
    int PingsAnswered = 0;
    int ConfirmationsReceived = 0;
    int Rejections = 0;
    /// Accepts that failed, and sockets closed at once for being above a connection limit.
    int AcceptErrors = 0;
    int RefusedConnections = 0;
    int OpenConnections = 0;
};

class CGameServer {
public:
    struct CHandlers {
        std::function<void(EPeerID)> SessionJoined;
        std::function<void(EPeerID)> SessionResumed;
        std::function<void(EPeerID)> SessionLost;
        /// The session is gone: its budget ran out, or it was rejected.
        std::function<void(EPeerID)> SessionExpired;
        /// Every game message of a session, in order, each once; bulk messages arrive unpacked.
        std::function<void(EPeerID, const CMessage&)> Message;
        /// Every frame read from a socket after the fault layer, before it is handled (None before the
        /// handshake), for tests that look at numbers and option bits.
        std::function<void(EPeerID, const CMessage&)> FrameReceived;
    };

    explicit CGameServer(CGameServerSettings settings);
    ~CGameServer();
    CGameServer(const CGameServer&) = delete;
    CGameServer& operator=(const CGameServer&) = delete;

    /// Before Start, or while serving: then the handlers are swapped between two events.
    void SetHandlers(CHandlers handlers);
    /// Binds and starts serving on a thread of its own (on the given loop: once the caller runs it);
    /// returns once the port is bound.
    void Start();
    /// Closes every socket and forgets every session. On the given loop it must be called from the
    /// loop's thread; what is still queued there for the server does nothing when it runs.
    void Stop();

    [[nodiscard]] int Port() const noexcept { return m_Port; }
    /// The caller's loop the server runs on; null when it runs on a thread of its own.
    [[nodiscard]] boost::asio::io_context* Loop() const noexcept;
    [[nodiscard]] const VRAX::Engine::NetworkCommon::CProtocolMethodManager& Registry() const noexcept;
    /// "ws://<host>:<port>/" (wss:// with a certificate).
    [[nodiscard]] std::string Url() const;

    /// Sends a game message to a session: numbered, and kept until the client confirms it.
    void Send(EPeerID peer, const VRAX::Engine::NetworkCommon::IProtocolData& message);
    /// Writes these bytes as one WebSocket message, unnumbered and unrecorded (fault tests).
    void SendRaw(EPeerID peer, std::vector<std::uint8_t> bytes);
    /// Sends the rejection notice, forgets the session and closes its socket a little later.
    void Reject(EPeerID peer, ERejectReason reason, std::string detail);
    /// Marks the session as the player's; an older session of the same player is rejected with
    /// DuplicateLogin.
    void BindPID(EPeerID peer, std::int64_t pid);
    /// Closes a session's socket at once (None: every socket).
    void KillSocket(EPeerID peer);
    void SetFaults(CFaultSettings faults);
    /// Forgets a session without telling its client, as a restarted server would.
    void DropSession(EPeerID peer);

    /// Handles these frames, in order, as if one new socket had sent them, then ends that socket and
    /// forgets any session it made (fuzzers and tests). Returns once they are handled; on a server
    /// that was not started, they are handled on the caller's thread.
    void InjectFrames(const std::vector<std::vector<std::uint8_t>>& frames);

    /// Frames sent to the session that its client has not confirmed yet.
    [[nodiscard]] std::size_t UnconfirmedFrames(EPeerID peer) const;

    [[nodiscard]] CGameServerStats Stats() const;
    [[nodiscard]] std::vector<EPeerID> Sessions() const;

private:
    struct CImpl;
    std::shared_ptr<CImpl> m_Impl;
    int m_Port = 0;
};

}  // namespace servers::game
