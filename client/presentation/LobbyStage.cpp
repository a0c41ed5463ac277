/*
 * Create assembles the stage in code: it makes the root, hangs each part under it through Child
 * and stores the ones the stage modes need in the ObjectLobby it returns. Positions are local to
 * the stage, so the whole set moves with the root. The main camera point and the result camera
 * share one pose, computed once by Facing, and the left and right points are derived from that
 * same rotation.
 */
#include "client/presentation/LobbyStage.h"

#include <cmath>
#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Light.h"
#include "platform/engine/Renderer.h"

namespace client {

namespace {

using engine::Vector3;

constexpr float kDegrees = 57.29578f;

engine::GameObject* Child(engine::GameObject& parent, const char* name, Vector3 local = {}) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->GetTransform()->SetParent(parent.GetTransform(), false);
    go->GetTransform()->SetLocalPosition(local);
    return go;
}

// The rotation that turns the forward axis from `from` towards `to` with no roll.
engine::Quaternion Facing(Vector3 from, Vector3 to) {
    // Pitch is negated because a positive turn about x tips the forward axis down. From kCameraPos
    // to the look point, d is (6.3, -0.9, -6.2) and flat about 8.84, which gives a pitch of about
    // 5.8 degrees down and a yaw of about 134.5.
    const Vector3 d = to - from;
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    return engine::Quaternion::Euler({-std::atan2(d.y, flat) * kDegrees, std::atan2(d.x, d.z) * kDegrees, 0});
}

}  // namespace

ObjectLobby* LobbyStage::Create(engine::Transform* parent) {
    engine::GameObject* stage = engine::GameObject::Create("ObjectLobby");
    stage->SetActive(false);
    if (parent) stage->GetTransform()->SetParent(parent, false);
    stage->GetTransform()->SetLocalPosition(kPosition);
    auto* lobby = stage->AddComponent<ObjectLobby>();

    engine::GameObject* anchor = Child(*stage, "PlayerPos");
    anchor->GetTransform()->SetLocalRotation(engine::Quaternion::Euler({0, kAnchorYaw, 0}));
    lobby->m_trPlayerPos = anchor->GetTransform();

    // Centred 0.1 below the anchor, half the disc's 0.2 height, so its top is level with the
    // models' feet.
    engine::GameObject* platform = Child(*stage, "Platform", {0, -0.1f, 0});
    auto* disc = platform->AddComponent<engine::MeshRenderer>();
    disc->mesh.type = engine::PrimitiveType::Cylinder;
    disc->mesh.size = {3.2f, 0.2f, 3.2f};
    auto material = std::make_shared<engine::Material>(engine::Shader::Find("Lit"), "LobbyPlatform");
    material->color(kPlatform);
    disc->sharedMaterial(std::move(material));

    lobby->m_objLobby = Child(*stage, "Lobby");
    lobby->m_objInGameReadyBG = Child(*stage, "InGameReadyBG");

    const Vector3 look{0, kLookHeight, 0};
    const engine::Quaternion facing = Facing(kCameraPos, look);
    engine::GameObject* mainPoint = Child(*stage, "MainLobbyCameraPos", kCameraPos);
    mainPoint->GetTransform()->SetLocalRotation(facing);
    lobby->m_trMainLobbyCameraPos = mainPoint->GetTransform();
    // Either side of the anchor, across the camera's view.
    const Vector3 across = facing * Vector3::Right() * 2.0f;
    // With no roll, across is horizontal, so both points keep the look height of 1.1 and lie 2
    // units either side of it, at about (1.4, 1.1, 1.4) and (-1.4, 1.1, -1.4).
    lobby->m_Left = Child(*stage, "Left", look - across)->GetTransform();
    lobby->m_Right = Child(*stage, "Right", look + across)->GetTransform();

    engine::GameObject* light = Child(*stage, "StageLight");
    light->GetTransform()->SetLocalRotation(engine::Quaternion::Euler({50, 30, 0}));
    light->AddComponent<engine::Light>()->intensity = 1.1f;

    engine::GameObject* resultCamera = Child(*stage, "ResultCamera", kCameraPos);
    resultCamera->GetTransform()->SetLocalRotation(facing);
    auto* camera = resultCamera->AddComponent<engine::Camera>();
    camera->fieldOfView = kCameraFOV;
    camera->farClipPlane = kCameraFar;
    camera->depth = kCameraDepth;
    camera->clearFlags = engine::Camera::ClearFlags::SolidColor;
    camera->backgroundColor = kBackground;
    // Objects on other layers are not drawn by this camera, so a model placed on the stage must
    // use one of these three.
    camera->cullingMask = engine::Layers::GetMask({"Default", "Player", "TargetPlayer"});
    lobby->m_objResultCamera = resultCamera;
    return lobby;
}

}  // namespace client
