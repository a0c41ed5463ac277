/*
 * Drives both frames through one fixed order per update: send local inputs, collect confirmed
 * ones, verify, then predict. Maps keyed by tick link these steps: the prediction reads back the
 * local inputs as they were sent, and verification compares each confirmed input with the one
 * predicted for its tick. Verification also drops the entries it has passed, so the maps do not
 * grow with the match. Start must come first, since it creates the frames and an update does
 * nothing until it has run.
 */
#include "platform/lockstep/Runner.h"

#include <algorithm>

namespace lockstep {

Runner::Runner(FrameContext& context, ITransport& transport, SessionConfig config,
               std::vector<int32_t> localSlots)
    : m_context(&context),
      m_transport(&transport),
      m_config(config),
      m_localSlots(std::move(localSlots)),
      m_playerCount(context.Config().PlayerCount) {
    m_config.InputDelay = std::max(0, m_config.InputDelay);
    m_config.MaxPredictionTicks = std::max(1, m_config.MaxPredictionTicks);
    // Done in the body because m_playerCount is declared, and so initialised, after m_localSlots.
    std::erase_if(m_localSlots, [&](int32_t s) { return s < 0 || s >= m_playerCount; });
}

bool Runner::IsLocal(int32_t slot) const {
    return std::find(m_localSlots.begin(), m_localSlots.end(), slot) != m_localSlots.end();
}

void Runner::Start() {
    m_verified = m_context->CreateFrame();
    m_verified->InitializeRun();
    m_predicted = m_context->CreateFrame();
    m_predictedPrevious = m_context->CreateFrame();
    m_predicted->CopyFrom(*m_verified);
    m_predicted->SetVerified(false);
    m_predictedPrevious->CopyFrom(*m_predicted);
    m_lastConfirmed.assign(static_cast<size_t>(m_playerCount), PlayerTickInput{});
    m_localTick = 0;
    m_running = true;
    // Events of the initial frame (its OnInit) reach the listeners too.
    m_dispatcher.Dispatch(m_context->Events());
    // No update will send input for the first InputDelay ticks. With a delay of 2, ticks 1 and 2
    // are sent here and the first update sends tick 3.
    const int32_t lastClosed = m_transport->LastClosedTick();
    for (int32_t t = 1; t <= m_config.InputDelay; ++t)
        SendLocalInput(t, lastClosed);
    if (OnGameStart) OnGameStart(*m_verified);
}

void Runner::SendCommand(int32_t slot, DeterministicCommand& command) {
    std::vector<uint8_t> bytes = m_context->Commands().Encode(command);
    if (bytes.empty() || !IsLocal(slot)) {
        Log::Error("Command for slot {0} not sent (not local or not registered)", slot);
        return;
    }
    // SendLocalInput takes one payload from the front per open tick, so three queued commands go
    // out over three ticks in order.
    m_pendingPayloads[slot].push_back({InputFlags::Command, std::move(bytes)});
}

void Runner::SendPlayerData(int32_t slot, std::vector<uint8_t> data) {
    if (!IsLocal(slot) || data.empty()) return;
    m_pendingPayloads[slot].push_back({0, std::move(data)});
}

void Runner::SendLocalInput(int32_t tick, int32_t lastClosed) {
    // The session drops input for a closed tick: a press polled for it, or a payload sent with it,
    // would be lost. Both wait for the first open tick; the closed one gets what "no answer" gives.
    const bool closed = tick <= lastClosed;
    // Kept in the order of m_localSlots, because PredictedInput finds a slot's input by its
    // position there.
    std::vector<PlayerTickInput> inputs;
    inputs.reserve(m_localSlots.size());
    for (int32_t slot : m_localSlots) {
        PlayerTickInput in;
        // A closed tick short-circuits before the callback is called. The reset also discards
        // whatever a callback wrote before it returned false.
        if (closed || !OnPollInput || !OnPollInput(slot, tick, in))
            in = PlayerTickInput{0, InputFlags::Repeatable, {}};
        // The callback cannot set these flags or a payload itself; both come from the queue below.
        in.Flags &= static_cast<uint8_t>(~(InputFlags::Command | InputFlags::PlayerNotPresent));
        in.Payload.clear();
        auto& queue = m_pendingPayloads[slot];
        if (!closed && !queue.empty()) {
            in.Flags |= queue.front().Flags;
            in.Payload = std::move(queue.front().Payload);
            queue.pop_front();
        }
        m_transport->SendInput(slot, tick, in);
        inputs.push_back(std::move(in));
    }
    m_localInputs[tick] = std::move(inputs);
}

void Runner::Update(int32_t ticks) {
    if (!m_running) return;
    // Read once, so that every tick of a catch-up is judged by the same state of the session.
    const int32_t lastClosed = ticks > 0 ? m_transport->LastClosedTick() : 0;
    for (int32_t n = 0; n < ticks; ++n) {
        ++m_localTick;
        SendLocalInput(m_localTick + m_config.InputDelay, lastClosed);
    }
    TickInput in;
    while (m_transport->PollConfirmed(in)) {
        // PredictedInput indexes the confirmed players by slot, so a short list is padded to the
        // full player count.
        in.Players.resize(static_cast<size_t>(m_playerCount));
        // Ticks already verified are ignored, and a second input for a waiting tick replaces the
        // first.
        if (in.Tick > m_verified->Number()) m_confirmed[in.Tick] = std::move(in);
        in = TickInput{};
    }
    const int32_t verifiedBefore = m_verified->Number();
    bool mispredicted = AdvanceVerified();
    int32_t errorTick = 0;
    // Polled after verification, so the dump shows the verified frame as it is now, which may be
    // past errorTick.
    while (m_transport->PollChecksumError(errorTick)) {
        if (OnChecksumError) OnChecksumError(errorTick, m_verified->DumpFrame());
    }
    // Confirmed ticks left for the next update count as catching up too: what would be predicted
    // now is rebuilt from them anyway.
    const bool catchingUp =
        m_config.CatchUpTicks > 0 && (m_verified->Number() - verifiedBefore > m_config.CatchUpTicks ||
                                      m_confirmed.count(m_verified->Number() + 1) != 0);
    Predict(mispredicted || m_config.ForceRollback, catchingUp ? 0 : m_config.MaxPredictionTicks);
    if (OnSimulateFinished) OnSimulateFinished(*m_predicted);
}

bool Runner::AdvanceVerified() {
    bool mispredicted = false;
    for (;;) {
        int32_t next = m_verified->Number() + 1;
        auto it = m_confirmed.find(next);
        // Ticks must run without gaps: with 5 and 7 waiting, 5 runs and 7 stays until 6 arrives.
        if (it == m_confirmed.end()) break;
        const TickInput& in = it->second;
        auto used = m_predictedWith.find(next);
        // One difference is enough, since every later predicted tick was built on the wrong one.
        if (used != m_predictedWith.end() && !(used->second == in)) mispredicted = true;
        m_verified->SetVerified(true);
        m_verified->Simulate(in);
        ++m_stats.VerifiedTicks;
        if (OnVerifiedTick) OnVerifiedTick(*m_verified);
        if (m_config.ChecksumInterval > 0 && next % m_config.ChecksumInterval == 0) {
            uint64_t checksum = m_verified->CalculateChecksum();
            m_transport->SendChecksum(next, checksum);
            if (OnChecksum) OnChecksum(next, checksum);
        }
        m_dispatcher.Dispatch(m_context->Events());
        // Must come before the erase, which destroys the input that `in` refers to.
        m_lastConfirmed = in.Players;
        m_confirmed.erase(it);
        m_predictedWith.erase(m_predictedWith.begin(), m_predictedWith.upper_bound(next));
        m_localInputs.erase(m_localInputs.begin(), m_localInputs.upper_bound(next));
        // Asked after a tick has run, so an update with a confirmed tick waiting makes progress
        // even if the answer is false.
        if (KeepVerifying && !KeepVerifying()) break;
    }
    return mispredicted;
}

TickInput Runner::PredictedInput(int32_t tick) const {
    TickInput in{tick, std::vector<PlayerTickInput>(static_cast<size_t>(m_playerCount))};
    auto local = m_localInputs.find(tick);
    for (int32_t p = 0; p < m_playerCount; ++p) {
        auto& slot = in.Players[static_cast<size_t>(p)];
        auto pos = std::find(m_localSlots.begin(), m_localSlots.end(), p);
        if (pos != m_localSlots.end()) {
            if (local != m_localInputs.end()) {
                slot = local->second[static_cast<size_t>(pos - m_localSlots.begin())];
            } else {
                slot = PlayerTickInput{0, InputFlags::Repeatable, {}};
            }
            continue;
        }
        const PlayerTickInput& last = m_lastConfirmed[static_cast<size_t>(p)];
        if (last.Flags & InputFlags::PlayerNotPresent) {
            slot = PlayerTickInput{0, InputFlags::PlayerNotPresent, {}};
        } else if (last.Flags & InputFlags::Repeatable) {
            // The held input is repeated without its command flag or payload, so a command is not
            // executed again on each predicted tick.
            slot = PlayerTickInput{last.Input, static_cast<uint8_t>(last.Flags & ~InputFlags::Command), {}};
        } else {
            slot = PlayerTickInput{};
        }
    }
    return in;
}

void Runner::Predict(bool rollback, int32_t maxTicks) {
    int32_t verified = m_verified->Number();
    // With local tick 12, verified tick 5 and a limit of 4, the target is 9. A local tick behind
    // the verified one gives the verified tick as target.
    int32_t target = std::min(std::max(m_localTick, verified), verified + maxTicks);
    // A predicted frame that verification has overtaken is also rebuilt, but does not count as a
    // rollback.
    if (rollback || m_predicted->Number() < verified) {
        if (rollback) ++m_stats.Rollbacks;
        m_predicted->CopyFrom(*m_verified);
        m_predicted->SetVerified(false);
        m_predictedWith.clear();
    }
    while (m_predicted->Number() < target) {
        int32_t tick = m_predicted->Number() + 1;
        // Copied just before the last step, so this frame is one tick behind the predicted one. If
        // no tick is simulated, it keeps its earlier content.
        if (tick == target) m_predictedPrevious->CopyFrom(*m_predicted);
        TickInput in = PredictedInput(tick);
        m_predicted->Simulate(in);
        m_predictedWith[tick] = std::move(in);
        ++m_stats.PredictedTicks;
    }
}

}  // namespace lockstep
