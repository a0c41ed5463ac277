#pragma once
// The game's frame: the whole state of a match at one tick (entities with their components, the
// globals block, the frame heap and the players' join data), with the operations the rules, the views
// and the runner use on it: input slots, join data, configuration, asset lookups, the random
// generator, event raisers, signals, system enabling, copy, checksum, snapshot and dump.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "simulation/CommandBase.h"
#include "simulation/ComponentTypes.h"
#include "simulation/FrameContext.h"
#include "simulation/FrameEvents.h"
#include "simulation/FrameHeap.h"
#include "simulation/Globals.h"
#include "simulation/Input.h"
#include "simulation/RuntimeConfig.h"
#include "simulation/RuntimePlayer.h"
#include "simulation/SystemBase.h"

namespace sim {

// The session's shape: number of player slots and ticks per second.
struct SessionConfig {
    int32_t PlayerCount = 16;
    int32_t UpdateRate = 60;
};

// One player's join data as the frame keeps it.
struct RuntimePlayerData {
    int32_t ActorId = 0;
    std::vector<uint8_t> Data;
    RuntimePlayer Player;
};

// The input flags of a player slot for one tick.
namespace InputFlags {
inline constexpr uint8_t Repeatable = 1;
inline constexpr uint8_t PlayerNotPresent = 2;
inline constexpr uint8_t Command = 8;  // the slot's payload of the tick is a command
}  // namespace InputFlags

// What the runner delivers for one player slot with a tick, besides the input itself.
struct SlotTick {
    uint8_t Flags = 0;
    std::shared_ptr<CommandBase> Command;
    std::shared_ptr<const std::vector<uint8_t>> Payload;  // join data with the actor number at its end
};

// The iteration of the agent filter: entities with an Agent, a PlayerMove and a transform.
struct AgentFilter {
    EntityRef Entity{};
    sim::Agent* Agent = nullptr;
    PlayerMove* Move = nullptr;
    Transform3D* Transform = nullptr;
};

class Frame {
public:
    static constexpr int32_t PLAYER_COUNT = Input::MAX_COUNT;

    static constexpr int32_t DumpFlag_NoHeap = 1;
    static constexpr int32_t DumpFlag_NoSimulationConfig = 2;
    static constexpr int32_t DumpFlag_NoRuntimeConfig = 8;
    static constexpr int32_t DumpFlag_NoDeterministicSessionConfig = 16;
    static constexpr int32_t DumpFlag_NoRuntimePlayers = 32;
    static constexpr int32_t DumpFlag_NoDynamicDB = 64;
    static constexpr int32_t DumpFlag_ReadableDynamicDB = 128;
    static constexpr int32_t DumpFlag_PrintReadableDynamicDB = 128;
    static constexpr int32_t DumpFlag_PrintRawValues = 256;
    static constexpr int32_t DumpFlag_ComponentChecksums = 512;
    static constexpr int32_t DumpFlag_PrintComponentChecksums = 512;
    static constexpr int32_t DumpFlag_AssetDBCheckums = 1024;
    static constexpr int32_t DumpFlag_NoIsVerified = 2048;

    // Largest compressed and uncompressed snapshot accepted by Deserialize.
    static constexpr size_t MAX_SNAPSHOT_BYTES = 64u << 20;

    // Steps 1 to 9 of construction: globals zero-filled, the map and seed from the configuration,
    // the tick length, the systems' enabled bits.
    Frame(FrameContext& context, std::vector<SystemBase*> systems, sim::RuntimeConfig runtimeConfig,
          sim::SessionConfig sessionConfig);
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    Globals* Global;
    FrameEvents Events;

    struct AssetAccess {
        const Frame* frame;
        const sim::GamePlaySettings* GamePlaySettings(AssetRefGamePlaySettings ref) const;
        const sim::DynamicCreateObject* DynamicCreateObject(AssetRefDynamicCreateObject ref) const;
        const sim::InGameItemData* InGameItemData(AssetRefInGameItemData ref) const;
        const sim::AIConfigData* AIConfigData(AssetRefAIConfigData ref) const;
        const sim::CharacterController3DConfig* CharacterController3DConfig(AssetId ref) const;
    } Assets;

    // Tick bookkeeping.
    int32_t Number() const { return m_Number; }
    void SetNumber(int32_t number) { m_Number = number; }
    bool IsVerified() const { return m_Verified; }
    bool IsPredicted() const { return !m_Verified; }
    void SetVerified(bool verified) { m_Verified = verified; }
    FP DeltaTime() const { return Global->DeltaTime; }
    void DeltaTime(FP value) { Global->DeltaTime = value; }
    lockstep::RNGSession& RNG() { return Global->RngSession; }

    // Configuration.
    const sim::RuntimeConfig& RuntimeConfig() const { return m_RuntimeConfig; }
    const sim::SessionConfig& SessionConfig() const { return m_SessionConfig; }
    int32_t PlayerCount() const { return m_SessionConfig.PlayerCount; }
    int32_t UpdateRate() const { return m_SessionConfig.UpdateRate; }
    FrameContext& Context() const { return *m_Context; }
    RunContext& Run() const { return m_Context->Run; }
    const std::vector<SystemBase*>& SystemsAll() const { return m_Systems; }

    AssetId Map() const { return Global->Map; }
    // Setting a different map stores it and raises the map-changed signal; the same map does nothing.
    void SetMap(AssetId map);

    void LogError(const std::string& text) const { m_Context->LogError(text); }

    // Entities and components.
    EntityRef Create();
    // Deferred to the end of the tick (CommitDestroys).
    void Destroy(EntityRef entity);
    bool Exists(EntityRef entity) const;
    bool IsDestroyPending(EntityRef entity) const;
    // Removes the components of the entities destroyed during the tick, with their removal signals.
    void CommitDestroys();

    template <class T>
    bool Has(EntityRef e) const {
        return Exists(e) && Store<T>().count(e.Index) != 0;
    }
    template <class T>
    T* TryGet(EntityRef e) {
        if (!Exists(e)) return nullptr;
        auto& store = Store<T>();
        auto it = store.find(e.Index);
        return it == store.end() ? nullptr : &it->second;
    }
    // Adds an all-zero or the given component; false when the entity already had one (left as it was).
    template <class T>
    bool Add(EntityRef e, const T& value = T{}) {
        if (!Exists(e)) return false;
        return Store<T>().emplace(e.Index, value).second;
    }
    // Removes at once, with the removal signals.
    template <class T>
    bool Remove(EntityRef e) {
        if (!Has<T>(e)) return false;
        RemoveComponent(ComponentId<T>, e);
        return true;
    }
    template <class T>
    T* TryGetSingleton() {
        static_assert(IsSingleton<T>);
        auto& store = Store<T>();
        return store.empty() ? nullptr : &store.begin()->second;
    }
    template <class T>
    T& GetOrAddSingleton() {
        if (T* existing = TryGetSingleton<T>()) return *existing;
        EntityRef e = Create();
        Add<T>(e);
        return *TryGet<T>(e);
    }
    // Entity of the singleton, none when it does not exist.
    template <class T>
    EntityRef SingletonEntity() const {
        const auto& store = Store<T>();
        return store.empty()
                   ? EntityRef::None
                   : EntityRef{store.begin()->first, m_Versions[static_cast<size_t>(store.begin()->first)]};
    }

    // Calls fn(entity, component&) in storage order. Components added meanwhile are not visited, and
    // removed ones are skipped. fn may return false to stop.
    template <class T, class Fn>
    void ForEach(Fn&& fn) {
        std::vector<int32_t> indices;
        indices.reserve(Store<T>().size());
        for (const auto& [index, component] : Store<T>())
            indices.push_back(index);
        for (int32_t index : indices) {
            EntityRef e{index, m_Versions[static_cast<size_t>(index)]};
            T* component = TryGet<T>(e);
            if (!component) continue;
            if constexpr (std::is_same_v<decltype(fn(e, *component)), bool>) {
                if (!fn(e, *component)) return;
            } else {
                fn(e, *component);
            }
        }
    }
    template <class T>
    int32_t Count() const {
        return static_cast<int32_t>(Store<T>().size());
    }

    // The agent filter over entities with or without an AIUnit, in storage order.
    template <class Fn>
    void ForEachAgent(bool withAIUnit, Fn&& fn) {
        ForEach<Agent>([&](EntityRef e, Agent& agent) {
            if (Has<AIUnit>(e) != withAIUnit) return;
            PlayerMove* move = TryGet<PlayerMove>(e);
            Transform3D* transform = TryGet<Transform3D>(e);
            if (!move || !transform) return;
            AgentFilter filter{e, &agent, move, transform};
            fn(filter);
        });
    }

    // The frame heap.
    FrameHeap& Heap() { return m_Heap; }
    template <class T>
    ListPtr<T> AllocateList(int32_t capacity) {
        return m_Heap.AllocateList<T>(capacity);
    }
    template <class T>
    void FreeList(ListPtr<T>& ptr) {
        m_Heap.Free(ptr);
    }
    template <class T>
    bool ListContains(ListPtr<T> ptr, const T& value) {
        return m_Heap.ListContains(ptr, value);
    }
    template <class T>
    bool ListAdd(ListPtr<T> ptr, const T& value) {
        return m_Heap.ListAdd(ptr, value);
    }

    // Player input and join data. A slot outside the input range reads a zero input.
    Input* GetPlayerInput(int32_t player);
    void SetPlayerInput(int32_t player, const Input& input);
    // What the runner delivers with the tick for a slot; cleared by ClearTickData.
    void SetSlotTick(int32_t player, SlotTick tick);
    void ClearTickData();
    uint8_t GetPlayerInputFlags(int32_t player) const;
    CommandBase* GetPlayerCommand(int32_t player) const;
    const RuntimePlayer* GetPlayerData(int32_t player) const;
    std::optional<int32_t> PlayerToActorId(int32_t player) const;
    std::optional<int32_t> ActorIdToFirstPlayer(int32_t actorId) const;
    std::vector<int32_t> ActorIdToAllPlayers(int32_t actorId) const;
    // Takes the join data delivered with this tick and signals the players that got one.
    void UpdatePlayerData();

    // Systems.
    struct FoundSystem {
        SystemBase* System = nullptr;
        int32_t Position = -1;
    };
    FoundSystem FindSystem(const std::string& name) const;
    bool SystemIsEnabled(const std::string& name) const { return SystemIsEnabledSelf(name); }
    bool SystemIsEnabledSelf(const std::string& name) const;
    bool SystemIsEnabledSelf(const SystemBase* system) const;
    bool SystemIsEnabledInHierarchy(const std::string& name) const;
    bool SystemIsEnabledInHierarchy(const SystemBase* system) const;
    void SystemEnable(const std::string& name);
    void SystemDisable(const std::string& name);

    // Signals, dispatched to the implementing systems in pipeline order while enabled in the hierarchy.
    void SignalPlayerDataSet(int32_t player);
    void SignalPlayerConnected(int32_t player);
    void SignalPlayerDisconnected(int32_t player);

    // Whole-frame operations.
    uint64_t CalculateChecksum() const;
    // The compressed snapshot; `mode` is recorded in it.
    std::vector<uint8_t> Serialize(int32_t mode) const;
    // Replaces this frame's state with the snapshot's; throws std::runtime_error and leaves the frame
    // as it was when the snapshot is corrupt or its checksum does not match.
    void Deserialize(std::span<const uint8_t> data);
    std::vector<uint8_t> SerializeRuntimePlayers() const;
    void Copy(const Frame& source);
    std::string DumpFrame(int32_t flags) const;

    // The state stream of the checksum and snapshot: the globals, then the entity storage (or the
    // reverse), through the frame serializer.
    void SerializeGlobals(BitStream& stream) const;
    void SerializeEntities(BitStream& stream) const;

private:
    template <class T>
    using ComponentStore = std::map<int32_t, T>;  // entity index -> component, in storage order
    template <class L>
    struct StoresOf;
    template <class... Ts>
    struct StoresOf<TypeList<Ts...>> {
        using type = std::tuple<ComponentStore<Ts>...>;
    };
    using Stores = StoresOf<ComponentList>::type;

    template <class T>
    ComponentStore<T>& Store() {
        return std::get<ComponentStore<T>>(m_Stores);
    }
    template <class T>
    const ComponentStore<T>& Store() const {
        return std::get<ComponentStore<T>>(m_Stores);
    }
    void RemoveComponent(int32_t componentId, EntityRef e);
    void ReadEntities(BitStream& stream);
    void ReadGlobals(BitStream& stream);
    std::vector<uint8_t> JoinDataBlock() const;
    bool ReadJoinDataBlock(std::span<const uint8_t> block);
    std::string DumpValue(int32_t flags) const;

    FrameContext* m_Context;
    std::vector<SystemBase*> m_Systems;
    std::map<std::string, int32_t> m_SystemIndex;
    sim::RuntimeConfig m_RuntimeConfig;
    sim::SessionConfig m_SessionConfig;
    std::unique_ptr<Globals> m_Globals;
    int32_t m_Number = 0;
    bool m_Verified = true;

    std::vector<int32_t> m_Versions;  // per entity slot; live while m_Alive
    std::vector<bool> m_Alive;
    std::vector<EntityRef> m_PendingDestroy;
    Stores m_Stores;
    FrameHeap m_Heap;

    // Join data, shared between frames until one of them changes it.
    std::shared_ptr<const std::map<int32_t, RuntimePlayerData>> m_PlayerData;
    std::array<SlotTick, PLAYER_COUNT> m_Tick{};
    Input m_NoInput{};  // what slots outside the input range read
};

}  // namespace sim
