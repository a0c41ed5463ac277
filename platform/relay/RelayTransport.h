#pragma once
// The lockstep runner's transport over a relay room: the local slots' input, commands and join data
// go to the relay, which confirms every tick at its deadline; confirmed ticks and checksum errors
// come back through the relay client's servicing. The runner is driven by the relay's clock: the
// caller runs it up to TargetTick(), which is the relay's current tick plus a lead that grows when
// the relay reports input as late.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/lockstep/ITransport.h"
#include "platform/relay/RelayClient.h"

namespace relay {

class RelayTransport : public lockstep::ITransport, public ISessionHandler {
public:
    static constexpr int32_t kMaxLeadTicks = 30;
    /// How far behind its estimate the relay's clock is read when judging which ticks are closed.
    static constexpr int64_t kClosedClockGuardMs = 2;
    /// How far past the newest confirmed tick the relay's clock is believed when judging them.
    static constexpr int32_t kClosedAheadOfConfirmed = 30;

    explicit RelayTransport(RelayClient& client);
    ~RelayTransport() override;
    RelayTransport(const RelayTransport&) = delete;
    RelayTransport& operator=(const RelayTransport&) = delete;

    /// Joins the room's session with one local player (or none: a spectator); false outside a room.
    bool Join(const std::string& clientId, uint8_t localPlayerCount, const SessionSettings& settings);
    /// After a rejoin: asks for the confirmed ticks after the last one received.
    bool Resync();

    [[nodiscard]] bool Started() const noexcept { return m_started; }
    /// The local slot, -1 for a spectator or before the start.
    [[nodiscard]] int32_t Slot() const noexcept { return m_slot; }
    [[nodiscard]] const SessionSettings& Settings() const noexcept { return m_settings; }
    [[nodiscard]] int32_t LastConfirmedTick() const noexcept { return m_lastConfirmed; }
    [[nodiscard]] int32_t LeadTicks() const noexcept { return m_lead; }
    /// The relay's tick now, by its clock as the keep-alives estimate it.
    [[nodiscard]] int32_t RelayTick() const;
    /// The local tick the runner should have reached by now.
    [[nodiscard]] int32_t TargetTick() const { return RelayTick() + m_lead; }

    /// The relay refused the session or ended it.
    std::function<void(const std::string& reason)> PluginDisconnected;
    /// Every confirmed tick as it arrives, before the runner takes it.
    std::function<void(const lockstep::TickInput& tick)> OnConfirmed;

    void SendInput(int32_t slot, int32_t tick, const lockstep::PlayerTickInput& input) override;
    void SendChecksum(int32_t tick, uint64_t checksum) override;
    bool PollConfirmed(lockstep::TickInput& out) override;
    bool PollChecksumError(int32_t& tick) override;
    /// Every confirmed tick, every tick the relay's clock has passed, and the input delay's worth
    /// of ticks after it less one: input for those would not reach the relay in good time.
    [[nodiscard]] int32_t LastClosedTick() const override;

    /// Until ReleaseSends(), what SendInput() and SendChecksum() send is gathered and then goes
    /// out in one write, in the order it was sent: the inputs of a catch-up then all leave at once, instead
    /// of the first now and the rest at the client's next servicing.
    void HoldSends() noexcept;
    void ReleaseSends();

    void OnSessionStart(const SessionStartMsg& start) override;
    void OnTickConfirmed(TickConfirmedMsg& tick) override;
    void OnTimeHint(int32_t lateByTicks) override;
    void OnChecksumError(int32_t tick) override;
    void OnPluginDisconnect(const std::string& reason) override;

private:
    void Send(std::vector<uint8_t> frame);
    [[nodiscard]] int64_t RelayNowMs() const;
    /// The relay's tick at the relay's time `relayMs`.
    [[nodiscard]] int32_t TickAt(int64_t relayMs) const;

    RelayClient* m_client;
    SessionSettings m_settings;
    bool m_started = false;
    int32_t m_slot = -1;
    int64_t m_sessionStartMs = 0;
    int32_t m_lastConfirmed = 0;
    int32_t m_gapAskedFrom = 0;  // the first missing tick last asked for again
    int32_t m_lead = 0;
    std::deque<lockstep::TickInput> m_confirmed;
    std::deque<int32_t> m_errors;
    bool m_holding = false;
    std::vector<uint8_t> m_held;
};

}  // namespace relay
