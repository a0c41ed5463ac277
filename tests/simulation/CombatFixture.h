#pragma once
// A small arena for the combat rules: a verified frame of a run with rooms, characters and balls set
// up directly as components, and the events the rules raise.

#include <vector>

#include "MatchFixture.h"
#include "platform/lockstep/ComponentPrototype.h"
#include "platform/lockstep/EntityPrototype.h"
#include "platform/lockstep/PhysicsCollider3D.h"
#include "simulation/Agent.h"
#include "simulation/Ball.h"
#include "simulation/BallSpawnPoint.h"
#include "simulation/DynamicCreateObject.h"
#include "simulation/PlayerMove.h"
#include "simulation/RoomCheck.h"
#include "simulation/RoomInfo.h"
#include "simulation/RoomRegistry.h"

namespace simtest {

using sim::EntityRef;
using sim::FP;
using sim::FPVector3;
using sim::Transform3D;

// The ball prototype of the tests: a transform, a ball and a trigger sphere.
class BallParts final : public lockstep::ComponentPrototype {
public:
    std::string_view ComponentName() const noexcept override { return "Ball"; }
    bool AddToEntity(lockstep::Frame& frame, EntityRef e,
                     const lockstep::MaterializeContext&) const override {
        frame.Add<Transform3D>(e);
        lockstep::PhysicsCollider3D collider{};
        collider.SetShape(lockstep::Shape3D::CreateSphere(FP::_0_5));
        collider.IsTrigger = true;
        frame.Add<lockstep::PhysicsCollider3D>(e, collider);
        return frame.Add<sim::Ball>(e);
    }
};

class Arena {
public:
    static constexpr int64_t kObjectsId = 800;
    static constexpr int64_t kBallPrototypeId = 801;

    Arena() : f(*match.frame) {
        f.SetVerified(true);
        if (f.Global->DicRoomBallPtr.IsNone()) sim::RoomCheck::Initialize(f);
        Rules().IsBallSpawnOnDeath = true;
        Events();
    }

    sim::CommonDefine& Rules() { return f.Run().Common; }

    // Lists the rooms' agents and active balls again, as every tick of the playing states does.
    void Rebuild() {
        sim::RoomCheck::ClearRoomCheck(f);
        sim::RoomCheck::UpdateRoomCheck(f);
    }

    // Lets the room manager create balls from the test prototype.
    void UseBallPrototype() {
        auto prototype = std::make_shared<lockstep::EntityPrototype>();
        prototype->Id.Id = kBallPrototypeId;
        prototype->Components.push_back(std::make_shared<BallParts>());
        match.context->Assets().Add<lockstep::EntityPrototype>(kBallPrototypeId, prototype);
        auto objects = std::make_shared<sim::DynamicCreateObject>();
        objects->Id = kObjectsId;
        objects->BallPrototype.Id = kBallPrototypeId;
        match.context->Assets().Add<sim::DynamicCreateObject>(kObjectsId, objects);
        f.Run().Config.DynamicCreateObjectRef.Id = kObjectsId;
    }

    // A static-like floor: a box collider whose top is at the given height.
    EntityRef Floor(FP top) {
        const EntityRef e = f.Create();
        f.Add<Transform3D>(e, Transform3D{{FP::Zero, top - FP::_1, FP::Zero}, {}});
        lockstep::PhysicsCollider3D collider{};
        collider.SetShape(lockstep::Shape3D::CreateBox({FP::FromInt(50), FP::_1, FP::FromInt(50)}));
        f.Add<lockstep::PhysicsCollider3D>(e, collider);
        return e;
    }

    EntityRef Room(uint8_t id, FPVector3 position) {
        const EntityRef e = f.Create();
        sim::RoomInfo room{};
        room.RoomID = id;
        room.CurrPosition = position;
        f.Add<sim::RoomInfo>(e, room);
        f.Add<Transform3D>(e, Transform3D{position, {}});
        sim::RoomRegistry& registry = sim::RoomCheck::Registry(f);
        registry.DicRoomInfos[id] = e;
        if (id > registry.RoomMax) registry.RoomMax = id;
        return e;
    }

    EntityRef BallSpawn(uint8_t room, FPVector3 position) {
        const EntityRef e = f.Create();
        sim::BallSpawnPoint point{};
        point.RoomID = room;
        f.Add<sim::BallSpawnPoint>(e, point);
        f.Add<Transform3D>(e, Transform3D{position, {}});
        sim::RoomCheck::Registry(f).DicRoomBallSpawnPoint[room] = e;
        return e;
    }

    EntityRef Character(uint8_t room, FPVector3 position, sim::QAgentType type = sim::QAgentType::Player) {
        const EntityRef e = f.Create();
        sim::Agent agent{};
        agent.RoomID = room;
        agent.AgentState = sim::QAgentState::Alive;
        agent.AgentType = type;
        agent.SelfEntity = e;
        agent.HP = FP::FromInt(100);
        agent.MaxHP = agent.HP;
        agent.AttackRange = FP::_2;
        agent.AttackDamage = 15;
        f.Add<sim::Agent>(e, agent);
        sim::PlayerMove move{};
        move.SelfEntity = e;
        move.RoomID = room;
        f.Add<sim::PlayerMove>(e, move);
        f.Add<Transform3D>(e, Transform3D{position, {}});
        sim::RoomCheck::AddRoomAgents(f, room, e);
        return e;
    }

    // A ball made as the room manager makes one, without the prototype.
    EntityRef MakeBall(uint8_t room) {
        const EntityRef e = f.Create();
        BallParts{}.AddToEntity(f, e, lockstep::NoMapContext{});
        BallOf(e).Initialize(f, e, room);
        sim::RoomCheck::AddRoomBall(f, room, e);
        return e;
    }

    sim::Agent& AgentOf(EntityRef e) { return *f.TryGet<sim::Agent>(e); }
    sim::PlayerMove& MoveOf(EntityRef e) { return *f.TryGet<sim::PlayerMove>(e); }
    sim::Ball& BallOf(EntityRef e) { return *f.TryGet<sim::Ball>(e); }
    Transform3D& At(EntityRef e) { return *f.TryGet<Transform3D>(e); }

    // The events raised since the last call; they stay readable until the next call.
    const std::vector<std::unique_ptr<lockstep::EventBase>>& Events() {
        last = match.context->Events().TakeRaised();
        return last;
    }
    template <class E>
    static std::vector<const E*> Of(const std::vector<std::unique_ptr<lockstep::EventBase>>& events) {
        std::vector<const E*> found;
        for (const auto& e : events)
            if (e->ID() == E::ID_VALUE) found.push_back(static_cast<const E*>(e.get()));
        return found;
    }

    Match match;
    sim::Frame& f;
    std::vector<std::unique_ptr<lockstep::EventBase>> last;
};

}  // namespace simtest
