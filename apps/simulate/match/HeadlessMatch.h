#pragma once
// Runs one match without a view: every peer has its own run context and runner over an in-process
// loopback session (one peer, or several with delay, random jitter and so rollback). The runner of
// peer 0 also plays the game server's part: it sends the join data of the human slots, the start of
// the match at a fixed local tick and the end of the game once the winner is reported. Events
// of peer 0 are reported as they are dispatched; the checksums of every peer are kept per tick.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "apps/simulate/match/MatchSetup.h"
#include "simulation/Enums.h"

namespace simulate {

enum class InputMode { Idle, Scripted };

struct HeadlessOptions {
    int32_t Peers = 1;
    int32_t Delay = 0;   // ticks each message takes at least (several peers: at least 1)
    int32_t Jitter = 0;  // up to this many extra ticks per message
    int32_t NetworkSeed = 7;
    int32_t ChecksumInterval = 60;
    int32_t MaxTicks = 60 * 60 * 10;
    int32_t ProgressSeconds = 10;  // 0: no progress lines
    int32_t StartTick = 120;       // local tick of peer 0 at which the start of the match is sent
    int32_t GameStartCountSec = 3;
    double EndTimeTotalSecond = 600;
    bool ForceRollback = false;
    // 0: no events, 1: the match's outcome events, 2: every event.
    int32_t EventDetail = 1;
    InputMode Input = InputMode::Idle;
    // The tutorial data the emulated client sends when the tutorial match starts.
    int32_t TutorialPauses = 3;
    int32_t TutorialPauseDistance = 35;

    /// The delay the session runs with: several peers need at least one tick.
    [[nodiscard]] int32_t EffectiveDelay() const { return Peers > 1 ? std::max(1, Delay) : Delay; }
};

struct HeadlessResult {
    bool Finished = false;                    // every peer's verified frame reached the Finished state
    int32_t Ticks = 0;                        // verified ticks of peer 0
    int64_t WinnerPid = 0;                    // from the EndGame action of peer 0
    std::vector<int32_t> EndGameActions;      // per peer
    std::vector<int64_t> Winners;             // per peer
    std::vector<sim::QGameplayState> States;  // state changes dispatched on peer 0
    std::vector<sim::QTutorialEventType> TutorialEvents;  // tutorial events dispatched on peer 0
    std::vector<std::map<int32_t, uint64_t>> Checksums;   // per peer: tick to checksum
    int32_t ComparedChecksums = 0;                        // ticks compared between peer 0 and each other peer
    int32_t DifferingChecksums = 0;                       // of those, the ones that differ
    uint64_t HubMismatches = 0;                           // mismatches the loopback server found
    uint64_t Rollbacks = 0;
    uint64_t FinalChecksum = 0;  // of peer 0's verified frame
    // Every event dispatched on peer 0, as the lines of detail level 2: their count and a checksum of
    // the lines in order, so that two runs can show they raised the same events.
    int32_t EventCount = 0;
    uint64_t EventLogChecksum = 0;
    int32_t LastCommonTick = 0;  // the last tick every peer has a checksum of
};

class HeadlessMatch {
public:
    HeadlessMatch(const MatchSetup& setup, HeadlessOptions options) : m_setup(setup), m_options(options) {}

    // Lines of progress and events; none when not set.
    std::function<void(const std::string&)> OnLine;

    HeadlessResult Run();

    // The input a scripted slot plays at a tick: a direction, a camera and buttons from a fixed
    // generator.
    static uint64_t ScriptedInput(int32_t slot, int32_t tick);

private:
    const MatchSetup& m_setup;
    HeadlessOptions m_options;
};

}  // namespace simulate
