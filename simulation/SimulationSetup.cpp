#include "simulation/SimulationSetup.h"

#include <algorithm>

#include "platform/lockstep/Physics3D.h"
#include "simulation/CommandCheat.h"
#include "simulation/CommandDebug.h"
#include "simulation/CommandEndGame.h"
#include "simulation/CommandPlayerAction.h"
#include "simulation/CommandRemovePlayer.h"
#include "simulation/CommandStartGame.h"
#include "simulation/CommandTutorial.h"
#include "simulation/ComponentTypes.h"
#include "simulation/Frame.h"
#include "simulation/SystemSetup.h"

namespace sim {

namespace {

// The generated removal hook: clears the frame-heap references the component holds.
template <class T>
void ClearPointersHook(lockstep::Frame&, EntityRef, void* component) {
    ClearPointers(*static_cast<T*>(component));
}

template <class L>
struct Registrar;
template <class... Ts>
struct Registrar<TypeList<Ts...>> {
    static void Run(lockstep::ComponentRegistry& registry) { (Register<Ts>(registry), ...); }
    template <class T>
    static void Register(lockstep::ComponentRegistry& registry) {
        lockstep::ComponentOptions options;
        options.Singleton = IsSingleton<T>;
        if constexpr (HasRemovalHook<T>) options.OnRemoved = &ClearPointersHook<T>;
        registry.Register<T>(std::string(ComponentName<T>()), options);
    }
};

}  // namespace

void SimulationSetup::RegisterComponents(lockstep::ComponentRegistry& registry) {
    registry.SetGlobals(lockstep::GlobalsLayout::Of<Globals>());
    lockstep::Physics3D::RegisterComponents(registry);
    Registrar<ComponentList>::Run(registry);
}

void SimulationSetup::RegisterCommands(lockstep::CommandRegistry& registry) {
    registry.Register<CommandDebug>();
    registry.Register<CommandStartGame>();
    registry.Register<CommandEndGame>();
    registry.Register<CommandRemovePlayer>();
    registry.Register<CommandCheat>();
    registry.Register<CommandPlayerAction>();
    registry.Register<CommandTutorial>();
}

std::unique_ptr<lockstep::FrameContext> SimulationSetup::CreateContext(const RuntimeConfig& runtimeConfig,
                                                                       const SessionConfig& session) {
    lockstep::FrameConfig config;
    config.EntityCapacity = session.EntityCapacity;
    config.HeapBytes = session.HeapBytes;
    config.PlayerCount = std::clamp(session.PlayerCount, 0, lockstep::kMaxPlayers);
    config.UpdateRate = session.UpdateRate > 0 ? session.UpdateRate : 60;
    config.Seed = runtimeConfig.Seed;
    config.Map = runtimeConfig.Map;
    auto context = std::make_unique<lockstep::FrameContext>(config);
    context->RunState<RunContext>().Config = runtimeConfig;
    RegisterComponents(context->Components());
    RegisterCommands(context->Commands());
    context->SetSystems(SystemSetup::CreateSystems(runtimeConfig));
    context->SetFrameFactory([](lockstep::FrameContext& c) { return std::make_unique<Frame>(c); });
    return context;
}

void SimulationSetup::NoteAssetId(lockstep::FrameContext& context, int64_t id) {
    std::vector<int64_t>& ids = context.RunState<RunContext>().AssetIds;
    auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at == ids.end() || *at != id) ids.insert(at, id);
}

}  // namespace sim
