// Peers of a whole match under the framework's runner over a loopback session: setting a runner up
// on a peer's frames, stepping them all, and comparing what they verified tick by tick.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/lockstep/LoopbackHub.h"
#include "platform/lockstep/RNGSession.h"
#include "platform/lockstep/Runner.h"
#include "simulation/Input.h"

namespace simtest {

using sim::EntityRef;
using sim::FP;
using sim::FPVector2;
using sim::FPVector3;

// The checksum a peer computed for each tick it verified.
using Checksums = std::map<int32_t, uint64_t>;
// What a peer's views heard, as (tick, what).
using Heard = std::vector<std::pair<int32_t, int32_t>>;

// One peer: its frames, the runner over them and the checksum of every verified tick. Tests derive
// from it to keep what their views heard.
struct RunnerPeer {
    std::unique_ptr<lockstep::FrameContext> context;
    std::unique_ptr<lockstep::Runner> runner;
    Checksums checksums;
};

// Puts a runner on the peer's context (already made) under the hub, playing `slots`, and records
// the checksum of every tick it verifies.
inline void AttachRunner(RunnerPeer& peer, lockstep::LoopbackHub& hub, const std::vector<int32_t>& slots,
                         const lockstep::SessionConfig& session) {
    peer.runner = std::make_unique<lockstep::Runner>(*peer.context, hub.AddPeer(slots), session, slots);
    RunnerPeer* p = &peer;
    p->runner->OnChecksum = [p](int32_t tick, uint64_t c) { p->checksums[tick] = c; };
}

// The runner polls each of its slots from `input(slot, tick)`, with the given input flags.
template <class InputOf>
void PollFrom(lockstep::Runner& runner, InputOf input, uint8_t flags) {
    runner.OnPollInput = [input, flags](int32_t slot, int32_t tick, lockstep::PlayerTickInput& in) {
        in.Input = input(slot, tick);
        in.Flags = flags;
        return true;
    };
}

// A random stick, camera, attack and jump, drawn in that order from `rng`.
inline sim::Input RandomMove(lockstep::RNGSession& rng) {
    sim::Input input;
    input.Direction3D(FPVector2(rng.Next(-FP::_1, FP::_1), rng.Next(-FP::_1, FP::_1)));
    input.CamDirection(FPVector3(rng.Next(-FP::_1, FP::_1), FP::Zero, rng.Next(-FP::_1, FP::_1)));
    input.Attack(rng.Next(0, 4) == 0);
    input.Jump(rng.Next(0, 8) == 0);
    return input;
}

template <class Peer>
void StartAll(std::vector<std::unique_ptr<Peer>>& peers) {
    for (auto& p : peers)
        p->runner->Start();
}

// One step of the session: every runner updates, then the hub delivers what is due.
template <class Peer>
void StepAll(std::vector<std::unique_ptr<Peer>>& peers, lockstep::LoopbackHub& hub) {
    for (auto& p : peers)
        p->runner->Update();
    hub.Step();
}

template <class Peer>
uint64_t Rollbacks(const std::vector<std::unique_ptr<Peer>>& peers) {
    uint64_t rollbacks = 0;
    for (const auto& p : peers)
        rollbacks += p->runner->Stats().Rollbacks;
    return rollbacks;
}

// The last tick every peer has verified.
template <class Peer>
int32_t LastCommonTick(const std::vector<std::unique_ptr<Peer>>& peers) {
    int32_t last = INT32_MAX;
    for (const auto& p : peers)
        last = std::min(last, p->runner->Verified().Number());
    return last;
}

// What was heard up to and with tick `last`.
inline Heard HeardUpTo(const Heard& heard, int32_t last) {
    Heard kept;
    for (const auto& h : heard)
        if (h.first <= last) kept.push_back(h);
    return kept;
}

// Expects `other` to hold the checksum of `reference` on every tick both verified (a tick only one
// of them reached is passed over; `who` names the pair in a failure). Returns how many ticks were
// compared, for the caller to bound.
inline int32_t CompareChecksums(const Checksums& reference, const Checksums& other, const std::string& who) {
    int32_t compared = 0;
    for (const auto& [tick, checksum] : reference) {
        auto it = other.find(tick);
        if (it == other.end()) continue;
        EXPECT_EQ(it->second, checksum) << who << "tick " << tick;
        ++compared;
    }
    return compared;
}

// The same for the peer at `peer` against peer 0.
inline int32_t CompareWithFirst(const std::vector<Checksums>& checksums, size_t peer) {
    return CompareChecksums(checksums[0], checksums[peer], "peer " + std::to_string(peer) + " ");
}

template <class Peer>
int32_t CompareWithFirst(const std::vector<std::unique_ptr<Peer>>& peers, size_t peer) {
    return CompareChecksums(peers[0]->checksums, peers[peer]->checksums,
                            "peer " + std::to_string(peer) + " ");
}

}  // namespace simtest
