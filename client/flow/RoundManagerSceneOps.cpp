// The round scene's show, hide and reuse operations, and the result stage's.

#include "client/flow/RoundManager.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/GameObject.h"

namespace client {

// The first argument has no effect, and a false second one leaves the active scene as it is.
void RoundManager::SetActiveRound(bool, bool isActiveScene) {
    if (isActiveScene) SetActiveScene(true);
}

void RoundManager::SetVisibleBaseRound(bool isVisible) {
    if (BaseRound* round = m_CurrRound.Get()) round->GetGameObject()->SetActive(isVisible);
}

void RoundManager::CreateRecycleScene() {
    SetVisibleBaseRound(true);
    CreateQuantumEntityViewUpdater();
}

// Does nothing until a scene with recorded roots and a volume hook are there. Roots destroyed
// since the load are skipped.
void RoundManager::SetEffectVolume() {
    if (!m_AddScene || m_dicRootObjects.empty() || !hooks().EffectVolume) return;
    const float volume = hooks().EffectVolume();
    for (const auto& [root, active] : m_dicRootObjects)
        if (engine::GameObject* go = root.Get())
            for (engine::AudioSource* source : go->GetComponentsInChildren<engine::AudioSource>(true))
                source->volume(volume);
}

// The recorded states are only read, so hiding and showing can be repeated. With roots recorded as
// on and off, showing turns on the first and keeps the second off.
void RoundManager::SetVisbleRoundObject(bool isVisible) {
    m_isVisibleRoundObject = isVisible;
    for (const auto& [root, active] : m_dicRootObjects)
        if (engine::GameObject* go = root.Get()) go->SetActive(isVisible && active);
}

// The reference holds the stage as a plain component, so the interface is reached by a cast; a
// missing component gives null.
IRoundResultStage* RoundManager::RoundResult() const {
    return dynamic_cast<IRoundResultStage*>(m_RoundResult.Get());
}

engine::Behaviour* RoundManager::GetResultCell(int index) const {
    const IRoundResultStage* stage = RoundResult();
    return stage ? stage->GetResultCell(index) : nullptr;
}

engine::Transform* RoundManager::GetRoundResultCamPos(bool isMobile, float& fov, engine::Vector3& left,
                                                      engine::Vector3& right) const {
    if (const IRoundResultStage* stage = RoundResult())
        return stage->GetRoundResultCamPos(isMobile, fov, left, right);
    // The outputs are written on this path too, so a caller that ignores the null result still
    // reads defined values.
    fov = 0;
    left = engine::Vector3{};
    right = engine::Vector3{};
    return nullptr;
}

void RoundManager::UpdateUIDrawcallObjs(const std::string&, bool isUpdateDrawCall) {
    m_isUpdateUIDrawCall = isUpdateDrawCall;
}

}  // namespace client
