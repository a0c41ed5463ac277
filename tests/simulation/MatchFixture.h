#pragma once
// A small match for the tests: a run set up as every peer sets it up, its first frame, and ticks
// stepped with the input, commands and join data that a test hands in.

#include <memory>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "platform/lockstep/TickInput.h"
#include "simulation/CommandBase.h"
#include "simulation/Events.h"
#include "simulation/Frame.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/RuntimePlayer.h"
#include "simulation/SimulationSetup.h"

namespace simtest {

inline constexpr int64_t kSettingsId = 1001;
inline constexpr int64_t kMapId = 500;

inline sim::RuntimeConfig TestConfig(int32_t seed = 7) {
    sim::RuntimeConfig config;
    config.Seed = seed;
    config.Map.Id = kMapId;
    config.SimulationConfig.Id = 600;
    config.GamePlaySettings.Id = kSettingsId;
    return config;
}

// The join payload as the relay delivers it: the player's bytes, then the actor number (LE int32).
inline std::vector<uint8_t> JoinPayload(const sim::RuntimePlayer& player, int32_t actor) {
    std::vector<uint8_t> bytes = sim::RuntimePlayer::ToByteArray(player);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(actor) >> (8 * i)));
    return bytes;
}

// The game-play settings of a test run with rounds of `roundPlayerCount` players.
inline std::shared_ptr<sim::GamePlaySettings> Settings(uint8_t roundPlayerCount) {
    auto settings = std::make_shared<sim::GamePlaySettings>();
    settings->Id = kSettingsId;
    settings->RoundPlayerCount = roundPlayerCount;
    return settings;
}

// A run's context as every peer sets it up for a session of `players` slots, with the settings; the
// caller adds the other assets of the run before the first frame is made.
inline std::unique_ptr<lockstep::FrameContext> MatchContext(const sim::RuntimeConfig& config, int32_t players,
                                                            std::shared_ptr<sim::GamePlaySettings> settings) {
    // The tests add rooms, doors and slots by code beyond the map and settings: no pool is sized to them.
    sim::SessionConfig session{players, 60};
    session.SizePools = false;
    auto context = sim::SimulationSetup::CreateContext(config, session);
    sim::SimulationSetup::AddAsset<sim::GamePlaySettings>(*context, kSettingsId, std::move(settings));
    return context;
}

inline std::unique_ptr<sim::Frame> MakeFrame(lockstep::FrameContext& context) {
    return std::unique_ptr<sim::Frame>(static_cast<sim::Frame*>(context.CreateFrame().release()));
}

// The events of type E raised on the context since they were last taken.
template <class E>
std::vector<const E*> RaisedOf(lockstep::FrameContext& context) {
    std::vector<const E*> found;
    for (const auto& e : context.Events().Raised())
        if (e->ID() == E::ID_VALUE) found.push_back(static_cast<const E*>(e.get()));
    return found;
}

// Collects the simulation's log lines while it lives.
class LogCapture {
public:
    LogCapture() {
        lockstep::Log::SetSink(
            [this](lockstep::LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { lockstep::Log::SetSink({}); }
    std::vector<std::string> lines;
};

// What the match fixtures share: the log capture, the run's context and frame, and the input of
// the next tick, which the test queues and Tick steps.
class MatchRun {
public:
    static constexpr int32_t kPlayers = 16;

    std::unique_ptr<sim::Frame> MakeFrame() { return simtest::MakeFrame(*context); }

    // Steps one tick (verified unless the frame is marked predicted) with what the test queued.
    void Tick() {
        next.Tick = frame->Number() + 1;
        frame->Simulate(next);
        Clear();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            Tick();
    }
    void Command(int32_t player, sim::CommandBase& command) {
        auto& slot = next.Players[static_cast<size_t>(player)];
        slot.Payload = context->Commands().Encode(command);
        slot.Flags |= lockstep::InputFlags::Command;
    }
    void Join(int32_t player, const sim::RuntimePlayer& data, int32_t actor) {
        next.Players[static_cast<size_t>(player)].Payload = JoinPayload(data, actor);
    }

    sim::QGameplayState State() const { return frame->Global->GamePlayState; }
    sim::GamePlay& Play() { return *frame->TryGetSingleton<sim::GamePlay>(); }

    template <class E>
    std::vector<const E*> EventsOf() const {
        return RaisedOf<E>(*context);
    }

    LogCapture log;
    std::unique_ptr<lockstep::FrameContext> context;
    std::unique_ptr<sim::Frame> frame;
    lockstep::TickInput next;

protected:
    // Makes the first frame of the run once the context holds the run's assets.
    void Begin() {
        frame = MakeFrame();
        frame->InitializeRun();
        Clear();
    }

private:
    void Clear() {
        next = lockstep::TickInput{};
        next.Players.resize(kPlayers);
    }
};

class Match : public MatchRun {
public:
    explicit Match(uint8_t roundPlayerCount = 16, sim::RuntimeConfig config = TestConfig()) {
        context = MatchContext(config, kPlayers, Settings(roundPlayerCount));
        Begin();
    }
};

}  // namespace simtest
