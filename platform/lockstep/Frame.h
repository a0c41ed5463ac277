#pragma once
// One tick of simulation state: the game's globals block, the entities and their component pools, and
// the frame heap. Each pool has slots of its own that never move, so a pointer to a component stays
// valid for the whole tick while other entities and components come and go; an entity map in the frame
// gives each entity's slot in each pool. Free slots are reused lowest first, so the live components of
// a pool stay packed at its start, and a frame copy is a copy of one block of memory (the used rows of
// the entity tables and the used slots of each pool) plus the used part of the heap.
//
// Rules that keep every peer identical:
// - Iteration is in entity order, whatever slots the components sit in. A filter visits the entities
//   that had its components when it began and still have them; components added during the iteration
//   are not visited by it.
// - Destroy is deferred: the entity stays readable (IsDestroyPending is true) until the end of the tick,
//   when its components are removed in type-id order with their removed signals, then its slot is freed.
// - Free entity slots and pool slots are reused lowest first.
// - Nothing here throws inside a tick; misuse is logged and answered with a neutral value.

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/lockstep/BitSet.h"
#include "platform/lockstep/ComponentRegistry.h"
#include "platform/lockstep/DeterministicCommand.h"
#include "platform/lockstep/FrameContext.h"
#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/FrameSerializer.h"
#include "platform/lockstep/Log.h"
#include "platform/lockstep/QDictionary.h"
#include "platform/lockstep/QList.h"
#include "platform/lockstep/RNGSession.h"
#include "platform/lockstep/SystemBase.h"
#include "platform/lockstep/TickInput.h"

namespace lockstep {

/// A set of component type ids (for filters with run-time with/without sets).
using ComponentSet = BitSet<256>;

/// Sections left out of (or added to) a frame dump.
struct DumpFlags {
    static constexpr int NoHeap = 1;
    static constexpr int PrintRawValues = 256;
    static constexpr int ComponentChecksums = 512;
    static constexpr int NoIsVerified = 2048;
};

template <class... Ts>
class Filter;

class Frame {
public:
    explicit Frame(FrameContext& context);
    virtual ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // ---- State ----
    [[nodiscard]] FrameContext& Context() noexcept { return *m_context; }
    [[nodiscard]] const FrameContext& Context() const noexcept { return *m_context; }
    [[nodiscard]] int32_t Number() const noexcept { return m_number; }
    void SetNumber(int32_t number) noexcept { m_number = number; }
    [[nodiscard]] bool IsVerified() const noexcept { return m_verified; }
    [[nodiscard]] bool IsPredicted() const noexcept { return !m_verified; }
    void SetVerified(bool verified) noexcept { m_verified = verified; }

    [[nodiscard]] void* GlobalsBlock() noexcept { return m_base; }
    [[nodiscard]] const void* GlobalsBlock() const noexcept { return m_base; }
    /// The game's globals block as its type G (the one given to the registry's globals layout).
    template <class G>
    [[nodiscard]] G* Global() noexcept {
        return reinterpret_cast<G*>(m_base);
    }
    [[nodiscard]] FP DeltaTime() const noexcept { return *GlobalField<FP>(Layout().DeltaTime); }
    void SetDeltaTime(FP dt) noexcept { *GlobalField<FP>(Layout().DeltaTime) = dt; }
    [[nodiscard]] RNGSession& RNG() noexcept { return *GlobalField<RNGSession>(Layout().RngSession); }
    [[nodiscard]] BitSet1024& SystemBits() noexcept { return *GlobalField<BitSet1024>(Layout().Systems); }
    [[nodiscard]] BitSet48& PlayerLastConnectionState() noexcept {
        return *GlobalField<BitSet48>(Layout().PlayerLastConnectionState);
    }
    [[nodiscard]] AssetRef Map() const noexcept { return *GlobalField<AssetRef>(Layout().Map); }
    /// Sets the map; a different map raises the map-changed signal with the previous one.
    void SetMap(AssetRef map);
    [[nodiscard]] FrameHeap& Heap() noexcept { return m_heap; }
    [[nodiscard]] int32_t PlayerCount() const noexcept { return m_context->Config().PlayerCount; }
    [[nodiscard]] int32_t UpdateRate() const noexcept { return m_context->Config().UpdateRate; }
    template <class T>
    [[nodiscard]] const T* FindAsset(int64_t id) const {
        return m_context->Assets().Find<T>(id);
    }

    // ---- Entities ----
    /// A new entity; None (and a log line) when the capacity is reached.
    EntityRef Create();
    /// Marks the entity for destruction at the end of the tick.
    void Destroy(EntityRef entity);
    [[nodiscard]] bool Exists(EntityRef entity) const noexcept;
    [[nodiscard]] bool IsDestroyPending(EntityRef entity) const noexcept;
    [[nodiscard]] int32_t EntityCount() const noexcept;
    /// The live entity in the slot `index`, or None.
    [[nodiscard]] EntityRef EntityAt(int32_t index) const noexcept;
    [[nodiscard]] int32_t EntityCapacity() const noexcept { return m_entityCapacity; }
    /// Carries out the pending destroys (the framework calls it at the end of every tick).
    void CommitDestroys();

    // ---- Components (type-erased forms, by registry id) ----
    /// Adds a component from `value` (zeros when null); true when newly added. An existing component is
    /// left unchanged.
    bool Add(EntityRef entity, int typeId, const void* value);
    /// Removes at once, with the removed signal and hook; true when there was one.
    bool Remove(EntityRef entity, int typeId);
    [[nodiscard]] bool Has(EntityRef entity, int typeId) const noexcept;
    [[nodiscard]] void* GetPointer(EntityRef entity, int typeId) noexcept;
    /// The component for reading only: never noted as touched.
    [[nodiscard]] const void* GetPointer(EntityRef entity, int typeId) const noexcept;
    [[nodiscard]] int32_t ComponentCount(int typeId) const noexcept;

    // ---- Components (typed) ----
    template <class T>
    bool Add(EntityRef entity, const T& value = T{}) {
        return Add(entity, IdOf<T>(), &value);
    }
    /// Adds or overwrites; true when newly added.
    template <class T>
    bool Set(EntityRef entity, const T& value) {
        if (T* p = GetPointer<T>(entity)) {
            *p = value;
            return false;
        }
        return Add<T>(entity, value);
    }
    template <class T>
    bool Remove(EntityRef entity) {
        return Remove(entity, IdOf<T>());
    }
    template <class T>
    [[nodiscard]] bool Has(EntityRef entity) const noexcept {
        return Has(entity, IdOf<T>());
    }
    /// The component in place, or null.
    template <class T>
    [[nodiscard]] T* GetPointer(EntityRef entity) noexcept {
        return static_cast<T*>(GetPointer(entity, IdOf<T>()));
    }
    template <class T>
    [[nodiscard]] const T* GetPointer(EntityRef entity) const noexcept {
        return static_cast<const T*>(GetPointer(entity, IdOf<T>()));
    }
    /// A copy of the component, or a zero value when missing.
    template <class T>
    [[nodiscard]] T Get(EntityRef entity) noexcept {
        const T* p = std::as_const(*this).GetPointer<T>(entity);
        return p ? *p : T{};
    }
    template <class T>
    bool TryGet(EntityRef entity, T* out) noexcept {
        const T* p = std::as_const(*this).GetPointer<T>(entity);
        if (p && out) *out = *p;
        return p != nullptr;
    }
    template <class T>
    bool TryGetPointer(EntityRef entity, T** out) noexcept {
        T* p = GetPointer<T>(entity);
        if (out) *out = p;
        return p != nullptr;
    }
    template <class T>
    [[nodiscard]] int32_t ComponentCount() const noexcept {
        return ComponentCount(IdOf<T>());
    }
    template <class T>
    [[nodiscard]] int IdOf() const noexcept {
        return m_context->Components().IdOf<T>();
    }
    template <class... Ts>
    [[nodiscard]] ComponentSet MakeComponentSet() const noexcept {
        ComponentSet set;
        (set.Set(IdOf<Ts>()), ...);
        return set;
    }

    // ---- Singletons ----
    /// The entity holding the singleton T, or None.
    [[nodiscard]] EntityRef GetSingletonEntityRef(int typeId) const noexcept;
    template <class T>
    [[nodiscard]] EntityRef GetSingletonEntityRef() const noexcept {
        return GetSingletonEntityRef(IdOf<T>());
    }
    template <class T>
    [[nodiscard]] T* GetSingletonPointer() noexcept {
        return GetPointer<T>(GetSingletonEntityRef<T>());
    }
    template <class T>
    bool TryGetSingleton(T* out) noexcept {
        return TryGet<T>(GetSingletonEntityRef<T>(), out);
    }
    /// The singleton, made on a new entity when missing (null only when the frame is full).
    template <class T>
    T* GetOrAddSingleton(EntityRef* entityOut = nullptr) {
        EntityRef e = GetSingletonEntityRef<T>();
        if (!e.IsValid()) {
            e = Create();
            if (!e.IsValid()) return nullptr;
            Add<T>(e);
        }
        if (entityOut) *entityOut = e;
        return GetPointer<T>(e);
    }

    // ---- Iteration ----
    /// Entities having all of Ts (and all of `with`, none of `without`), in entity order. Use: `auto f =
    /// frame.Filter<A, B>(); EntityRef e; A* a; B* b; while (f.Next(&e, &a, &b)) ...`
    template <class... Ts>
    [[nodiscard]] lockstep::Filter<Ts...> Filter(ComponentSet without = {}, ComponentSet with = {});
    /// Calls fn(EntityRef, T&) for every component of type T, in entity order.
    template <class T, class Fn>
    void ForEach(Fn&& fn);

    // ---- Heap collections ----
    template <class T>
    [[nodiscard]] Ptr AllocateList(int32_t capacity = QList<T>::kDefaultCapacity) {
        return QList<T>::Allocate(m_heap, capacity);
    }
    /// A view of the list whose reference is `owner` (a field of a component or of the globals).
    template <class T>
    [[nodiscard]] QList<T> ResolveList(Ptr& owner) noexcept {
        return QList<T>(m_heap, owner);
    }
    template <class K, class V>
    [[nodiscard]] Ptr AllocateDictionary(int32_t capacity = QList<int>::kDefaultCapacity) {
        return QDictionary<K, V>::Allocate(m_heap, capacity);
    }
    template <class K, class V>
    [[nodiscard]] QDictionary<K, V> ResolveDictionary(Ptr& owner) noexcept {
        return QDictionary<K, V>(m_heap, owner);
    }
    /// Frees a list or dictionary and sets the reference to none.
    void FreeCollection(Ptr& owner) noexcept {
        m_heap.Free(owner.Offset);
        owner = Ptr{};
    }

    // ---- Systems ----
    template <class T>
    [[nodiscard]] T* FindSystem() const {
        T* s = m_context->Systems().Find<T>();
        if (s == nullptr) {
            Log::Error("System '{0}' not found, did you forget to add it to SystemSetup.CreateSystems ?",
                       typeid(T).name());
        }
        return s;
    }
    [[nodiscard]] bool SystemIsEnabledSelf(const SystemBase* system) const noexcept;
    [[nodiscard]] bool SystemIsEnabledInHierarchy(const SystemBase* system) const noexcept;
    /// Sets the system's bit; when it was clear and the parents are enabled, runs its enabled hook.
    void SystemEnable(SystemBase* system);
    /// Clears the system's bit; when it was set and the parents are enabled, runs its disabled hook.
    void SystemDisable(SystemBase* system);
    template <class T>
    [[nodiscard]] bool SystemIsEnabledSelf() const {
        return SystemIsEnabledSelf(FindSystem<T>());
    }
    template <class T>
    [[nodiscard]] bool SystemIsEnabledInHierarchy() const {
        return SystemIsEnabledInHierarchy(FindSystem<T>());
    }
    template <class T>
    void SystemEnable() {
        SystemEnable(FindSystem<T>());
    }
    template <class T>
    void SystemDisable() {
        SystemDisable(FindSystem<T>());
    }

    /// Dispatches a signal: `call(I&)` for every system implementing I that is enabled in the
    /// hierarchy, in pipeline order. A handler that throws is logged; the next one still runs.
    template <class I, class Fn>
    void Signal(Fn&& call) {
        for (auto& [impl, system] : m_context->Systems().Implementers<I>()) {
            if (!SystemIsEnabledInHierarchy(system)) continue;
            try {
                call(*impl);
            } catch (const std::exception& e) {
                Log::Error("Signal handler of system '{0}' failed: {1}", system->Name(), e.what());
            }
        }
    }

    // ---- Input of the tick ----
    /// The input slot of player `player` in the globals (InputSize bytes), or null outside 0..47.
    [[nodiscard]] void* PlayerInputSlot(int32_t player) noexcept;
    /// The slot's flags of this tick (InputFlags), or 0 outside a tick.
    [[nodiscard]] uint8_t GetPlayerInputFlags(int32_t player) const noexcept;
    /// The slot's raw payload of this tick (a command when the Command flag is set, else join data).
    [[nodiscard]] std::span<const uint8_t> GetRawPlayerPayload(int32_t player) const noexcept;
    /// The slot's command of this tick, decoded once; null when there is none or it does not decode.
    [[nodiscard]] DeterministicCommand* GetPlayerCommand(int32_t player);

    // ---- Events ----
    /// A new event of type E stamped with this frame's number, or null on a predicted frame.
    template <class E>
    E* RaiseEvent() {
        if (!m_verified) return nullptr;
        return m_context->Events().Raise<E>(m_number);
    }

    // ---- Whole frame ----
    /// Prepares the initial frame of a run: frame 0, verified, seeded generator, tick length, map and
    /// start-enabled systems; then every system's OnInit in pipeline order.
    void InitializeRun();
    /// Simulates one tick: number, input into the globals, UpdatePlayerData, every enabled system in
    /// order, then the pending destroys.
    void Simulate(const TickInput& input);
    /// Called each tick before the systems run (the game's join-data handling).
    virtual void UpdatePlayerData() {}

    /// The 64-bit checksum, seeded with the frame number, over the serialised globals then entities.
    [[nodiscard]] uint64_t CalculateChecksum();
    /// Writes the frame state by content: number, entity storage, globals.
    void Serialize(BitStream& out);
    /// Reads what Serialize wrote; on a malformed stream answers false and leaves the frame unchanged.
    bool Deserialize(BitStream& in);
    /// Makes this frame an exact copy of `source` (which must share the context).
    virtual void CopyFrom(const Frame& source);
    /// The bytes a copy of this frame moves onto a frame of the same entities (a rollback's restore):
    /// the frame block up to the used rows of the entity tables and the used slots of each pool, and
    /// the used part of the heap.
    [[nodiscard]] size_t CopiedBytes() const noexcept;
    /// The whole frame block, every pool at its full size.
    [[nodiscard]] size_t BlockBytes() const noexcept { return m_blockSize; }
    /// A text view of the frame for desync reports.
    [[nodiscard]] virtual std::string DumpFrame(int flags = 0);

    // ---- Change notes for caches outside the frame (never frame state) ----
    /// Changes whenever the whole state is replaced (a new frame, InitializeRun, CopyFrom,
    /// Deserialize); no two states in the process share a value.
    [[nodiscard]] uint64_t StateSerial() const noexcept { return m_stateSerial; }
    /// Indices of the entities whose components of a TrackWrites type were added, removed or handed
    /// out for writing since the last ClearTouched, each once. A pointer handed out stays writable
    /// for the rest of the tick, so a cache must look at these entities again until the tick ends.
    /// Pool slots never move: the components of an entity stay where a cache last found them until
    /// one of them is added or removed (TouchedLayout).
    [[nodiscard]] std::span<const int32_t> TouchedEntities() const noexcept { return m_touched; }
    /// Which tracked types of the entity were touched since the last ClearTouched, as TypeBit bits;
    /// 0 for an entity not in TouchedEntities.
    [[nodiscard]] uint64_t TouchedTypes(int32_t index) const noexcept {
        return index >= 0 && static_cast<size_t>(index) < m_touchedTypes.size()
                   ? m_touchedTypes[static_cast<size_t>(index)]
                   : 0;
    }
    /// Whether a tracked component of the entity was added or removed since the last ClearTouched,
    /// not only handed out; false for an entity not in TouchedEntities.
    [[nodiscard]] bool TouchedLayout(int32_t index) const noexcept {
        return index >= 0 && static_cast<size_t>(index) < m_touchedLayout.size() &&
               m_touchedLayout[static_cast<size_t>(index)] != 0;
    }
    /// The bit of a type in TouchedTypes: ids share bits modulo 64, which can only make a cache look
    /// at a type that was not touched, never miss one that was.
    [[nodiscard]] static constexpr uint64_t TypeBit(int typeId) noexcept {
        return uint64_t{1} << (typeId & 63);
    }
    void ClearTouched() noexcept;

    /// Bytes of the fixed state block (what a copy moves besides the heap).
    [[nodiscard]] size_t StateBlockSize() const noexcept { return m_blockSize; }
    [[nodiscard]] const uint8_t* StateBlock() const noexcept { return m_base; }

private:
    template <class... Ts>
    friend class lockstep::Filter;

    struct EntityHeader {
        int32_t Version;
        int32_t Flags;
    };
    struct EntityMeta {
        int32_t Count;
        int32_t UsedRange;  // one past the highest slot ever used
    };
    static constexpr int32_t kAlive = 1;
    static constexpr int32_t kDestroyPending = 2;

    [[nodiscard]] const GlobalsLayout& Layout() const noexcept { return m_context->Components().Globals(); }
    template <class T>
    T* GlobalField(size_t offset) const noexcept {
        return reinterpret_cast<T*>(m_base + offset);
    }
    EntityMeta& Meta() const noexcept { return *m_meta; }
    EntityHeader* Headers() const noexcept { return m_headers; }
    uint64_t* AliveBits() const noexcept { return m_alive; }
    const ComponentTypeInfo* TypeInfo(int typeId) const noexcept {
        return typeId >= 0 && typeId < m_registry->Count() ? &m_registry->Info(typeId) : nullptr;
    }
    PoolHeader& Pool(const ComponentTypeInfo& t) const noexcept {
        return *reinterpret_cast<PoolHeader*>(m_base + t.HeaderOffset);
    }
    uint64_t* EntityBits(const ComponentTypeInfo& t) const noexcept {
        return reinterpret_cast<uint64_t*>(m_base + t.EntityBitsOffset);
    }
    uint64_t* SlotBits(const ComponentTypeInfo& t) const noexcept {
        return reinterpret_cast<uint64_t*>(m_base + t.SlotBitsOffset);
    }
    uint8_t* SlotData(const ComponentTypeInfo& t, int32_t slot) const noexcept {
        return m_base + t.DataOffset + static_cast<size_t>(t.Size) * static_cast<size_t>(slot);
    }
    uint16_t& MapEntry(const ComponentTypeInfo& t, int32_t entityIndex) const noexcept {
        return m_map[static_cast<size_t>(entityIndex) * static_cast<size_t>(m_mapColumns) +
                     static_cast<size_t>(t.MapColumn)];
    }
    // The slot of the entity's component, or -1.
    int32_t FindSlot(const ComponentTypeInfo& t, int32_t entityIndex) const noexcept {
        if (t.MapColumn >= 0) return static_cast<int32_t>(MapEntry(t, entityIndex)) - 1;
        return (EntityBits(t)[entityIndex / 64] >> (entityIndex % 64)) & 1 ? 0 : -1;
    }
    // The lowest free slot of the pool, or -1 when it is full.
    int32_t FreeSlot(const ComponentTypeInfo& t) const noexcept;
    // Takes the slot for the entity, or frees it (clearing its bytes), in every table that says so.
    void TakeSlot(const ComponentTypeInfo& t, int32_t entityIndex, int32_t slot) noexcept;
    void ReleaseSlot(const ComponentTypeInfo& t, int32_t entityIndex, int32_t slot) noexcept;
    bool SystemBitSet(const SystemBase* system) const noexcept;
    // `layout`: the component was added or removed, not only handed out.
    void NoteTouched(const ComponentTypeInfo& t, int typeId, int32_t entityIndex,
                     bool layout = false) noexcept {
        if (!t.Options.TrackWrites) return;
        uint64_t& types = m_touchedTypes[static_cast<size_t>(entityIndex)];
        if (types == 0) m_touched.push_back(entityIndex);
        types |= TypeBit(typeId);
        if (layout) m_touchedLayout[static_cast<size_t>(entityIndex)] = 1;
    }
    void NewStateSerial() noexcept;
    // The frame block of `source` copied into this one, used rows and slots only.
    void CopyBlockFrom(const Frame& source);
    void SerializeEntities(FrameSerializer& s);
    void SerializeGlobals(FrameSerializer& s);
    void ClearState() noexcept;

    struct BlockDeleter {
        void operator()(uint8_t* p) const noexcept;
    };

    FrameContext* m_context;
    const ComponentRegistry* m_registry;
    std::unique_ptr<uint8_t[], BlockDeleter> m_block;
    // Raw views into m_block, kept so the hot accessors are plain pointer arithmetic.
    uint8_t* m_base = nullptr;
    EntityHeader* m_headers = nullptr;
    uint64_t* m_alive = nullptr;
    EntityMeta* m_meta = nullptr;
    uint16_t* m_map = nullptr;
    int32_t m_mapColumns = 0;
    int32_t m_entityCapacity = 0;
    size_t m_blockSize;
    FrameHeap m_heap;
    int32_t m_number = 0;
    bool m_verified = false;
    std::vector<EntityRef> m_pendingDestroy;
    // Per-tick input, valid during Simulate.
    const TickInput* m_tickInput = nullptr;
    std::array<std::unique_ptr<DeterministicCommand>, kMaxPlayers> m_commands;
    uint64_t m_commandsDecoded = 0;
    uint64_t m_stateSerial = 0;
    std::vector<int32_t> m_touched;
    std::vector<uint64_t> m_touchedTypes;  // by entity index
    std::vector<uint8_t> m_touchedLayout;  // by entity index
};

/// Iterates the entities that have every component of Ts (see Frame::Filter).
template <class... Ts>
class Filter {
    static_assert(sizeof...(Ts) >= 1);

public:
    Filter(Frame& frame, ComponentSet without, ComponentSet with)
        : m_frame(&frame), m_ids{frame.IdOf<Ts>()...}, m_without(without), m_with(with) {
        m_hasSets = !(without == ComponentSet{}) || !(with == ComponentSet{});
        for (size_t i = 0; i < m_ids.size(); ++i) {
            m_infos[i] = frame.TypeInfo(m_ids[i]);
            if (m_infos[i] == nullptr) return;  // an unregistered type matches nothing
        }
        m_primary = m_infos[0];
        // Entities made after the filter began are not visited, so the used range bounds it.
        m_words = (frame.Meta().UsedRange + 63) / 64;
        const uint64_t* bits = frame.EntityBits(*m_primary);
        if (m_words <= static_cast<int32_t>(m_inline.size())) {
            std::memcpy(m_inline.data(), bits, sizeof(uint64_t) * static_cast<size_t>(m_words));
            m_snapshot = m_inline.data();
        } else {
            m_heapSnapshot.assign(bits, bits + m_words);
            m_snapshot = m_heapSnapshot.data();
        }
    }

    /// The next matching entity and its components; false at the end.
    bool Next(EntityRef* entity, Ts**... components) {
        if (m_primary == nullptr) return false;
        const uint64_t* live = m_frame->EntityBits(*m_primary);
        while (m_word < m_words) {
            uint64_t pending = m_snapshot[m_word] & live[m_word];
            pending &= m_bit >= 64 ? 0 : (~uint64_t{0} << m_bit);
            if (pending == 0) {
                ++m_word;
                m_bit = 0;
                continue;
            }
            int bit = __builtin_ctzll(pending);
            m_bit = bit + 1;
            const int32_t index = m_word * 64 + bit;
            // A component is only ever held by a live entity; its slots are looked up once here.
            if ((m_frame->m_headers[index].Flags & Frame::kAlive) == 0) continue;
            std::array<int32_t, sizeof...(Ts)> slots;
            bool all = true;
            for (size_t i = 0; i < slots.size() && all; ++i) {
                slots[i] = m_frame->FindSlot(*m_infos[i], index);
                all = slots[i] >= 0;
            }
            if (!all) continue;
            EntityRef e{index, m_frame->m_headers[index].Version};
            if (m_hasSets && !MatchesSets(e)) continue;
            if (entity) *entity = e;
            size_t i = 0;
            ((Assign(components, static_cast<Ts*>(Hand(i++, index, slots)))), ...);
            return true;
        }
        return false;
    }

private:
    template <class T>
    static void Assign(T** out, T* value) {
        if (out) *out = value;
    }
    // The component i of the entity in its slot, noted as handed out as GetPointer notes it.
    void* Hand(size_t i, int32_t index, const std::array<int32_t, sizeof...(Ts)>& slots) {
        m_frame->NoteTouched(*m_infos[i], m_ids[i], index);
        return m_frame->SlotData(*m_infos[i], slots[i]);
    }
    bool MatchesSets(EntityRef e) const {
        // Only the ids in the sets, word by word; ids past the registered types are ignored.
        const int count = m_frame->m_context->Components().Count();
        for (int w = 0; w < ComponentSet::Words && w * 64 < count; ++w) {
            for (uint64_t bits = m_with.Bits[w]; bits != 0; bits &= bits - 1) {
                const int id = w * 64 + __builtin_ctzll(bits);
                if (id < count && !m_frame->Has(e, id)) return false;
            }
            for (uint64_t bits = m_without.Bits[w]; bits != 0; bits &= bits - 1) {
                if (m_frame->Has(e, w * 64 + __builtin_ctzll(bits))) return false;
            }
        }
        return true;
    }

    Frame* m_frame;
    std::array<int, sizeof...(Ts)> m_ids;
    std::array<const ComponentTypeInfo*, sizeof...(Ts)> m_infos{};
    ComponentSet m_without;
    ComponentSet m_with;
    bool m_hasSets = false;
    const ComponentTypeInfo* m_primary = nullptr;
    int32_t m_words = 0;
    int32_t m_word = 0;
    int m_bit = 0;
    std::array<uint64_t, 16> m_inline{};
    std::vector<uint64_t> m_heapSnapshot;
    const uint64_t* m_snapshot = nullptr;
};

// The component lookups are on every hot path of a tick, so they are inline.
inline bool Frame::Exists(EntityRef e) const noexcept {
    if (e.Version == 0 || e.Index < 0 || e.Index >= m_entityCapacity) return false;
    const EntityHeader& h = m_headers[e.Index];
    return (h.Flags & kAlive) != 0 && h.Version == e.Version;
}

inline bool Frame::Has(EntityRef e, int typeId) const noexcept {
    const ComponentTypeInfo* t = TypeInfo(typeId);
    return t != nullptr && Exists(e) && FindSlot(*t, e.Index) >= 0;
}

inline void* Frame::GetPointer(EntityRef e, int typeId) noexcept {
    const ComponentTypeInfo* t = TypeInfo(typeId);
    if (t == nullptr || !Exists(e)) return nullptr;
    const int32_t slot = FindSlot(*t, e.Index);
    if (slot < 0) return nullptr;
    NoteTouched(*t, typeId, e.Index);
    return SlotData(*t, slot);
}

inline const void* Frame::GetPointer(EntityRef e, int typeId) const noexcept {
    const ComponentTypeInfo* t = TypeInfo(typeId);
    if (t == nullptr || !Exists(e)) return nullptr;
    const int32_t slot = FindSlot(*t, e.Index);
    return slot < 0 ? nullptr : SlotData(*t, slot);
}

template <class... Ts>
lockstep::Filter<Ts...> Frame::Filter(ComponentSet without, ComponentSet with) {
    return lockstep::Filter<Ts...>(*this, without, with);
}

template <class T, class Fn>
void Frame::ForEach(Fn&& fn) {
    auto filter = Filter<T>();
    EntityRef e;
    T* c = nullptr;
    while (filter.Next(&e, &c))
        fn(e, *c);
}

template <class T>
int ComponentRegistry::Register(std::string name, ComponentOptions options) {
    static_assert(std::is_trivially_copyable_v<T>, "components are plain values");
    ComponentTypeInfo info;
    info.Name = std::move(name);
    info.TypeKey = lockstep::TypeKey<T>();
    info.Size = sizeof(T);
    info.Alignment = alignof(T);
    info.Options = options;
    info.Serialize = &T::Serialize;
    info.DispatchAdded = [](Frame& f, EntityRef e, void* c) {
        f.Signal<ISignalOnComponentAdded<T>>(
            [&](ISignalOnComponentAdded<T>& s) { s.OnAdded(f, e, static_cast<T*>(c)); });
    };
    info.DispatchRemoved = [](Frame& f, EntityRef e, void* c) {
        f.Signal<ISignalOnComponentRemoved<T>>(
            [&](ISignalOnComponentRemoved<T>& s) { s.OnRemoved(f, e, static_cast<T*>(c)); });
    };
    return AddType(std::move(info));
}

}  // namespace lockstep
