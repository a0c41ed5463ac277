/*
 * Keeps one simulation state in a single zeroed block plus a heap, and runs, copies, hashes and
 * serializes it. InitializeRun resets the state and calls OnInit on the systems; each Simulate
 * then writes one tick's input, updates the enabled systems and commits the queued destroys.
 * Components live in per-type pools whose bit sets, map entries and counts change together in
 * TakeSlot and ReleaseSlot. Zero means empty in those tables, and CopyBlockFrom depends on it to
 * copy only their used parts. Deserialize fills a scratch frame and adopts it through CopyFrom.
 */
#include "platform/lockstep/Frame.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "platform/bytes/Hex.h"
#include "platform/lockstep/Checksum64.h"

namespace lockstep {

namespace {
constexpr std::align_val_t kBlockAlignment{64};

// Identities of frame states for caches outside the frame; only ever compared for equality.
std::atomic<uint64_t> g_nextStateSerial{1};

}  // namespace

// The block comes from the aligned operator new[], so it must be freed by the matching form with
// the same alignment.
void Frame::BlockDeleter::operator()(uint8_t* p) const noexcept {
    ::operator delete[](p, kBlockAlignment);
}

Frame::Frame(FrameContext& context)
    : m_context(&context),
      m_registry(&context.Components()),
      m_blockSize(0),
      m_heap(context.Config().HeapBytes) {
    // Sealing comes before the size and offsets are read, because the block is allocated once and
    // the table pointers below are fixed into it.
    context.SealLayout();
    m_blockSize = m_registry->BlockSize();
    m_block.reset(static_cast<uint8_t*>(::operator new[](m_blockSize, kBlockAlignment)));
    m_base = m_block.get();
    std::memset(m_base, 0, m_blockSize);
    m_headers = reinterpret_cast<EntityHeader*>(m_base + m_registry->EntityHeadersOffset());
    m_alive = reinterpret_cast<uint64_t*>(m_base + m_registry->EntityAliveBitsOffset());
    m_meta = reinterpret_cast<EntityMeta*>(m_base + m_registry->EntityMetaOffset());
    m_map = reinterpret_cast<uint16_t*>(m_base + m_registry->EntityMapOffset());
    m_mapColumns = m_registry->MapColumns();
    m_entityCapacity = m_registry->EntityCapacity();
    m_touchedTypes.assign(static_cast<size_t>(m_entityCapacity), 0);
    m_touchedLayout.assign(static_cast<size_t>(m_entityCapacity), 0);
    NewStateSerial();
}

Frame::~Frame() = default;

// Zero bytes are the empty state: no live entities, no taken slots and entity versions back at 0.
// The frame number and the verified flag lie outside the block and are left alone.
void Frame::ClearState() noexcept {
    std::memset(m_base, 0, m_blockSize);
    m_heap.Clear();
    m_pendingDestroy.clear();
    NewStateSerial();
}

void Frame::NewStateSerial() noexcept {
    // Relaxed order is enough, since the counter only has to hand out distinct values and orders
    // no other memory. The touched marks describe changes within one serial, so they restart with
    // it.
    m_stateSerial = g_nextStateSerial.fetch_add(1, std::memory_order_relaxed);
    ClearTouched();
}

// Resets just the entries listed in m_touched, so the cost follows the number of touched entities
// and not the capacity. An entry set without being listed would stay set.
void Frame::ClearTouched() noexcept {
    for (int32_t index : m_touched) {
        m_touchedTypes[static_cast<size_t>(index)] = 0;
        m_touchedLayout[static_cast<size_t>(index)] = 0;
    }
    m_touched.clear();
}

// ---- Layout access ----

int32_t Frame::FreeSlot(const ComponentTypeInfo& t) const noexcept {
    const uint64_t* bits = SlotBits(t);
    for (int32_t w = 0; w < t.SlotWords; ++w) {
        if (bits[w] == ~uint64_t{0}) continue;
        // The lowest zero bit is the lowest free slot: a word ending in binary 1011 gives slot 2.
        const int32_t slot = w * 64 + __builtin_ctzll(~bits[w]);
        // The last word can have bits past the capacity. They are never taken, so finding one of
        // them first means that every real slot is in use.
        return slot < t.Capacity ? slot : -1;
    }
    return -1;
}

// The caller must pass a free slot and an entity without this component, as nothing is checked
// here. Add and SerializeEntities both come through this method, which keeps the two bit sets, the
// map or owner, and the counts in agreement.
void Frame::TakeSlot(const ComponentTypeInfo& t, int32_t entityIndex, int32_t slot) noexcept {
    PoolHeader& pool = Pool(t);
    SlotBits(t)[slot / 64] |= uint64_t{1} << (slot % 64);
    EntityBits(t)[entityIndex / 64] |= uint64_t{1} << (entityIndex % 64);
    if (t.MapColumn >= 0) {
        // Stored as slot + 1 so that 0, the value in a cleared block, means no component; slot 0
        // is stored as 1.
        MapEntry(t, entityIndex) = static_cast<uint16_t>(slot + 1);
    } else {
        pool.Owner = entityIndex;
    }
    pool.Count += 1;
    pool.Used = std::max(pool.Used, slot + 1);
}

// A slot that is not live holds zeros in every table, which is what lets a copy move only the used
// part of each and still leave the source's block byte for byte.
void Frame::ReleaseSlot(const ComponentTypeInfo& t, int32_t entityIndex, int32_t slot) noexcept {
    PoolHeader& pool = Pool(t);
    uint64_t* slots = SlotBits(t);
    slots[slot / 64] &= ~(uint64_t{1} << (slot % 64));
    EntityBits(t)[entityIndex / 64] &= ~(uint64_t{1} << (entityIndex % 64));
    if (t.MapColumn >= 0) {
        MapEntry(t, entityIndex) = 0;
    } else {
        // 0 is also a valid entity index, so Owner has a meaning only while Count is above 0.
        pool.Owner = 0;
    }
    std::memset(SlotData(t, slot), 0, t.Size);
    pool.Count -= 1;
    // The used part ends after the highest live slot.
    int32_t used = pool.Used;
    // Scans down one word at a time, masking off the bits at and above the old end. With Used 70,
    // slot 69 just freed and slot 65 the highest live one, w is 1, the mask keeps 6 bits, bit 1 is
    // found and Used becomes 64 + 64 - 62 = 66. An empty word moves the end to that word's start,
    // and an empty pool ends at 0.
    while (used > 0) {
        const int32_t w = (used - 1) / 64;
        const uint64_t below = slots[w] & (~uint64_t{0} >> (63 - (used - 1) % 64));
        if (below != 0) {
            used = w * 64 + 64 - __builtin_clzll(below);
            break;
        }
        used = w * 64;
    }
    pool.Used = used;
}

// ---- Entities ----

EntityRef Frame::Create() {
    // Takes the lowest free index, so frames with the same alive bits and versions hand out the
    // same references in the same order.
    const auto& reg = m_context->Components();
    uint64_t* alive = AliveBits();
    for (int32_t w = 0; w < reg.EntityWords(); ++w) {
        if (alive[w] == ~uint64_t{0}) continue;
        int32_t index = w * 64 + __builtin_ctzll(~alive[w]);
        if (index >= reg.EntityCapacity()) break;
        alive[w] |= uint64_t{1} << (index % 64);
        EntityHeader& h = Headers()[index];
        // A new version for each use of the row tells an old reference from the entity now living
        // there. The count starts at 1 in a cleared row and wraps from INT32_MAX to 1, so no live
        // entity gets version 0.
        h.Version = h.Version == INT32_MAX ? 1 : h.Version + 1;
        h.Flags = kAlive;
        Meta().Count += 1;
        // CommitDestroys does not lower UsedRange, because a dead row still holds the version from
        // which the next Create in it counts on, and that must be copied and serialized too.
        Meta().UsedRange = std::max(Meta().UsedRange, index + 1);
        return EntityRef{index, h.Version};
    }
    Log::Error("Entity capacity of {0} reached", reg.EntityCapacity());
    return EntityRef::None;
}

EntityRef Frame::EntityAt(int32_t index) const noexcept {
    if (index < 0 || index >= m_entityCapacity) return EntityRef{};
    const EntityHeader& h = Headers()[index];
    return (h.Flags & kAlive) != 0 ? EntityRef{index, h.Version} : EntityRef{};
}

bool Frame::IsDestroyPending(EntityRef e) const noexcept {
    return Exists(e) && (Headers()[e.Index].Flags & kDestroyPending) != 0;
}

int32_t Frame::EntityCount() const noexcept {
    return Meta().Count;
}

// Only marks and queues the entity; it keeps existing with its components until CommitDestroys.
// The pending flag makes a second call do nothing, so the entity is queued once.
void Frame::Destroy(EntityRef e) {
    if (!Exists(e) || IsDestroyPending(e)) return;
    Headers()[e.Index].Flags |= kDestroyPending;
    m_pendingDestroy.push_back(e);
}

void Frame::CommitDestroys() {
    // Removed signals may destroy further entities; those are committed in the same pass.
    for (size_t i = 0; i < m_pendingDestroy.size(); ++i) {
        // Taken by value and reached by index, because a handler that calls Destroy can grow the
        // vector and move its storage.
        EntityRef e = m_pendingDestroy[i];
        if (!Exists(e)) continue;
        // A removed handler may add a component back to the dying entity; such components are removed
        // in further passes, and any left after them are cleared without signals, so no component
        // outlives its entity (a later entity in the same slot must start empty).
        for (int pass = 0; pass < 4; ++pass) {
            bool any = false;
            // The |= does not short-circuit, so each type is tried even after an earlier one was
            // removed. A pass that removes nothing ends the loop.
            for (int id = 0; id < m_registry->Count(); ++id)
                any |= Remove(e, id);
            if (!any) break;
        }
        for (int id = 0; id < m_registry->Count(); ++id) {
            const ComponentTypeInfo& t = m_registry->Info(id);
            int32_t slot = FindSlot(t, e.Index);
            if (slot < 0) continue;
            Log::Error("Component '{0}' added to an entity being destroyed; cleared", t.Name);
            NoteTouched(t, id, e.Index, true);
            ReleaseSlot(t, e.Index, slot);
        }
        EntityHeader& h = Headers()[e.Index];
        // Clears the alive and pending flags but keeps Version, so a reference to the dead entity
        // will not match the row's next occupant.
        h.Flags = 0;
        AliveBits()[e.Index / 64] &= ~(uint64_t{1} << (e.Index % 64));
        Meta().Count -= 1;
    }
    m_pendingDestroy.clear();
}

// ---- Components ----

bool Frame::Add(EntityRef e, int typeId, const void* value) {
    // Every check comes before the first write, so a failed Add leaves the frame unchanged. A
    // missing entity or a component that is already present gives false without a log entry, while
    // an unknown type, a second singleton and a full pool are logged.
    const ComponentTypeInfo* t = TypeInfo(typeId);
    if (t == nullptr) {
        Log::Error("Add of a component type that is not registered");
        return false;
    }
    if (!Exists(e)) return false;
    if (FindSlot(*t, e.Index) >= 0) return false;
    if (t->Options.Singleton && Pool(*t).Count > 0) {
        Log::Error("Singleton '{0}' already exists", t->Name);
        return false;
    }
    const int32_t slot = FreeSlot(*t);
    if (slot < 0) {
        Log::Error("Component pool '{0}' is full ({1})", t->Name, t->Capacity);
        return false;
    }
    NoteTouched(*t, typeId, e.Index, true);
    uint8_t* data = SlotData(*t, slot);
    if (value) {
        std::memcpy(data, value, t->Size);
    } else {
        std::memset(data, 0, t->Size);
    }
    TakeSlot(*t, e.Index, slot);
    // The value and all tables are in place before the handlers run, so they can already find the
    // component through the entity.
    t->DispatchAdded(*this, e, data);
    if (t->Options.OnAdded) t->Options.OnAdded(*this, e, data);
    return true;
}

bool Frame::Remove(EntityRef e, int typeId) {
    const ComponentTypeInfo* t = TypeInfo(typeId);
    if (t == nullptr || !Exists(e)) return false;
    int32_t slot = FindSlot(*t, e.Index);
    if (slot < 0) return false;
    NoteTouched(*t, typeId, e.Index, true);
    uint8_t* data = SlotData(*t, slot);
    // Handlers run while the component is still stored, so they can read its last value; the slot
    // is zeroed only afterwards.
    t->DispatchRemoved(*this, e, data);
    if (t->Options.OnRemoved) t->Options.OnRemoved(*this, e, data);
    // A removed handler may have removed it already.
    if (FindSlot(*t, e.Index) != slot) return true;
    // Reached only if the entity still has the component in this slot; releasing it a second time
    // would lower Count twice.
    ReleaseSlot(*t, e.Index, slot);
    return true;
}

int32_t Frame::ComponentCount(int typeId) const noexcept {
    const ComponentTypeInfo* t = TypeInfo(typeId);
    return t ? Pool(*t).Count : 0;
}

EntityRef Frame::GetSingletonEntityRef(int typeId) const noexcept {
    const ComponentTypeInfo* t = TypeInfo(typeId);
    // Count is tested first because Owner is 0 in an empty pool too, and would wrongly name entity
    // 0.
    if (t == nullptr || Pool(*t).Count == 0) return EntityRef::None;
    int32_t index = Pool(*t).Owner;
    if (t->MapColumn >= 0) {
        // A pool of several slots: its first entity.
        const uint64_t* bits = EntityBits(*t);
        for (int32_t w = 0; w < m_registry->EntityWords(); ++w) {
            if (bits[w] != 0) {
                index = w * 64 + __builtin_ctzll(bits[w]);
                break;
            }
        }
    }
    return EntityRef{index, Headers()[index].Version};
}

// ---- Globals and systems ----

void Frame::SetMap(AssetRef map) {
    // The old map is saved before the write, so handlers see the new map in the frame and get the
    // old one as an argument. Setting the same map again sends no signal.
    AssetRef previous = Map();
    if (previous == map) return;
    *GlobalField<AssetRef>(Layout().Map) = map;
    Signal<ISignalOnMapChanged>([&](ISignalOnMapChanged& s) { s.OnMapChanged(*this, previous); });
}

bool Frame::SystemBitSet(const SystemBase* system) const noexcept {
    return system != nullptr && GlobalField<BitSet1024>(Layout().Systems)->IsSet(system->RuntimeIndex());
}

// Answers for the system's own bit alone; a disabled parent does not matter here, unlike in
// SystemIsEnabledInHierarchy.
bool Frame::SystemIsEnabledSelf(const SystemBase* system) const noexcept {
    return SystemBitSet(system);
}

bool Frame::SystemIsEnabledInHierarchy(const SystemBase* system) const noexcept {
    if (system == nullptr) return false;
    // One cleared bit anywhere up the parent chain stops the system, while its own bit stays as it
    // was for when the parent is enabled again.
    for (const SystemBase* s = system; s != nullptr; s = s->Parent()) {
        if (!SystemBitSet(s)) return false;
    }
    return true;
}

void Frame::SystemEnable(SystemBase* system) {
    if (system == nullptr || SystemBitSet(system)) return;
    // The bit is set before the callback, so OnEnabled sees the system as enabled, and it stays
    // set if the callback throws. Under a disabled parent the bit changes silently, because the
    // system does not start to run.
    SystemBits().Set(system->RuntimeIndex());
    if (system->Parent() == nullptr || SystemIsEnabledInHierarchy(system->Parent())) {
        try {
            system->OnEnabled(*this);
        } catch (const std::exception& e) {
            Log::Error("OnEnabled of system '{0}' failed: {1}", system->Name(), e.what());
        }
    }
}

void Frame::SystemDisable(SystemBase* system) {
    if (system == nullptr || !SystemBitSet(system)) return;
    // Cleared before OnDisabled, which therefore sees the system as disabled already. The parent
    // test looks above this system, since its own bit is now 0.
    SystemBits().Clear(system->RuntimeIndex());
    if (system->Parent() == nullptr || SystemIsEnabledInHierarchy(system->Parent())) {
        try {
            system->OnDisabled(*this);
        } catch (const std::exception& e) {
            Log::Error("OnDisabled of system '{0}' failed: {1}", system->Name(), e.what());
        }
    }
}

// ---- Input ----

void* Frame::PlayerInputSlot(int32_t player) noexcept {
    if (player < 0 || player >= kMaxPlayers) return nullptr;
    // Slots lie one after another: with an InputSize of 8, player 3 starts 24 bytes after the
    // input offset.
    return m_base + Layout().Input + static_cast<size_t>(Layout().InputSize) * static_cast<size_t>(player);
}

uint8_t Frame::GetPlayerInputFlags(int32_t player) const noexcept {
    // Outside Simulate there is no tick input, so the answer is 0, the same as for a player index
    // that the input does not cover.
    if (m_tickInput == nullptr || player < 0 || static_cast<size_t>(player) >= m_tickInput->Players.size())
        return 0;
    return m_tickInput->Players[static_cast<size_t>(player)].Flags;
}

std::span<const uint8_t> Frame::GetRawPlayerPayload(int32_t player) const noexcept {
    if (m_tickInput == nullptr || player < 0 || static_cast<size_t>(player) >= m_tickInput->Players.size()) {
        return {};
    }
    // A view into the tick input, not a copy, so it must not be kept after Simulate returns.
    return m_tickInput->Players[static_cast<size_t>(player)].Payload;
}

DeterministicCommand* Frame::GetPlayerCommand(int32_t player) {
    if (player < 0 || player >= kMaxPlayers) return nullptr;
    if ((GetPlayerInputFlags(player) & InputFlags::Command) == 0) return nullptr;
    // One bit per player in a 64-bit mask, so player indexes must stay below 64.
    uint64_t bit = uint64_t{1} << player;
    if ((m_commandsDecoded & bit) == 0) {
        // Marked before decoding, so a payload that decodes to null is not tried again in this
        // tick. The frame owns the command and releases it at the end of Simulate, so callers must
        // not keep the pointer.
        m_commandsDecoded |= bit;
        m_commands[static_cast<size_t>(player)] = m_context->Commands().Decode(GetRawPlayerPayload(player));
    }
    return m_commands[static_cast<size_t>(player)].get();
}

// ---- Whole frame ----

void Frame::InitializeRun() {
    ClearState();
    m_number = 0;
    m_verified = true;
    const FrameConfig& config = m_context->Config();
    RNG().Seed(config.Seed);
    // The quotient is truncated to 16 fractional bits: a rate of 60 gives raw 65536 / 60 = 1092,
    // slightly less than 1/60.
    SetDeltaTime(FP::_1 / config.UpdateRate);
    *GlobalField<AssetRef>(Layout().Map) = config.Map;
    // All start bits are set before the first OnInit, so the result of an enabled query there does
    // not depend on a system's place in the list. OnInit then runs for each system, including
    // those that start disabled.
    for (SystemBase* s : m_context->Systems().All()) {
        if (s->StartEnabled()) SystemBits().Set(s->RuntimeIndex());
    }
    for (SystemBase* s : m_context->Systems().All()) {
        try {
            s->OnInit(*this);
        } catch (const std::exception& e) {
            Log::Error("OnInit of system '{0}' failed: {1}", s->Name(), e.what());
        }
    }
    // Entities destroyed during OnInit are gone before the first tick.
    CommitDestroys();
}

void Frame::Simulate(const TickInput& input) {
    m_number = input.Tick;
    // Borrowed, not copied: the caller's input must stay alive and unchanged until this call
    // returns.
    m_tickInput = &input;
    m_commandsDecoded = 0;
    // Limits the shift below to 56 bits; a wider input slot keeps zeros after its first 8 bytes.
    const uint32_t inputSize = std::min<uint32_t>(Layout().InputSize, 8);
    for (int32_t p = 0; p < kMaxPlayers; ++p) {
        auto* slot = static_cast<uint8_t*>(PlayerInputSlot(p));
        // Clearing first removes the previous tick's input, so a player who is absent or not
        // covered by the input reads as all zeros.
        std::memset(slot, 0, Layout().InputSize);
        if (static_cast<size_t>(p) >= input.Players.size()) continue;
        const PlayerTickInput& in = input.Players[static_cast<size_t>(p)];
        if (in.Flags & InputFlags::PlayerNotPresent) continue;
        // Writes the low byte first whatever the host's byte order: 0x0102 puts 0x02 in slot[0]
        // and 0x01 in slot[1].
        for (uint32_t b = 0; b < inputSize; ++b)
            slot[b] = static_cast<uint8_t>(in.Input >> (8 * b));
    }
    try {
        UpdatePlayerData();
    } catch (const std::exception& e) {
        Log::Error("UpdatePlayerData failed: {0}", e.what());
    }
    for (SystemBase* s : m_context->Systems().All()) {
        // Tested just before each update, so a system switched off by an earlier one in this tick
        // is already skipped, and one switched on is updated if its turn is still to come.
        if (!SystemIsEnabledInHierarchy(s)) continue;
        try {
            // A throwing system is logged and the rest still run; what it changed before the
            // exception stays in the frame.
            s->Update(*this);
        } catch (const std::exception& e) {
            Log::Error("Update of system '{0}' failed: {1}", s->Name(), e.what());
        }
    }
    CommitDestroys();
    // Dropped only after CommitDestroys, so removal handlers can still read this tick's input and
    // commands.
    m_tickInput = nullptr;
    for (auto& c : m_commands)
        c.reset();
    m_commandsDecoded = 0;
}

void Frame::SerializeGlobals(FrameSerializer& s) {
    if (Layout().Serialize) Layout().Serialize(m_base, s);
}

void Frame::SerializeEntities(FrameSerializer& s) {
    // One routine for both directions, which keeps the written and read layouts the same. Reading
    // needs an empty frame, because alive bits are only added and pool slots are taken from 0.
    BitStream& st = s.Stream();
    const auto& reg = m_context->Components();
    EntityMeta& meta = Meta();
    int32_t used = meta.UsedRange;
    st.Serialize(used);
    if (s.IsReading()) {
        // Checked before use, since the value bounds the loop over the fixed-size entity tables.
        if (used < 0 || used > reg.EntityCapacity()) {
            st.SetError();
            return;
        }
        meta.UsedRange = used;
        meta.Count = 0;
    }
    for (int32_t i = 0; i < used && !st.Error(); ++i) {
        EntityHeader& h = Headers()[i];
        // A whole byte rather than a bit keeps the stream byte-aligned, which is much faster to write.
        uint8_t alive = (h.Flags & kAlive) != 0 ? 1 : 0;
        // Dead rows send their version as well, so the next Create in such a row gives the same
        // reference on both sides.
        st.Serialize(h.Version);
        st.Serialize(alive);
        if (alive > 1) st.SetError();
        if (s.IsReading()) {
            h.Flags = alive ? kAlive : 0;
            if (alive) {
                AliveBits()[i / 64] |= uint64_t{1} << (i % 64);
                meta.Count += 1;
            }
        }
    }
    // Each pool: its count, then its components in entity order, each after its owner. The slots are
    // not written: which slot a component sits in changes nothing a peer sees. A pool of one slot
    // writes the slot (0) before the owner, the form such records have always had.
    for (int id = 0; id < reg.Count() && !st.Error(); ++id) {
        const ComponentTypeInfo& t = reg.Info(id);
        const bool single = t.MapColumn < 0;
        int32_t count = Pool(t).Count;
        st.Serialize(count);
        if (s.IsWriting()) {
            const uint64_t* bits = EntityBits(t);
            // Rounds up to whole words: 65 used rows need 2 words.
            for (int32_t w = 0; w < (used + 63) / 64; ++w) {
                // live &= live - 1 drops the lowest set bit, so owners come out in rising order:
                // binary 1010 gives 1, then 3. The reading side relies on that order.
                for (uint64_t live = bits[w]; live != 0; live &= live - 1) {
                    int32_t owner = w * 64 + __builtin_ctzll(live);
                    int32_t slot = FindSlot(t, owner);
                    if (single) st.Serialize(slot);
                    st.Serialize(owner);
                    t.Serialize(SlotData(t, slot), s);
                }
            }
            continue;
        }
        if (count < 0 || count > t.Capacity) {
            st.SetError();
            return;
        }
        // Read into a frame made for it: the components take the slots from 0 in entity order, and
        // every owner must be a live entity after the previous one.
        int32_t previous = -1;
        for (int32_t slot = 0; slot < count && !st.Error(); ++slot) {
            int32_t written = 0, owner = 0;
            if (single) st.Serialize(written);
            st.Serialize(owner);
            // Strictly rising owners also rule out two components of one type on the same entity.
            const bool ownerAlive =
                owner > previous && owner < used && (Headers()[owner].Flags & kAlive) != 0;
            if (st.Error() || written != 0 || !ownerAlive) {
                st.SetError();
                return;
            }
            previous = owner;
            TakeSlot(t, owner, slot);
            t.Serialize(SlotData(t, slot), s);
        }
    }
}

uint64_t Frame::CalculateChecksum() {
    // The context's scratch stream is reset and overwritten here, so it must not be in use
    // elsewhere during this call.
    BitStream& stream = m_context->ScratchStream();
    stream.Reset();
    FrameSerializer s(stream, m_heap, this);
    SerializeGlobals(s);
    SerializeEntities(s);
    // The cast through uint32_t keeps a negative number from being sign-extended: -1 becomes
    // 0xFFFFFFFF. The frame number enters the hash this way because the stream does not contain
    // it.
    return Checksum64(stream.Written(), static_cast<uint64_t>(static_cast<uint32_t>(m_number)));
}

// Deserialize reads number, entities and globals in this same order, so both must change together.
void Frame::Serialize(BitStream& out) {
    FrameSerializer s(out, m_heap, this);
    out.Serialize(m_number);
    SerializeEntities(s);
    SerializeGlobals(s);
}

bool Frame::Deserialize(BitStream& in) {
    // Reading goes into a separate empty frame, so bad data makes this return false with the
    // current frame untouched.
    std::unique_ptr<Frame> scratch = m_context->CreateFrame();
    FrameSerializer s(in, scratch->m_heap, scratch.get());
    int32_t number = 0;
    in.Serialize(number);
    scratch->SerializeEntities(s);
    scratch->SerializeGlobals(s);
    if (in.Error()) return false;
    scratch->m_number = number;
    // The verified flag is not in the stream; carrying it over here keeps CopyFrom from replacing
    // this frame's value.
    scratch->m_verified = m_verified;
    Frame::CopyFrom(*scratch);
    return true;
}

void Frame::CopyFrom(const Frame& source) {
    if (&source == this) return;
    if (source.m_registry != m_registry || source.m_blockSize != m_blockSize) {
        Log::Error("Frame copy between runs with different layouts refused");
        return;
    }
    CopyBlockFrom(source);
    m_heap.CopyFrom(source.m_heap);
    // The copy gets a serial of its own and not the source's, so anything cached for this frame's
    // former state no longer matches.
    NewStateSerial();
    m_number = source.m_number;
    m_verified = source.m_verified;
    m_pendingDestroy = source.m_pendingDestroy;
}

// Copies the frame block as a whole memcpy would, but moves only the used part of each table: the
// rows of the entities ever used and the slots up to the highest live one of each pool. What lies
// past them is zero in every frame (a freed slot or row is cleared), so taking the larger of the two
// frames' used parts from the source clears what only this frame used, and the result is the source's
// block byte for byte.
void Frame::CopyBlockFrom(const Frame& source) {
    const ComponentRegistry& reg = *m_registry;
    for (int id = 0; id < reg.Count(); ++id) {
        const ComponentTypeInfo& t = reg.Info(id);
        // Both Used values must be read before the memcpy of the block's head replaces this
        // frame's own. If the source uses 3 slots and this frame 5, five are copied and the last
        // two arrive as zeros.
        const int32_t slots = std::max(source.Pool(t).Used, Pool(t).Used);
        std::memcpy(SlotData(t, 0), source.SlotData(t, 0),
                    static_cast<size_t>(t.Size) * static_cast<size_t>(slots));
    }
    const size_t rows = static_cast<size_t>(std::max(source.Meta().UsedRange, Meta().UsedRange));
    const size_t headers = reg.EntityHeadersOffset();
    const size_t map = reg.EntityMapOffset();
    // The head, everything before the entity headers, is copied whole; it brings over the counts
    // and used ranges that match the tables.
    std::memcpy(m_base, source.m_base, headers);
    std::memcpy(m_base + headers, source.m_base + headers, sizeof(EntityHeader) * rows);
    std::memcpy(m_base + map, source.m_base + map,
                sizeof(uint16_t) * static_cast<size_t>(m_mapColumns) * rows);
}

// Adds up the same parts as CopyBlockFrom, plus the heap, from this frame's own used ranges, so a
// change to one belongs in the other. Copying over a fuller frame moves more than this figure.
size_t Frame::CopiedBytes() const noexcept {
    const ComponentRegistry& reg = *m_registry;
    const auto rows = static_cast<size_t>(Meta().UsedRange);
    size_t bytes = reg.EntityHeadersOffset() + sizeof(EntityHeader) * rows +
                   sizeof(uint16_t) * static_cast<size_t>(m_mapColumns) * rows;
    for (int id = 0; id < reg.Count(); ++id) {
        const ComponentTypeInfo& t = reg.Info(id);
        bytes += static_cast<size_t>(t.Size) * static_cast<size_t>(Pool(t).Used);
    }
    return bytes + m_heap.UsedBytes();
}
std::string Frame::DumpFrame(int flags) {
    std::string out;
    out += (flags & DumpFlags::NoIsVerified)
               ? Log::Format("#### FRAME DUMP FOR {0} ####", {std::to_string(m_number)})
               : Log::Format("#### FRAME DUMP FOR {0} IsVerified={1} ####",
                             {std::to_string(m_number), m_verified ? "True" : "False"});
    out += "\n\n# GLOBALS\n";
    BitStream scratch;
    if (Layout().Print) {
        Layout().Print(m_base, out);
    } else {
        // Without a printer the globals are shown as the hex of their serialized bytes.
        FrameSerializer s(scratch, m_heap, this);
        SerializeGlobals(s);
        bytes::AppendHex(out, scratch.Written());
        out += '\n';
    }
    out += "\n# ENTITIES\n";
    const auto& reg = m_context->Components();
    for (int32_t i = 0; i < Meta().UsedRange; ++i) {
        if ((Headers()[i].Flags & kAlive) == 0) continue;
        EntityRef e{i, Headers()[i].Version};
        out += "Entity " + std::to_string(e.Index) + ":" + std::to_string(e.Version) + "\n";
        for (int id = 0; id < reg.Count(); ++id) {
            void* c = GetPointer(e, id);
            if (c == nullptr) continue;
            const ComponentTypeInfo& t = reg.Info(id);
            out += "  " + t.Name + ": ";
            scratch.Reset();
            FrameSerializer s(scratch, m_heap, this);
            // Serialized even when a printer exists, because the component checksum below is taken
            // from these bytes.
            t.Serialize(c, s);
            if (t.Options.Print) {
                t.Options.Print(c, out);
            } else {
                bytes::AppendHex(out, scratch.Written());
            }
            if (flags & DumpFlags::ComponentChecksums) {
                // Passes 0 and not the frame number, so equal component bytes give equal checksums
                // in dumps of different ticks.
                out += " checksum=" + std::to_string(Checksum64(scratch.Written(), 0));
            }
            out += '\n';
        }
    }
    if ((flags & DumpFlags::NoHeap) == 0) {
        out += "\n# HEAP\n";
        out += "Used: " + std::to_string(m_heap.UsedBytes()) +
               " Live: " + std::to_string(m_heap.LiveBytes()) +
               " Blocks: " + std::to_string(m_heap.LiveBlocks()) + "\n";
    }
    return out;
}

}  // namespace lockstep
