/*
 * Drives one match to its end by stepping a set of runners that exchange messages through one
 * LoopbackHub. Run deals the player slots out to the peers, hooks up input, checksums and events,
 * starts the runners and then loops: it sends any command that is due, updates each runner and
 * steps the hub once. Event handlers feed back into that loop through local variables and the Peer
 * records, which is how the end of the game and the tutorial presses get triggered. After the loop
 * the checksums collected per tick are compared between peer 0 and the others, and the handlers
 * are removed before the locals they refer to go away.
 */
#include "apps/simulate/match/HeadlessMatch.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include "platform/lockstep/Checksum64.h"
#include "platform/lockstep/LoopbackHub.h"
#include "platform/lockstep/RNGSession.h"
#include "platform/lockstep/Runner.h"
#include "simulation/CommandEndGame.h"
#include "simulation/CommandStartGame.h"
#include "simulation/CommandTutorial.h"
#include "simulation/Events.h"
#include "simulation/Frame.h"
#include "simulation/Input.h"

namespace simulate {

namespace {

using lockstep::FP;
using sim::Frame;

std::string Ref(lockstep::EntityRef e) {
    return std::to_string(e.Index) + ":" + std::to_string(e.Version);
}

// The details printed after an event's name; empty for the events printed by name only.
std::string Details(const sim::EventGamePlayStateChanged& e) {
    return sim::EnumName(e.State);
}
// Entities are written as index:version, so index 5, version 1 in slot 0 gives "entity 5:1 slot
// 0".
std::string Details(const sim::EventPlayerDataSet& e) {
    return "entity " + Ref(e.Entity) + " slot " + std::to_string(e.Player.Index);
}
std::string Details(const sim::EventPlayerState& e) {
    return "entity " + Ref(e.Entity) + " " + sim::EnumName(e.AgentState) + " alive " +
           std::to_string(e.CurrAlivePlayerCount);
}
std::string Details(const sim::EventPlayerHitBall& e) {
    return "hit " + Ref(e.HitEntity) + " by " + Ref(e.AttackerEntity) + (e.IsRestrictedArea ? " (area)" : "");
}
// The value is optional; a missing one prints as an empty pair of quotes, the same as an empty
// string. These texts enter the event log's checksum, so changing the wording changes
// EventLogChecksum.
std::string Details(const sim::EventPlayerAction& e) {
    return sim::EnumName(e.ActionType) + " pid " + std::to_string(e.PID) + " index " +
           std::to_string(e.EventScoreIndex) + " value \"" + e.value.value_or("") + "\"";
}
std::string Details(const sim::EventTutorialEvent& e) {
    return sim::EnumName(e.type);
}
// Catches the event types without an overload above, since an exact non-template match is
// preferred. New overloads must be declared before PrintEvents: the events live in another
// namespace, so a later one would not be found there and the details would silently stay empty.
template <class E>
std::string Details(const E&) {
    return {};
}

// The events of the outcome, printed at detail level 1; every other event only at level 2.
template <class E>
constexpr bool kOutcomeEvent =
    std::is_same_v<E, sim::EventGamePlayStateChanged> || std::is_same_v<E, sim::EventPlayerDataSet> ||
    std::is_same_v<E, sim::EventPlayerState> || std::is_same_v<E, sim::EventPlayerAction> ||
    std::is_same_v<E, sim::EventTutorialEvent>;

// Carries the event types as template arguments without needing an object of each. An event type
// missing from AllEvents is neither printed nor counted in the log.
template <class... E>
struct EventList {};
using AllEvents = EventList<
    sim::EventBallVisible, sim::EventEffectEvent, sim::EventSkillEffectEvent, sim::EventItemBoxAnimation,
    sim::EventGamePlayStateChanged, sim::EventPlayerDataSet, sim::EventPlayerAnimation, sim::EventPlayerState,
    sim::EventPlayerBlink, sim::EventPlayerClientAnimation, sim::EventTimeOutInGameItem,
    sim::EventPlayerClientDanceAnimation, sim::EventPlayerAttack, sim::EventPlayerHitBall,
    sim::EventPlayerAction, sim::EventInteractionObject, sim::EventEquipInGameItem, sim::EventUseInGameSkill,
    sim::EventShotInGameSkill, sim::EventEndInGameSkill, sim::EventTutorialEvent>;

// Every event's line goes to the log, which keeps their count and checksum; the lines of the
// chosen detail level also go out.
struct EventLog {
    int32_t Count = 0;
    uint64_t Checksum = 0;

    void Add(const std::string& line) {
        ++Count;
        const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
        // The previous checksum is passed in as the starting value, which chains the lines
        // together, so their order matters as well as their text. The line goes in without a
        // newline.
        Checksum = lockstep::Checksum64(std::span<const uint8_t>(bytes, line.size()), Checksum);
    }
};

// Subscribes one handler per type in the list by folding over the comma operator, where each
// lambda is called on the spot. The handlers copy out but hold log by reference, so log must live
// until listener is unsubscribed.
template <class... E>
void PrintEvents(EventList<E...>, lockstep::EventDispatcher& events, const void* listener, int32_t detail,
                 EventLog& log, const std::function<void(const std::string&)>& out) {
    (
        [&] {
            // Detail 0 prints nothing, 1 the outcome events and 2 the whole list. The choice is
            // fixed at subscription, so a handler just tests a bool.
            const bool print = detail >= 2 || (detail >= 1 && kOutcomeEvent<E>);
            events.Subscribe<E>(listener, [out, print, &log](const E& e) {
                std::string line = "[" + std::to_string(e.Tick) + "] " + std::string(e.Name());
                const std::string details = Details(e);
                if (!details.empty()) line += " " + details;
                // Logged whether or not it is printed, which keeps EventCount and EventLogChecksum
                // the same at each detail level.
                log.Add(line);
                if (print) out(line);
            });
        }(),
        ...);
}

struct Peer {
    // Declared before the runner, which is built on a reference to it: members are destroyed in
    // reverse order, so the runner goes first.
    std::unique_ptr<lockstep::FrameContext> Context;
    std::unique_ptr<lockstep::Runner> Runner;
    std::map<int32_t, uint64_t> Checksums;
    int32_t EndGameActions = 0;
    int64_t Winner = 0;
};

}  // namespace

// Depends on slot and tick alone and keeps no state between calls, so asking again for the same
// tick gives the same word, on whichever peer the slot sits.
uint64_t HeadlessMatch::ScriptedInput(int32_t slot, int32_t tick) {
    // A new direction every half second, a press now and then.
    lockstep::RNGSession rng(slot * 7919 + tick / 30);
    sim::Input input;
    // One draw per statement: the order of draws inside one call's arguments is left open by C++
    // and differs between compilers and machines, which would play another match from the same seed.
    const FP moveX = rng.Next(-FP::_1, FP::_1);
    const FP moveY = rng.Next(-FP::_1, FP::_1);
    const FP camX = rng.Next(-FP::_1, FP::_1);
    const FP camZ = rng.Next(-FP::_1, FP::_1);
    input.Direction3D(lockstep::FPVector2(moveX, moveY));
    input.CamDirection(lockstep::FPVector3(camX, FP::Zero, camZ));
    // Seeded per tick, unlike the generator above, whose seed changes every 30 ticks. For slot 1
    // at tick 95 the direction seed is 7919 + 3 = 7922, shared by ticks 90 to 119, while the press
    // seed is 104729 + 95 = 104824 for this tick alone.
    lockstep::RNGSession press(slot * 104729 + tick);
    const bool attack = press.Next(0, 20) == 0;
    const bool jump = press.Next(0, 90) == 0;
    input.Attack(attack);
    input.Jump(jump);
    return input.ToWord();
}

HeadlessResult HeadlessMatch::Run() {
    // HeadlessOptions does not limit its values, so they are clamped here. At least one peer is
    // needed, because all[0] and slots[0][0] are used without a check further down.
    const int32_t peers = std::clamp(m_options.Peers, 1, MatchSetup::kSlots);
    const int32_t humans = std::clamp(m_setup.Players, 0, MatchSetup::kSlots);
    const auto say = [this](const std::string& line) {
        if (OnLine) OnLine(line);
    };

    lockstep::LoopbackSettings network;
    network.PlayerCount = MatchSetup::kSlots;
    network.Delay = m_options.EffectiveDelay();
    network.Jitter = std::max(0, m_options.Jitter);
    network.Seed = m_options.NetworkSeed;
    // Declared before the peers, so that it is destroyed after the runners connected to it.
    lockstep::LoopbackHub hub(network);

    // Human slots go round the peers; a peer left without one takes a bot slot from the end, whose
    // input the bots never read, so that it has something to send.
    std::vector<std::vector<int32_t>> slots(static_cast<size_t>(peers));
    // With 3 humans on 2 peers, peer 0 gets slots 0 and 2 and peer 1 gets slot 1. Slot 0, if it is
    // human, therefore belongs to peer 0.
    for (int32_t slot = 0; slot < humans; ++slot)
        slots[static_cast<size_t>(slot % peers)].push_back(slot);
    // With 2 humans on 4 peers, peers 2 and 3 take the last slot and the one before it. The spare
    // slots cannot run into the human ones, because peers is at most kSlots.
    for (int32_t p = 0, spare = MatchSetup::kSlots - 1; p < peers; ++p)
        if (slots[static_cast<size_t>(p)].empty()) slots[static_cast<size_t>(p)].push_back(spare--);

    // An attack press of slot 0 for the next polled input (the emulated tutorial HUD).
    bool attackPress = false;
    std::vector<std::unique_ptr<Peer>> all;
    for (int32_t p = 0; p < peers; ++p) {
        auto peer = std::make_unique<Peer>();
        peer->Context = m_setup.MakeContext();
        lockstep::SessionConfig session;
        session.ChecksumInterval = m_options.ChecksumInterval;
        session.ForceRollback = m_options.ForceRollback;
        peer->Runner =
            std::make_unique<lockstep::Runner>(*peer->Context, hub.AddPeer(slots[static_cast<size_t>(p)]),
                                               session, slots[static_cast<size_t>(p)]);
        // A plain pointer for the handlers. It stays valid when the unique_ptr moves into the
        // vector, since the Peer itself does not move.
        Peer* self = peer.get();
        const InputMode mode = m_options.Input;
        self->Runner->OnPollInput = [mode, humans, &attackPress](int32_t slot, int32_t tick,
                                                                 lockstep::PlayerTickInput& in) {
            // Slots from humans upward send an empty word even in scripted mode; they belong to
            // bots.
            in.Input = mode == InputMode::Scripted && slot < humans ? ScriptedInput(slot, tick) : 0;
            in.Flags = lockstep::InputFlags::Repeatable;
            // Adds the attack to whatever the slot plays at this tick. The word goes out without
            // the Repeatable flag and the request is cleared at once, so one request gives one
            // pressed input.
            if (slot == 0 && attackPress) {
                sim::Input input = sim::Input::FromWord(in.Input);
                input.Attack(true);
                in.Input = input.ToWord();
                in.Flags = 0;
                attackPress = false;
            }
            return true;
        };
        self->Runner->OnChecksum = [self](int32_t tick, uint64_t c) { self->Checksums[tick] = c; };
        // Each peer counts its own EndGame actions. Winner holds the PID of the latest one, and
        // stays 0 if there was none.
        self->Runner->Events().Subscribe<sim::EventPlayerAction>(
            self, [self](const sim::EventPlayerAction& e) {
                if (e.ActionType != sim::QActionType::EndGame) return;
                ++self->EndGameActions;
                self->Winner = e.PID;
            });
        all.push_back(std::move(peer));
    }

    HeadlessResult result;
    Peer& server = *all[0];
    server.Runner->Events().Subscribe<sim::EventGamePlayStateChanged>(
        &result, [&result](const sim::EventGamePlayStateChanged& e) { result.States.push_back(e.State); });
    EventLog eventLog;
    // The listener is the address of peer 0, the same key its EndGame handler uses and the one
    // passed to Unsubscribe at the end.
    PrintEvents(AllEvents{}, server.Runner->Events(), &server, m_options.EventDetail, eventLog, say);

    // In the tutorial match peer 0 also plays the client's HUD: the tutorial data once at the start of
    // the match, and an attack press for every ball frozen in front of its player.
    lockstep::EntityRef playerEntity{};
    // Starts as true so that no press goes out before the first freeze event. The freeze and play
    // events flip it, and the loop below reads it.
    bool freezeAnswered = true;
    server.Runner->Events().Subscribe<sim::EventPlayerDataSet>(&playerEntity,
                                                               [&](const sim::EventPlayerDataSet& e) {
                                                                   if (e.Player.Index == 0)
                                                                       playerEntity = e.Entity;
                                                               });
    server.Runner->Events().Subscribe<sim::EventTutorialEvent>(
        &playerEntity, [&](const sim::EventTutorialEvent& e) {
            if (e.type == sim::QTutorialEventType::TutorialFreezeBall) freezeAnswered = false;
            if (e.type == sim::QTutorialEventType::TutorialPlayBall) freezeAnswered = true;
            result.TutorialEvents.push_back(e.type);
        });

    // The runners are all started before the first join data is sent, and each human slot's data
    // goes through the peer that owns the slot.
    for (auto& peer : all)
        peer->Runner->Start();
    for (int32_t p = 0; p < peers; ++p)
        for (int32_t slot : slots[static_cast<size_t>(p)])
            if (slot < humans)
                all[static_cast<size_t>(p)]->Runner->SendPlayerData(slot, m_setup.JoinPayload(slot));

    bool startSent = false;
    bool endSent = false;
    bool tutorialDataSent = false;
    bool pressSent = false;
    int32_t pressTick = 0;
    const int32_t progressTicks = m_options.ProgressSeconds * MatchSetup::kUpdateRate;
    const auto verified = [](Peer& peer) -> Frame& { return static_cast<Frame&>(peer.Runner->Verified()); };
    const auto allFinished = [&] {
        return std::all_of(all.begin(), all.end(), [&](const auto& peer) {
            return verified(*peer).Global->GamePlayState == sim::QGameplayState::Finished;
        });
    };

    int32_t lastProgress = 0;
    // The tick limit looks at peer 0 alone, but the normal end needs the Finished state in the
    // verified frame of each peer, so the loop goes on while a slower peer catches up.
    while (verified(server).Number() < m_options.MaxTicks && !allFinished()) {
        Frame& f = verified(server);
        const sim::QGameplayState state = f.Global->GamePlayState;
        // The start goes out at a fixed local tick, so that it reaches the same tick of the match
        // whatever the network does, and the match is the same on one peer or several.
        if (!startSent && server.Runner->LocalTick() >= m_options.StartTick) {
            sim::CommandStartGame start;
            start.PID = 1;
            start.GameStartCountSec = m_options.GameStartCountSec;
            start.EndTimeTotalSecond = m_options.EndTimeTotalSecond;
            // Commands go out through peer 0's first slot. That is slot 0 when there are humans,
            // otherwise the spare bot slot it was given.
            server.Runner->SendCommand(slots[0][0], start);
            startSent = true;
        }
        if (m_setup.Tutorial && startSent && !tutorialDataSent && state == sim::QGameplayState::MatchStart) {
            sim::CommandTutorial data;
            data.tutorialCommandType = sim::TutorialCommandType::SetData;
            data.PauseCount = m_options.TutorialPauses;
            data.PauseDistance = m_options.TutorialPauseDistance;
            server.Runner->SendCommand(slots[0][0], data);
            tutorialDataSent = true;
        }
        if (!freezeAnswered && !pressSent) {
            sim::CommandTutorial press;
            press.tutorialCommandType = sim::TutorialCommandType::ClickAttackBtn;
            press.Entity = playerEntity;
            server.Runner->SendCommand(slots[0][0], press);
            // The request is raised only if peer 0 plays slot 0, whose poll is the one place that
            // clears it.
            attackPress = slots[0][0] == 0;
            pressSent = true;
            // The retry is counted in verified ticks: after a press at 400 the mark is dropped
            // once tick 431 is verified, and the next pass of the loop sends the press again if
            // the freeze is still unanswered.
            pressTick = f.Number();
        }
        // A press the tutorial refused (the ball moved on) is sent again after a while.
        if (pressSent && (freezeAnswered || f.Number() > pressTick + 30)) pressSent = false;
        // The counter is raised by the event handler during an earlier Update. The flag makes this
        // a single command, even if more EndGame actions follow.
        if (!endSent && server.EndGameActions > 0) {
            sim::CommandEndGame end;
            server.Runner->SendCommand(slots[0][0], end);
            endSent = true;
        }
        // Counted from the tick of the last line, not from fixed multiples: with an interval of
        // 600 and a line at 603, the next is due at 1203.
        if (progressTicks > 0 && f.Number() >= lastProgress + progressTicks) {
            lastProgress = f.Number();
            say("-- tick " + std::to_string(f.Number()) + " " + sim::EnumName(state) + " alive " +
                std::to_string(f.Global->CurrAlivePlayerCount) + " rollbacks " +
                std::to_string(server.Runner->Stats().Rollbacks));
        }
        // Each runner is updated once before the hub advances one step, so the peers take their
        // turns at the same point of network time. Commands sent above are already queued by then.
        for (auto& peer : all)
            peer->Runner->Update();
        hub.Step();
    }

    // Asked again because the loop may also have ended at the tick limit.
    result.Finished = allFinished();
    result.Ticks = verified(server).Number();
    result.WinnerPid = server.Winner;
    result.HubMismatches = hub.ChecksumMismatches();
    result.FinalChecksum = verified(server).CalculateChecksum();
    result.EventCount = eventLog.Count;
    result.EventLogChecksum = eventLog.Checksum;
    for (auto& peer : all) {
        result.EndGameActions.push_back(peer->EndGameActions);
        result.Winners.push_back(peer->Winner);
        result.Checksums.push_back(peer->Checksums);
        result.Rollbacks += peer->Runner->Stats().Rollbacks;
    }
    for (size_t p = 1; p < all.size(); ++p) {
        // Only ticks that both peers reported are compared, as one may have got further than the
        // other. With 3 peers, a tick they all have counts as two comparisons.
        for (const auto& [tick, checksum] : all[0]->Checksums) {
            auto it = all[p]->Checksums.find(tick);
            if (it == all[p]->Checksums.end()) continue;
            ++result.ComparedChecksums;
            if (it->second != checksum) ++result.DifferingChecksums;
        }
    }
    // The map is ordered by tick, so its last key is the newest one. Newest ticks of 600 and 540
    // give 540, and a peer without checksums brings the result down to 0.
    result.LastCommonTick = all[0]->Checksums.empty() ? 0 : all[0]->Checksums.rbegin()->first;
    for (auto& peer : all)
        result.LastCommonTick =
            std::min(result.LastCommonTick, peer->Checksums.empty() ? 0 : peer->Checksums.rbegin()->first);
    // The handlers refer to result, eventLog and playerEntity, which were declared after the peers
    // and so are destroyed before the runners. Removing them here means no event can reach a dead
    // local.
    for (auto& peer : all)
        peer->Runner->Events().Unsubscribe(peer.get());
    server.Runner->Events().Unsubscribe(&result);
    server.Runner->Events().Unsubscribe(&playerEntity);
    return result;
}

}  // namespace simulate
