/*
 * Runs several Runner peers in one process and returns what each of them recorded. RunDemoMatch
 * gives each peer its own context and transport, hooks callbacks that write into that peer's log,
 * starts the runners and then drives them step by step. A step updates the peers in slot order and
 * then steps the hub once. Inputs come from DemoInputFor, which keeps no state, so a tick asked
 * for again gets the same answer.
 */
#include "platform/lockstep/demo/DemoMatch.h"

#include <memory>

#include "platform/lockstep/LoopbackHub.h"
#include "platform/lockstep/demo/DemoGame.h"

namespace lockstep::demo {

namespace {
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}
}  // namespace

// Two hashes are chained: the span hash changes once per 12 ticks and sets the steering, while the
// second also mixes in the tick and decides the drop. Ticks 24 to 35 all give tick / 12 = 2 and so
// steer alike.
PlayerTickInput DemoInputFor(uint32_t inputSeed, int32_t slot, int32_t tick) {
    // Steering holds for 12-tick spans so predictions are often right and sometimes wrong.
    uint64_t span = Mix((static_cast<uint64_t>(inputSeed) << 40) ^ (static_cast<uint64_t>(slot) << 32) ^
                        static_cast<uint64_t>(tick / 12));
    uint64_t now = Mix(span ^ static_cast<uint64_t>(tick));
    DemoInput in;
    // The remainder is 0 to 254, so the result lies in -127 to 127 and fits int8_t; a remainder of
    // 200 gives 73.
    in.MoveX = static_cast<int8_t>(static_cast<int>(span % 255) - 127);
    in.MoveZ = static_cast<int8_t>(static_cast<int>((span >> 8) % 255) - 127);
    in.Drop = now % 97 == 0;
    return PlayerTickInput{in.Pack(), InputFlags::Repeatable, {}};
}

std::vector<DemoPeerLog> RunDemoMatch(const DemoMatchSettings& settings) {
    LoopbackSettings net;
    net.PlayerCount = settings.Peers;
    net.Delay = settings.Delay;
    net.Jitter = settings.Jitter;
    net.Seed = settings.NetSeed;
    LoopbackHub hub(net);

    SessionConfig session;
    session.InputDelay = settings.InputDelay;
    session.ForceRollback = settings.ForceRollback;

    struct Peer {
        // Declared before Run so that it is destroyed after it: the Runner is built on a reference
        // to this context.
        std::unique_ptr<FrameContext> Context;
        std::unique_ptr<Runner> Run;
    };
    std::vector<Peer> peers;
    // Sized once, up front. The callbacks below keep references to the elements, so this vector
    // must not grow afterwards.
    std::vector<DemoPeerLog> logs(static_cast<size_t>(settings.Peers));
    for (int32_t p = 0; p < settings.Peers; ++p) {
        Peer peer;
        peer.Context = MakeDemoContext(settings.Peers, settings.Seed);
        LoopbackTransport& transport = hub.AddPeer({p});
        peer.Run = std::make_unique<Runner>(*peer.Context, transport, session, std::vector<int32_t>{p});
        DemoPeerLog& log = logs[static_cast<size_t>(p)];
        // Stays valid when `peer` is moved into the vector, since the move passes on ownership and
        // leaves the Runner where it is.
        Runner* run = peer.Run.get();
        uint32_t inputSeed = settings.InputSeed;
        run->OnPollInput = [inputSeed](int32_t slot, int32_t tick, PlayerTickInput& in) {
            in = DemoInputFor(inputSeed, slot, tick);
            return true;
        };
        int32_t ticks = settings.Ticks;
        run->OnChecksum = [&log, ticks](int32_t tick, uint64_t checksum) {
            // Peers may run past the last tick while others catch up; those checksums have no slot
            // and are dropped.
            if (tick >= 1 && tick <= ticks) log.Checksums[static_cast<size_t>(tick - 1)] = checksum;
        };
        run->OnChecksumError = [&log](int32_t, const std::string&) { ++log.ChecksumErrors; };
        auto record = [&log, run, ticks](const EventBase& e) {
            if (e.Tick <= ticks)
                log.Events.push_back({e.Tick, e.ID(), e.GetHashCode(), run->Verified().Number()});
        };
        EventDispatcher& events = run->Events();
        events.Subscribe<EventBounce>(&log, [record](const EventBounce& e) { record(e); });
        events.Subscribe<EventCollected>(&log, [record](const EventCollected& e) { record(e); });
        events.Subscribe<EventBurst>(&log, [record](const EventBurst& e) { record(e); });
        // Must happen before Start, because OnChecksum writes by index. A tick that is never
        // reported keeps 0.
        log.Checksums.assign(static_cast<size_t>(settings.Ticks), 0);
        peers.push_back(std::move(peer));
    }
    for (auto& peer : peers)
        peer.Run->Start();

    auto allVerified = [&] {
        for (auto& peer : peers) {
            if (peer.Run->Verified().Number() < settings.Ticks) return false;
        }
        return true;
    };
    // Enough steps for the last tick's input and confirmation to cross the links.
    int32_t limit = settings.Ticks + 4 * (settings.Delay + settings.Jitter + settings.InputDelay) + 16;
    // With the default settings the limit is 600 + 4 * (2 + 3 + 2) + 16 = 644 steps. The loop also
    // ends there if a peer has fallen short, which its VerifiedTick then shows.
    for (int32_t step = 0; step < limit && !allVerified(); ++step) {
        for (int32_t p = 0; p < settings.Peers; ++p) {
            Runner& run = *peers[static_cast<size_t>(p)].Run;
            // With LocalTick() at 147 and an input delay of 2, next is 150, which is a burst tick
            // for slot 0. Slots 1 and 2 use periods of 190 and 230.
            int32_t next = run.LocalTick() + 1 + settings.InputDelay;
            // Every slot bursts now and then, at its own rhythm.
            if (next % (150 + 40 * p) == 0) {
                CommandSpawnBurst burst;
                burst.Count = 4 + p;
                burst.Speed = FP::_3;
                run.SendCommand(p, burst);
            }
            run.Update();
        }
        hub.Step();
    }
    for (int32_t p = 0; p < settings.Peers; ++p) {
        logs[static_cast<size_t>(p)].Stats = peers[static_cast<size_t>(p)].Run->Stats();
        logs[static_cast<size_t>(p)].VerifiedTick = peers[static_cast<size_t>(p)].Run->Verified().Number();
    }
    return logs;
}

}  // namespace lockstep::demo
