#include "simulation/Frame.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "simulation/FramePrinter.h"
#include "simulation/FrameSerializer.h"
#include "simulation/Gzip.h"

namespace sim {

namespace {

template <class L>
struct ForEachType;
template <class... Ts>
struct ForEachType<TypeList<Ts...>> {
    template <class Fn>
    static void Run(Fn&& fn) {
        (fn(static_cast<Ts*>(nullptr)), ...);
    }
};

template <class Fn>
void ForEachComponentType(Fn&& fn) {
    ForEachType<ComponentList>::Run(fn);
}

void PutInt32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
void PutUInt64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutBlock(std::vector<uint8_t>& out, std::span<const uint8_t> block) {
    PutInt32(out, static_cast<int32_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
}

// Reads the snapshot's value and byte blocks, refusing anything that runs past the end.
class BlockReader {
public:
    explicit BlockReader(std::span<const uint8_t> data) : m_Data(data) {}
    std::optional<int32_t> Int32() {
        if (m_Data.size() - m_Pos < 4) return std::nullopt;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t{m_Data[m_Pos + static_cast<size_t>(i)]} << (8 * i);
        m_Pos += 4;
        return static_cast<int32_t>(v);
    }
    std::optional<uint64_t> UInt64() {
        if (m_Data.size() - m_Pos < 8) return std::nullopt;
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= uint64_t{m_Data[m_Pos + static_cast<size_t>(i)]} << (8 * i);
        m_Pos += 8;
        return v;
    }
    std::optional<std::span<const uint8_t>> Block() {
        std::optional<int32_t> length = Int32();
        if (!length || *length < 0 || static_cast<size_t>(*length) > m_Data.size() - m_Pos)
            return std::nullopt;
        std::span<const uint8_t> block = m_Data.subspan(m_Pos, static_cast<size_t>(*length));
        m_Pos += static_cast<size_t>(*length);
        return block;
    }
    bool AtEnd() const { return m_Pos == m_Data.size(); }

private:
    std::span<const uint8_t> m_Data;
    size_t m_Pos = 0;
};

// 64-bit FNV-1a, seeded with the frame number.
uint64_t ChecksumOf(int32_t frameNumber, std::span<const uint8_t> bytes) {
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&](uint8_t b) {
        hash ^= b;
        hash *= 1099511628211ull;
    };
    for (int i = 0; i < 4; ++i)
        mix(static_cast<uint8_t>(static_cast<uint32_t>(frameNumber) >> (8 * i)));
    for (uint8_t b : bytes)
        mix(b);
    return hash;
}

const char kMissingSystem[] =
    "System '{0}' not found, did you forget to add it to SystemSetup.CreateSystems ?";

}  // namespace

Frame::Frame(FrameContext& context, std::vector<SystemBase*> systems, sim::RuntimeConfig runtimeConfig,
             sim::SessionConfig sessionConfig)
    : Global(nullptr),
      Events(*this),
      Assets{this},
      m_Context(&context),
      m_Systems(std::move(systems)),
      m_RuntimeConfig(runtimeConfig),
      m_SessionConfig(sessionConfig),
      m_Globals(std::make_unique<Globals>()),
      m_PlayerData(std::make_shared<const std::map<int32_t, RuntimePlayerData>>()) {
    Global = m_Globals.get();
    // The map stays empty when no such asset is known; the map assets belong to the physics layer.
    Global->Map = m_RuntimeConfig.Map;
    Global->RngSession.Seed(m_RuntimeConfig.Seed);
    Global->DeltaTime =
        FP::_1 / FP::FromInt(m_SessionConfig.UpdateRate > 0 ? m_SessionConfig.UpdateRate : 60);
    for (size_t i = 0; i < m_Systems.size(); ++i) {
        SystemBase* system = m_Systems[i];
        system->SetRuntimeIndex(static_cast<int32_t>(i));
        m_SystemIndex.emplace(system->Name(), static_cast<int32_t>(i));  // the first instance wins
        if (system->StartEnabled()) Global->Systems.Set(static_cast<int>(i));
    }
}

// --- assets ------------------------------------------------------------------------------------------

const GamePlaySettings* Frame::AssetAccess::GamePlaySettings(AssetRefGamePlaySettings ref) const {
    return frame->m_Context->Assets.FindGamePlaySettings(ref.Id);
}
const DynamicCreateObject* Frame::AssetAccess::DynamicCreateObject(AssetRefDynamicCreateObject ref) const {
    return frame->m_Context->Assets.FindDynamicCreateObject(ref.Id);
}
const InGameItemData* Frame::AssetAccess::InGameItemData(AssetRefInGameItemData ref) const {
    return frame->m_Context->Assets.FindInGameItemData(ref.Id);
}
const AIConfigData* Frame::AssetAccess::AIConfigData(AssetRefAIConfigData ref) const {
    return frame->m_Context->Assets.FindAIConfigData(ref.Id);
}
const CharacterController3DConfig* Frame::AssetAccess::CharacterController3DConfig(AssetId ref) const {
    return frame->m_Context->Assets.FindCharacterController3DConfig(ref.Id);
}

void Frame::SetMap(AssetId map) {
    if (map == Global->Map) return;
    AssetId previous = Global->Map;
    Global->Map = map;
    for (SystemBase* system : m_Systems) {
        if (!system->Implements(Signal::MapChanged) || !SystemIsEnabledInHierarchy(system)) continue;
        system->OnMapChanged(*this, previous);
    }
}

// --- entities ----------------------------------------------------------------------------------------

EntityRef Frame::Create() {
    size_t index = 0;
    while (index < m_Alive.size() && m_Alive[index])
        ++index;
    if (index == m_Alive.size()) {
        m_Alive.push_back(false);
        m_Versions.push_back(0);
    }
    m_Alive[index] = true;
    m_Versions[index] += 1;
    return EntityRef{static_cast<int32_t>(index), m_Versions[index]};
}

bool Frame::Exists(EntityRef e) const {
    if (e.Index < 0 || static_cast<size_t>(e.Index) >= m_Alive.size() || e.Version == 0) return false;
    return m_Alive[static_cast<size_t>(e.Index)] && m_Versions[static_cast<size_t>(e.Index)] == e.Version;
}

void Frame::Destroy(EntityRef e) {
    if (!Exists(e) || IsDestroyPending(e)) return;
    m_PendingDestroy.push_back(e);
}

bool Frame::IsDestroyPending(EntityRef e) const {
    return std::find(m_PendingDestroy.begin(), m_PendingDestroy.end(), e) != m_PendingDestroy.end();
}

void Frame::CommitDestroys() {
    while (!m_PendingDestroy.empty()) {
        std::vector<EntityRef> pending;
        pending.swap(m_PendingDestroy);
        for (EntityRef e : pending) {
            if (!Exists(e)) continue;
            for (int32_t id = 0; id < ComponentList::Count; ++id)
                RemoveComponent(id, e);
            m_Alive[static_cast<size_t>(e.Index)] = false;
        }
    }
}

void Frame::RemoveComponent(int32_t componentId, EntityRef e) {
    ForEachComponentType([&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        if (ComponentId<T> != componentId) return;
        if (!Has<T>(e)) return;
        for (SystemBase* system : m_Systems) {
            if (!system->Implements(Signal::ComponentRemoved) || !SystemIsEnabledInHierarchy(system))
                continue;
            system->OnComponentRemoved(*this, e, componentId);
        }
        auto it = Store<T>().find(e.Index);
        if (it == Store<T>().end()) return;
        if constexpr (HasRemovalHook<T>) ClearPointers(it->second);
        Store<T>().erase(it);
    });
}

// --- input and join data -----------------------------------------------------------------------------

Input* Frame::GetPlayerInput(int32_t player) {
    // Slots without input (the bot slots from 100 on) read as zero input instead of failing the
    // tick: a bot row typed as a player reads its input like any player.
    if (static_cast<uint32_t>(player) >= static_cast<uint32_t>(PLAYER_COUNT)) {
        m_NoInput = Input{};
        return &m_NoInput;
    }
    return &Global->input[static_cast<size_t>(player)];
}

void Frame::SetPlayerInput(int32_t player, const Input& input) {
    if (static_cast<uint32_t>(player) >= static_cast<uint32_t>(PLAYER_COUNT)) return;
    *GetPlayerInput(player) = input;
}

void Frame::SetSlotTick(int32_t player, SlotTick tick) {
    if (static_cast<uint32_t>(player) >= static_cast<uint32_t>(PLAYER_COUNT))
        throw std::out_of_range("player");
    m_Tick[static_cast<size_t>(player)] = std::move(tick);
}

void Frame::ClearTickData() {
    m_Tick.fill(SlotTick{});
}

uint8_t Frame::GetPlayerInputFlags(int32_t player) const {
    if (static_cast<uint32_t>(player) >= static_cast<uint32_t>(PLAYER_COUNT)) return 0;
    return m_Tick[static_cast<size_t>(player)].Flags;
}

CommandBase* Frame::GetPlayerCommand(int32_t player) const {
    if (static_cast<uint32_t>(player) >= static_cast<uint32_t>(PLAYER_COUNT)) return nullptr;
    return m_Tick[static_cast<size_t>(player)].Command.get();
}

const RuntimePlayer* Frame::GetPlayerData(int32_t player) const {
    auto it = m_PlayerData->find(player);
    return it == m_PlayerData->end() ? nullptr : &it->second.Player;
}

std::optional<int32_t> Frame::PlayerToActorId(int32_t player) const {
    auto it = m_PlayerData->find(player);
    if (it == m_PlayerData->end()) return std::nullopt;
    return it->second.ActorId;
}

std::optional<int32_t> Frame::ActorIdToFirstPlayer(int32_t actorId) const {
    for (const auto& [player, data] : *m_PlayerData)
        if (data.ActorId == actorId) return player;
    return std::nullopt;
}

std::vector<int32_t> Frame::ActorIdToAllPlayers(int32_t actorId) const {
    std::vector<int32_t> players;
    for (const auto& [player, data] : *m_PlayerData)
        if (data.ActorId == actorId) players.push_back(player);
    return players;
}

void Frame::UpdatePlayerData() {
    uint64_t marked = 0;
    std::shared_ptr<std::map<int32_t, RuntimePlayerData>> changed;
    const int32_t slots = std::min(PlayerCount(), PLAYER_COUNT);
    for (int32_t player = 0; player < slots; ++player) {
        const SlotTick& tick = m_Tick[static_cast<size_t>(player)];
        if (!tick.Payload || tick.Payload->empty() || (tick.Flags & InputFlags::Command) != 0) continue;
        const std::vector<uint8_t>& payload = *tick.Payload;
        // The actor number sits in the last four bytes; a shorter payload carries none and is refused.
        if (payload.size() < 4) continue;
        const size_t at = payload.size() - 4;
        const int32_t actorId =
            static_cast<int32_t>(uint32_t{payload[at]} | (uint32_t{payload[at + 1]} << 8) |
                                 (uint32_t{payload[at + 2]} << 16) | (uint32_t{payload[at + 3]} << 24));
        std::optional<RuntimePlayer> decoded = RuntimePlayer::FromByteArray(std::span(payload.data(), at));
        if (!decoded) continue;
        if (!changed) changed = std::make_shared<std::map<int32_t, RuntimePlayerData>>(*m_PlayerData);
        (*changed)[player] = RuntimePlayerData{actorId, payload, *decoded};
        marked |= uint64_t{1} << std::clamp(player, 0, 63);
    }
    if (!changed) return;
    m_PlayerData = std::move(changed);
    for (int32_t player = 0; player < 64; ++player) {
        if ((marked & (uint64_t{1} << player)) == 0) continue;
        try {
            SignalPlayerDataSet(player);
        } catch (const std::exception& e) {
            LogError(e.what());
        }
    }
}

// --- systems and signals -----------------------------------------------------------------------------

Frame::FoundSystem Frame::FindSystem(const std::string& name) const {
    auto it = m_SystemIndex.find(name);
    if (it == m_SystemIndex.end()) {
        std::string text = kMissingSystem;
        text.replace(text.find("{0}"), 3, name);
        LogError(text);
        return {};
    }
    return {m_Systems[static_cast<size_t>(it->second)], it->second};
}

bool Frame::SystemIsEnabledSelf(const SystemBase* system) const {
    return system && Global->Systems.IsSet(system->RuntimeIndex());
}

bool Frame::SystemIsEnabledSelf(const std::string& name) const {
    return SystemIsEnabledSelf(FindSystem(name).System);
}

bool Frame::SystemIsEnabledInHierarchy(const SystemBase* system) const {
    if (!system) return false;
    for (const SystemBase* s = system; s; s = s->Parent())
        if (!SystemIsEnabledSelf(s)) return false;
    return true;
}

bool Frame::SystemIsEnabledInHierarchy(const std::string& name) const {
    return SystemIsEnabledInHierarchy(FindSystem(name).System);
}

void Frame::SystemEnable(const std::string& name) {
    SystemBase* system = FindSystem(name).System;
    if (!system || SystemIsEnabledSelf(system)) return;
    Global->Systems.Set(system->RuntimeIndex());
    if (system->Parent() && !SystemIsEnabledInHierarchy(system->Parent())) return;
    try {
        system->OnEnabled(*this);
    } catch (const std::exception& e) {
        LogError(e.what());
    }
}

void Frame::SystemDisable(const std::string& name) {
    SystemBase* system = FindSystem(name).System;
    if (!system || !SystemIsEnabledSelf(system)) return;
    Global->Systems.Clear(system->RuntimeIndex());
    if (system->Parent() && !SystemIsEnabledInHierarchy(system->Parent())) return;
    try {
        system->OnDisabled(*this);
    } catch (const std::exception& e) {
        LogError(e.what());
    }
}

void Frame::SignalPlayerDataSet(int32_t player) {
    for (SystemBase* system : m_Systems) {
        if (!system->Implements(Signal::PlayerDataSet) || !SystemIsEnabledInHierarchy(system)) continue;
        system->OnPlayerDataSet(*this, player);
    }
}

void Frame::SignalPlayerConnected(int32_t player) {
    for (SystemBase* system : m_Systems) {
        if (!system->Implements(Signal::PlayerConnected) || !SystemIsEnabledInHierarchy(system)) continue;
        system->OnPlayerConnected(*this, player);
    }
}

void Frame::SignalPlayerDisconnected(int32_t player) {
    for (SystemBase* system : m_Systems) {
        if (!system->Implements(Signal::PlayerDisconnected) || !SystemIsEnabledInHierarchy(system)) continue;
        system->OnPlayerDisconnected(*this, player);
    }
}

// --- state stream, checksum, snapshot ----------------------------------------------------------------

void Frame::SerializeGlobals(BitStream& stream) const {
    FrameHeap& heap = const_cast<FrameHeap&>(m_Heap);  // writing reads the heap only
    FrameSerializer serializer(stream, heap);
    serializer.Value(*Global);
}

void Frame::SerializeEntities(BitStream& stream) const {
    FrameHeap& heap = const_cast<FrameHeap&>(m_Heap);
    FrameSerializer serializer(stream, heap);
    int32_t slots = static_cast<int32_t>(m_Alive.size());
    stream.Serialize(slots);
    for (size_t i = 0; i < m_Alive.size(); ++i) {
        int32_t version = m_Versions[i];
        bool alive = m_Alive[i];
        stream.Serialize(version);
        stream.Serialize(alive);
    }
    ForEachComponentType([&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        auto& store = const_cast<Frame*>(this)->Store<T>();
        int32_t count = static_cast<int32_t>(store.size());
        stream.Serialize(count);
        for (auto& [index, component] : store) {
            int32_t entityIndex = index;
            stream.Serialize(entityIndex);
            serializer.Value(component);
        }
    });
}

void Frame::ReadGlobals(BitStream& stream) {
    FrameSerializer serializer(stream, m_Heap);
    *Global = Globals{};
    serializer.Value(*Global);
}

void Frame::ReadEntities(BitStream& stream) {
    FrameSerializer serializer(stream, m_Heap);
    int32_t slots = 0;
    stream.Serialize(slots);
    if (slots < 0 || static_cast<size_t>(slots) > stream.BitsRemaining() / 33) {
        stream.SetError();
        return;
    }
    m_Alive.assign(static_cast<size_t>(slots), false);
    m_Versions.assign(static_cast<size_t>(slots), 0);
    for (size_t i = 0; i < static_cast<size_t>(slots); ++i) {
        int32_t version = 0;
        bool alive = false;
        stream.Serialize(version);
        stream.Serialize(alive);
        m_Versions[i] = version;
        m_Alive[i] = alive;
    }
    ForEachComponentType([&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        auto& store = Store<T>();
        store.clear();
        int32_t count = 0;
        stream.Serialize(count);
        if (count < 0 || count > slots) {
            stream.SetError();
            return;
        }
        for (int32_t i = 0; i < count && !stream.Error(); ++i) {
            int32_t index = 0;
            stream.Serialize(index);
            T component{};
            serializer.Value(component);
            // A component must sit on a live entity, once.
            if (index < 0 || index >= slots || !m_Alive[static_cast<size_t>(index)] ||
                !store.emplace(index, component).second) {
                stream.SetError();
                return;
            }
        }
    });
}

uint64_t Frame::CalculateChecksum() const {
    BitStream stream;
    SerializeGlobals(stream);
    SerializeEntities(stream);
    return ChecksumOf(m_Number, stream.Written());
}

std::vector<uint8_t> Frame::JoinDataBlock() const {
    BitStream stream;
    int32_t count = static_cast<int32_t>(m_PlayerData->size());
    stream.Serialize(count);
    for (const auto& [player, data] : *m_PlayerData) {
        int32_t index = player;
        int32_t actor = data.ActorId;
        int32_t length = static_cast<int32_t>(data.Data.size());
        stream.Serialize(index);
        stream.Serialize(actor);
        stream.Serialize(length);
        stream.SerializeBytes(const_cast<uint8_t*>(data.Data.data()), data.Data.size());
        RuntimePlayer player_ = data.Player;
        player_.SerializeUserData(stream);
    }
    return stream.ToArray();
}

bool Frame::ReadJoinDataBlock(std::span<const uint8_t> block) {
    BitStream stream(block);
    int32_t count = 0;
    stream.Serialize(count);
    if (count < 0 || count > PLAYER_COUNT) return false;
    auto map = std::make_shared<std::map<int32_t, RuntimePlayerData>>();
    for (int32_t i = 0; i < count; ++i) {
        int32_t player = 0, actor = 0, length = 0;
        stream.Serialize(player);
        stream.Serialize(actor);
        stream.Serialize(length);
        if (stream.Error() || length < 0 || static_cast<size_t>(length) > stream.BitsRemaining() / 8)
            return false;
        RuntimePlayerData data;
        data.ActorId = actor;
        data.Data.resize(static_cast<size_t>(length));
        stream.SerializeBytes(data.Data.data(), data.Data.size());
        data.Player.SerializeUserData(stream);
        if (stream.Error()) return false;
        (*map)[player] = std::move(data);
    }
    m_PlayerData = std::move(map);
    return true;
}

std::vector<uint8_t> Frame::SerializeRuntimePlayers() const {
    return JoinDataBlock();
}

std::vector<uint8_t> Frame::Serialize(int32_t mode) const {
    std::vector<uint8_t> raw;
    PutInt32(raw, mode);
    PutInt32(raw, m_Number);
    PutUInt64(raw, CalculateChecksum());
    PutBlock(raw, JoinDataBlock());
    BitStream state;
    SerializeEntities(state);
    SerializeGlobals(state);
    PutBlock(raw, state.Written());
    // The dynamic asset database: its two byte arrays, empty (no asset is made at run time).
    PutBlock(raw, {});
    PutBlock(raw, {});
    return GzipCompress(raw);
}

void Frame::Deserialize(std::span<const uint8_t> data) {
    std::optional<std::vector<uint8_t>> raw = GzipDecompress(data, MAX_SNAPSHOT_BYTES);
    if (!raw) throw std::runtime_error("Snapshot is not a valid compressed frame");
    BlockReader reader(*raw);
    std::optional<int32_t> mode = reader.Int32();
    std::optional<int32_t> number = reader.Int32();
    std::optional<uint64_t> checksum = reader.UInt64();
    auto joinBlock = reader.Block();
    auto stateBlock = reader.Block();
    auto dynamicA = reader.Block();
    auto dynamicB = reader.Block();
    if (!mode || !number || !checksum || !joinBlock || !stateBlock || !dynamicA || !dynamicB ||
        !reader.AtEnd())
        throw std::runtime_error("Snapshot is truncated or malformed");

    // Read into a scratch frame so that a refused snapshot leaves this one untouched.
    Frame scratch(*m_Context, m_Systems, m_RuntimeConfig, m_SessionConfig);
    scratch.m_Number = *number;
    scratch.m_Verified = m_Verified;
    if (!scratch.ReadJoinDataBlock(*joinBlock)) throw std::runtime_error("Snapshot join data is malformed");
    BitStream state(*stateBlock);
    scratch.ReadEntities(state);
    scratch.ReadGlobals(state);
    if (state.Error()) throw std::runtime_error("Snapshot frame state is malformed");
    if (scratch.CalculateChecksum() != *checksum)
        throw std::runtime_error("Checksum of deserialized frame does not match checksum in the source data");
    Copy(scratch);
    m_Number = scratch.m_Number;
}

void Frame::Copy(const Frame& source) {
    m_PlayerData = source.m_PlayerData;
    m_Heap = source.m_Heap;
    m_Versions = source.m_Versions;
    m_Alive = source.m_Alive;
    m_PendingDestroy = source.m_PendingDestroy;
    m_Stores = source.m_Stores;
    std::memcpy(static_cast<void*>(m_Globals.get()), static_cast<const void*>(source.m_Globals.get()),
                sizeof(Globals));
    m_Number = source.m_Number;
    m_Verified = source.m_Verified;
}

// --- dump --------------------------------------------------------------------------------------------

std::string Frame::DumpFrame(int32_t flags) const {
    FramePrinter printer((flags & DumpFlag_PrintRawValues) != 0);
    std::string text;
    if (flags & DumpFlag_NoIsVerified) {
        text += "#### FRAME DUMP FOR " + std::to_string(m_Number) + " ####\n";
    } else {
        text += "#### FRAME DUMP FOR " + std::to_string(m_Number) +
                " IsVerified=" + (m_Verified ? "True" : "False") + " ####\n";
    }
    auto section = [&](const char* title) {
        text += "\n";
        text += title;
        text += "\n";
    };
    if (!(flags & DumpFlag_NoSimulationConfig)) {
        section("# SimulationConfig");
        text += "Guid: " + AssetText(m_RuntimeConfig.SimulationConfig) + "\n";
    }
    if (!(flags & DumpFlag_NoRuntimeConfig)) {
        section("# RuntimeConfig");
        text += m_RuntimeConfig.Dump();
    }
    if (!(flags & DumpFlag_NoDeterministicSessionConfig)) {
        section("# SessionConfig");
        text += "PlayerCount: " + std::to_string(m_SessionConfig.PlayerCount) + "\n";
        text += "UpdateRate: " + std::to_string(m_SessionConfig.UpdateRate) + "\n";
    }
    if (!(flags & DumpFlag_NoRuntimePlayers)) {
        section("# PLAYERS");
        for (const auto& [player, data] : *m_PlayerData) {
            text += "[" + std::to_string(player) + "]\n";
            text += printer.RuntimePlayerText(data.ActorId, data.Player);
        }
    }
    section("# GLOBALS");
    text += printer.Fields(*Global, const_cast<FrameHeap&>(m_Heap));
    section("# ENTITIES");
    for (size_t i = 0; i < m_Alive.size(); ++i) {
        if (!m_Alive[i]) continue;
        EntityRef e{static_cast<int32_t>(i), m_Versions[i]};
        text += "Entity " + printer.EntityText(e) + "\n";
        ForEachComponentType([&](auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            const auto& store = Store<T>();
            auto it = store.find(e.Index);
            if (it == store.end()) return;
            text += "  " + std::string(ComponentName<T>());
            if (flags & DumpFlag_ComponentChecksums) {
                BitStream stream;
                FrameSerializer serializer(stream, const_cast<FrameHeap&>(m_Heap));
                T copy = it->second;
                serializer.Value(copy);
                text += " [" + std::to_string(ChecksumOf(0, stream.Written())) + "]";
            }
            text += "\n";
            text += printer.Fields(it->second, const_cast<FrameHeap&>(m_Heap), 2);
        });
    }
    if (flags & DumpFlag_AssetDBCheckums) {
        section("# ASSETDB CHECKSUMS");
        for (int64_t id : m_Context->Assets.Ids()) {
            BitStream stream;
            stream.Serialize(id);
            text += std::to_string(id) + ": " + std::to_string(ChecksumOf(0, stream.Written())) + "\n";
        }
    }
    if (!(flags & DumpFlag_NoDynamicDB)) {
        section("# DYNAMICDB");
        text += "NextGuid: 0\n";
        if (!(flags & DumpFlag_ReadableDynamicDB)) text += "Dump: \n";
    }
    if (!(flags & DumpFlag_NoHeap)) {
        section("# HEAP");
        text += "Blocks: " + std::to_string(m_Heap.BlockCount()) + "\n";
        text += "BytesUsed: " + std::to_string(m_Heap.BytesUsed()) + "\n";
    }
    return text;
}

}  // namespace sim
