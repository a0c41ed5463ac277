#pragma once
// A match's runner over the relay: joins the room's lockstep session, makes the runner once the
// relay answers with the slot (none for a spectator), and runs it by the relay's clock. Gives up
// when the session does not start within the start time-out.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/lockstep/FrameContext.h"
#include "platform/lockstep/Runner.h"
#include "platform/relay/RelayClient.h"
#include "platform/relay/RelayTransport.h"

namespace relay {

struct SessionRunnerParams {
    std::string ClientId;
    std::unique_ptr<lockstep::FrameContext> Context;
    /// Tick rate, input delay, checksum interval, player count, settings hash and version, config.
    SessionSettings Settings;
    /// 0 (a spectator) or 1.
    uint8_t LocalPlayerCount = 1;
    int32_t MaxPredictionTicks = 120;
    int64_t StartTimeoutMs = 10000;
    /// Ticks run at most per Update when the runner is behind the relay's clock.
    int32_t MaxCatchUpTicks = 16;
    /// Time an Update spends at most on confirmed ticks; the rest wait for the next one. A runner
    /// far behind then still services its connection between frames, well within the relay's
    /// time-out, instead of being dropped in the middle of one long frame.
    int64_t VerifyBudgetMs = 1000;
};

class SessionRunner {
public:
    /// The local tick runs at most this far ahead of the last confirmed tick (plus lead and delay).
    static constexpr int32_t kMaxAheadOfConfirmed = 30;

    SessionRunner(RelayClient& client, SessionRunnerParams params);

    /// Sends the session join; false outside a room.
    bool Start();
    /// Once a frame, after the client's servicing: makes the runner when the session has started,
    /// runs it up to the relay's tick, and watches the start time-out.
    void Update();
    /// After a rejoin: asks the relay for the ticks missed.
    bool Resync() { return m_transport.Resync(); }
    void Shutdown();

    /// The running game; none before the session has started or after a shutdown.
    [[nodiscard]] lockstep::Runner* Game() noexcept {
        return m_runner && m_runner->IsRunning() ? m_runner.get() : nullptr;
    }
    [[nodiscard]] bool TimedOut() const noexcept { return m_timedOut; }
    [[nodiscard]] RelayTransport& Transport() noexcept { return m_transport; }
    [[nodiscard]] lockstep::FrameContext& Context() noexcept { return *m_params.Context; }

    /// Set before the session starts; handed to the runner when it is made.
    lockstep::Runner::PollInput OnPollInput;
    std::function<void(lockstep::Runner& game)> OnGameStart;
    std::function<void(int32_t tick, const std::string& localDump)> OnChecksumError;
    std::function<void(int32_t tick, uint64_t checksum)> OnChecksum;
    std::function<void(const std::string& reason)> OnPluginDisconnect;

private:
    RelayClient* m_client;
    SessionRunnerParams m_params;
    RelayTransport m_transport;
    std::unique_ptr<lockstep::Runner> m_runner;
    int64_t m_startedMs = 0;
    int64_t m_updateStartMs = 0;
    bool m_joining = false;
    bool m_timedOut = false;
};

}  // namespace relay
