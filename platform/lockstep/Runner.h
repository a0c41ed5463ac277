#pragma once
// Runs a match on one peer: a verified frame advanced only with confirmed input, and a predicted frame
// that runs ahead to the local tick with the local inputs and guessed remote ones. When a confirmed
// input differs from what a prediction used, the predicted frame is rebuilt from the verified one and
// re-simulated (rollback). Events come only from verified ticks and are dispatched after each one.
//
// Prediction of a remote slot: its last confirmed input when that was marked Repeatable, else zero;
// a slot whose player is not present reads as zero.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/lockstep/EventBase.h"
#include "platform/lockstep/Frame.h"
#include "platform/lockstep/FrameContext.h"
#include "platform/lockstep/ITransport.h"

namespace lockstep {

struct SessionConfig {
    /// Ticks between polling a local input and the tick it is for.
    int32_t InputDelay = 2;
    /// A checksum is computed and sent for every tick that is a multiple of this (0: never).
    int32_t ChecksumInterval = 1;
    /// The predicted frame runs at most this many ticks ahead of the verified one.
    int32_t MaxPredictionTicks = 60;
    /// An update that verifies more than this many ticks predicts none past the verified frame: a
    /// runner that has fallen behind its session spends its time on the ticks every peer needs, and
    /// predicts again once an update's confirmed ticks are few (0: always predicts).
    int32_t CatchUpTicks = 0;
    /// Rolls back and re-simulates the whole prediction on every update (a sync test).
    bool ForceRollback = false;
};

struct RunnerStats {
    uint64_t Rollbacks = 0;
    uint64_t PredictedTicks = 0;
    uint64_t VerifiedTicks = 0;
};

class Runner {
public:
    /// Asked for the input of a local slot for a tick; false means no answer (zero, Repeatable).
    using PollInput = std::function<bool(int32_t slot, int32_t tick, PlayerTickInput& input)>;

    Runner(FrameContext& context, ITransport& transport, SessionConfig config,
           std::vector<int32_t> localSlots);

    PollInput OnPollInput;
    std::function<void(Frame& initial)> OnGameStart;
    std::function<void(int32_t tick, const std::string& localDump)> OnChecksumError;
    /// After each verified tick's checksum.
    std::function<void(int32_t tick, uint64_t checksum)> OnChecksum;
    std::function<void(Frame& predicted)> OnSimulateFinished;
    /// After each verified tick is simulated, before its events are dispatched.
    std::function<void(Frame& verified)> OnVerifiedTick;
    /// Asked after each verified tick of an update whether to run the next one; false leaves the
    /// rest of the confirmed ticks to the next update, so that a peer far behind its session stays
    /// responsive while it catches up over several updates (unset: every confirmed tick is run).
    std::function<bool()> KeepVerifying;

    /// Builds the initial frame (verified, every system's OnInit), sends the first inputs and calls
    /// OnGameStart.
    void Start();
    /// One local tick: polls and sends the input, takes the confirmed ticks, advances the verified frame
    /// (dispatching its events), and rolls back or extends the prediction.
    void Update() { Update(1); }
    /// `ticks` local ticks at once, as when catching up: an input is sent for each, then the
    /// confirmed ticks are taken and the prediction is brought up to date once. A tick that the
    /// transport reports closed gets the default input, neither polled nor carrying a payload, so
    /// that a press or a command is spent on a tick the session still takes.
    void Update(int32_t ticks);
    /// Stops the runner; further updates do nothing.
    void Shutdown() { m_running = false; }

    /// Sends a command for a local slot with the input of the next open tick (one payload per slot
    /// and tick).
    void SendCommand(int32_t slot, DeterministicCommand& command);
    /// Sends join data for a local slot the same way.
    void SendPlayerData(int32_t slot, std::vector<uint8_t> data);

    [[nodiscard]] Frame& Verified() noexcept { return *m_verified; }
    [[nodiscard]] Frame& Predicted() noexcept { return *m_predicted; }
    [[nodiscard]] Frame& PredictedPrevious() noexcept { return *m_predictedPrevious; }
    [[nodiscard]] EventDispatcher& Events() noexcept { return m_dispatcher; }
    [[nodiscard]] const RunnerStats& Stats() const noexcept { return m_stats; }
    [[nodiscard]] const std::vector<int32_t>& GetLocalPlayers() const noexcept { return m_localSlots; }
    [[nodiscard]] int32_t LocalTick() const noexcept { return m_localTick; }
    /// Confirmed ticks taken from the transport and not yet run on the verified frame.
    [[nodiscard]] std::size_t ConfirmedBacklog() const noexcept { return m_confirmed.size(); }
    [[nodiscard]] bool IsRunning() const noexcept { return m_running; }

private:
    struct Pending {
        uint8_t Flags;
        std::vector<uint8_t> Payload;
    };
    void SendLocalInput(int32_t tick, int32_t lastClosed);
    bool AdvanceVerified();
    void Predict(bool rollback, int32_t maxTicks);
    TickInput PredictedInput(int32_t tick) const;
    bool IsLocal(int32_t slot) const;

    FrameContext* m_context;
    ITransport* m_transport;
    SessionConfig m_config;
    std::vector<int32_t> m_localSlots;
    std::unique_ptr<Frame> m_verified;
    std::unique_ptr<Frame> m_predicted;
    std::unique_ptr<Frame> m_predictedPrevious;
    EventDispatcher m_dispatcher;
    RunnerStats m_stats;
    bool m_running = false;
    int32_t m_localTick = 0;
    int32_t m_playerCount = 0;
    // Local inputs by tick (kept until verified), confirmed inputs waiting for the verified frame, and
    // the inputs each predicted tick was simulated with.
    std::map<int32_t, std::vector<PlayerTickInput>> m_localInputs;
    std::map<int32_t, TickInput> m_confirmed;
    std::map<int32_t, TickInput> m_predictedWith;
    std::vector<PlayerTickInput> m_lastConfirmed;
    std::map<int32_t, std::deque<Pending>> m_pendingPayloads;
};

}  // namespace lockstep
