// Feeds arbitrary bytes to what a match reads from peers and files: the first byte chooses the reader,
// the rest is its input. 0: the rule settings text; 1: a frame snapshot; 2: the frame state alone;
// 3: a command's wire form; 4: a slot's join data, also through a tick of the match; 5: a command as
// a slot's payload of a tick. What is refused leaves nothing behind; what is accepted must encode and
// read back; nothing crashes or grows without bound.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "apps/simulate/match/MatchSetup.h"
#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/Log.h"
#include "platform/lockstep/TickInput.h"
#include "simulation/Frame.h"
#include "simulation/RuntimePlayer.h"

namespace {

struct World {
    simulate::MatchSetup Setup;
    std::unique_ptr<lockstep::FrameContext> Context;
    std::unique_ptr<sim::Frame> Base;     // the first frame of the run
    std::unique_ptr<sim::Frame> Scratch;  // a copy of it that each input may change
};

World& TheWorld() {
    static World* world = [] {
        auto* w = new World;
        lockstep::Log::SetSink([](lockstep::LogLevel, std::string_view) {});
        const char* root = std::getenv("GAME_SOURCE_DIR");
        const std::filesystem::path maps =
            std::filesystem::path(root ? root : std::filesystem::current_path()) / "data" / "maps";
        std::string error;
        if (!w->Setup.Load(maps / "grid-3x3.json", maps / "assets.json", error)) {
            std::fprintf(stderr, "match_inputs_fuzz: %s (run from the repository or set GAME_SOURCE_DIR)\n",
                         error.c_str());
            std::abort();
        }
        w->Context = w->Setup.MakeContext();
        w->Base.reset(static_cast<sim::Frame*>(w->Context->CreateFrame().release()));
        w->Base->InitializeRun();
        w->Scratch.reset(static_cast<sim::Frame*>(w->Context->CreateFrame().release()));
        return w;
    }();
    return *world;
}

lockstep::TickInput Tick(const sim::Frame& f) {
    lockstep::TickInput tick;
    tick.Tick = f.Number() + 1;
    tick.Players.resize(simulate::MatchSetup::kSlots);
    return tick;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)TheWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    World& w = TheWorld();
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    sim::Frame& f = *w.Scratch;
    f.CopyFrom(*w.Base);
    switch (data[0] % 6) {
        case 0: {
            simulate::MatchSetup setup = w.Setup;
            std::string error;
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            const sim::GamePlaySettings before = setup.Settings;
            if (!setup.ApplySettingsText(text, error)) {
                // Refused: nothing half applied.
                if (setup.Settings.ListRestrictionDatas.size() != before.ListRestrictionDatas.size() ||
                    setup.Settings.BallDefaultDamage != before.BallDefaultDamage || error.empty())
                    std::abort();
            }
            break;
        }
        case 1: {
            const uint64_t before = f.CalculateChecksum();
            try {
                f.Deserialize(bytes);
            } catch (const std::runtime_error&) {
                if (f.CalculateChecksum() != before) std::abort();  // refused: the frame as it was
                break;
            }
            const std::vector<uint8_t> again = f.Serialize(0);
            f.Deserialize(again);
            break;
        }
        case 2: {
            lockstep::BitStream in(bytes);
            if (f.Deserialize(in)) {
                // Accepted state writes out and reads back.
                lockstep::BitStream out;
                f.Serialize(out);
                const std::vector<uint8_t> written(out.Written().begin(), out.Written().end());
                lockstep::BitStream back(written);
                if (!f.Deserialize(back)) std::abort();
            }
            break;
        }
        case 3: {
            std::unique_ptr<lockstep::DeterministicCommand> command = w.Context->Commands().Decode(bytes);
            if (command) {
                const std::vector<uint8_t> wire = w.Context->Commands().Encode(*command);
                std::unique_ptr<lockstep::DeterministicCommand> back = w.Context->Commands().Decode(wire);
                if (!back || w.Context->Commands().Encode(*back) != wire) std::abort();
            }
            break;
        }
        case 4: {
            (void)sim::RuntimePlayer::FromByteArray(bytes);
            lockstep::TickInput tick = Tick(f);
            tick.Players[0].Payload.assign(bytes.begin(), bytes.end());
            f.Simulate(tick);
            break;
        }
        case 5: {
            lockstep::TickInput tick = Tick(f);
            tick.Players[1].Flags = lockstep::InputFlags::Command;
            tick.Players[1].Payload.assign(bytes.begin(), bytes.end());
            f.Simulate(tick);
            break;
        }
    }
    return 0;
}
