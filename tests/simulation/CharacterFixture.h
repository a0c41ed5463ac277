#pragma once
// A small match for the character tests: a run of the simulation, its first frame, characters made
// as spawning makes them, and a physics world of static colliders (a floor, water, an out-of-range
// volume) in which the framework's sphere character controller moves them.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/lockstep/CharacterController3D.h"
#include "platform/lockstep/PhysicsScene3D.h"
#include "simulation/Agent.h"
#include "simulation/CharacterLinks.h"
#include "simulation/Events.h"
#include "simulation/Frame.h"
#include "simulation/GamePlay.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/PlayerMove.h"
#include "simulation/RuntimePlayer.h"
#include "simulation/SimulationRun.h"

namespace simtest {

using lockstep::FP;
using lockstep::FPVector2;
using lockstep::FPVector3;
using sim::EntityRef;

inline constexpr int64_t kSettingsId = 1001;
inline constexpr int64_t kDefaultConfigId = 2001;
inline constexpr int64_t kDoubleJumpConfigId = 2002;

// Characters' physics components kept beside the frame, moved in a scene of static colliders.
class TestPhysics final : public sim::links::ICharacterPhysics {
public:
    struct Parts {
        lockstep::CharacterController3D Controller;
        lockstep::PhysicsBody3D Body;
        lockstep::PhysicsCollider3D Collider;
        bool HasController = true, HasBody = true, HasCollider = true;
    };

    TestPhysics() {
        m_Default.Id.Id = kDefaultConfigId;
        m_DoubleJump.Id.Id = kDoubleJumpConfigId;
        m_DoubleJump.Offset = FPVector3{FP::Zero, FP::FromRaw(40632), FP::Zero};
        m_DoubleJump.Radius = FP::FromRaw(40632);
        m_DoubleJump.MaxSpeed = FP::FromInt(4);
    }

    void AddStatic(lockstep::Shape3D shape, FPVector3 position, int32_t layer, bool trigger) {
        lockstep::StaticCollider3D collider;
        collider.Shape = shape;
        collider.Position = position;
        collider.Layer = layer;
        collider.IsTrigger = trigger;
        m_Statics.push_back(collider);
        m_Scene.SetStatics(m_Statics);
    }
    // A floor whose top is at y = 0, 40 wide.
    void AddFloor() {
        AddStatic(lockstep::Shape3D::CreateBox(FPVector3{FP::FromInt(20), FP::_1, FP::FromInt(20)}),
                  FPVector3{FP::Zero, -FP::_1, FP::Zero}, 0, false);
    }

    Parts& Add(EntityRef e) {
        Parts& parts = m_Parts[e.Index];
        parts.Controller.Init(m_Default);
        parts.Body.Status = lockstep::PhysicsBodyStatus::Active;
        parts.Collider.Shape = lockstep::Shape3D::CreateSphere(FP::FromRaw(61014));
        return parts;
    }
    Parts* Find(EntityRef e) {
        auto it = m_Parts.find(e.Index);
        return it == m_Parts.end() ? nullptr : &it->second;
    }
    const lockstep::CharacterController3DConfig& Config(int64_t id) const {
        return id == kDoubleJumpConfigId ? m_DoubleJump : m_Default;
    }

    lockstep::CharacterController3D* Controller(sim::Frame&, EntityRef e) override {
        Parts* p = Find(e);
        return p && p->HasController ? &p->Controller : nullptr;
    }
    lockstep::PhysicsBody3D* Body(sim::Frame&, EntityRef e) override {
        Parts* p = Find(e);
        return p && p->HasBody ? &p->Body : nullptr;
    }
    lockstep::PhysicsCollider3D* Collider(sim::Frame&, EntityRef e) override {
        Parts* p = Find(e);
        return p && p->HasCollider ? &p->Collider : nullptr;
    }
    void Move(sim::Frame& f, EntityRef e, FPVector3 direction) override {
        lockstep::CharacterController3D* controller = Controller(f, e);
        sim::Transform3D* transform = f.TryGet<sim::Transform3D>(e);
        if (!controller || !transform) return;
        controller->Move(m_Scene, e, Config(controller->Config.Id), transform->Position, direction,
                         f.DeltaTime(), nullptr);
    }
    void Jump(sim::Frame& f, EntityRef e, std::optional<FP> impulse) override {
        if (auto* controller = Controller(f, e))
            controller->Jump(Config(controller->Config.Id), true, impulse);
    }
    void SetConfig(sim::Frame& f, EntityRef e, sim::AssetId config) override {
        if (auto* controller = Controller(f, e)) controller->SetConfig(Config(config.Id));
    }
    void Remove(sim::Frame&, EntityRef e, int component) override {
        Parts* p = Find(e);
        if (!p) return;
        (component == 0 ? p->HasCollider : component == 1 ? p->HasBody : p->HasController) = false;
    }
    void RaycastAll(sim::Frame&, FPVector3 origin, FPVector3 direction, FP length, int32_t layerMask,
                    std::vector<lockstep::Hit3D>& hits) override {
        m_Scene.RaycastAll(origin, direction, length, layerMask, lockstep::HitAll, hits);
    }
    void OverlapShape(sim::Frame&, const lockstep::Shape3D& shape, FPVector3 position,
                      lockstep::FPQuaternion rotation, int32_t layerMask,
                      std::vector<lockstep::Hit3D>& hits) override {
        m_Scene.OverlapShape(shape, position, rotation, layerMask, lockstep::HitAll, hits);
    }

private:
    lockstep::CharacterController3DConfig m_Default;
    lockstep::CharacterController3DConfig m_DoubleJump;
    std::vector<lockstep::StaticCollider3D> m_Statics;
    lockstep::PhysicsScene3D m_Scene;
    std::map<int32_t, Parts> m_Parts;
};

inline sim::RuntimeConfig TestConfig(int32_t seed = 7) {
    sim::RuntimeConfig config;
    config.Seed = seed;
    config.Map.Id = 500;
    config.GamePlaySettings.Id = kSettingsId;
    return config;
}

class CharacterMatch {
public:
    explicit CharacterMatch(uint8_t roundPlayerCount = 4, bool withPhysics = true, int32_t seed = 7)
        : run(TestConfig(seed), sim::SessionConfig{16, 60}), m_WithPhysics(withPhysics) {
        auto settings = std::make_shared<sim::GamePlaySettings>();
        settings->Id = kSettingsId;
        settings->RoundPlayerCount = roundPlayerCount;
        settings->DefaultConfig.Id = kDefaultConfigId;
        settings->DoubleJumpConfig.Id = kDoubleJumpConfigId;
        run.Context().Assets.Add(std::shared_ptr<const sim::GamePlaySettings>(settings));
        for (int64_t id : {kDefaultConfigId, kDoubleJumpConfigId}) {
            const lockstep::CharacterController3DConfig& source = physics.Config(id);
            auto config = std::make_shared<sim::CharacterController3DConfig>();
            config->Id = id;
            config->Offset = source.Offset;
            config->Radius = source.Radius;
            config->MaxSpeed = source.MaxSpeed;
            run.Context().Assets.Add(std::shared_ptr<const sim::CharacterController3DConfig>(config));
        }
        if (withPhysics) {
            physics.AddFloor();
            sim::links::SetCharacterPhysics(&physics);
        }
        frame = run.StartFrame();
        run.Context().EventList.clear();
    }
    ~CharacterMatch() { sim::links::SetCharacterPhysics(nullptr); }
    CharacterMatch(const CharacterMatch&) = delete;
    CharacterMatch& operator=(const CharacterMatch&) = delete;

    sim::Frame& f() { return *frame; }

    // A character as spawning makes it: transform, agent and movement at the position.
    EntityRef Spawn(int64_t pid, int32_t hp = 100, uint8_t room = 1, int32_t slot = 0,
                    sim::QAgentType type = sim::QAgentType::Player, FPVector3 position = FPVector3{}) {
        EntityRef e = frame->Create();
        frame->Add<sim::Transform3D>(e, sim::Transform3D{position, lockstep::FPQuaternion::Identity});
        if (m_WithPhysics) physics.Add(e);
        frame->Add<sim::Agent>(e);
        frame->Add<sim::PlayerMove>(e);
        sim::RuntimePlayer data;
        data.PID = pid;
        data.HP = hp;
        data.StartRoomID = room;
        frame->TryGet<sim::PlayerMove>(e)->Initialize(*frame, sim::PlayerSlot{slot}, e);
        frame->TryGet<sim::Agent>(e)->Initialize(*frame, e, EntityRef{}, data, type, FP::_5, 0);
        frame->TryGet<sim::PlayerMove>(e)->RespawnInit(*frame, e, position, lockstep::FPQuaternion::Identity,
                                                       true);
        return e;
    }

    sim::Agent& AgentOf(EntityRef e) { return *frame->TryGet<sim::Agent>(e); }
    sim::PlayerMove& MoveOf(EntityRef e) { return *frame->TryGet<sim::PlayerMove>(e); }
    FPVector3 PositionOf(EntityRef e) { return frame->TryGet<sim::Transform3D>(e)->Position; }

    void SetState(sim::QGameplayState state) { frame->Global->GamePlayState = state; }

    // One tick with the given inputs of the slots.
    void Tick(const std::map<int32_t, sim::Input>& inputs = {}) {
        sim::TickInput tick;
        for (const auto& [slot, input] : inputs)
            tick.Inputs[static_cast<size_t>(slot)] = input;
        run.Simulate(*frame, tick);
    }

    template <class E>
    std::vector<const E*> Events() {
        std::vector<const E*> found;
        for (const auto& event : run.Context().EventList)
            if (const E* e = dynamic_cast<const E*>(event.get())) found.push_back(e);
        return found;
    }
    void ClearEvents() { run.Context().EventList.clear(); }

    TestPhysics physics;
    sim::SimulationRun run;
    std::unique_ptr<sim::Frame> frame;

private:
    bool m_WithPhysics;
};

// An input that runs along the direction (world X, Z) with the given buttons.
inline sim::Input MakeInput(FPVector2 direction = {}, bool jump = false, bool attack = false) {
    sim::Input input;
    input.Direction3D(direction);
    input.Jump(jump);
    input.Attack(attack);
    input.CamDirection(FPVector3{FP::Zero, FP::Zero, FP::_1});
    return input;
}

}  // namespace simtest
