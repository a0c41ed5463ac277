#include "client/screens/PanelCharacterCreationStage.h"

namespace client {
namespace {

ICreationStage* g_stage = nullptr;

}  // namespace

void BareCreationStage::SetTargetPlayerLobby(std::int64_t pid,
                                             const std::optional<std::vector<std::int32_t>>& parts) {
    GetLobbyTargetPlayerModel(pid, parts);
}

ICreationModel* BareCreationStage::GetLobbyTargetPlayerModel(
    std::int64_t, const std::optional<std::vector<std::int32_t>>& parts) {
    if (!m_model) {
        m_model = engine::GameObject::Create("LobbyTargetPlayer");
        if (parts) loadedShapes.push_back(*parts);
    }
    return this;
}

void BareCreationStage::SetRotationLobbyTargetPlayer(float deltaX) {
    if (engine::GameObject* model = m_model.Get()) {
        engine::Transform* t = model->GetTransform();
        t->SetLocalRotation(engine::Quaternion::Euler({0, -deltaX * kDegreesPerPixel, 0}) *
                            t->LocalRotation());
    }
}

void BareCreationStage::ClearLobbyTargetPlayer() {
    if (engine::GameObject* model = m_model.Get()) engine::Object::Destroy(model);
    m_model = nullptr;
}

void BareCreationStage::SetLobbyPlayerInfo() {
    ++placements;
    if (engine::GameObject* model = m_model.Get())
        model->GetTransform()->SetLocalRotation(engine::Quaternion::Identity());
}

engine::Quaternion BareCreationStage::LocalRotation() const {
    const engine::GameObject* model = m_model.Get();
    return model ? model->GetTransform()->LocalRotation() : engine::Quaternion::Identity();
}

void BareCreationStage::SetLocalRotation(engine::Quaternion rotation) {
    if (engine::GameObject* model = m_model.Get()) model->GetTransform()->SetLocalRotation(rotation);
}

ICreationStage& CreationStage::Get() {
    static BareCreationStage fallback;
    return g_stage ? *g_stage : fallback;
}

void CreationStage::Set(ICreationStage* stage) {
    g_stage = stage;
}

}  // namespace client
