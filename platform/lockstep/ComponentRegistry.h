#pragma once
// The component types of a run, numbered by registration order: the framework registers its own
// types first, then the game registers its types in its fixed order. The ids reach the checksum, so
// every peer must register the same types in the same order. The registry also holds the layout of the
// game's globals block, which carries the framework's per-frame fields at offsets the game chooses.
//
// A component type is a trivially copyable struct with
//     static void Serialize(void* component, FrameSerializer& s);
// writing or reading its fields in order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/lockstep/BitSet.h"
#include "platform/lockstep/EntityRef.h"
#include "platform/lockstep/FP.h"
#include "platform/lockstep/RNGSession.h"
#include "platform/lockstep/TypeKey.h"

namespace lockstep {

class Frame;
class FrameSerializer;

/// Number of player slots in the frame's input array.
inline constexpr int kMaxPlayers = 48;
/// Slots of one component pool at most (the entity map holds slot numbers in 16 bits).
inline constexpr int32_t kMaxPoolSlots = 65535;

using ComponentHook = void (*)(Frame& frame, EntityRef entity, void* component);
using ValueSerializer = void (*)(void* value, FrameSerializer& s);
using ValuePrinter = void (*)(const void* value, std::string& out);

struct ComponentOptions {
    /// At most one per frame, reached through the singleton accessors.
    bool Singleton = false;
    /// Slots of the pool, at most the entity capacity and kMaxPoolSlots; 0 means one per entity
    /// (singletons default to 1). The pool's memory is sized by it; a copy moves only the used slots.
    int32_t Capacity = 0;
    /// Runs after the component was added (after the added signal).
    ComponentHook OnAdded = nullptr;
    /// Runs when the component leaves its entity, after the removed signal: frees what it holds in the
    /// heap and clears its references.
    ComponentHook OnRemoved = nullptr;
    /// Text for frame dumps; without one a dump prints the serialised bytes.
    ValuePrinter Print = nullptr;
    /// The frame notes every entity whose component of this type is added, removed or handed out
    /// for writing (Frame::TouchedEntities), for caches kept outside the frame.
    bool TrackWrites = false;
};

struct ComponentTypeInfo {
    std::string Name;
    uint32_t TypeKey = 0;
    uint32_t Size = 0;
    uint32_t Alignment = 0;
    ComponentOptions Options;
    ValueSerializer Serialize = nullptr;
    /// Raise the type's added and removed signals to the systems (type-erased).
    ComponentHook DispatchAdded = nullptr;
    ComponentHook DispatchRemoved = nullptr;

    // Pool layout inside the frame block (set when the registry is sealed).
    int32_t Capacity = 0;
    /// The pool's column of the entity map, or -1 for a pool of one slot (its owner is in the header).
    int32_t MapColumn = -1;
    size_t HeaderOffset = 0;      // PoolHeader
    size_t EntityBitsOffset = 0;  // a bit per entity that holds the component
    size_t SlotBitsOffset = 0;    // a bit per live slot
    size_t DataOffset = 0;
    int32_t SlotWords = 0;
};

/// The counts of a pool, at the start of its part of the frame block.
struct PoolHeader {
    int32_t Count;
    int32_t Used;   // one past the highest live slot
    int32_t Owner;  // a pool of one slot: the entity holding it
    int32_t Unused;
};

/// Where the framework's fields sit in the game's globals block.
struct GlobalsLayout {
    uint32_t Size = 0;
    uint32_t Alignment = 8;
    size_t DeltaTime = 0;                  // FP
    size_t RngSession = 0;                 // RNGSession
    size_t Systems = 0;                    // BitSet1024
    size_t Map = 0;                        // AssetRef
    size_t PlayerLastConnectionState = 0;  // BitSet48
    size_t Input = 0;                      // kMaxPlayers slots of InputSize bytes
    uint32_t InputSize = 8;
    ValueSerializer Serialize = nullptr;
    ValuePrinter Print = nullptr;

    /// The layout of a game globals struct G with the members `DeltaTime`, `RngSession`, `Systems`,
    /// `Map`, `PlayerLastConnectionState` and `input` (48 input values) and a static Serialize.
    template <class G>
    static GlobalsLayout Of(ValuePrinter print = nullptr) {
        static_assert(std::is_standard_layout_v<G> && std::is_trivially_copyable_v<G>);
        static_assert(std::is_same_v<decltype(G::DeltaTime), FP>);
        static_assert(std::is_same_v<decltype(G::RngSession), RNGSession>);
        static_assert(std::is_same_v<decltype(G::Systems), BitSet1024>);
        static_assert(std::is_same_v<decltype(G::Map), AssetRef>);
        static_assert(std::is_same_v<decltype(G::PlayerLastConnectionState), BitSet48>);
        static_assert(std::extent_v<decltype(G::input)> == kMaxPlayers);
        GlobalsLayout l;
        l.Size = sizeof(G);
        l.Alignment = alignof(G);
        l.DeltaTime = offsetof(G, DeltaTime);
        l.RngSession = offsetof(G, RngSession);
        l.Systems = offsetof(G, Systems);
        l.Map = offsetof(G, Map);
        l.PlayerLastConnectionState = offsetof(G, PlayerLastConnectionState);
        l.Input = offsetof(G, input);
        l.InputSize = sizeof(G::input[0]);
        l.Serialize = &G::Serialize;
        l.Print = print;
        return l;
    }
};

class ComponentRegistry {
public:
    /// Registers T under the next id and returns it; registering a type twice returns its first id.
    /// Refused (-1) once the registry is sealed.
    template <class T>
    int Register(std::string name, ComponentOptions options = {});

    /// The id of T in this registry, or -1.
    template <class T>
    [[nodiscard]] int IdOf() const noexcept {
        uint32_t key = TypeKey<T>();
        return key < m_idByKey.size() ? m_idByKey[key] : -1;
    }

    void SetGlobals(const GlobalsLayout& layout) { m_globals = layout; }
    [[nodiscard]] const GlobalsLayout& Globals() const noexcept { return m_globals; }

    [[nodiscard]] int Count() const noexcept { return static_cast<int>(m_types.size()); }
    [[nodiscard]] const ComponentTypeInfo& Info(int id) const { return m_types[static_cast<size_t>(id)]; }

    /// Sets the slots of the pool of type `id` (ComponentOptions::Capacity); refused once sealed.
    bool SetCapacity(int id, int32_t capacity);

    /// Fixes the frame layout for `entityCapacity` entities; no type can be added afterwards.
    void Seal(int32_t entityCapacity);
    [[nodiscard]] bool IsSealed() const noexcept { return m_sealed; }

    // Frame block layout (after Seal).
    [[nodiscard]] int32_t EntityCapacity() const noexcept { return m_entityCapacity; }
    [[nodiscard]] size_t BlockSize() const noexcept { return m_blockSize; }
    [[nodiscard]] size_t EntityMetaOffset() const noexcept { return m_entityMetaOffset; }
    [[nodiscard]] size_t EntityAliveBitsOffset() const noexcept { return m_entityAliveOffset; }
    [[nodiscard]] size_t EntityHeadersOffset() const noexcept { return m_entityHeadersOffset; }
    [[nodiscard]] int32_t EntityWords() const noexcept { return m_entityWords; }
    /// The entity map: per entity a row of MapColumns() slot numbers plus one (0: no component).
    [[nodiscard]] size_t EntityMapOffset() const noexcept { return m_entityMapOffset; }
    [[nodiscard]] int32_t MapColumns() const noexcept { return m_mapColumns; }

private:
    int AddType(ComponentTypeInfo info);

    std::vector<ComponentTypeInfo> m_types;
    std::vector<int> m_idByKey;
    GlobalsLayout m_globals;
    bool m_sealed = false;
    int32_t m_entityCapacity = 0;
    int32_t m_entityWords = 0;
    size_t m_blockSize = 0;
    size_t m_entityMetaOffset = 0;
    size_t m_entityAliveOffset = 0;
    size_t m_entityHeadersOffset = 0;
    size_t m_entityMapOffset = 0;
    int32_t m_mapColumns = 0;
};

}  // namespace lockstep
