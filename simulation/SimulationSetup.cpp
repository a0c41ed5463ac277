/*
 * Builds the context that the frames of a run are made from. CreateContext turns the two
 * configurations into a frame configuration, then fills in the run state, component types,
 * commands, systems, frame factory and, when the session asks for it, the layout hook SizePools.
 * That hook runs after CreateContext has returned, because it reads assets that the caller adds in
 * between. The RunContext inside the frame context links the steps: it holds the runtime
 * configuration and the ids of the added assets.
 */
#include "simulation/SimulationSetup.h"

#include <algorithm>
#include <string_view>

#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/EntityPrototype.h"
#include "platform/lockstep/Map.h"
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
#include "simulation/GamePlaySettings.h"
#include "simulation/PlayerSystem.h"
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
// Unpacks the type list into one Register call per component type. The fold over the comma
// operator runs left to right, so the order of ComponentList is the order of registration.
template <class... Ts>
struct Registrar<TypeList<Ts...>> {
    static void Run(lockstep::ComponentRegistry& registry) { (Register<Ts>(registry), ...); }
    template <class T>
    static void Register(lockstep::ComponentRegistry& registry) {
        lockstep::ComponentOptions options;
        options.Singleton = IsSingleton<T>;
        // The hook is instantiated only for types whose HasRemovalHook is true; the others keep
        // the default option.
        if constexpr (HasRemovalHook<T>) options.OnRemoved = &ClearPointersHook<T>;
        registry.Register<T>(std::string(ComponentName<T>()), options);
    }
};

// What bounds the population of a pool in a match.
enum class Bound {
    Map,          // made only from the map's entities
    PlayerSlots,  // one per player slot, made on the first frame
    Characters,   // one per player slot; a bot's first character is replaced in the tick it is made
};

struct BoundedPool {
    int Id;
    Bound By;
};

bool Carries(const lockstep::ComponentPrototypeList& components, std::string_view name) {
    return std::any_of(components.begin(), components.end(),
                       [&](const auto& c) { return c->ComponentName() == name; });
}

}  // namespace

// Pools whose population the match bounds get that many slots (the others keep one per entity), so
// that a frame is sized to its match. A type keeps one slot per entity when an entity prototype of
// the run that the bound does not count carries it (a character prototype is one carrying Agent).
void SimulationSetup::SizePools(lockstep::FrameContext& context) {
    lockstep::ComponentRegistry& registry = context.Components();
    const RunContext& run = context.RunState<RunContext>();
    const lockstep::AssetDatabase& assets = context.Assets();
    const lockstep::Map* map = assets.Find<lockstep::Map>(context.Config().Map.Id);
    // The lower limit applies to the human count alone, so a negative count adds nothing and the
    // bot slots still count in full.
    const int32_t slots =
        std::max(0, PlayerSystem::HumanSlots(assets.Find<GamePlaySettings>(run.Config.GamePlaySettings.Id))) +
        PlayerSystem::BOT_SLOTS;
    const std::string_view agent = ComponentName<Agent>();
    const BoundedPool bounded[] = {
        {registry.IdOf<PlayerData>(), Bound::PlayerSlots},
        {registry.IdOf<Agent>(), Bound::Characters},
        {registry.IdOf<PlayerMove>(), Bound::Characters},
        {registry.IdOf<AIUnit>(), Bound::Characters},
        {registry.IdOf<lockstep::CharacterController3D>(), Bound::Characters},
        {registry.IdOf<RoomInfo>(), Bound::Map},
        {registry.IdOf<TeleportRoom>(), Bound::Map},
        {registry.IdOf<ItemBoxPoint>(), Bound::Map},
        {registry.IdOf<PlayerSpawnPoint>(), Bound::Map},
        {registry.IdOf<BallSpawnPoint>(), Bound::Map},
    };
    for (const BoundedPool& pool : bounded) {
        const std::string& name = registry.Info(pool.Id).Name;
        // Entities made from such a prototype would be missing from the counts below. A prototype
        // with AIUnit but no Agent, for instance, leaves the AIUnit pool at its full size, while
        // one with both is a character and already counted.
        const bool uncounted = assets.Any<lockstep::EntityPrototype>([&](const lockstep::EntityPrototype& p) {
            return Carries(p.Components, name) &&
                   !(pool.By == Bound::Characters && Carries(p.Components, agent));
        });
        if (uncounted) continue;
        int32_t capacity = 0;
        if (map != nullptr) {
            for (const lockstep::MapEntity& entity : map->Entities)
                capacity += Carries(entity.Components, name) ? 1 : 0;
        }
        if (pool.By == Bound::PlayerSlots) capacity += slots;
        // With 8 slots and one map entity carrying the component, the capacity is 1 + 2 × 8 = 17.
        // The factor leaves room for a bot's first character beside its replacement.
        if (pool.By == Bound::Characters) capacity += 2 * slots;
        // A map without teleport rooms, say, counts 0 for that pool, which still gets one slot.
        registry.SetCapacity(pool.Id, std::max(capacity, 1));
    }
}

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
    // SizePools takes the id of the gameplay settings from this copy, so it must be filled before
    // the hook runs.
    context->RunState<RunContext>().Config = runtimeConfig;
    RegisterComponents(context->Components());
    RegisterCommands(context->Commands());
    context->SetSystems(SystemSetup::CreateSystems(runtimeConfig));
    context->SetFrameFactory([](lockstep::FrameContext& c) { return std::make_unique<Frame>(c); });
    if (session.SizePools) context->SetLayoutHook(&SizePools);
    return context;
}

// Keeps the ids sorted and unique by inserting at the first place whose id is not smaller. Given 3
// and 9, the id 5 goes between them and a second 9 changes nothing, so the list does not depend on
// the order of adding.
void SimulationSetup::NoteAssetId(lockstep::FrameContext& context, int64_t id) {
    std::vector<int64_t>& ids = context.RunState<RunContext>().AssetIds;
    auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at == ids.end() || *at != id) ids.insert(at, id);
}

}  // namespace sim
