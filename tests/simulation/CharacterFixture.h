/*
 * Extends the match run with physics assets and characters, so movement can be tested without the
 * full game flow. The CharacterMatch constructor fills the settings, makes the context, registers
 * the controller configs and the map, and only then begins the match. A test then spawns
 * characters straight into the frame, steps it with Tick and reads the raised events back through
 * Events. Events pile up in the context shared by all these calls, so a test that wants only those
 * of a certain step calls ClearEvents before it.
 */
#pragma once
// A small match for the character tests: a run set up as every peer sets it up, a map of static
// colliders (a floor with its top at y = 0, and whatever volumes a test adds), characters made as
// spawning makes them, and ticks stepped with the slots' input.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/Map.h"
#include "platform/lockstep/PhysicsBody3D.h"
#include "platform/lockstep/PhysicsCollider3D.h"
#include "platform/lockstep/TickInput.h"
#include "simulation/Agent.h"
#include "simulation/Events.h"
#include "simulation/Frame.h"
#include "simulation/GamePlay.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/PlayerMove.h"
#include "simulation/RuntimePlayer.h"
#include "simulation/SimulationSetup.h"
#include "tests/simulation/MatchFixture.h"

namespace simtest {

using lockstep::FP;
using lockstep::FPVector2;
using lockstep::FPVector3;
using sim::EntityRef;

// The settings refer to the controller configs by these ids and the assets are registered under
// the same ones, so the two places must stay in step.
inline constexpr int64_t kDefaultConfigId = 2001;
inline constexpr int64_t kDoubleJumpConfigId = 2002;
// Layers of the default table.
inline constexpr int32_t kPlayerLayer = 1;
inline constexpr int32_t kOutRangeLayer = 4;
inline constexpr int32_t kWaterLayer = 5;

// `extents` are half sizes measured from the centre: a box at y = -1 with a y extent of 1 reaches
// from -2 to 0. The layer belongs to the collider, while the tag is stored in its shape.
inline lockstep::StaticCollider3D StaticBox(FPVector3 position, FPVector3 extents, int32_t layer,
                                            bool trigger, int16_t tag = 0) {
    lockstep::StaticCollider3D collider;
    collider.Shape =
        lockstep::Shape3D::CreateBox(extents, FPVector3{}, lockstep::FPQuaternion::Identity, tag);
    collider.Position = position;
    collider.Layer = layer;
    collider.IsTrigger = trigger;
    return collider;
}

class CharacterMatch : public MatchRun {
public:
    // `statics` are added to the floor of the map.
    explicit CharacterMatch(uint8_t roundPlayerCount = 4,
                            const std::vector<lockstep::StaticCollider3D>& statics = {}, int32_t seed = 7) {
        auto settings = Settings(roundPlayerCount);
        // The ids are filled in before the context is made from these settings.
        settings->DefaultConfig.Id = kDefaultConfigId;
        settings->DoubleJumpConfig.Id = kDoubleJumpConfigId;
        context = MatchContext(TestConfig(seed), kPlayers, settings);

        // The normal config keeps the defaults of its type apart from the id, so character tests
        // run on the library's own values.
        auto normal = std::make_shared<lockstep::CharacterController3DConfig>();
        normal->Id.Id = kDefaultConfigId;
        sim::SimulationSetup::AddAsset<lockstep::CharacterController3DConfig>(*context, kDefaultConfigId,
                                                                              normal);
        auto doubleJump = std::make_shared<lockstep::CharacterController3DConfig>();
        doubleJump->Id.Id = kDoubleJumpConfigId;
        // Offset and radius are both 40632 raw, about 0.62, so the lowest point of the sphere lies
        // exactly at the character's position. Changing one without the other would sink or lift
        // the character.
        doubleJump->Offset = FPVector3{FP::Zero, FP::FromRaw(40632), FP::Zero};
        doubleJump->Radius = FP::FromRaw(40632);
        doubleJump->MaxSpeed = FP::FromInt(4);
        sim::SimulationSetup::AddAsset<lockstep::CharacterController3DConfig>(*context, kDoubleJumpConfigId,
                                                                              doubleJump);
        // Kept as a plain pointer for Spawn; the registered asset is what keeps the config alive
        // after this constructor ends.
        defaultConfig = normal.get();

        auto map = std::make_shared<lockstep::Map>();
        map->Id.Id = kMapId;
        // Centre at y = -1 and half height 1 put the top at y = 0. The floor spans -20 to 20 in X
        // and Z, and a character beyond that has nothing beneath it.
        map->StaticColliders.push_back(StaticBox(FPVector3{FP::Zero, -FP::_1, FP::Zero},
                                                 FPVector3{FP::FromInt(20), FP::_1, FP::FromInt(20)}, 0,
                                                 false));
        for (const auto& s : statics)
            map->StaticColliders.push_back(s);
        sim::SimulationSetup::AddAsset<lockstep::Map>(*context, kMapId, map);

        // Comes after the assets are registered, since the start of the match may already look up
        // the map and the configs by id.
        Begin();
        // Drops what the start itself raised, so a test's first look at the events shows only its
        // own.
        ClearEvents();
    }

    sim::Frame& f() { return *frame; }

    // A character as spawning makes it: transform, collider, body, controller, agent and movement.
    EntityRef Spawn(int64_t pid, int32_t hp = 100, uint8_t room = 1, int32_t slot = 0,
                    sim::QAgentType type = sim::QAgentType::Player, FPVector3 position = FPVector3{},
                    bool withPhysics = true) {
        EntityRef e = frame->Create();
        lockstep::Transform3D transform;
        transform.Position = position;
        transform.Rotation = lockstep::FPQuaternion::Identity;
        frame->Add<lockstep::Transform3D>(e, transform);
        // Without physics the entity has no collider, body or controller, which lets a test cover
        // agent and movement code for characters lacking them.
        if (withPhysics) {
            lockstep::PhysicsCollider3D collider;
            collider.SetShape(lockstep::Shape3D::CreateSphere(FP::FromRaw(61014), FPVector3{}, 7));
            collider.Layer = kPlayerLayer;
            frame->Add<lockstep::PhysicsCollider3D>(e, collider);
            lockstep::PhysicsBody3D body;
            body.Status = lockstep::PhysicsBodyStatus::Active;
            frame->Add<lockstep::PhysicsBody3D>(e, body);
            lockstep::CharacterController3D controller;
            controller.Init(*defaultConfig);
            frame->Add<lockstep::CharacterController3D>(e, controller);
        }
        // Both components are added empty and initialised in place, because their Initialize calls
        // take the entity and may look up its other components.
        frame->Add<sim::Agent>(e);
        frame->Add<sim::PlayerMove>(e);
        sim::RuntimePlayer data;
        data.PID = pid;
        data.HP = hp;
        data.StartRoomID = room;
        frame->TryGet<sim::PlayerMove>(e)->Initialize(*frame, slot, e);
        frame->TryGet<sim::Agent>(e)->Initialize(*frame, e, EntityRef{}, data, type, FP::_5, 0);
        // Runs last, on an agent and a movement that are already initialised, and gets the same
        // position the transform was given above.
        frame->TryGet<sim::PlayerMove>(e)->RespawnInit(*frame, e, position, lockstep::FPQuaternion::Identity,
                                                       true);
        return e;
    }

    // Dereferences without a check, so the entity must have an Agent; the same holds for MoveOf
    // and PositionOf with their components.
    sim::Agent& AgentOf(EntityRef e) { return *frame->TryGet<sim::Agent>(e); }
    sim::PlayerMove& MoveOf(EntityRef e) { return *frame->TryGet<sim::PlayerMove>(e); }
    // Returns the pointer itself, as ColliderOf does, since a character spawned without physics
    // has no such component.
    lockstep::CharacterController3D* ControllerOf(EntityRef e) {
        return frame->TryGet<lockstep::CharacterController3D>(e);
    }
    lockstep::PhysicsCollider3D* ColliderOf(EntityRef e) {
        return frame->TryGet<lockstep::PhysicsCollider3D>(e);
    }
    FPVector3 PositionOf(EntityRef e) { return frame->TryGet<lockstep::Transform3D>(e)->Position; }

    // Writes the state straight into the globals, so a test need not play through the countdown to
    // reach it.
    void SetState(sim::QGameplayState state) { frame->Global->GamePlayState = state; }

    // One tick with the given inputs of the slots.
    void Tick(const std::map<int32_t, sim::Input>& inputs = {}) {
        // Only the slots named in the map are written here. A slot is used directly as an index
        // into the players, so it must be a valid one.
        for (const auto& [slot, input] : inputs)
            next.Players[static_cast<size_t>(slot)].Input = input.ToWord();
        MatchRun::Tick();
    }

    // Gives pointers to the raised events, not copies, so they should be read before ClearEvents
    // empties the list.
    template <class E>
    std::vector<const E*> Events() const {
        return EventsOf<E>();
    }
    void ClearEvents() { (void)context->Events().TakeRaised(); }

    const lockstep::CharacterController3DConfig* defaultConfig = nullptr;
};

// An input that runs along the direction (world X, Z) with the given buttons.
inline sim::Input MakeInput(FPVector2 direction = {}, bool jump = false, bool attack = false) {
    sim::Input input;
    input.Direction3D(direction);
    input.Jump(jump);
    input.Attack(attack);
    // The camera direction is fixed along +Z, so two inputs differ only in their run direction and
    // buttons.
    input.CamDirection(FPVector3{FP::Zero, FP::Zero, FP::_1});
    return input;
}

}  // namespace simtest
