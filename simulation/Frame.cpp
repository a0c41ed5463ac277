/*
 * Extends the lockstep frame with the game's asset lookups, player input, join data, compressed
 * snapshots and a text dump. Join data is kept beside the frame state, in a map behind a shared
 * pointer: UpdatePlayerData and ReadJoinDataBlock build a new map and swap the pointer, and
 * CopyFrom merely shares it. Serialize packs a header, the join data and the state. Deserialize
 * reads them back in the same order into a scratch frame, checks that frame, and only then copies
 * it over this one.
 */
#include "simulation/Frame.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/bytes/Gzip.h"
#include "platform/bytes/Hex.h"
#include "platform/lockstep/Checksum64.h"
#include "platform/lockstep/Log.h"
#include "platform/lockstep/MapEntityLink.h"
#include "platform/lockstep/PhysicsBody3D.h"
#include "platform/lockstep/PhysicsCollider3D.h"
#include "platform/lockstep/PhysicsState3D.h"
#include "simulation/AIConfigData.h"
#include "simulation/DynamicCreateObject.h"
#include "simulation/FramePrinter.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/InGameItemData.h"
#include "simulation/SimulationSetup.h"

namespace sim {

namespace {

// Left undefined, so using it with anything but a TypeList fails to compile.
template <class L>
struct ForEachType;
template <class... Ts>
struct ForEachType<TypeList<Ts...>> {
    // Calls fn once per type, in list order, with a null pointer whose static type is the only
    // information it carries. Callers recover the type with remove_pointer_t and must not
    // dereference the pointer.
    template <class Fn>
    static void Run(Fn&& fn) {
        (fn(static_cast<Ts*>(nullptr)), ...);
    }
};

template <class Fn>
void ForEachComponentType(Fn&& fn) {
    ForEachType<ComponentList>::Run(fn);
}

// The framework's components, which have no field lists of ours.
using FrameworkComponentList =
    TypeList<lockstep::Transform3D, lockstep::PhysicsCollider3D, lockstep::PhysicsBody3D,
             lockstep::CharacterController3D, lockstep::MapEntityLink, lockstep::PhysicsState3D>;

// Writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
// BlockReader::Int32 rebuilds it in that order.
void PutInt32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
void PutUInt64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The length counts the payload only, so an empty block is four zero bytes. A block must stay
// under 2^31 bytes, since the reader refuses a negative length.
void PutBlock(std::vector<uint8_t>& out, std::span<const uint8_t> block) {
    PutInt32(out, static_cast<int32_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
}

// Reads the snapshot's value and byte blocks, refusing anything that runs past the end.
class BlockReader {
public:
    // Keeps a view and copies nothing, so the buffer must outlive both the reader and the blocks
    // it hands out.
    explicit BlockReader(std::span<const uint8_t> data) : m_Data(data) {}
    std::optional<int32_t> Int32() {
        // The subtraction cannot wrap: m_Pos only advances after a check like this one, so it
        // never passes the end.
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
    // A refused block has still consumed its four length bytes, so after a failure the position no
    // longer matches the layout and later results mean nothing.
    std::optional<std::span<const uint8_t>> Block() {
        std::optional<int32_t> length = Int32();
        // The order of the tests matters: the length is read only if present and made unsigned
        // only if not negative. With 10 bytes left, a length of 10 is accepted and 11 is refused.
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

}  // namespace

// The base is built first because Global and m_Run are taken from it. The join data starts as an
// empty map rather than null, so the lookups below dereference it without a check.
Frame::Frame(lockstep::FrameContext& context)
    : lockstep::Frame(context),
      Global(lockstep::Frame::Global<Globals>()),
      Events(*this),
      Assets{this},
      m_Run(&context.RunState<RunContext>()),
      m_PlayerData(std::make_shared<const std::map<int32_t, RuntimePlayerData>>()) {}

// Passing the text as an argument, not as the format, keeps braces inside it from being read as
// placeholders.
void Frame::LogError(const std::string& text) const {
    lockstep::Log::Error("{0}", text);
}

// --- assets ------------------------------------------------------------------------------------------

const GamePlaySettings* Frame::AssetAccess::GamePlaySettings(AssetRefGamePlaySettings ref) const {
    // The sim:: prefix is needed because inside this class the bare name finds the method, not the
    // asset type. The same holds for the next three lookups.
    return frame->FindAsset<sim::GamePlaySettings>(ref.Id);
}
const DynamicCreateObject* Frame::AssetAccess::DynamicCreateObject(AssetRefDynamicCreateObject ref) const {
    return frame->FindAsset<sim::DynamicCreateObject>(ref.Id);
}
const InGameItemData* Frame::AssetAccess::InGameItemData(AssetRefInGameItemData ref) const {
    return frame->FindAsset<sim::InGameItemData>(ref.Id);
}
const AIConfigData* Frame::AssetAccess::AIConfigData(AssetRefAIConfigData ref) const {
    return frame->FindAsset<sim::AIConfigData>(ref.Id);
}
const lockstep::CharacterController3DConfig* Frame::AssetAccess::CharacterController3DConfig(
    AssetId ref) const {
    return frame->FindAsset<lockstep::CharacterController3DConfig>(ref.Id);
}

// --- input and join data -----------------------------------------------------------------------------

Input* Frame::GetPlayerInput(int32_t player) {
    // Slots without input (the bot slots from 100 on) read as zero input instead of failing the
    // tick: a bot row typed as a player reads its input like any player.
    if (static_cast<uint32_t>(player) >= static_cast<uint32_t>(PLAYER_COUNT)) {
        // Cleared on each such call, so nothing written through an earlier pointer is read as
        // input later. All slots out of range share this one object.
        m_NoInput = Input{};
        return &m_NoInput;
    }
    // Points into the globals, so a write through it changes the frame's state.
    return &Global->input[player];
}

void Frame::SetPlayerInput(int32_t player, const Input& input) {
    // The unsigned cast covers both ends with one comparison: -1 becomes 4294967295 and fails like
    // a slot that is too high. Without this return the input would be written into the shared zero
    // input.
    if (static_cast<uint32_t>(player) >= static_cast<uint32_t>(PLAYER_COUNT)) return;
    *GetPlayerInput(player) = input;
}

// The pointer leads into the current map, so do not keep it across UpdatePlayerData, Deserialize
// or CopyFrom, which can replace that map.
const RuntimePlayer* Frame::GetPlayerData(int32_t player) const {
    auto it = m_PlayerData->find(player);
    return it == m_PlayerData->end() ? nullptr : &it->second.Player;
}

std::optional<int32_t> Frame::PlayerToActorId(int32_t player) const {
    auto it = m_PlayerData->find(player);
    if (it == m_PlayerData->end()) return std::nullopt;
    return it->second.ActorId;
}

// The map is ordered by slot, so an actor with several slots yields the lowest one.
std::optional<int32_t> Frame::ActorIdToFirstPlayer(int32_t actorId) const {
    for (const auto& [player, data] : *m_PlayerData)
        if (data.ActorId == actorId) return player;
    return std::nullopt;
}

// Slots come in ascending order; an unknown actor gives an empty list.
std::vector<int32_t> Frame::ActorIdToAllPlayers(int32_t actorId) const {
    std::vector<int32_t> players;
    for (const auto& [player, data] : *m_PlayerData)
        if (data.ActorId == actorId) players.push_back(player);
    return players;
}

// Takes in the join data that arrived with this tick's input in two passes: first all slots are
// stored, then the signals are raised.
void Frame::UpdatePlayerData() {
    uint64_t marked = 0;
    // Stays null until a payload is accepted, so a tick without join data copies no map and raises
    // no signal.
    std::shared_ptr<std::map<int32_t, RuntimePlayerData>> changed;
    const int32_t slots = std::min(PlayerCount(), PLAYER_COUNT);
    for (int32_t player = 0; player < slots; ++player) {
        if ((GetPlayerInputFlags(player) & InputFlags::Command) != 0) continue;
        std::span<const uint8_t> payload = GetRawPlayerPayload(player);
        // The actor number sits in the last four bytes; a shorter payload carries none and is skipped.
        if (payload.size() < 4) continue;
        // In a 20-byte payload, bytes 0 to 15 are the player's data and 16 to 19 the actor number,
        // low byte first.
        const size_t at = payload.size() - 4;
        const int32_t actorId =
            static_cast<int32_t>(uint32_t{payload[at]} | (uint32_t{payload[at + 1]} << 8) |
                                 (uint32_t{payload[at + 2]} << 16) | (uint32_t{payload[at + 3]} << 24));
        std::optional<RuntimePlayer> decoded = RuntimePlayer::FromByteArray(payload.first(at));
        // A payload that does not decode leaves the slot's earlier entry in place.
        if (!decoded) continue;
        // Starts from a copy so that the other slots keep their entries and frames sharing the old
        // map do not see the change.
        if (!changed) changed = std::make_shared<std::map<int32_t, RuntimePlayerData>>(*m_PlayerData);
        (*changed)[player] =
            RuntimePlayerData{actorId, std::vector<uint8_t>(payload.begin(), payload.end()), *decoded};
        // The clamp keeps the shift within 64 bits; a larger shift would be undefined.
        marked |= uint64_t{1} << std::clamp(player, 0, 63);
    }
    if (!changed) return;
    // Must come before the signals, so that a handler calling GetPlayerData sees the new data of
    // every slot updated in this tick.
    m_PlayerData = std::move(changed);
    // Signals go out in ascending slot order, which keeps the handlers' order the same on each
    // peer.
    for (int32_t player = 0; player < 64; ++player) {
        if ((marked & (uint64_t{1} << player)) == 0) continue;
        Signal<lockstep::ISignalOnPlayerDataSet>(
            [&](lockstep::ISignalOnPlayerDataSet& s) { s.OnPlayerDataSet(*this, player); });
    }
}

// --- snapshot ----------------------------------------------------------------------------------------

std::vector<uint8_t> Frame::JoinDataBlock() const {
    // Layout: the count, then for each player the slot, actor number, payload length, raw payload
    // and decoded player. Map order makes equal join data give equal bytes. ReadJoinDataBlock must
    // follow any change here.
    BitStream stream;
    int32_t count = static_cast<int32_t>(m_PlayerData->size());
    stream.Serialize(count);
    for (const auto& [index, data] : *m_PlayerData) {
        // The stream's calls take modifiable values because the same calls also read, so the const
        // entries are copied into locals first.
        int32_t player = index;
        int32_t actor = data.ActorId;
        int32_t length = static_cast<int32_t>(data.Data.size());
        stream.Serialize(player);
        stream.Serialize(actor);
        stream.Serialize(length);
        std::vector<uint8_t> bytes = data.Data;
        stream.SerializeBytes(bytes.data(), bytes.size());
        RuntimePlayer decoded = data.Player;
        decoded.SerializeUserData(stream);
    }
    return stream.ToArray();
}

// Returns false on malformed data and leaves the current map untouched, since the new one is
// installed only after the last entry.
bool Frame::ReadJoinDataBlock(std::span<const uint8_t> block) {
    BitStream stream(block);
    int32_t count = 0;
    stream.Serialize(count);
    if (stream.Error() || count < 0 || count > PLAYER_COUNT) return false;
    auto map = std::make_shared<std::map<int32_t, RuntimePlayerData>>();
    for (int32_t i = 0; i < count; ++i) {
        int32_t player = 0, actor = 0, length = 0;
        stream.Serialize(player);
        stream.Serialize(actor);
        stream.Serialize(length);
        // Checked before the resize, so a corrupt length cannot cause a huge allocation. With 80
        // bits remaining, the longest length accepted is 10.
        if (stream.Error() || length < 0 || static_cast<size_t>(length) > stream.BitsRemaining() / 8)
            return false;
        RuntimePlayerData data;
        data.ActorId = actor;
        data.Data.resize(static_cast<size_t>(length));
        stream.SerializeBytes(data.Data.data(), data.Data.size());
        data.Player.SerializeUserData(stream);
        // A slot listed twice makes the whole block malformed rather than letting one entry win.
        if (stream.Error() || map->count(player)) return false;
        (*map)[player] = std::move(data);
    }
    m_PlayerData = std::move(map);
    return true;
}

std::vector<uint8_t> Frame::SerializeRuntimePlayers() const {
    std::vector<uint8_t> block = JoinDataBlock();
    // Empty means the block is over the limit. A frame without players still gives a block,
    // holding a count of 0.
    if (block.size() > RUNTIME_PLAYERS_BYTES) return {};
    return block;
}

// Writes mode, frame number, checksum, join data, state and two further blocks, then compresses
// the whole. Deserialize depends on this exact order.
std::vector<uint8_t> Frame::Serialize(int32_t mode) {
    std::vector<uint8_t> raw;
    PutInt32(raw, mode);
    PutInt32(raw, Number());
    PutUInt64(raw, CalculateChecksum());
    PutBlock(raw, JoinDataBlock());
    BitStream state;
    lockstep::Frame::Serialize(state);  // entity storage first, then the globals
    PutBlock(raw, state.Written());
    // The dynamic asset database's two byte arrays: empty, no asset is made at run time.
    PutBlock(raw, {});
    // Both empty blocks must be written, because Deserialize refuses a snapshot that lacks either.
    PutBlock(raw, {});
    // If compression fails the result is empty, which Deserialize would not accept as a snapshot.
    return bytes::GzipCompress(raw).value_or(std::vector<uint8_t>{});
}

// Throws a runtime_error for each kind of refusal. The stored mode only has to be present; its
// value is not used.
void Frame::Deserialize(std::span<const uint8_t> data) {
    // The limit bounds the unpacked size, so a small input cannot expand without end.
    std::optional<std::vector<uint8_t>> raw = bytes::GzipDecompress(data, MAX_SNAPSHOT_BYTES);
    if (!raw) throw std::runtime_error("Snapshot is not a complete compressed frame");
    BlockReader reader(*raw);
    std::optional<int32_t> mode = reader.Int32();
    std::optional<int32_t> number = reader.Int32();
    std::optional<uint64_t> checksum = reader.UInt64();
    auto joinBlock = reader.Block();
    auto stateBlock = reader.Block();
    auto dynamicA = reader.Block();
    auto dynamicB = reader.Block();
    // One test covers all the reads above, so a failed read may be followed by others without
    // harm. AtEnd also refuses extra bytes after the last block.
    if (!mode || !number || !checksum || !joinBlock || !stateBlock || !dynamicA || !dynamicB ||
        !reader.AtEnd())
        throw std::runtime_error("Snapshot is truncated or malformed");

    // Read into a scratch frame, so that a refused snapshot leaves this one as it was.
    std::unique_ptr<lockstep::Frame> made = Context().CreateFrame();
    auto* scratch = dynamic_cast<Frame*>(made.get());
    if (!scratch) throw std::runtime_error("The run makes no game frames");
    if (!scratch->ReadJoinDataBlock(*joinBlock)) throw std::runtime_error("Snapshot join data is malformed");
    BitStream state(*stateBlock);
    // Comparing the bytes used catches a state block that parses but has data left over.
    if (!scratch->lockstep::Frame::Deserialize(state) || state.BytesUsed() != stateBlock->size())
        throw std::runtime_error("Snapshot frame state is malformed");
    // The frame number is held in the header and restored with the state; the two must agree.
    if (scratch->Number() != *number) throw std::runtime_error("Snapshot frame number is inconsistent");
    if (scratch->CalculateChecksum() != *checksum)
        throw std::runtime_error("Checksum of deserialized frame does not match checksum in the source data");
    // Being verified belongs to this frame, not to the snapshot, so the flag is saved and put back
    // around the copy.
    const bool verified = IsVerified();
    CopyFrom(*scratch);
    SetVerified(verified);
}

void Frame::CopyFrom(const lockstep::Frame& source) {
    lockstep::Frame::CopyFrom(source);
    // Sharing the pointer is enough, because updates replace the map instead of editing it. A
    // source that is not a game frame leaves the join data as it was.
    if (const auto* game = dynamic_cast<const Frame*>(&source)) m_PlayerData = game->m_PlayerData;
}

// --- dump --------------------------------------------------------------------------------------------

std::string Frame::DumpFrame(int flags) {
    FramePrinter printer((flags & DumpFlag_PrintRawValues) != 0);
    std::string text;
    if (flags & DumpFlag_NoIsVerified) {
        text += "#### FRAME DUMP FOR " + std::to_string(Number()) + " ####\n";
    } else {
        text += "#### FRAME DUMP FOR " + std::to_string(Number()) +
                " IsVerified=" + (IsVerified() ? "True" : "False") + " ####\n";
    }
    auto section = [&](const char* title) {
        text += "\n";
        text += title;
        text += "\n";
    };
    const sim::RuntimeConfig& config = RuntimeConfig();
    // Sections with a DumpFlag_No flag print unless it is set, while checksums print only on
    // request. Globals and entities are always printed.
    if (!(flags & DumpFlag_NoSimulationConfig)) {
        section("# SimulationConfig");
        text += "Guid: " + AssetText(config.SimulationConfig) + "\n";
    }
    if (!(flags & DumpFlag_NoRuntimeConfig)) {
        section("# RuntimeConfig");
        text += config.Dump();
    }
    if (!(flags & DumpFlag_NoDeterministicSessionConfig)) {
        section("# SessionConfig");
        text += "PlayerCount: " + std::to_string(PlayerCount()) + "\n";
        text += "UpdateRate: " + std::to_string(UpdateRate()) + "\n";
    }
    if (!(flags & DumpFlag_NoRuntimePlayers)) {
        section("# PLAYERS");
        for (const auto& [player, data] : *m_PlayerData) {
            text += "[" + std::to_string(player) + "]\n";
            text += printer.RuntimePlayerText(data.ActorId, data.Player);
        }
    }
    section("# GLOBALS");
    text += printer.Fields(*Global, Heap());
    section("# ENTITIES");
    // An entity turns up once per component it has; the set reduces that to one entry and sorts by
    // index, then version. An entity with three components is inserted three times and printed
    // once.
    std::set<std::pair<int32_t, int32_t>> entities;
    ForEachComponentType([&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        ForEach<T>([&](EntityRef e, T&) { entities.insert({e.Index, e.Version}); });
    });
    ForEachType<FrameworkComponentList>::Run([&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        ForEach<T>([&](EntityRef e, T&) { entities.insert({e.Index, e.Version}); });
    });
    for (const auto& [index, version] : entities) {
        EntityRef e{index, version};
        text += "Entity " + FramePrinter::EntityText(e) + "\n";
        // The framework's components print as their serialised bytes.
        ForEachType<FrameworkComponentList>::Run([&](auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            T* component = GetPointer<T>(e);
            // Returns from the lambda only, so the walk goes on with the next component type.
            if (!component) return;
            BitStream stream;
            lockstep::FrameSerializer serializer(stream, Heap(), this);
            T::Serialize(component, serializer);
            text +=
                "  " + Context().Components().Info(IdOf<T>()).Name + ": " + bytes::ToHex(stream.Written());
            if (flags & DumpFlag_ComponentChecksums)
                text += " [" + std::to_string(lockstep::Checksum64(stream.Written(), 0)) + "]";
            text += "\n";
        });
        ForEachComponentType([&](auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            T* component = GetPointer<T>(e);
            if (!component) return;
            text += "  " + std::string(ComponentName<T>());
            if (flags & DumpFlag_ComponentChecksums) {
                BitStream stream;
                lockstep::FrameSerializer serializer(stream, Heap(), this);
                // SerializeValue takes a modifiable reference, so it is given a copy and the
                // frame's component is left alone. The copy still refers to the same heap lists.
                T copy = *component;
                SerializeValue(copy, serializer);
                text += " [" + std::to_string(lockstep::Checksum64(stream.Written(), 0)) + "]";
            }
            text += "\n";
            text += printer.Fields(*component, Heap(), 2);
        });
    }
    if (flags & DumpFlag_AssetDBCheckums) {
        section("# ASSETDB CHECKSUMS");
        // The checksum of each asset's content: two peers holding different assets under one id show
        // different values here.
        for (int64_t id : Run().AssetIds)
            text += std::to_string(id) + ": " + std::to_string(Context().Assets().ContentChecksum(id)) + "\n";
    }
    if (!(flags & DumpFlag_NoDynamicDB)) {
        section("# DYNAMICDB");
        text += "NextGuid: 0\n";
        if (!(flags & DumpFlag_ReadableDynamicDB)) text += "Dump: \n";
    }
    // The physics engine's state when it runs: the contact set kept in the frame.
    if (lockstep::PhysicsState3D* physics =
            lockstep::Frame::GetSingletonPointer<lockstep::PhysicsState3D>()) {
        section("# 3D PHYSICS STATE");
        lockstep::QList<lockstep::ContactPair3D> contacts =
            ResolveList<lockstep::ContactPair3D>(physics->ContactsPtr);
        text += "Contacts: " + std::to_string(contacts.Count()) + "\n";
        for (int32_t i = 0; i < contacts.Count(); ++i) {
            // A StaticIndex of 0 or more names a static collider as the other side, so 3 prints
            // "static 3"; a negative one means the other side is entity B.
            const lockstep::ContactPair3D& c = contacts[i];
            text += FramePrinter::EntityText(c.A) + " " +
                    (c.StaticIndex >= 0 ? "static " + std::to_string(c.StaticIndex)
                                        : FramePrinter::EntityText(c.B)) +
                    " layers " + std::to_string(c.LayerA) + " " + std::to_string(c.LayerB) + " tags " +
                    std::to_string(c.TagA) + " " + std::to_string(c.TagB) + (c.IsTrigger ? " trigger" : "") +
                    "\n";
        }
    }
    // Prints the heap's totals only, not its contents.
    if (!(flags & DumpFlag_NoHeap)) {
        section("# HEAP");
        text += "Used: " + std::to_string(Heap().UsedBytes()) +
                " Live: " + std::to_string(Heap().LiveBytes()) +
                " Blocks: " + std::to_string(Heap().LiveBlocks()) + "\n";
    }
    return text;
}

}  // namespace sim
