#pragma once
// What the HUD draws over in the draw tests: a room's far wall filling the match camera's picture,
// the match camera seeing everything but the UI layer.

#include <memory>

#include "platform/engine/Camera.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Shader.h"

namespace hud_draw {

inline void AddMatchBackdrop(engine::Color wallColour, engine::Color skyColour) {
    engine::GameObject* wall = engine::GameObject::Create("RoomWall");
    auto* r = wall->AddComponent<engine::MeshRenderer>();
    r->mesh.type = engine::PrimitiveType::Box;
    r->mesh.size = {200, 200, 1};
    wall->GetTransform()->SetPosition({0, 0, 20});
    auto m = std::make_shared<engine::Material>(engine::Shader::Find("Unlit"), "RoomWall");
    m->SetColor("_Color", wallColour);
    r->sharedMaterial(m);
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->GetTransform()->SetPosition({0, 0, -5});
    auto* mainCamera = cam->AddComponent<engine::Camera>();
    mainCamera->backgroundColor = skyColour;
    mainCamera->cullingMask &= ~(1 << engine::Layers::NameToLayer("UI"));
}

}  // namespace hud_draw
