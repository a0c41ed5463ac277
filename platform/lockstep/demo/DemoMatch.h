#pragma once
// Plays the demo game with N in-process peers over the loopback hub and records what each peer saw:
// the checksum of every verified tick and every dispatched event. Inputs are a pure function of
// (input seed, slot, tick), so two runs with different network timing must record the same match.

#include <cstdint>
#include <vector>

#include "platform/lockstep/Runner.h"

namespace lockstep::demo {

struct DemoMatchSettings {
    int32_t Peers = 3;
    int32_t Ticks = 600;
    int32_t Seed = 1234;     // the simulation's seed
    uint32_t InputSeed = 7;  // drives every player's input and commands
    int32_t NetSeed = 1;     // drives the jitter
    int32_t InputDelay = 2;
    int32_t Delay = 2;
    int32_t Jitter = 3;
    bool ForceRollback = false;
};

struct DemoEventRecord {
    int32_t Tick;
    int32_t Id;
    int32_t Hash;
    /// The verified frame's number when the event was dispatched.
    int32_t VerifiedAtDispatch;
    friend bool operator==(const DemoEventRecord&, const DemoEventRecord&) = default;
};

struct DemoPeerLog {
    /// Checksums[t - 1] is the checksum of verified tick t, for t = 1 .. Ticks.
    std::vector<uint64_t> Checksums;
    std::vector<DemoEventRecord> Events;
    RunnerStats Stats;
    int32_t ChecksumErrors = 0;
    int32_t VerifiedTick = 0;
};

/// The input of a slot for a tick (steering changes every few ticks, drops are rare).
[[nodiscard]] PlayerTickInput DemoInputFor(uint32_t inputSeed, int32_t slot, int32_t tick);

/// Runs the match until every peer has verified `Ticks` ticks.
[[nodiscard]] std::vector<DemoPeerLog> RunDemoMatch(const DemoMatchSettings& settings);

}  // namespace lockstep::demo
