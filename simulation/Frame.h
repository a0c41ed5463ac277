#pragma once
// The game's frame: the lockstep framework's frame (entities in component pools, the globals block,
// the frame heap) plus the players' join data, with what the rules, the views and the runner use on
// it: typed globals, the run's configuration and per-run context, asset lookups, event raisers, the
// join-data handling of each tick, the snapshot and the dump.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/Frame.h"
#include "simulation/ComponentTypes.h"
#include "simulation/FrameEvents.h"
#include "simulation/Globals.h"
#include "simulation/Input.h"
#include "simulation/RunContext.h"
#include "simulation/RuntimeConfig.h"
#include "simulation/RuntimePlayer.h"

namespace sim {

class AIConfigData;
class DynamicCreateObject;
class GamePlaySettings;
class InGameItemData;

// One player's join data as the frame keeps it.
struct RuntimePlayerData {
    int32_t ActorId = 0;
    std::vector<uint8_t> Data;
    RuntimePlayer Player;
};

using lockstep::InputFlags;

// The iteration of the agent filter: entities with an Agent, a PlayerMove and a transform.
struct AgentFilter {
    EntityRef Entity{};
    sim::Agent* Agent = nullptr;
    PlayerMove* Move = nullptr;
    Transform3D* Transform = nullptr;
};

class Frame : public lockstep::Frame {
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

    // Largest snapshot, compressed or not, that Deserialize accepts.
    static constexpr size_t MAX_SNAPSHOT_BYTES = 64u << 20;
    // The buffer that SerializeRuntimePlayers writes into.
    static constexpr size_t RUNTIME_PLAYERS_BYTES = 10240;

    explicit Frame(lockstep::FrameContext& context);

    Globals* Global;
    FrameEvents Events;

    struct AssetAccess {
        const Frame* frame;
        const sim::GamePlaySettings* GamePlaySettings(AssetRefGamePlaySettings ref) const;
        const sim::DynamicCreateObject* DynamicCreateObject(AssetRefDynamicCreateObject ref) const;
        const sim::InGameItemData* InGameItemData(AssetRefInGameItemData ref) const;
        const sim::AIConfigData* AIConfigData(AssetRefAIConfigData ref) const;
        const lockstep::CharacterController3DConfig* CharacterController3DConfig(AssetId ref) const;
    } Assets;

    // The run's context: configuration and what the rules keep outside the frames.
    RunContext& Run() const { return *m_Run; }
    const sim::RuntimeConfig& RuntimeConfig() const { return m_Run->Config; }

    void LogError(const std::string& text) const;

    // Components, as the rules reach them.
    template <class T>
    T* TryGet(EntityRef e) {
        return GetPointer<T>(e);
    }
    // The same for reading only: the entity is not noted as written, so the physics does not look at
    // it again before its next query.
    template <class T>
    const T* TryGetConst(EntityRef e) const {
        return GetPointer<T>(e);
    }
    template <class T>
    T* TryGetSingleton() {
        static_assert(IsSingleton<T>);
        return GetSingletonPointer<T>();
    }
    // The singleton, made on a new entity when missing; the frame is never full at set-up.
    template <class T>
    T& GetOrAddSingleton() {
        static_assert(IsSingleton<T>);
        return *lockstep::Frame::GetOrAddSingleton<T>();
    }
    // Calls fn(entity, component&) in storage order; fn may return false to stop.
    template <class T, class Fn>
    void ForEach(Fn&& fn) {
        auto filter = Filter<T>();
        EntityRef e;
        T* c = nullptr;
        while (filter.Next(&e, &c)) {
            if constexpr (std::is_same_v<decltype(fn(e, *c)), bool>) {
                if (!fn(e, *c)) return;
            } else {
                fn(e, *c);
            }
        }
    }
    // The agent filter over entities with or without an AIUnit, in storage order.
    template <class Fn>
    void ForEachAgent(bool withAIUnit, Fn&& fn) {
        lockstep::ComponentSet aiUnit = MakeComponentSet<AIUnit>();
        auto filter = withAIUnit ? Filter<Agent, PlayerMove, Transform3D>({}, aiUnit)
                                 : Filter<Agent, PlayerMove, Transform3D>(aiUnit, {});
        AgentFilter f;
        while (filter.Next(&f.Entity, &f.Agent, &f.Move, &f.Transform))
            fn(f);
    }

    // Frame-heap lists of the rules.
    template <class T>
    ListPtr<T> AllocateList(int32_t capacity) {
        ListPtr<T> ptr;
        static_cast<lockstep::Ptr&>(ptr) = lockstep::Frame::AllocateList<T>(capacity);
        return ptr;
    }
    template <class T>
    lockstep::QList<T> List(ListPtr<T>& ptr) {
        return ResolveList<T>(ptr);
    }
    template <class T>
    void FreeList(ListPtr<T>& ptr) {
        FreeCollection(ptr);
    }

    // Player input and join data.
    // The slot's input; a zero input for an index not below 48 (the bot slots).
    Input* GetPlayerInput(int32_t player);
    void SetPlayerInput(int32_t player, const Input& input);
    const RuntimePlayer* GetPlayerData(int32_t player) const;
    std::optional<int32_t> PlayerToActorId(int32_t player) const;
    std::optional<int32_t> ActorIdToFirstPlayer(int32_t actorId) const;
    std::vector<int32_t> ActorIdToAllPlayers(int32_t actorId) const;
    // Takes the join data delivered with this tick and signals the players that got one.
    void UpdatePlayerData() override;

    // Whole-frame operations.
    using lockstep::Frame::Deserialize;
    using lockstep::Frame::Serialize;
    // The compressed snapshot: mode, number, checksum, join data, frame state, dynamic assets.
    std::vector<uint8_t> Serialize(int32_t mode);
    // Replaces this frame's state with the snapshot's; throws std::runtime_error and leaves the frame
    // as it was when the snapshot is corrupt or its checksum does not match.
    void Deserialize(std::span<const uint8_t> data);
    // The join-data block alone.
    std::vector<uint8_t> SerializeRuntimePlayers() const;
    void CopyFrom(const lockstep::Frame& source) override;
    std::string DumpFrame(int flags = 0) override;

private:
    std::vector<uint8_t> JoinDataBlock() const;
    bool ReadJoinDataBlock(std::span<const uint8_t> block);

    RunContext* m_Run;
    // Join data, shared between frames until one of them changes it.
    std::shared_ptr<const std::map<int32_t, RuntimePlayerData>> m_PlayerData;
    Input m_NoInput{};  // what the slots outside the input range read
};

}  // namespace sim
