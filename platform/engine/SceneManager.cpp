/*
 * Forwards scene registration, loading, unloading and lookup to the current world. It keeps no
 * state of its own, so each call acts on whichever world is current at that moment. Names, modes
 * and scene pointers are passed on unchecked, and what the world returns reaches the caller
 * unchanged.
 */
#include "platform/engine/SceneManager.h"

#include "platform/engine/World.h"

namespace engine {

void SceneManager::Register(std::string name, Builder builder) {
    World::Current().RegisterScene(std::move(name), std::move(builder));
}
bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    return World::Current().LoadScene(name, mode);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    return World::Current().LoadSceneAsync(name, mode);
}
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    return World::Current().UnloadSceneAsync(name);
}
Scene* SceneManager::GetSceneByName(std::string_view name) {
    return World::Current().FindScene(name);
}
Scene* SceneManager::GetActiveScene() {
    return World::Current().ActiveScene();
}
bool SceneManager::SetActiveScene(Scene* scene) {
    return World::Current().SetActiveScene(scene);
}
std::vector<Scene*> SceneManager::LoadedScenes() {
    return World::Current().LoadedScenes();
}

}  // namespace engine
