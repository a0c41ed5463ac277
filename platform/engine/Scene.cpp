/*
 * Lists a scene's root objects, leaving out those no longer alive, so RootCount() may be larger.
 */
#include "platform/engine/Scene.h"

#include "platform/engine/GameObject.h"

namespace engine {

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (GameObject* go : m_roots)
        if (go->IsAlive()) out.push_back(go);
    return out;
}

}  // namespace engine
