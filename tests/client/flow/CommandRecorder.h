#pragma once
// A transport for a local runner in tests: it keeps the commands the runner sends, decoded, and
// confirms nothing.

#include <memory>
#include <vector>

#include "platform/lockstep/Runner.h"

namespace client::test {

class CommandRecorder : public lockstep::ITransport {
public:
    explicit CommandRecorder(lockstep::FrameContext& context) : m_context(&context) {}
    void SendInput(int32_t, int32_t, const lockstep::PlayerTickInput& input) override {
        if (input.Flags & lockstep::InputFlags::Command)
            commands.push_back(m_context->Commands().Decode(input.Payload));
    }
    void SendChecksum(int32_t, uint64_t) override {}
    bool PollConfirmed(lockstep::TickInput&) override { return false; }
    bool PollChecksumError(int32_t&) override { return false; }
    std::vector<std::unique_ptr<lockstep::DeterministicCommand>> commands;

private:
    lockstep::FrameContext* m_context;
};

}  // namespace client::test
