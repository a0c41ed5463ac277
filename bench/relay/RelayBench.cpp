// Benchmarks of the relay's lockstep round with 16 players at 60 ticks per second: the whole round
// through the wire format (16 inputs encoded, framed, decoded and taken by the session; the tick
// confirmed, encoded and decoded by 16 receivers), and the relay's own processor cost per confirmed
// tick. The baseline is the in-process loopback hub doing the same round without a wire format; the
// ratios and the round's share of a 60 Hz tick are printed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "platform/lockstep/LoopbackHub.h"
#include "platform/relay/Protocol.h"
#include "servers/relay/LockstepSession.h"

namespace {

using namespace relay;
using relay::server::LockstepSession;

// Slots run from 0 to 15 and index the vectors here; the session's actors run from 1 to 16, so
// actor = slot + 1 throughout.
constexpr int32_t kPlayers = 16;
constexpr int32_t kTickRate = 60;

SessionSettings Settings() {
    SessionSettings s;
    s.TickRate = kTickRate;
    s.InputDelay = 2;
    s.ChecksumInterval = 0;
    s.PlayerCount = kPlayers;
    s.RuntimeConfig.assign(52, 7);
    return s;
}

// A session with 16 joined actors; what it sends goes to `onSend`.
struct Session {
    // The empty handler must be there from the start: joining happens in the constructor, and
    // calling an unset std::function throws. A benchmark that assigns its own handler later
    // therefore sees nothing sent during the joins.
    std::function<void(int32_t, const std::vector<uint8_t>&)> onSend = [](int32_t,
                                                                          const std::vector<uint8_t>&) {};
    // The lambda captures `this` and looks up `onSend` at each call, so the handler can be swapped
    // after construction, but a Session must not be copied or moved.
    LockstepSession session{
        [this](int32_t actor, const std::vector<uint8_t>& frame) { onSend(actor, frame); }};
    int32_t tick = 0;
    Session() {
        for (int32_t actor = 1; actor <= kPlayers; ++actor) {
            SessionJoinMsg join;
            join.LocalPlayerCount = 1;
            join.Settings = Settings();
            std::string refusal;
            session.Join(actor, join, 0, refusal);
        }
    }
    // This is the bench's clock: no real time is read, so the pace depends only on `tick`. With
    // tick = 0 it gives the deadline of tick 1.
    int64_t DeadlineOfNext() const { return session.Deadline(tick + 1); }
};

// The unsigned product wraps by definition. The multiplier is odd, so in one tick no two slots
// share a word; slot 0 yields the tick number itself.
uint64_t Word(int32_t slot, int32_t tick) {
    return static_cast<uint64_t>(slot) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(tick);
}

void BM_RelayRound16(benchmark::State& state) {
    Session s;
    std::vector<FrameReader> fromClients(kPlayers), toClients(kPlayers);
    int64_t received = 0;
    // The session calls this from within the timed loop, so the decoding of all 16 receivers
    // counts towards the round. Each receiver has its own reader, as each would have its own
    // stream.
    s.onSend = [&](int32_t actor, const std::vector<uint8_t>& frame) {
        FrameReader& reader = toClients[static_cast<size_t>(actor - 1)];
        reader.Append(frame);
        FrameReader::Frame f;
        while (reader.Next(f)) {
            TickConfirmedMsg tick;
            // Other message types are drained but not counted. If a confirmed tick carries 16
            // slots, one round adds 16 x 16 = 256.
            if (f.Type == MessageType::TickConfirmed && DecodeBody(f.Body, tick))
                received += static_cast<int64_t>(tick.Slots.size());
        }
    };
    for (auto _ : state) {
        // The next tick plus the input delay of 2 set in Settings: the first round sends inputs
        // for tick 3 while the session advances to the deadline of tick 1. Change both together.
        const int32_t tick = s.tick + 1 + 2;
        for (int32_t slot = 0; slot < kPlayers; ++slot) {
            InputMsg input{tick, static_cast<uint8_t>(slot), lockstep::InputFlags::Repeatable,
                           Word(slot, tick)};
            FrameReader& reader = fromClients[static_cast<size_t>(slot)];
            reader.Append(EncodeFrame(input));
            FrameReader::Frame f;
            InputMsg decoded;
            while (reader.Next(f))
                if (DecodeBody(f.Body, decoded)) s.session.OnInput(slot + 1, decoded, s.DeadlineOfNext());
        }
        // Advancing comes after all 16 inputs, and the tick is counted last, because
        // DeadlineOfNext depends on it and inputs and advance must share one deadline.
        s.session.Advance(s.DeadlineOfNext());
        ++s.tick;
    }
    benchmark::DoNotOptimize(received);
    state.counters["slots_received"] =
        benchmark::Counter(static_cast<double>(received), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RelayRound16);

// Inputs go in as structs and `onSend` stays empty, so neither client encoding nor receiver
// decoding is timed.
void BM_RelayConfirmPerTick(benchmark::State& state) {
    Session s;
    for (auto _ : state) {
        const int32_t tick = s.tick + 3;
        for (int32_t slot = 0; slot < kPlayers; ++slot)
            s.session.OnInput(slot + 1,
                              InputMsg{tick, static_cast<uint8_t>(slot), lockstep::InputFlags::Repeatable,
                                       Word(slot, tick)},
                              s.DeadlineOfNext());
        s.session.Advance(s.DeadlineOfNext());
        ++s.tick;
    }
    benchmark::DoNotOptimize(s.session.LastConfirmed());
}
BENCHMARK(BM_RelayConfirmPerTick);

void BM_LoopbackHubRound16(benchmark::State& state) {
    lockstep::LoopbackSettings settings;
    settings.PlayerCount = kPlayers;
    settings.Delay = 1;
    lockstep::LoopbackHub hub(settings);
    std::vector<lockstep::LoopbackTransport*> peers;
    for (int32_t slot = 0; slot < kPlayers; ++slot)
        peers.push_back(&hub.AddPeer({slot}));
    int32_t tick = 0;
    int64_t received = 0;
    lockstep::TickInput in;
    for (auto _ : state) {
        ++tick;
        for (int32_t slot = 0; slot < kPlayers; ++slot)
            peers[static_cast<size_t>(slot)]->SendInput(slot, tick, {Word(slot, tick), 1, {}});
        // One step follows the inputs of all slots; then each peer polls until it has nothing
        // left, so no confirmed ticks pile up between rounds.
        hub.Step();
        for (auto* peer : peers)
            while (peer->PollConfirmed(in))
                received += static_cast<int64_t>(in.Players.size());
    }
    benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_LoopbackHubRound16);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (same run):\n");
    reporter.PrintRatio("BM_RelayRound16", "BM_LoopbackHubRound16");
    reporter.PrintRatio("BM_RelayConfirmPerTick", "BM_LoopbackHubRound16");
    // Times are in nanoseconds and a tick is 1e9 / 60, about 16.67 million: a round of 1 ms prints
    // 0.0600. Without a positive time, as when a filter leaves the benchmark out, the line is
    // dropped.
    if (const double round = reporter.Time("BM_RelayRound16"); round > 0)
        std::printf("%-50s %8.4f\n", "BM_RelayRound16 / one 60 Hz tick", round / (1e9 / kTickRate));
    benchmark::Shutdown();
    return 0;
}
