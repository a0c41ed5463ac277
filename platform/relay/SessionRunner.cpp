#include "platform/relay/SessionRunner.h"

#include <algorithm>

namespace relay {

// The runner paced here always reaches a tick past what the transport counts as closed, also when
// the relay's clock is misjudged and the pace is held near the confirmed tick.
static_assert(RelayTransport::kClosedAheadOfConfirmed <= SessionRunner::kMaxAheadOfConfirmed);

SessionRunner::SessionRunner(RelayClient& client, SessionRunnerParams params)
    : m_client(&client), m_params(std::move(params)), m_transport(client) {
    m_transport.PluginDisconnected = [this](const std::string& reason) {
        if (OnPluginDisconnect) OnPluginDisconnect(reason);
    };
}

bool SessionRunner::Start() {
    if (!m_transport.Join(m_params.ClientId, m_params.LocalPlayerCount, m_params.Settings)) return false;
    m_joining = true;
    m_timedOut = false;
    m_startedMs = m_client->NowMs();
    return true;
}

void SessionRunner::Update() {
    if (m_joining && !m_runner) {
        if (!m_transport.Started()) {
            if (m_client->NowMs() - m_startedMs > m_params.StartTimeoutMs) {
                m_joining = false;
                m_timedOut = true;
            }
            return;
        }
        lockstep::SessionConfig config;
        config.InputDelay = m_transport.Settings().InputDelay;
        config.ChecksumInterval = m_transport.Settings().ChecksumInterval;
        config.MaxPredictionTicks = m_params.MaxPredictionTicks;
        // An update that had more confirmed ticks than one catch-up's worth came after a long frame:
        // the machine is short of time, which goes to the verified ticks first.
        config.CatchUpTicks = m_params.MaxCatchUpTicks;
        std::vector<int32_t> local;
        if (m_transport.Slot() >= 0) local.push_back(m_transport.Slot());
        m_runner = std::make_unique<lockstep::Runner>(*m_params.Context, m_transport, config, local);
        m_runner->OnPollInput = OnPollInput;
        m_runner->OnChecksumError = OnChecksumError;
        m_runner->OnChecksum = OnChecksum;
        m_runner->KeepVerifying = [this] {
            return m_client->NowMs() - m_updateStartMs < m_params.VerifyBudgetMs;
        };
        m_transport.HoldSends();
        m_runner->Start();
        m_transport.ReleaseSends();
        m_joining = false;
        if (OnGameStart) OnGameStart(*m_runner);
    }
    if (!m_runner || !m_runner->IsRunning()) return;
    // The relay's clock as estimated, but never far ahead of what the relay has confirmed: a wrong
    // estimate must not run the local tick away from the verified one.
    const int32_t target =
        std::min(m_transport.TargetTick(), m_transport.LastConfirmedTick() + m_transport.LeadTicks() +
                                               m_transport.Settings().InputDelay + kMaxAheadOfConfirmed);
    // The confirmed ticks are taken every frame, also when no local tick is due.
    m_updateStartMs = m_client->NowMs();
    m_transport.HoldSends();
    m_runner->Update(std::clamp(target - m_runner->LocalTick(), 0, m_params.MaxCatchUpTicks));
    m_transport.ReleaseSends();
}

void SessionRunner::Shutdown() {
    m_joining = false;
    if (m_runner) m_runner->Shutdown();
}

}  // namespace relay
