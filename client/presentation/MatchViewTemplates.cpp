/*
 * Supplies three builder functions and registers each under its resource path, to fill the root
 * object it is handed with components and child boxes. The updater's builder loads the agent and
 * room templates by path, so both must be registered before it runs. Wall and pillar boxes are
 * made at the room's own origin and handed over through the fields of RoomInfoObject and
 * RoomWallInfo.
 */
#include "client/presentation/MatchViewTemplates.h"

#include "client/presentation/RoomInfoObject.h"
#include "client/presentation/RunPlayer.h"
#include "platform/engine/Collider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Shader.h"
#include "simulation/Agent.h"

namespace client {

namespace {

using engine::Vector3;
constexpr float kSide = MatchViewTemplates::kRoomSide;

// Each call makes its own material, named after the object, so recolouring one box leaves the
// others as they are.
engine::GameObject* Box(const std::string& name, engine::Transform* parent, Vector3 at, Vector3 size,
                        engine::Color color, bool isWall) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->GetTransform()->SetParent(parent, false);
    go->GetTransform()->SetLocalPosition(at);
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->mesh.type = engine::PrimitiveType::Box;
    renderer->mesh.size = size;
    auto material = std::make_shared<engine::Material>(engine::Shader::Find("Lit"), name);
    material->color(color);
    renderer->sharedMaterial(std::move(material));
    if (isWall) {
        go->SetLayer(engine::Layers::NameToLayer("Wall"));
        // The collider takes the same size as the mesh, so what blocks matches what is drawn.
        go->AddComponent<engine::BoxCollider>()->size = size;
    }
    return go;
}

engine::Ref<RoomWallInfo> Wall(engine::Transform* room, const std::string& name, sim::QMoveRoomType type,
                               Vector3 size) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->GetTransform()->SetParent(room, false);
    auto* info = go->AddComponent<RoomWallInfo>();
    info->m_WallType = type;
    // The centre is raised by 1, half the height of 2 that BuildRoom passes, so a wall stands from
    // 0 to 2 above its parent. Both variants share that place and size.
    info->m_objLongWall =
        Box(name + "_Long", go->GetTransform(), {0, 1, 0}, size, MatchViewTemplates::kWallColor, true);
    info->m_objDoorLongWall =
        Box(name + "_Door", go->GetTransform(), {0, 1, 0}, size, MatchViewTemplates::kWallColor, true);
    return engine::Ref<RoomWallInfo>(info);
}

void BuildRoom(engine::GameObject& root) {
    auto* room = root.AddComponent<RoomInfoObject>();
    engine::Transform* tr = root.GetTransform();
    // At 0.1 thick and centred at -0.05, the floor has its top face at height 0, where the walls
    // begin.
    room->m_objBottom =
        Box("Floor", tr, {0, -0.05f, 0}, {kSide, 0.1f, kSide}, MatchViewTemplates::kFloorColor, false);
    // Left and right walls are 0.4 thick in x and run the room's side along z; up and down swap
    // the two.
    room->m_RoomWallInfoLeft = Wall(tr, "Left", sim::QMoveRoomType::Left, {0.4f, 2, kSide});
    room->m_RoomWallInfoRight = Wall(tr, "Right", sim::QMoveRoomType::Right, {0.4f, 2, kSide});
    room->m_RoomWallInfoUp = Wall(tr, "Up", sim::QMoveRoomType::Up, {kSide, 2, 0.4f});
    room->m_RoomWallInfoDown = Wall(tr, "Down", sim::QMoveRoomType::Down, {kSide, 2, 0.4f});
    // Pillars pass false for isWall, so they get neither the "Wall" layer nor a collider.
    auto pillar = [&](const std::string& name) {
        return engine::Ref<engine::Transform>(
            Box(name, tr, {}, {0.6f, 2.4f, 0.6f}, MatchViewTemplates::kWallColor, false)->GetTransform());
    };
    room->m_trVertex_LeftUp = pillar("LeftUp");
    room->m_trVertex_RightUp = pillar("RightUp");
    room->m_trVertex_LeftDown = pillar("LeftDown");
    room->m_trVertex_RightDown = pillar("RightDown");
}

void BuildAgent(engine::GameObject& root) {
    root.AddComponent<EntityView>();
    root.AddComponent<RunPlayer>();
}

void BuildUpdater(engine::GameObject& root) {
    auto* updater = root.AddComponent<MatchEntityViewUpdater>();
    updater->kinds.push_back(MatchEntityViewUpdater::KindOf<sim::Agent>(
        "Agent", engine::Resources::Load(MatchViewTemplates::AgentPath)));
    // The shared list is copied into this updater, so a later change to the list does not reach an
    // updater already built.
    for (const auto& kind : MatchViewTemplates::otherKinds())
        updater->kinds.push_back(kind);
    updater->kinds.push_back(
        MatchEntityViewUpdater::RoomKind(engine::Resources::Load(MatchViewTemplates::RoomPath)));
}

}  // namespace

void MatchViewTemplates::Register() {
    engine::Resources::Register(AgentPath, BuildAgent);
    engine::Resources::Register(RoomPath, BuildRoom);
    engine::Resources::Register(UpdaterPath, BuildUpdater);
}

}  // namespace client
