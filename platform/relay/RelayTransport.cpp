#include "platform/relay/RelayTransport.h"

#include <algorithm>

namespace relay {

RelayTransport::RelayTransport(RelayClient& client) : m_client(&client) {
    client.SetSessionHandler(this);
}

RelayTransport::~RelayTransport() {
    m_client->SetSessionHandler(nullptr);
}

bool RelayTransport::Join(const std::string& clientId, uint8_t localPlayerCount,
                          const SessionSettings& settings) {
    SessionJoinMsg join;
    join.ClientId = clientId;
    join.LocalPlayerCount = localPlayerCount;
    join.Settings = settings;
    m_settings = settings;
    return m_client->SendSession(EncodeFrame(join));
}

bool RelayTransport::Resync() {
    ResyncMsg resync;
    resync.FromTick = m_lastConfirmed + 1;
    return m_client->SendSession(EncodeFrame(resync));
}

int64_t RelayTransport::RelayNowMs() const {
    return m_client->NowMs() + m_client->ServerTimeOffsetMs();
}

int32_t RelayTransport::TickAt(int64_t relayMs) const {
    if (!m_started || m_settings.TickRate <= 0) return 0;
    return static_cast<int32_t>(
        std::max<int64_t>(0, (relayMs - m_sessionStartMs) * m_settings.TickRate / 1000));
}

int32_t RelayTransport::RelayTick() const {
    return TickAt(RelayNowMs());
}

int32_t RelayTransport::LastClosedTick() const {
    if (!m_started) return 0;
    // The relay closes a tick at its deadline by its own clock. Closed here are the ticks the clock
    // has passed and the InputDelay - 1 ticks after them: input for one of those would arrive with
    // less time to spare than the session gives every input, and a press spent on it is lost as
    // soon as the trip takes a little longer. The lead is not added: it runs the runner further
    // ahead, so the runner's own ticks are open anyway, and counting it would take held steering
    // away from ticks the relay still takes after every short stall. The clock is read a little
    // behind, so that a relay tick that begins between the caller's pacing and this call never
    // closes the tick it was paced for; and it is believed only so far past the newest
    // confirmation held, so that a wrong estimate cannot close every tick the runner reaches.
    const int32_t relayTick =
        std::min(TickAt(RelayNowMs() - kClosedClockGuardMs), m_lastConfirmed + kClosedAheadOfConfirmed);
    return std::max(m_lastConfirmed, relayTick + m_settings.InputDelay - 1);
}

void RelayTransport::HoldSends() noexcept {
    m_holding = true;
}

void RelayTransport::ReleaseSends() {
    m_holding = false;
    if (m_held.empty()) return;
    (void)m_client->SendSession(std::move(m_held));
    m_held.clear();
}

void RelayTransport::Send(std::vector<uint8_t> frame) {
    if (m_holding) {
        m_held.insert(m_held.end(), frame.begin(), frame.end());
        return;
    }
    (void)m_client->SendSession(std::move(frame));
}

void RelayTransport::SendInput(int32_t slot, int32_t tick, const lockstep::PlayerTickInput& input) {
    if (slot < 0 || slot > 255) return;
    if (!input.Payload.empty()) {
        // The relay attaches payloads to the first tick it has not confirmed yet, one per tick.
        PayloadMsg payload;
        payload.Slot = static_cast<uint8_t>(slot);
        payload.Bytes = input.Payload;
        if (input.Flags & lockstep::InputFlags::Command) {
            CommandMsg command;
            static_cast<PayloadMsg&>(command) = std::move(payload);
            Send(EncodeFrame(command));
        } else {
            PlayerDataMsg data;
            static_cast<PayloadMsg&>(data) = std::move(payload);
            Send(EncodeFrame(data));
        }
    }
    InputMsg message;
    message.Tick = tick;
    message.Slot = static_cast<uint8_t>(slot);
    message.Flags = static_cast<uint8_t>(input.Flags & lockstep::InputFlags::Repeatable);
    message.Word = input.Input;
    Send(EncodeFrame(message));
}

void RelayTransport::SendChecksum(int32_t tick, uint64_t checksum) {
    ChecksumMsg message;
    message.Tick = tick;
    message.Value = checksum;
    Send(EncodeFrame(message));
}

bool RelayTransport::PollConfirmed(lockstep::TickInput& out) {
    if (m_confirmed.empty()) return false;
    out = std::move(m_confirmed.front());
    m_confirmed.pop_front();
    return true;
}

bool RelayTransport::PollChecksumError(int32_t& tick) {
    if (m_errors.empty()) return false;
    tick = m_errors.front();
    m_errors.pop_front();
    return true;
}

void RelayTransport::OnSessionStart(const SessionStartMsg& start) {
    m_settings = start.Settings;
    m_slot = start.Slot;
    m_sessionStartMs = start.SessionStartMs;
    m_started = true;
}

void RelayTransport::OnTickConfirmed(TickConfirmedMsg& tick) {
    // A replay after a rejoin may repeat ticks already taken; they are final and identical.
    if (tick.Tick <= m_lastConfirmed) return;
    // Ticks confirmed while this peer was away must reach the runner first, in order: a later tick
    // taken past that gap would leave the runner waiting for the missing ones for good. The gap is
    // asked for once; its replay brings this tick again.
    if (m_lastConfirmed > 0 && tick.Tick != m_lastConfirmed + 1) {
        if (m_gapAskedFrom != m_lastConfirmed + 1) {
            m_gapAskedFrom = m_lastConfirmed + 1;
            (void)Resync();
        }
        return;
    }
    lockstep::TickInput in;
    in.Tick = tick.Tick;
    in.Players = std::move(tick.Slots);
    m_lastConfirmed = tick.Tick;
    if (OnConfirmed) OnConfirmed(in);
    m_confirmed.push_back(std::move(in));
}

void RelayTransport::OnTimeHint(int32_t lateByTicks) {
    m_lead = std::clamp(m_lead + std::max(1, lateByTicks), 0, kMaxLeadTicks);
}

void RelayTransport::OnChecksumError(int32_t tick) {
    m_errors.push_back(tick);
}

void RelayTransport::OnPluginDisconnect(const std::string& reason) {
    if (PluginDisconnected) PluginDisconnected(reason);
}

}  // namespace relay
