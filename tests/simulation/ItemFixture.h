/*
 * Turns a plain description of a world into the assets a match reads, then starts the match and
 * gives tests handles into its live frame. ItemWorld is filled first; the ItemMatch constructor
 * registers item data, creation settings, entity templates and a map on the context, and calls
 * Begin last. After that the helpers work on the one current frame: some add characters, some look
 * up chests and drops by record index, and some drive interaction directly or send a command.
 * Lookups dereference what they fetch, so an entity passed in must carry the components concerned.
 */
#pragma once
// A match with items: item records, chest and dropped-item templates, a map with chest places in two
// rooms and a floor, and characters placed by the test. The run is set up as every peer sets it up, so
// the chests are placed by the match set-up itself.

#include <memory>
#include <string>
#include <vector>

#include "MatchFixture.h"
#include "platform/lockstep/EntityPrototype.h"
#include "platform/lockstep/Map.h"
#include "platform/lockstep/Physics3D.h"
#include "platform/lockstep/PhysicsBody3D.h"
#include "platform/lockstep/PhysicsCollider3D.h"
#include "platform/lockstep/PhysicsPrototypes.h"
#include "simulation/Agent.h"
#include "simulation/CommandPlayerAction.h"
#include "simulation/DropInGameItem.h"
#include "simulation/DynamicCreateObject.h"
#include "simulation/InGameItemData.h"
#include "simulation/ItemBox.h"
#include "simulation/ItemManager.h"
#include "simulation/PlayerMove.h"
#include "simulation/Prototypes.h"

namespace simtest {

// The config refers to these two ids and the assets are added under the same ones; a mismatch
// would leave the config pointing at nothing.
inline constexpr int64_t kItemDataId = 700;
inline constexpr int64_t kCreateObjectId = 701;
// Reached through the DynamicCreateObject asset rather than the config.
inline constexpr int64_t kChestPrototypeId = 801;
inline constexpr int64_t kDropPrototypeId = 802;
// Template narrows a tag to int16_t, so values must fit in 16 bits.
inline constexpr int32_t kChestTag = 10;
inline constexpr int32_t kDropTag = 11;

// Base and current values start equal: Effect(AttackDamage, 30) gives Value1 and CurrItemValue1
// 30, Value2 and CurrItemValue2 0, and id 1.
inline sim::ItemEffect Effect(sim::QItemTargetValueType type, int32_t value1, int32_t value2 = 0,
                              int32_t id = 1) {
    sim::ItemEffect e;
    e.type = type;
    e.Value1 = value1;
    e.Value2 = value2;
    e.CurrItemValue1 = value1;
    e.CurrItemValue2 = value2;
    e.id = id;
    return e;
}

inline sim::InGameItemInfo Record(int16_t index, uint8_t chest, uint8_t room, sim::QInGameItemType type,
                                  int32_t itemId, std::vector<sim::ItemEffect> effects = {},
                                  int64_t pid = 0) {
    sim::InGameItemInfo r;
    r.UniqueIndex = index;
    r.ChestIndex = chest;
    r.RoomIndex = room;
    r.ItemType = type;
    r.ItemID = itemId;
    // Derived from the chest index, so chest 2 gets 42 and a record with chest 0 still gets 40.
    r.ChestID = 40 + chest;
    r.UserPID = pid;
    // Stops at the shorter of the two: surplus effects are dropped without an error, and unfilled
    // slots keep their defaults.
    for (size_t i = 0; i < effects.size() && i < r.itemEffectGroup.groupArray.size(); ++i)
        r.itemEffectGroup.groupArray[i] = effects[i];
    return r;
}

struct ChestPlace {
    uint8_t Room;
    sim::FPVector3 Position;
};

// Two matches built from equal values, seed included, should compute equal frames; the determinism
// test rests on that.
struct ItemWorld {
    std::vector<sim::InGameItemInfo> Records;
    std::vector<ChestPlace> Places;
    // Player spawn points of the map: room and the side a character arrives through.
    std::vector<std::pair<uint8_t, sim::QMoveRoomType>> Arrivals;
    sim::FP OpenTime = sim::FP::_1;
    // When false, the creation settings keep default prototype references, although both templates
    // are still registered under their ids.
    bool Templates = true;
    int32_t Seed = 7;
};

// Both templates share a transform and a trigger sphere of radius 1; only the tag and the last
// component tell a chest from a dropped item.
inline std::shared_ptr<lockstep::EntityPrototype> Template(
    int64_t id, int32_t tag, std::shared_ptr<const lockstep::ComponentPrototype> part) {
    auto prototype = std::make_shared<lockstep::EntityPrototype>();
    prototype->Components.push_back(std::make_shared<lockstep::Transform3D_Prototype>());
    auto collider = std::make_shared<lockstep::PhysicsCollider3D_Prototype>();
    collider->Shape = lockstep::Shape3D::CreateSphere(sim::FP::_1);
    // Set after the shape is assigned, because that assignment replaces the whole shape, tag
    // included.
    collider->Shape.UserTag = static_cast<int16_t>(tag);
    collider->Value.IsTrigger = true;
    prototype->Components.push_back(collider);
    prototype->Components.push_back(std::move(part));
    (void)id;
    return prototype;
}

class ItemMatch : public MatchRun {
public:
    // Order matters: the config needs its ids before the context is made from it, and the assets
    // need the context to exist.
    explicit ItemMatch(const ItemWorld& world) {
        sim::RuntimeConfig config = TestConfig(world.Seed);
        config.InGameItemItemDataRef.Id = kItemDataId;
        config.DynamicCreateObjectRef.Id = kCreateObjectId;
        context = MatchContext(config, kPlayers, Settings(4));
        using sim::SimulationSetup;

        auto data = std::make_shared<sim::InGameItemData>();
        data->Id = kItemDataId;
        data->ListInGameItemData = world.Records;
        data->ItemBoxOpenDelayTime = world.OpenTime;
        SimulationSetup::AddAsset<sim::InGameItemData>(*context, kItemDataId, data);

        auto create = std::make_shared<sim::DynamicCreateObject>();
        create->Id = kCreateObjectId;
        if (world.Templates) {
            create->ItemBoxPrototype.Id = kChestPrototypeId;
            create->InGameItemPrototype.Id = kDropPrototypeId;
        }
        SimulationSetup::AddAsset<sim::DynamicCreateObject>(*context, kCreateObjectId, create);
        SimulationSetup::AddAsset<lockstep::EntityPrototype>(
            *context, kChestPrototypeId,
            Template(kChestPrototypeId, kChestTag, std::make_shared<sim::ItemBox_Prototype>()));
        SimulationSetup::AddAsset<lockstep::EntityPrototype>(
            *context, kDropPrototypeId,
            Template(kDropPrototypeId, kDropTag, std::make_shared<sim::DropInGameItem_Prototype>()));

        auto map = std::make_shared<lockstep::Map>();
        // One counter runs through both loops, which keeps map ids unique: with two chest places
        // and one arrival, the places get 1 and 2 and the arrival 3.
        lockstep::MapEntityId id = 1;
        for (const ChestPlace& place : world.Places) {
            lockstep::MapEntity entity;
            entity.Id = id++;
            auto transform = std::make_shared<lockstep::Transform3D_Prototype>();
            transform->Position = place.Position;
            auto point = std::make_shared<sim::ItemBoxPoint_Prototype>();
            point->RoomID = place.Room;
            entity.Components = {transform, point};
            map->Entities.push_back(std::move(entity));
        }
        // Arrivals carry a default transform, so only the room and side distinguish them.
        for (const auto& [room, side] : world.Arrivals) {
            lockstep::MapEntity entity;
            entity.Id = id++;
            auto point = std::make_shared<sim::PlayerSpawnPoint_Prototype>();
            point->RoomID = room;
            point->MoveType = side;
            entity.Components = {std::make_shared<lockstep::Transform3D_Prototype>(), point};
            map->Entities.push_back(std::move(entity));
        }
        lockstep::StaticCollider3D floor;
        floor.Name = "floor";
        floor.Shape = lockstep::Shape3D::CreateBox(
            sim::FPVector3(sim::FP::FromInt(100), sim::FP::_1, sim::FP::FromInt(100)));
        // Lowered by one unit so that the slab does not rise above y = 0, the height the
        // determinism test uses for its chest places.
        floor.Position = sim::FPVector3(sim::FP::Zero, -sim::FP::_1, sim::FP::Zero);
        map->StaticColliders.push_back(floor);
        SimulationSetup::AddAsset<lockstep::Map>(*context, kMapId, map);

        // Must stay last: match set-up places the chests from the records, map points and
        // templates added above.
        Begin();
    }

    sim::Frame& f() { return *frame; }
    sim::ItemManager& Items() { return *frame->TryGetSingleton<sim::ItemManager>(); }

    // A character of the slot at the position, Alive in the room.
    sim::EntityRef AddAgent(int32_t slot, sim::FPVector3 position, uint8_t room, int64_t pid) {
        // Built by hand rather than from a template, so the entity has no collider or body until
        // MakePhysical is called. Both components store the entity itself, and the slot in
        // PlayerMove ties it to a player's input.
        const sim::EntityRef e = frame->Create();
        sim::Agent agent;
        agent.SelfEntity = e;
        agent.AgentState = sim::QAgentState::Alive;
        agent.RoomID = room;
        agent.PID = pid;
        agent.InteractionTimer = -sim::FP::_1;
        frame->Add<sim::Agent>(e, agent);
        sim::PlayerMove move;
        move.SelfEntity = e;
        move.Player = sim::PlayerSlot{slot};
        frame->Add<sim::PlayerMove>(e, move);
        sim::Transform3D transform;
        transform.Position = position;
        frame->Add<sim::Transform3D>(e, transform);
        return e;
    }
    // Gives the character the collider and body through which triggers reach it.
    void MakePhysical(sim::EntityRef e) {
        lockstep::PhysicsCollider3D collider;
        collider.SetShape(lockstep::Shape3D::CreateSphere(sim::FP::FromRaw(61014), sim::FPVector3{}, 7));
        // Looked up by name, so the collider follows the frame's own layer table instead of a
        // fixed number.
        collider.Layer = lockstep::Physics3D::Layers(*frame).GetLayerIndex("Player");
        frame->Add<lockstep::PhysicsCollider3D>(e, collider);
        lockstep::PhysicsBody3D body;
        body.Status = lockstep::PhysicsBodyStatus::Active;
        // Kinematic, so gravity and contacts do not push the character away from where the test
        // puts it.
        body.IsKinematic = true;
        frame->Add<lockstep::PhysicsBody3D>(e, body);
    }
    sim::Agent& AgentOf(sim::EntityRef e) { return *frame->TryGet<sim::Agent>(e); }
    // Needs an entity with Agent, PlayerMove and Transform3D, as AddAgent leaves it.
    sim::AgentFilter FilterOf(sim::EntityRef e) {
        return sim::AgentFilter{e, frame->TryGet<sim::Agent>(e), frame->TryGet<sim::PlayerMove>(e),
                                frame->TryGet<sim::Transform3D>(e)};
    }

    // Returns a separate list of handles in the frame's iteration order, which need not be the
    // order of Places; pick a chest with ChestHolding instead of by position in the list.
    std::vector<sim::EntityRef> Chests() {
        std::vector<sim::EntityRef> found;
        frame->ForEach<sim::ItemBox>([&](sim::EntityRef e, sim::ItemBox&) { found.push_back(e); });
        return found;
    }
    std::vector<sim::EntityRef> Drops() {
        std::vector<sim::EntityRef> found;
        frame->ForEach<sim::DropInGameItem>(
            [&](sim::EntityRef e, sim::DropInGameItem&) { found.push_back(e); });
        return found;
    }
    // Gives the first match, or None when no chest holds the index; check for None before passing
    // the result to PositionOf.
    sim::EntityRef ChestHolding(int16_t index) {
        for (sim::EntityRef e : Chests())
            if (frame->TryGet<sim::ItemBox>(e)->UniqueItemIndex == index) return e;
        return sim::EntityRef::None;
    }
    // None means no such item lies on the floor, which lets a test assert either outcome.
    sim::EntityRef DropOf(int16_t index) {
        for (sim::EntityRef e : Drops())
            if (frame->TryGet<sim::DropInGameItem>(e)->UniqueIndex == index) return e;
        return sim::EntityRef::None;
    }
    sim::FPVector3 PositionOf(sim::EntityRef e) { return frame->TryGet<sim::Transform3D>(e)->Position; }

    // Runs the agent's interaction step for the given number of ticks.
    void RunInteraction(sim::EntityRef e, int ticks) {
        // Calls this one step without a Tick, so the rest of the pipeline does not run. The filter
        // is rebuilt on each pass so that no component pointer is kept across a step that may
        // change the frame.
        for (int i = 0; i < ticks; ++i) {
            sim::AgentFilter filter = FilterOf(e);
            filter.Agent->UpdateInteraction(*frame, filter);
        }
    }
    // Hands the choice straight to the agent, bypassing the input word that a scripted match would
    // fill in before Tick.
    void Choose(sim::EntityRef e, int16_t choice) {
        sim::AgentFilter filter = FilterOf(e);
        filter.Agent->OnInteraction(*frame, filter, choice);
    }
    // Copied out of the frame's list, so the result stays as it was when later steps change the
    // offer.
    std::vector<int16_t> Offered(sim::EntityRef e) {
        sim::Agent& agent = AgentOf(e);
        std::vector<int16_t> out;
        for (int16_t v : frame->List(agent.ListInteractionItemPtr))
            out.push_back(v);
        return out;
    }

    // A verdict of the game server on a player action, as a command of the slot.
    void Verdict(int32_t slot, sim::EntityRef player, int32_t index, const std::string& value, bool success) {
        // The slot is the sender and need not be the player's own: the determinism test sends both
        // verdicts from slot 2 for the players in slots 0 and 1. The index must be the number of
        // the request being answered. There the value "2,5" ends with item 2 in hand and item 5 on
        // the floor.
        sim::CommandPlayerAction command;
        command.EventIndex = index;
        command.Entity = player;
        command.Value = value;
        command.ActionType = sim::QActionType::GetItem;
        command.IsSuccess = success;
        Command(slot, command);
    }
};

}  // namespace simtest
