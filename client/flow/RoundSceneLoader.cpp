/*
 * Runs one additive scene load by polling: LoadAsync starts it with activation held, and repeated
 * IsLoadComplete calls release it, wait for it and collect its directional lights. The caller's
 * light list must outlive the load or its clearing. Cleared loads that are unfinished move to a
 * side list, which IsSceneLoading also searches.
 */
#include "client/flow/RoundSceneLoader.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace client {

void RoundSceneLoader::LoadAsync(const std::string& sceneName, LightList& lights, const std::string&) {
    Clear();
    m_assetname = sceneName;
    m_listLight = &lights;
    m_op = engine::SceneManager::LoadSceneAsync(sceneName, engine::LoadSceneMode::Additive);
    if (m_op) m_op->allowSceneActivation = false;
}

bool RoundSceneLoader::IsLoadComplete() {
    if (m_complete) return true;
    if (m_assetname.empty()) return false;
    // A scene that is not registered never loads: the load counts as complete without a scene.
    if (!m_op) return m_complete = true;
    if (!m_op->IsDone()) {
        // Progress stops at 0.9 while activation is held, so waiting for IsDone alone would never
        // end.
        if (m_op->Progress() >= 0.9f) m_op->allowSceneActivation = true;
        return false;
    }
    if (engine::Scene* scene = engine::SceneManager::GetSceneByName(m_assetname); scene && m_listLight)
        for (engine::GameObject* root : scene->GetRootGameObjects())
            for (engine::Light* light : root->GetComponentsInChildren<engine::Light>(true))
                if (light->type == engine::Light::Type::Directional) m_listLight->emplace_back(light);
    m_op.reset();
    return m_complete = true;
}

void RoundSceneLoader::Clear() {
    // Finished loads are dropped at each clearing, which keeps the list from growing.
    std::erase_if(m_released, [](const Released& r) { return r.Op->IsDone(); });
    if (m_op && !m_op->IsDone()) {
        // Activation has to be allowed here, because nobody polls this load any more and it would
        // stay held.
        m_op->allowSceneActivation = true;
        m_released.push_back({m_assetname, m_op});
    }
    m_op.reset();
    m_assetname.clear();
    m_listLight = nullptr;
    m_complete = false;
}

bool RoundSceneLoader::IsSceneLoading(const std::string& sceneName) const {
    if (m_op && !m_op->IsDone() && m_assetname == sceneName) return true;
    return std::any_of(m_released.begin(), m_released.end(),
                       [&](const Released& r) { return r.Name == sceneName && !r.Op->IsDone(); });
}

float RoundSceneLoader::GetProgress() const {
    if (m_complete) return 1;
    return m_op ? m_op->Progress() : 0;
}

}  // namespace client
