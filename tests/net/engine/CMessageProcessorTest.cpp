// The sequence state on its own: numbering, the resend schedule, confirmations, parking and the
// receive ordering, on a clock moved by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "net/engine/CMessage.h"
#include "net/engine/CMessageProcessor.h"
#include "tests/net/engine/FrameTestProtocol.h"

namespace {

using namespace frame_test;
using namespace std::chrono_literals;

class Processor : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)InitializeFrameTestRegistry(); }

    static MessagePtr Fresh(EProtocolID id = FrameDefiner::Small) { return std::make_shared<CMessage>(id); }
    static MessagePtr Received(std::int64_t sequenceNum, EProtocolID id = FrameDefiner::Small) {
        auto message = std::make_shared<CMessage>(id);
        message->SetSequenceNum(sequenceNum);
        return message;
    }
    static std::vector<std::int64_t> Numbers(const std::vector<MessagePtr>& messages) {
        std::vector<std::int64_t> numbers;
        for (const auto& message : messages)
            numbers.push_back(message->SequenceNum());
        return numbers;
    }

    CManualNetClock Clock;
    CMessageProcessor State{InitializeFrameTestRegistry(), Clock};
};

TEST_F(Processor, NumbersOnlyNumberedFramesFromOne) {
    auto first = Fresh();
    auto system = Fresh(EProtocolID{101});
    auto quiet = Fresh(FrameDefiner::Quiet);
    auto second = Fresh(FrameDefiner::Numbered);
    for (const auto& message : {first, system, quiet, second})
        State.AddSendingMessage(message);
    EXPECT_EQ(first->SequenceNum(), 1);
    EXPECT_EQ(second->SequenceNum(), 2);
    EXPECT_EQ(system->SequenceNum(), CMessage::UnsequencedNum);
    EXPECT_EQ(quiet->SequenceNum(), CMessage::UnsequencedNum);
    EXPECT_EQ(State.SendingMessageCount(), 2U);

    State.Reset();
    auto afterReset = Fresh();
    State.AddSendingMessage(afterReset);
    EXPECT_EQ(afterReset->SequenceNum(), 1);
}

TEST_F(Processor, ResendsOnTheGrowingScheduleThenForcesOffline) {
    State.AddSendingMessage(Fresh());
    std::vector<MessagePtr> reSend;
    bool offline = false;
    EProtocolID exceeded{};
    // Examined once a second: due 0.5 s after the send, then 1, 2, 3, 4 and 5 s after each resend.
    std::vector<int> resendSeconds;
    int offlineAt = -1;
    for (int second = 0; second <= 20 && offlineAt < 0; ++second) {
        State.CheckSendingMessages(reSend, offline, exceeded);
        if (!reSend.empty()) resendSeconds.push_back(second);
        if (offline) offlineAt = second;
        Clock.Advance(1s);
    }
    EXPECT_EQ(resendSeconds, (std::vector<int>{1, 2, 4, 7, 11}));
    EXPECT_EQ(offlineAt, 12);  // the first examination after the fifth resend
    EXPECT_EQ(exceeded, FrameDefiner::Small);
    EXPECT_TRUE(reSend.empty());

    // The counts restart: the entry is due again 500 ms later and stays in the list.
    EXPECT_EQ(State.SendingMessageCount(), 1U);
    Clock.Advance(1s);
    State.CheckSendingMessages(reSend, offline, exceeded);
    EXPECT_FALSE(offline);
    EXPECT_EQ(Numbers(reSend), std::vector<std::int64_t>{1});
}

TEST_F(Processor, ExaminationsAreAtLeastASecondApart) {
    State.AddSendingMessage(Fresh());
    std::vector<MessagePtr> reSend;
    bool offline = false;
    EProtocolID exceeded{};
    State.CheckSendingMessages(reSend, offline, exceeded);  // sets the first examination
    Clock.Advance(600ms);
    State.CheckSendingMessages(reSend, offline, exceeded);
    EXPECT_TRUE(reSend.empty()) << "due, but the next examination is a second after the last";
    Clock.Advance(400ms);
    State.CheckSendingMessages(reSend, offline, exceeded);
    EXPECT_EQ(reSend.size(), 1U);
}

TEST_F(Processor, ConfirmationsRemoveAndUnknownNumbersChangeNothing) {
    for (int i = 0; i < 4; ++i)
        State.AddSendingMessage(Fresh());
    const std::int64_t confirmed[] = {2, 4, 77, -1};
    State.RemoveSendingMessages(confirmed);
    EXPECT_EQ(Numbers(State.SendingMessages()), (std::vector<std::int64_t>{1, 3}));
}

TEST_F(Processor, ParkedFramesComeOutTwentyAtATimeInOrder) {
    for (int i = 0; i < 45; ++i)
        State.AddPendingSendMessage(Fresh());
    EXPECT_EQ(State.ProcessablePendingSendMessages().size(), 20U);
    EXPECT_EQ(State.ProcessablePendingSendMessages().size(), 20U);
    EXPECT_EQ(State.ProcessablePendingSendMessages().size(), 5U);
    EXPECT_TRUE(State.ProcessablePendingSendMessages().empty());
}

TEST_F(Processor, ReceiveOrderingDeliversInOrderOnce) {
    struct Step {
        std::int64_t Sequence;
        EProtocolID Id;
        std::vector<std::int64_t> Delivered;
    };
    const EProtocolID small = FrameDefiner::Small;
    const EProtocolID quiet = FrameDefiner::Quiet;
    const Step steps[] = {
        {1, small, {1}},
        {3, small, {}},      // a gap holds it
        {3, small, {}},      // the first buffered copy stays
        {2, small, {2, 3}},  // the gap fills
        {2, small, {}},      // a duplicate of a delivered frame
        {0, small, {}},      // numbered but at or below the last: dropped
        {-5, small, {}},
        {CMessage::UnsequencedNum, quiet, {CMessage::UnsequencedNum}},  // never numbered: at once
        {4, small, {4}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Numbers(State.ProcessableRecvMessages(Received(step.Sequence, step.Id))), step.Delivered)
            << "after " << step.Sequence;
    }
    EXPECT_EQ(State.LastHandledRecvSequenceNum(), 4);
    EXPECT_EQ(State.PendingRecvMessageCount(), 0U);
}

TEST_F(Processor, TheReceiveBufferIsBoundedByAWindow) {
    // With 1 missing, frames up to the window are buffered; one beyond it is refused.
    for (std::int64_t n = 2; n <= 100; ++n)
        (void)State.ProcessableRecvMessages(Received(n));
    EXPECT_EQ(State.PendingRecvMessageCount(), 99U);
    EXPECT_TRUE(State.IsWithinReceiveWindow(CMessageProcessor::ReceiveWindow));
    EXPECT_FALSE(State.IsWithinReceiveWindow(CMessageProcessor::ReceiveWindow + 1));
    (void)State.ProcessableRecvMessages(Received(CMessageProcessor::ReceiveWindow + 1));
    EXPECT_EQ(State.PendingRecvMessageCount(), 99U);
    EXPECT_EQ(State.ProcessableRecvMessages(Received(1)).size(), 100U);
}

TEST_F(Processor, ConfirmationQueueDrainsInArrivalOrder) {
    for (std::int64_t n : {3, 1, 3, 2})
        State.AddRecvedProtocolSequenceNum(n);
    EXPECT_EQ(State.GetRecvedProtocolSequenceNums(), (std::vector<std::int64_t>{3, 1, 3, 2}));
    EXPECT_TRUE(State.GetRecvedProtocolSequenceNums().empty());
}

}  // namespace

namespace {

TEST_F(Processor, FromCopyTakesOverTheOtherStateAndSharesTheConfirmations) {
    CMessageProcessor other{InitializeFrameTestRegistry(), Clock};
    for (int i = 0; i < 3; ++i)
        other.AddSendingMessage(Fresh());
    const std::int64_t confirmed[] = {2};
    other.RemoveSendingMessages(confirmed);
    (void)other.ProcessableRecvMessages(Received(1));
    (void)other.ProcessableRecvMessages(Received(3));  // waits for 2
    for (int i = 0; i < 2; ++i)
        other.AddPendingSendMessage(Fresh());
    std::vector<MessagePtr> resends;
    bool offline = false;
    EProtocolID exceeded{};
    other.CheckSendingMessages(resends, offline, exceeded);  // sets the next examination a second on

    State.AddSendingMessage(Fresh());  // replaced, not merged
    State.AddRecvedProtocolSequenceNum(99);
    State.FromCopy(other);

    EXPECT_EQ(Numbers(State.SendingMessages()), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(State.LatestSendingSequenceNum(), 3);
    EXPECT_EQ(State.LastHandledRecvSequenceNum(), 1);
    EXPECT_EQ(State.PendingRecvMessageCount(), 1U);
    EXPECT_EQ(State.PendingSendMessageCount(), 2U);
    EXPECT_TRUE(State.GetRecvedProtocolSequenceNums().empty());  // the other's queue, not ours

    // Numbering and ordering go on from the copied counters.
    auto next = Fresh();
    State.AddSendingMessage(next);
    EXPECT_EQ(next->SequenceNum(), 4);
    EXPECT_EQ(Numbers(State.ProcessableRecvMessages(Received(2))), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(other.PendingRecvMessageCount(), 1U);  // the copy left the other unchanged

    // The examination time came along: nothing is examined until a second has passed.
    Clock.Advance(600ms);
    State.CheckSendingMessages(resends, offline, exceeded);
    EXPECT_TRUE(resends.empty());
    Clock.Advance(500ms);
    State.CheckSendingMessages(resends, offline, exceeded);
    EXPECT_EQ(Numbers(resends), (std::vector<std::int64_t>{1, 3, 4}));

    // One confirmation queue: queued on either side, drained once.
    other.AddRecvedProtocolSequenceNum(7);
    State.AddRecvedProtocolSequenceNum(8);
    EXPECT_EQ(State.GetRecvedProtocolSequenceNums(), (std::vector<std::int64_t>{7, 8}));
    EXPECT_TRUE(other.GetRecvedProtocolSequenceNums().empty());
}

}  // namespace
