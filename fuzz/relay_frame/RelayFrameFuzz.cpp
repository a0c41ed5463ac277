// The relay's frame reader and every message's decoder on arbitrary bytes: nothing may read outside
// its buffer, and a message that decodes must encode to a frame that decodes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/relay/Protocol.h"

namespace {

// Decodes the body as M, encodes the result into a whole frame, reads that frame back and compares
// the bodies. The comparison is with the input's own bytes, so a decoder has to accept exactly the
// form its encoder writes: if it ignored a trailing byte, the new body would be one byte shorter
// and the check would trap.
template <class M>
void Check(const relay::FrameReader::Frame& frame) {
    M message;
    // Refusing a body is a valid outcome; only accepted messages have to survive the round trip.
    if (!relay::DecodeBody(frame.Body, message)) return;
    const std::vector<uint8_t> again = relay::EncodeFrame(message);
    // A separate reader keeps the encoded frame apart from the input still waiting in the caller's
    // reader, whose loop goes on after this check.
    relay::FrameReader reader;
    reader.Append(again);
    relay::FrameReader::Frame back;
    // Next is tested first, so the bodies are compared only when a frame was really read back.
    if (!reader.Next(back) || back.Body != frame.Body) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace relay;
    FrameReader reader;
    // Split the input in two reads, so that frames across reads are exercised.
    const size_t half = size / 2;
    // For 5 bytes, half is 2 and the reads are 2 and 3 bytes long. For 1 byte, half is 0, so the
    // first read is empty and the second holds everything.
    reader.Append(std::span<const uint8_t>(data, half));
    reader.Append(std::span<const uint8_t>(data + half, size - half));
    FrameReader::Frame frame;
    // One input can hold several frames, each checked in turn. The loop ends at the first false
    // from Next, so a frame cut off at the end of the input is not an error.
    while (reader.Next(frame)) {
        // The type selects the message struct whose decoder gets the body. There is no default: a
        // type without a case is skipped and the loop moves on to the next frame, so a new message
        // type is only covered once it has a case here.
        switch (frame.Type) {
            case MessageType::Hello:
                Check<HelloMsg>(frame);
                break;
            case MessageType::RegionList:
                Check<RegionListMsg>(frame);
                break;
            case MessageType::Auth:
                Check<AuthMsg>(frame);
                break;
            case MessageType::AuthOk:
                Check<AuthOkMsg>(frame);
                break;
            case MessageType::JoinOrCreate:
                Check<JoinOrCreateMsg>(frame);
                break;
            case MessageType::Joined:
                Check<JoinedMsg>(frame);
                break;
            case MessageType::JoinFailed:
                Check<JoinFailedMsg>(frame);
                break;
            case MessageType::Rejoin:
                Check<RejoinMsg>(frame);
                break;
            case MessageType::Leave:
                Check<LeaveMsg>(frame);
                break;
            case MessageType::ActorJoined:
                Check<ActorJoinedMsg>(frame);
                break;
            case MessageType::ActorLeft:
                Check<ActorLeftMsg>(frame);
                break;
            case MessageType::MasterChanged:
                Check<MasterChangedMsg>(frame);
                break;
            case MessageType::Ping:
                Check<PingMsg>(frame);
                break;
            case MessageType::Pong:
                Check<PongMsg>(frame);
                break;
            case MessageType::Disconnect:
                Check<DisconnectMsg>(frame);
                break;
            case MessageType::SessionJoin:
                Check<SessionJoinMsg>(frame);
                break;
            case MessageType::SessionStart:
                Check<SessionStartMsg>(frame);
                break;
            case MessageType::Input:
                Check<InputMsg>(frame);
                break;
            case MessageType::Command:
                Check<CommandMsg>(frame);
                break;
            case MessageType::PlayerData:
                Check<PlayerDataMsg>(frame);
                break;
            case MessageType::TickConfirmed:
                Check<TickConfirmedMsg>(frame);
                break;
            case MessageType::TimeHint:
                Check<TimeHintMsg>(frame);
                break;
            case MessageType::Checksum:
                Check<ChecksumMsg>(frame);
                break;
            case MessageType::ChecksumError:
                Check<ChecksumErrorMsg>(frame);
                break;
            case MessageType::Resync:
                Check<ResyncMsg>(frame);
                break;
            case MessageType::PluginDisconnect:
                Check<PluginDisconnectMsg>(frame);
                break;
        }
    }
    // Check traps on the spot, so getting here means that each body that decoded also came back
    // unchanged.
    return 0;
}
