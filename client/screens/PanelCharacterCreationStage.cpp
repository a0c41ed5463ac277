/*
 * Keeps at most one engine object as the creation model and returns the stage itself as that
 * model's interface, so a model call acts on whatever object exists at that moment. Asking for the
 * model creates it if needed; turning or clearing a missing one does nothing.
 */
#include "client/screens/PanelCharacterCreationStage.h"

#include "client/foundation/ClientSlots.h"

namespace client {
void BareCreationStage::SetTargetPlayerLobby(std::int64_t pid,
                                             const std::optional<std::vector<std::int32_t>>& parts) {
    GetLobbyTargetPlayerModel(pid, parts);
}

ICreationModel* BareCreationStage::GetLobbyTargetPlayerModel(
    std::int64_t, const std::optional<std::vector<std::int32_t>>& parts) {
    // Parts are recorded only on creation: a later call with other parts gets the existing model
    // and ignores them until ClearLobbyTargetPlayer has run.
    if (!m_model) {
        m_model = engine::GameObject::Create("LobbyTargetPlayer");
        if (parts) loadedShapes.push_back(*parts);
    }
    return this;
}

void BareCreationStage::SetRotationLobbyTargetPlayer(float deltaX) {
    if (engine::GameObject* model = m_model.Get()) {
        engine::Transform* t = model->GetTransform();
        // A delta of +10 pixels adds -5 degrees about y. Multiplying from the left turns the model
        // about its parent's y axis, whatever its current rotation.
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
    return InstalledSource<ICreationStage, BareCreationStage>::Get();
}

void CreationStage::Set(ICreationStage* stage) {
    InstalledSource<ICreationStage, BareCreationStage>::Set(stage);
}

}  // namespace client
