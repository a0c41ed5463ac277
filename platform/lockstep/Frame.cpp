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

void Frame::BlockDeleter::operator()(uint8_t* p) const noexcept {
    ::operator delete[](p, kBlockAlignment);
}

Frame::Frame(FrameContext& context)
    : m_context(&context),
      m_registry(&context.Components()),
      m_blockSize(0),
      m_heap(context.Config().HeapBytes) {
    if (!context.Components().IsSealed()) context.Components().Seal(context.Config().EntityCapacity);
    m_blockSize = m_registry->BlockSize();
    m_block.reset(static_cast<uint8_t*>(::operator new[](m_blockSize, kBlockAlignment)));
    m_base = m_block.get();
    std::memset(m_base, 0, m_blockSize);
    m_headers = reinterpret_cast<EntityHeader*>(m_base + m_registry->EntityHeadersOffset());
    m_alive = reinterpret_cast<uint64_t*>(m_base + m_registry->EntityAliveBitsOffset());
    m_meta = reinterpret_cast<EntityMeta*>(m_base + m_registry->EntityMetaOffset());
    m_entityCapacity = m_registry->EntityCapacity();
    m_touchedTypes.assign(static_cast<size_t>(m_entityCapacity), 0);
    NewStateSerial();
}

Frame::~Frame() = default;

void Frame::ClearState() noexcept {
    std::memset(m_base, 0, m_blockSize);
    m_heap.Clear();
    m_pendingDestroy.clear();
    NewStateSerial();
}

void Frame::NewStateSerial() noexcept {
    m_stateSerial = g_nextStateSerial.fetch_add(1, std::memory_order_relaxed);
    ClearTouched();
}

void Frame::ClearTouched() noexcept {
    for (int32_t index : m_touched)
        m_touchedTypes[static_cast<size_t>(index)] = 0;
    m_touched.clear();
}

// ---- Layout access ----

int32_t Frame::FindSharedSlot(const ComponentTypeInfo& t, int32_t entityIndex) const noexcept {
    const uint64_t* bits = SlotBits(t);
    const int32_t* owners = SlotEntity(t);
    for (int32_t s = 0; s < t.Capacity; ++s) {
        if (owners[s] == entityIndex && ((bits[s / 64] >> (s % 64)) & 1)) return s;
    }
    return -1;
}
EntityRef Frame::EntityOfSlot(const ComponentTypeInfo& t, int32_t slot) const noexcept {
    int32_t index = t.Direct ? slot : SlotEntity(t)[slot];
    return EntityRef{index, Headers()[index].Version};
}

// ---- Entities ----

EntityRef Frame::Create() {
    const auto& reg = m_context->Components();
    uint64_t* alive = AliveBits();
    for (int32_t w = 0; w < reg.EntityWords(); ++w) {
        if (alive[w] == ~uint64_t{0}) continue;
        int32_t index = w * 64 + __builtin_ctzll(~alive[w]);
        if (index >= reg.EntityCapacity()) break;
        alive[w] |= uint64_t{1} << (index % 64);
        EntityHeader& h = Headers()[index];
        h.Version = h.Version == INT32_MAX ? 1 : h.Version + 1;
        h.Flags = kAlive;
        Meta().Count += 1;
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

void Frame::Destroy(EntityRef e) {
    if (!Exists(e) || IsDestroyPending(e)) return;
    Headers()[e.Index].Flags |= kDestroyPending;
    m_pendingDestroy.push_back(e);
}

void Frame::CommitDestroys() {
    // Removed signals may destroy further entities; those are committed in the same pass.
    for (size_t i = 0; i < m_pendingDestroy.size(); ++i) {
        EntityRef e = m_pendingDestroy[i];
        if (!Exists(e)) continue;
        // A removed handler may add a component back to the dying entity; such components are removed
        // in further passes, and any left after them are cleared without signals, so no component
        // outlives its entity (a later entity in the same slot must start empty).
        for (int pass = 0; pass < 4; ++pass) {
            bool any = false;
            for (int id = 0; id < m_registry->Count(); ++id)
                any |= Remove(e, id);
            if (!any) break;
        }
        for (int id = 0; id < m_registry->Count(); ++id) {
            const ComponentTypeInfo& t = m_registry->Info(id);
            int32_t slot = FindSlot(t, e.Index);
            if (slot < 0) continue;
            Log::Error("Component '{0}' added to an entity being destroyed; cleared", t.Name);
            NoteTouched(t, id, e.Index);
            SlotBits(t)[slot / 64] &= ~(uint64_t{1} << (slot % 64));
            std::memset(SlotData(t, slot), 0, t.Size);
            PoolCount(t) -= 1;
        }
        EntityHeader& h = Headers()[e.Index];
        h.Flags = 0;
        AliveBits()[e.Index / 64] &= ~(uint64_t{1} << (e.Index % 64));
        Meta().Count -= 1;
    }
    m_pendingDestroy.clear();
}

// ---- Components ----

bool Frame::Add(EntityRef e, int typeId, const void* value) {
    const ComponentTypeInfo* t = TypeInfo(typeId);
    if (t == nullptr) {
        Log::Error("Add of a component type that is not registered");
        return false;
    }
    if (!Exists(e)) return false;
    if (FindSlot(*t, e.Index) >= 0) return false;
    if (t->Options.Singleton && PoolCount(*t) > 0) {
        Log::Error("Singleton '{0}' already exists", t->Name);
        return false;
    }
    int32_t slot = -1;
    uint64_t* bits = SlotBits(*t);
    if (t->Direct) {
        slot = e.Index;
    } else {
        for (int32_t w = 0; w < t->SlotWords && slot < 0; ++w) {
            if (bits[w] == ~uint64_t{0}) continue;
            int32_t s = w * 64 + __builtin_ctzll(~bits[w]);
            if (s < t->Capacity) slot = s;
        }
        if (slot < 0) {
            Log::Error("Component pool '{0}' is full ({1})", t->Name, t->Capacity);
            return false;
        }
        SlotEntity(*t)[slot] = e.Index;
    }
    NoteTouched(*t, typeId, e.Index);
    uint8_t* data = SlotData(*t, slot);
    if (value) {
        std::memcpy(data, value, t->Size);
    } else {
        std::memset(data, 0, t->Size);
    }
    bits[slot / 64] |= uint64_t{1} << (slot % 64);
    PoolCount(*t) += 1;
    t->DispatchAdded(*this, e, data);
    if (t->Options.OnAdded) t->Options.OnAdded(*this, e, data);
    return true;
}

bool Frame::Remove(EntityRef e, int typeId) {
    const ComponentTypeInfo* t = TypeInfo(typeId);
    if (t == nullptr || !Exists(e)) return false;
    int32_t slot = FindSlot(*t, e.Index);
    if (slot < 0) return false;
    NoteTouched(*t, typeId, e.Index);
    uint8_t* data = SlotData(*t, slot);
    t->DispatchRemoved(*this, e, data);
    if (t->Options.OnRemoved) t->Options.OnRemoved(*this, e, data);
    // A removed handler may have removed it already.
    if (FindSlot(*t, e.Index) != slot) return true;
    SlotBits(*t)[slot / 64] &= ~(uint64_t{1} << (slot % 64));
    std::memset(data, 0, t->Size);
    PoolCount(*t) -= 1;
    return true;
}

int32_t Frame::ComponentCount(int typeId) const noexcept {
    const ComponentTypeInfo* t = TypeInfo(typeId);
    return t ? PoolCount(*t) : 0;
}

EntityRef Frame::GetSingletonEntityRef(int typeId) const noexcept {
    const ComponentTypeInfo* t = TypeInfo(typeId);
    if (t == nullptr || PoolCount(*t) == 0) return EntityRef::None;
    const uint64_t* bits = SlotBits(*t);
    for (int32_t w = 0; w < t->SlotWords; ++w) {
        if (bits[w] != 0) return EntityOfSlot(*t, w * 64 + __builtin_ctzll(bits[w]));
    }
    return EntityRef::None;
}

// ---- Globals and systems ----

void Frame::SetMap(AssetRef map) {
    AssetRef previous = Map();
    if (previous == map) return;
    *GlobalField<AssetRef>(Layout().Map) = map;
    Signal<ISignalOnMapChanged>([&](ISignalOnMapChanged& s) { s.OnMapChanged(*this, previous); });
}

bool Frame::SystemBitSet(const SystemBase* system) const noexcept {
    return system != nullptr && GlobalField<BitSet1024>(Layout().Systems)->IsSet(system->RuntimeIndex());
}

bool Frame::SystemIsEnabledSelf(const SystemBase* system) const noexcept {
    return SystemBitSet(system);
}

bool Frame::SystemIsEnabledInHierarchy(const SystemBase* system) const noexcept {
    if (system == nullptr) return false;
    for (const SystemBase* s = system; s != nullptr; s = s->Parent()) {
        if (!SystemBitSet(s)) return false;
    }
    return true;
}

void Frame::SystemEnable(SystemBase* system) {
    if (system == nullptr || SystemBitSet(system)) return;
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
    return m_base + Layout().Input + static_cast<size_t>(Layout().InputSize) * static_cast<size_t>(player);
}

uint8_t Frame::GetPlayerInputFlags(int32_t player) const noexcept {
    if (m_tickInput == nullptr || player < 0 || static_cast<size_t>(player) >= m_tickInput->Players.size())
        return 0;
    return m_tickInput->Players[static_cast<size_t>(player)].Flags;
}

std::span<const uint8_t> Frame::GetRawPlayerPayload(int32_t player) const noexcept {
    if (m_tickInput == nullptr || player < 0 || static_cast<size_t>(player) >= m_tickInput->Players.size()) {
        return {};
    }
    return m_tickInput->Players[static_cast<size_t>(player)].Payload;
}

DeterministicCommand* Frame::GetPlayerCommand(int32_t player) {
    if (player < 0 || player >= kMaxPlayers) return nullptr;
    if ((GetPlayerInputFlags(player) & InputFlags::Command) == 0) return nullptr;
    uint64_t bit = uint64_t{1} << player;
    if ((m_commandsDecoded & bit) == 0) {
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
    SetDeltaTime(FP::_1 / config.UpdateRate);
    *GlobalField<AssetRef>(Layout().Map) = config.Map;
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
    CommitDestroys();
}

void Frame::Simulate(const TickInput& input) {
    m_number = input.Tick;
    m_tickInput = &input;
    m_commandsDecoded = 0;
    const uint32_t inputSize = std::min<uint32_t>(Layout().InputSize, 8);
    for (int32_t p = 0; p < kMaxPlayers; ++p) {
        auto* slot = static_cast<uint8_t*>(PlayerInputSlot(p));
        std::memset(slot, 0, Layout().InputSize);
        if (static_cast<size_t>(p) >= input.Players.size()) continue;
        const PlayerTickInput& in = input.Players[static_cast<size_t>(p)];
        if (in.Flags & InputFlags::PlayerNotPresent) continue;
        for (uint32_t b = 0; b < inputSize; ++b)
            slot[b] = static_cast<uint8_t>(in.Input >> (8 * b));
    }
    try {
        UpdatePlayerData();
    } catch (const std::exception& e) {
        Log::Error("UpdatePlayerData failed: {0}", e.what());
    }
    for (SystemBase* s : m_context->Systems().All()) {
        if (!SystemIsEnabledInHierarchy(s)) continue;
        try {
            s->Update(*this);
        } catch (const std::exception& e) {
            Log::Error("Update of system '{0}' failed: {1}", s->Name(), e.what());
        }
    }
    CommitDestroys();
    m_tickInput = nullptr;
    for (auto& c : m_commands)
        c.reset();
    m_commandsDecoded = 0;
}

void Frame::SerializeGlobals(FrameSerializer& s) {
    if (Layout().Serialize) Layout().Serialize(m_base, s);
}

void Frame::SerializeEntities(FrameSerializer& s) {
    BitStream& st = s.Stream();
    const auto& reg = m_context->Components();
    EntityMeta& meta = Meta();
    int32_t used = meta.UsedRange;
    st.Serialize(used);
    if (s.IsReading()) {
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
    for (int id = 0; id < reg.Count() && !st.Error(); ++id) {
        const ComponentTypeInfo& t = reg.Info(id);
        int32_t count = PoolCount(t);
        st.Serialize(count);
        if (s.IsWriting()) {
            const uint64_t* bits = SlotBits(t);
            for (int32_t slot = 0; slot < t.Capacity; ++slot) {
                if (((bits[slot / 64] >> (slot % 64)) & 1) == 0) continue;
                int32_t owner = t.Direct ? slot : SlotEntity(t)[slot];
                if (!t.Direct) st.Serialize(slot);
                st.Serialize(owner);
                t.Serialize(SlotData(t, slot), s);
            }
            continue;
        }
        if (count < 0 || count > t.Capacity) {
            st.SetError();
            return;
        }
        for (int32_t k = 0; k < count && !st.Error(); ++k) {
            int32_t slot = 0, owner = 0;
            if (!t.Direct) st.Serialize(slot);
            st.Serialize(owner);
            if (t.Direct) slot = owner;
            bool ownerAlive = owner >= 0 && owner < used && (Headers()[owner].Flags & kAlive) != 0;
            if (st.Error() || slot < 0 || slot >= t.Capacity || !ownerAlive ||
                ((SlotBits(t)[slot / 64] >> (slot % 64)) & 1) != 0) {
                st.SetError();
                return;
            }
            SlotBits(t)[slot / 64] |= uint64_t{1} << (slot % 64);
            if (!t.Direct) SlotEntity(t)[slot] = owner;
            PoolCount(t) += 1;
            t.Serialize(SlotData(t, slot), s);
        }
    }
}

uint64_t Frame::CalculateChecksum() {
    BitStream& stream = m_context->ScratchStream();
    stream.Reset();
    FrameSerializer s(stream, m_heap, this);
    SerializeGlobals(s);
    SerializeEntities(s);
    return Checksum64(stream.Written(), static_cast<uint64_t>(static_cast<uint32_t>(m_number)));
}

void Frame::Serialize(BitStream& out) {
    FrameSerializer s(out, m_heap, this);
    out.Serialize(m_number);
    SerializeEntities(s);
    SerializeGlobals(s);
}

bool Frame::Deserialize(BitStream& in) {
    std::unique_ptr<Frame> scratch = m_context->CreateFrame();
    FrameSerializer s(in, scratch->m_heap, scratch.get());
    int32_t number = 0;
    in.Serialize(number);
    scratch->SerializeEntities(s);
    scratch->SerializeGlobals(s);
    if (in.Error()) return false;
    scratch->m_number = number;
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
    NewStateSerial();
    m_number = source.m_number;
    m_verified = source.m_verified;
    m_pendingDestroy = source.m_pendingDestroy;
}

namespace {

// Below this many bytes, the not-live slots between two runs of live ones are copied with them: they
// hold zeros, and moving a few zeros costs less than one more call.
constexpr size_t kMergedGapBytes = 128;

// Calls copy(first slot, slot count) for the runs of live slots in `bits` (the first `words` words),
// each run taking in the short gaps after it.
template <class Copy>
void ForEachCopiedRun(const uint64_t* bits, int32_t words, size_t size, Copy&& copy) {
    int32_t runStart = -1, runEnd = -1;
    for (int32_t w = 0; w < words; ++w) {
        uint64_t live = bits[w];
        while (live != 0) {
            const int first = __builtin_ctzll(live);
            const uint64_t rest = ~(live >> first);
            const int length = rest == 0 ? 64 - first : __builtin_ctzll(rest);
            const int32_t start = w * 64 + first, end = start + length;
            if (runStart >= 0 && static_cast<size_t>(start - runEnd) * size <= kMergedGapBytes) {
                runEnd = end;
            } else {
                if (runStart >= 0) copy(runStart, runEnd - runStart);
                runStart = start;
                runEnd = end;
            }
            live = first + length >= 64 ? 0 : live & (~uint64_t{0} << (first + length));
        }
    }
    if (runStart >= 0) copy(runStart, runEnd - runStart);
}

}  // namespace

// Copies the frame block as a whole memcpy would, but moves only the live slots of each pool whose
// slots are the entity indices. A slot that is not live holds zeros in every frame (removal clears it),
// so the slots live here but not in the source are cleared, short gaps between live slots may be
// copied with them, and the result is the source's block byte for byte. Of a component type with a
// counted tail, a copy over a live component moves only the used part, since the unused elements are
// the same in both. Everything else (globals, entity table, slot bits, the other pools) is copied
// whole.
void Frame::CopyBlockFrom(const Frame& source) {
    const auto& reg = m_context->Components();
    const int32_t words =
        (std::max(source.Meta().UsedRange, Meta().UsedRange) + 63) / 64;
    size_t cursor = 0;
    for (int id = 0; id < reg.Count(); ++id) {
        const ComponentTypeInfo& t = reg.Info(id);
        if (!t.Direct) continue;
        // The slot data first, while this frame's slot bits still say which of its slots are live.
        const uint64_t* from = source.SlotBits(t);
        const uint64_t* own = SlotBits(t);
        const size_t size = t.Size;
        const CountedTail& tail = t.Options.Tail;
        for (int32_t w = 0; w < words; ++w) {
            uint64_t stale = own[w] & ~from[w];
            while (stale != 0) {
                const int bit = __builtin_ctzll(stale);
                stale &= stale - 1;
                std::memset(SlotData(t, w * 64 + bit), 0, size);
            }
            if (tail.ElementBytes != 0) {
                // Over a live component only the used part differs; the rest is the same in both.
                for (uint64_t live = from[w]; live != 0; live &= live - 1) {
                    const int bit = __builtin_ctzll(live);
                    uint8_t* to = SlotData(t, w * 64 + bit);
                    const uint8_t* in = source.SlotData(t, w * 64 + bit);
                    const size_t moved =
                        ((own[w] >> bit) & 1) != 0 ? std::max(tail.UsedBytes(in), tail.UsedBytes(to)) : size;
                    std::memcpy(to, in, moved);
                }
            }
        }
        if (tail.ElementBytes == 0) {
            ForEachCopiedRun(from, words, size, [&](int32_t first, int32_t count) {
                std::memcpy(SlotData(t, first), source.SlotData(t, first), size * static_cast<size_t>(count));
            });
        }
        std::memcpy(m_base + cursor, source.m_base + cursor, t.DataOffset - cursor);
        cursor = t.DataOffset + size * static_cast<size_t>(t.Capacity);
    }
    std::memcpy(m_base + cursor, source.m_base + cursor, m_blockSize - cursor);
}

size_t Frame::CopiedBytes() const noexcept {
    const auto& reg = m_context->Components();
    const int32_t words = (Meta().UsedRange + 63) / 64;
    size_t bytes = m_blockSize;
    for (int id = 0; id < reg.Count(); ++id) {
        const ComponentTypeInfo& t = reg.Info(id);
        if (!t.Direct) continue;
        bytes -= static_cast<size_t>(t.Size) * static_cast<size_t>(t.Capacity);
        const uint64_t* bits = SlotBits(t);
        if (t.Options.Tail.ElementBytes == 0) {
            ForEachCopiedRun(bits, words, t.Size, [&](int32_t, int32_t count) {
                bytes += static_cast<size_t>(t.Size) * static_cast<size_t>(count);
            });
            continue;
        }
        bytes += static_cast<size_t>(t.Size) * static_cast<size_t>(PoolCount(t));
        for (int32_t w = 0; w < words; ++w) {
            for (uint64_t live = bits[w]; live != 0; live &= live - 1)
                bytes -= t.Size - t.Options.Tail.UsedBytes(SlotData(t, w * 64 + __builtin_ctzll(live)));
        }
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
            t.Serialize(c, s);
            if (t.Options.Print) {
                t.Options.Print(c, out);
            } else {
                bytes::AppendHex(out, scratch.Written());
            }
            if (flags & DumpFlags::ComponentChecksums) {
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
