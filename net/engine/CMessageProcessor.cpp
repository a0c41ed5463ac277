/*
 * Keeps what a reliable connection must remember: sent messages until they are confirmed, received
 * ones until their turn, and messages parked during an outage. Outgoing messages enter through
 * AddSendingMessage, come out again through CheckSendingMessages when a resend falls due, and
 * leave when RemoveSendingMessages gets their numbers. Incoming ones pass through
 * ProcessableRecvMessages, which releases them without gaps. The paths can run side by side on
 * different threads because their locks are separate, and the two atomic counters can be read
 * outside those locks.
 */
#include "net/engine/CMessageProcessor.h"

#include <algorithm>
#include <stdexcept>

#include "net/engine/CMessage.h"
#include "net/engine/CProtocolMethodManager.h"

namespace VRAX::Engine::NetworkCommon {

CMessageProcessor::CMessageProcessor(std::shared_ptr<const CProtocolMethodManager> registry,
                                     const INetClock& clock)
    : m_Registry(std::move(registry)), m_Clock(clock) {
    if (!m_Registry) throw std::invalid_argument("registry is null");
}

CSendingMessage::CSendingMessage(MessagePtr message, DateTime now)
    : Message(std::move(message)), SendTime(now) {
    Reset(now);
}

void CSendingMessage::Reset(DateTime now) {
    ReSendCnt = 0;
    NextReSendTime = AddMilliseconds(now, 500);
}

void CSendingMessage::IncReSendCnt(DateTime now) {
    // Stops at 255: wrapping to 0 would make a stuck entry look new and put it back below the
    // limit.
    if (ReSendCnt < UINT8_MAX) ++ReSendCnt;
    // The third resend puts the next one 3000 ms away, the seventh 5000 ms.
    NextReSendTime = AddMilliseconds(now, std::min<std::int64_t>(ReSendCnt, 5) * 1000);
}

void CMessageProcessor::AddSendingMessage(const MessagePtr& message) {
    if (!message) return;
    if (m_Registry->IsUnReSendableProtocol(message->ProtocolID())) {
        // Such a message gets no entry, so CheckSendingMessages does not resend it and no
        // confirmation is awaited.
        message->SetSequenceNum(CMessage::UnsequencedNum);
        return;
    }
    std::lock_guard lock(m_SendingLock);
    // Taking the number and storing the entry under one lock keeps two senders from getting the
    // same number.
    const std::int64_t sequenceNum = m_LatestSendingSequenceNum + 1;
    message->SetSequenceNum(sequenceNum);
    m_LatestSendingSequenceNum = sequenceNum;
    m_DicSendingMessage.insert_or_assign(sequenceNum, CSendingMessage(message, m_Clock.UtcNow()));
}

void CMessageProcessor::RemoveSendingMessages(std::span<const std::int64_t> sequenceNums) {
    std::lock_guard lock(m_SendingLock);
    for (std::int64_t sequenceNum : sequenceNums)
        m_DicSendingMessage.erase(sequenceNum);
}

void CMessageProcessor::CheckSendingMessages(std::vector<MessagePtr>& reSendMessages, bool& isForcedOffline,
                                             EProtocolID& exceedProtocolID) {
    reSendMessages.clear();
    isForcedOffline = false;
    exceedProtocolID = EProtocolID::None;
    std::lock_guard lock(m_SendingLock);
    const DateTime now = m_Clock.UtcNow();
    if (!m_NextCheckSendingMessageTime) m_NextCheckSendingMessageTime = now;
    // The first call after construction or Reset is due at once. Calls that come too early leave
    // with empty results, so the caller may ask every frame.
    if (now < *m_NextCheckSendingMessageTime) return;
    for (auto& [sequenceNum, entry] : m_DicSendingMessage) {
        // The limit is tested before the due time, so an exhausted entry is found at the next
        // examination. With a limit of 5 and examinations exactly on each second, an entry made at
        // 0 s is resent at 1, 2, 4, 7 and 11 s and forces the connection offline at 12 s.
        if (entry.ReSendCnt >= m_MaxReSendCnt) {
            isForcedOffline = true;
            exceedProtocolID = entry.Message->ProtocolID();
            break;
        }
        if (entry.NextReSendTime && *entry.NextReSendTime <= now) {
            entry.IncReSendCnt(now);
            reSendMessages.push_back(entry.Message);
        }
    }
    if (isForcedOffline) {
        // Entries with lower numbers may already have been collected; they are dropped because the
        // line is given up. Restarting the counts keeps the same entry from forcing the next
        // connection offline straight away.
        reSendMessages.clear();
        for (auto& [sequenceNum, entry] : m_DicSendingMessage)
            entry.Reset(now);
    }
    // Counted from this examination, so a late call does not lead to several in a row to catch up.
    m_NextCheckSendingMessageTime = AddMilliseconds(now, 1000);
}

void CMessageProcessor::ResetSendingMessageResendCnt() {
    std::lock_guard lock(m_SendingLock);
    const DateTime now = m_Clock.UtcNow();
    for (auto& [sequenceNum, entry] : m_DicSendingMessage)
        entry.Reset(now);
}

std::vector<MessagePtr> CMessageProcessor::SendingMessages() const {
    std::lock_guard lock(m_SendingLock);
    std::vector<MessagePtr> messages;
    messages.reserve(m_DicSendingMessage.size());
    for (const auto& [sequenceNum, entry] : m_DicSendingMessage)
        messages.push_back(entry.Message);
    return messages;
}

std::size_t CMessageProcessor::SendingMessageCount() const {
    std::lock_guard lock(m_SendingLock);
    return m_DicSendingMessage.size();
}

void CMessageProcessor::AddPendingSendMessage(const MessagePtr& message) {
    if (!message) return;
    std::lock_guard lock(m_PendingSendLock);
    m_QueuePendingSendMessage.push_back(message);
}

std::vector<MessagePtr> CMessageProcessor::ProcessablePendingSendMessages() {
    std::lock_guard lock(m_PendingSendLock);
    std::vector<MessagePtr> messages;
    while (!m_QueuePendingSendMessage.empty() && messages.size() < PendingSendBatch) {
        messages.push_back(std::move(m_QueuePendingSendMessage.front()));
        m_QueuePendingSendMessage.pop_front();
    }
    return messages;
}

std::size_t CMessageProcessor::PendingSendMessageCount() const {
    std::lock_guard lock(m_PendingSendLock);
    return m_QueuePendingSendMessage.size();
}

bool CMessageProcessor::IsWithinReceiveWindow(std::int64_t sequenceNum) const noexcept {
    // Reads the atomic without m_RecvLock, because ProcessableRecvMessages calls this while
    // holding that lock. With 10 handled last, 8202 still passes and 8203 does not.
    return sequenceNum <= m_LastHandledRecvSequenceNum.load() + ReceiveWindow;
}

std::vector<MessagePtr> CMessageProcessor::ProcessableRecvMessages(const MessagePtr& recvMessage) {
    std::vector<MessagePtr> result;
    if (!recvMessage) return result;
    std::lock_guard lock(m_RecvLock);
    const std::int64_t sequenceNum = recvMessage->SequenceNum();
    std::int64_t last = m_LastHandledRecvSequenceNum;
    if (sequenceNum > last) {
        if (IsWithinReceiveWindow(sequenceNum)) m_DicPendingRecvMessage.try_emplace(sequenceNum, recvMessage);
    } else if (m_Registry->IsUnReSendableProtocol(recvMessage->ProtocolID())) {
        result.push_back(recvMessage);
    }
    // Releases the run that has become complete. With 4 handled last and 6 and 7 waiting, the
    // arrival of 5 returns 5, 6 and 7 and leaves last at 7; the arrival of 8 instead returns
    // nothing.
    for (auto next = m_DicPendingRecvMessage.find(last + 1); next != m_DicPendingRecvMessage.end();
         next = m_DicPendingRecvMessage.find(last + 1)) {
        result.push_back(std::move(next->second));
        m_DicPendingRecvMessage.erase(next);
        ++last;
    }
    m_LastHandledRecvSequenceNum = last;
    return result;
}

std::size_t CMessageProcessor::PendingRecvMessageCount() const {
    std::lock_guard lock(m_RecvLock);
    return m_DicPendingRecvMessage.size();
}

void CMessageProcessor::AddRecvedProtocolSequenceNum(std::int64_t sequenceNum) {
    // The local pointer keeps the queue alive if FromCopy replaces it meanwhile.
    const std::shared_ptr<RecvedNumQueue> queue = m_RecvedNums.load();
    std::lock_guard lock(queue->Lock);
    queue->Nums.push_back(sequenceNum);
}

std::vector<std::int64_t> CMessageProcessor::GetRecvedProtocolSequenceNums() {
    const std::shared_ptr<RecvedNumQueue> queue = m_RecvedNums.load();
    std::lock_guard lock(queue->Lock);
    std::vector<std::int64_t> numbers;
    numbers.swap(queue->Nums);
    return numbers;
}

// The locks are taken one after another, so the reset is not a single atomic step for other
// threads. The resend limit is kept. After FromCopy the confirmation queue is shared, so clearing
// it here empties it for the other side too.
void CMessageProcessor::Reset() {
    {
        std::lock_guard lock(m_SendingLock);
        m_DicSendingMessage.clear();
        m_LatestSendingSequenceNum = 0;
        m_NextCheckSendingMessageTime.reset();
    }
    {
        std::lock_guard lock(m_RecvLock);
        m_DicPendingRecvMessage.clear();
        m_LastHandledRecvSequenceNum = 0;
    }
    {
        std::lock_guard lock(m_PendingSendLock);
        m_QueuePendingSendMessage.clear();
    }
    const std::shared_ptr<RecvedNumQueue> queue = m_RecvedNums.load();
    std::lock_guard lock(queue->Lock);
    queue->Nums.clear();
}

// The entries are copied but their messages are shared by pointer, so both sides refer to the same
// message objects. Registry, clock and resend limit stay this object's own.
void CMessageProcessor::FromCopy(const CMessageProcessor& other) {
    if (&other == this) return;
    // Each collection is read under the other's lock and written under ours, never both at once.
    std::map<std::int64_t, CSendingMessage> sending;
    std::optional<DateTime> nextCheck;
    std::int64_t latestSending = 0;
    {
        std::lock_guard lock(other.m_SendingLock);
        sending = other.m_DicSendingMessage;
        nextCheck = other.m_NextCheckSendingMessageTime;
        latestSending = other.m_LatestSendingSequenceNum;
    }
    {
        std::lock_guard lock(m_SendingLock);
        m_DicSendingMessage = std::move(sending);
        m_NextCheckSendingMessageTime = nextCheck;
        m_LatestSendingSequenceNum = latestSending;
    }
    std::map<std::int64_t, MessagePtr> received;
    std::int64_t lastHandled = 0;
    {
        std::lock_guard lock(other.m_RecvLock);
        received = other.m_DicPendingRecvMessage;
        lastHandled = other.m_LastHandledRecvSequenceNum;
    }
    {
        std::lock_guard lock(m_RecvLock);
        m_DicPendingRecvMessage = std::move(received);
        m_LastHandledRecvSequenceNum = lastHandled;
    }
    std::deque<MessagePtr> parked;
    {
        std::lock_guard lock(other.m_PendingSendLock);
        parked = other.m_QueuePendingSendMessage;
    }
    {
        std::lock_guard lock(m_PendingSendLock);
        m_QueuePendingSendMessage = std::move(parked);
    }
    m_RecvedNums.store(other.m_RecvedNums.load());
}

}  // namespace VRAX::Engine::NetworkCommon
