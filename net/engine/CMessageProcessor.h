#pragma once
// The sequence state of one reliable connection: numbering of sent frames, the sending list that
// keeps every numbered frame until the peer confirms it (resent on a growing schedule), the parked
// frames of a lost connection, and the receive buffer that delivers the peer's numbered frames in
// order, once each. The client's connection derives from it; the local game server keeps one per
// session, so both ends number, resend and order the same way.
//
// Each collection is guarded by a lock of its own and no operation holds two of them.
//
// Numbering: a frame whose id is numbered (the registry's IsUnReSendableProtocol is false)
// gets the last number plus 1 when it is first written (the first one after a reset gets 1). A resend
// carries its number and the very bytes of the first send.
//
// Resends: an entry is due 500 ms after it was made, then, after the n-th resend, n seconds later
// (at most 5). The sending list is examined at most once a second; an entry that has reached the
// resend limit forces the connection offline, and every count then restarts.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "net/engine/DateTime.h"
#include "net/engine/EProtocolID.h"
#include "net/engine/IMessage.h"
#include "net/engine/NetClock.h"

namespace VRAX::Engine::NetworkCommon {

using MessagePtr = std::shared_ptr<IMessage>;
class CProtocolMethodManager;

/// One entry of the sending list.
class CSendingMessage {
public:
    CSendingMessage(MessagePtr message, DateTime now);

    /// The count back to 0 and the next resend 500 ms from now.
    void Reset(DateTime now);
    /// One resend more; the next one min(count, 5) seconds from now.
    void IncReSendCnt(DateTime now);

    MessagePtr Message;
    DateTime SendTime;
    std::uint8_t ReSendCnt = 0;
    std::optional<DateTime> NextReSendTime;
};

class CMessageProcessor {
public:
    static constexpr std::int32_t DefaultMaxReSendCnt = 5;
    /// Frames handed out by ProcessablePendingSendMessages at a time.
    static constexpr std::size_t PendingSendBatch = 20;
    /// How far ahead of the last delivered number a received frame may be. A frame beyond it is
    /// neither buffered nor confirmed, so the peer sends it again later; this bounds the receive
    /// buffer when a gap stays open.
    static constexpr std::int64_t ReceiveWindow = 8192;

    /// `registry` is the protocol registry of this end of the connection; it must not be null.
    CMessageProcessor(std::shared_ptr<const CProtocolMethodManager> registry, const INetClock& clock);
    virtual ~CMessageProcessor() = default;
    CMessageProcessor(const CMessageProcessor&) = delete;
    CMessageProcessor& operator=(const CMessageProcessor&) = delete;

    /// Numbers a numbered frame and records it in the sending list; any other frame is marked
    /// unsequenced.
    void AddSendingMessage(const MessagePtr& message);
    /// Removes the listed numbers from the sending list; unknown numbers are ignored.
    void RemoveSendingMessages(std::span<const std::int64_t> sequenceNums);
    /// The resend examination: the frames due for a resend, or a forced offline with the id of the
    /// frame that reached the limit (the resend list is then empty and every count restarted).
    void CheckSendingMessages(std::vector<MessagePtr>& reSendMessages, bool& isForcedOffline,
                              EProtocolID& exceedProtocolID);
    void ResetSendingMessageResendCnt();
    /// Every frame of the sending list in number order (a resumed session sends them all again).
    [[nodiscard]] std::vector<MessagePtr> SendingMessages() const;
    [[nodiscard]] std::size_t SendingMessageCount() const;

    void AddPendingSendMessage(const MessagePtr& message);
    /// Up to PendingSendBatch parked frames, in arrival order.
    [[nodiscard]] std::vector<MessagePtr> ProcessablePendingSendMessages();
    [[nodiscard]] std::size_t PendingSendMessageCount() const;

    /// Whether a received numbered frame of this number may be buffered and confirmed.
    [[nodiscard]] bool IsWithinReceiveWindow(std::int64_t sequenceNum) const noexcept;
    /// The receive ordering: the frames to deliver now, in order. A frame ahead of the next expected
    /// number waits in the buffer (the first copy stays); a numbered frame at or below the last
    /// delivered number is a duplicate and dropped; a never-numbered frame is delivered at once.
    [[nodiscard]] std::vector<MessagePtr> ProcessableRecvMessages(const MessagePtr& recvMessage);
    [[nodiscard]] std::size_t PendingRecvMessageCount() const;

    void AddRecvedProtocolSequenceNum(std::int64_t sequenceNum);
    /// Drains the confirmation queue in arrival order.
    [[nodiscard]] std::vector<std::int64_t> GetRecvedProtocolSequenceNums();

    /// Empties every collection and restarts both numberings.
    void Reset();
    /// Takes over another connection's sequence state: its sending list, receive buffer and parked
    /// frames in order, both numberings and the next examination time. The confirmation queue is
    /// shared from then on, so a number queued on either side is confirmed once, by whichever
    /// drains it first.
    void FromCopy(const CMessageProcessor& other);

    [[nodiscard]] std::int64_t LatestSendingSequenceNum() const noexcept {
        return m_LatestSendingSequenceNum;
    }
    [[nodiscard]] std::int64_t LastHandledRecvSequenceNum() const noexcept {
        return m_LastHandledRecvSequenceNum;
    }
    [[nodiscard]] std::int32_t MaxReSendCnt() const noexcept { return m_MaxReSendCnt; }
    void SetMaxReSendCnt(std::int32_t count) noexcept { m_MaxReSendCnt = count; }
    [[nodiscard]] const INetClock& Clock() const noexcept { return m_Clock; }
    [[nodiscard]] const CProtocolMethodManager& Registry() const noexcept { return *m_Registry; }

private:
    std::shared_ptr<const CProtocolMethodManager> m_Registry;
    const INetClock& m_Clock;

    mutable std::mutex m_SendingLock;
    std::map<std::int64_t, CSendingMessage> m_DicSendingMessage;
    std::atomic<std::int64_t> m_LatestSendingSequenceNum{0};
    std::optional<DateTime> m_NextCheckSendingMessageTime;

    mutable std::mutex m_RecvLock;
    std::map<std::int64_t, MessagePtr> m_DicPendingRecvMessage;
    std::atomic<std::int64_t> m_LastHandledRecvSequenceNum{0};

    mutable std::mutex m_PendingSendLock;
    std::deque<MessagePtr> m_QueuePendingSendMessage;

    struct RecvedNumQueue {
        std::mutex Lock;
        std::vector<std::int64_t> Nums;
    };
    // Swapped whole by FromCopy while the timer thread may be draining it.
    std::atomic<std::shared_ptr<RecvedNumQueue>> m_RecvedNums{std::make_shared<RecvedNumQueue>()};

    std::atomic<std::int32_t> m_MaxReSendCnt{DefaultMaxReSendCnt};
};

}  // namespace VRAX::Engine::NetworkCommon
