/*
 * Defines the match-wide state that the systems share within a frame: player counts, match state,
 * per-room tables, player inputs, timing, random numbers and physics handles. Each struct pairs
 * its members with a Fields visitor that names them one after another, and _globals_ hands itself
 * to SerializeValue through Serialize. Larger collections stay outside the block, which holds only
 * their handles.
 */
#pragma once
// The globals block: one per frame, zero-filled when the frame is made, copied as one block of memory.
// The field list is the serialisation order of the frame's checksum and snapshot.

#include <array>
#include <cstdint>

#include "platform/lockstep/RNGSession.h"
#include "simulation/BitSet.h"
#include "simulation/Enums.h"
#include "simulation/Fields.h"
#include "simulation/Input.h"
#include "simulation/QListEntity.h"
#include "simulation/QNodeChunk.h"

namespace sim {

// The framework's own parts of the globals, kept opaque here: their inner formats are the framework's.
struct FrameMetaData {
    static constexpr int32_t HASH_START = 443;
    int32_t Reserved = 0;
    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Reserved", self.Reserved);
    }
};

struct PhysicsSceneSettings {
    static constexpr int32_t HASH_START = 449;
    FPVector3 Gravity{};
    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        v("Gravity", self.Gravity);
    }
};

// Since the block is copied as raw memory, its members have to be plain data. Tables and lists are
// therefore frame-heap handles rather than containers that own memory, and copying the block
// copies the handles, not what they refer to.
struct _globals_ {
    static constexpr int32_t HASH_START = 457;

    // GamePlaySystem::SetGameRule starts this count and the next at the same RoundPlayerCount.
    uint8_t CurrAlivePlayerCount{};
    uint8_t CurrMaxPlayerCount{};
    uint8_t IsActiveRestrictedArea{};
    // The spawn code compares this with >=, so the order of the enum's values matters as well as
    // their names.
    QGameplayState GamePlayState{};
    int32_t EventScoreIndex{};
    DictPtr<uint8_t, QListEntity> DicRoomAgentsPtr{};
    DictPtr<uint8_t, QListEntity> DicRoomBallPtr{};
    DictPtr<uint8_t, QNodeChunk> DicRoomChunkPtr{};
    // Allocated in GamePlaySystem::OnInit and freed there on removal of the GamePlay component;
    // None outside that span.
    ListPtr<int32_t> ListCompleteEventIDPtr{};
    AssetId Map{};
    BitSet48 PlayerLastConnectionState{};
    EntityRef RestrictedAreaEntity{};
    FP DeltaTime{};
    FP InGameTime{};
    // One slot for each of the 48 possible inputs, 8 bytes apiece, which makes 384 bytes of the
    // block.
    Input input[Input::MAX_COUNT]{};
    uint64_t NavMeshRegions{};
    HeapPtr PhysicsState2D{};
    HeapPtr PhysicsState3D{};
    lockstep::RNGSession RngSession{};
    FrameMetaData FrameMeta{};
    BitSet1024 Systems{};
    PhysicsSceneSettings PhysicsSettings{};

    // The frame-heap handles, by the names without the suffix.
    DictPtr<uint8_t, QListEntity>& DicRoomAgents() { return DicRoomAgentsPtr; }
    // The const overloads let code with read-only globals reach a handle without being able to
    // replace it.
    const DictPtr<uint8_t, QListEntity>& DicRoomAgents() const { return DicRoomAgentsPtr; }
    DictPtr<uint8_t, QListEntity>& DicRoomBall() { return DicRoomBallPtr; }
    const DictPtr<uint8_t, QListEntity>& DicRoomBall() const { return DicRoomBallPtr; }
    DictPtr<uint8_t, QNodeChunk>& DicRoomChunk() { return DicRoomChunkPtr; }
    const DictPtr<uint8_t, QNodeChunk>& DicRoomChunk() const { return DicRoomChunkPtr; }
    ListPtr<int32_t>& ListCompleteEventID() { return ListCompleteEventIDPtr; }
    const ListPtr<int32_t>& ListCompleteEventID() const { return ListCompleteEventIDPtr; }

    template <class Self, class V>
    static void Fields(Self& self, V&& v) {
        // A new member also needs its line here, at the right position, or it stays out of
        // checksum and snapshot. The names are not always those of the members: the handles drop
        // their Ptr suffix and FrameMeta is listed as FrameMetaData. Self is a template parameter
        // so that one list can serve const and mutable objects.
        v("CurrAlivePlayerCount", self.CurrAlivePlayerCount);
        v("CurrMaxPlayerCount", self.CurrMaxPlayerCount);
        v("IsActiveRestrictedArea", self.IsActiveRestrictedArea);
        v("GamePlayState", self.GamePlayState);
        v("EventScoreIndex", self.EventScoreIndex);
        v("DicRoomAgents", self.DicRoomAgentsPtr);
        v("DicRoomBall", self.DicRoomBallPtr);
        v("DicRoomChunk", self.DicRoomChunkPtr);
        v("ListCompleteEventID", self.ListCompleteEventIDPtr);
        v("Map", self.Map);
        v("PlayerLastConnectionState", self.PlayerLastConnectionState);
        v("RestrictedAreaEntity", self.RestrictedAreaEntity);
        v("DeltaTime", self.DeltaTime);
        v("InGameTime", self.InGameTime);
        v("input", self.input);
        v("NavMeshRegions", self.NavMeshRegions);
        v("PhysicsState2D", self.PhysicsState2D);
        v("PhysicsState3D", self.PhysicsState3D);
        v("RngSession", self.RngSession);
        v("FrameMetaData", self.FrameMeta);
        v("Systems", self.Systems);
        v("PhysicsSettings", self.PhysicsSettings);
    }
    // The untyped pointer gives each type's Serialize the same signature. The cast is unchecked,
    // so p must point to a _globals_.
    static void Serialize(void* p, lockstep::FrameSerializer& s) {
        SerializeValue(*static_cast<_globals_*>(p), s);
    }
};

using Globals = _globals_;

}  // namespace sim
