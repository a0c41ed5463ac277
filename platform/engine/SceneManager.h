#pragma once
// Scenes by name: each scene is a builder registered in code, loaded alone or additively, at once or
// over the next frames, and unloaded by name. Objects moved to the survival scene outlive loads.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

enum class LoadSceneMode { Single, Additive };

// A load or unload that completes in a later frame.
class AsyncOperation {
public:
    bool IsDone() const { return m_done; }
    float Progress() const { return m_progress; }
    // A load completes (and its scene appears) only while this is true; until then it holds at 0.9.
    bool allowSceneActivation = true;
    std::function<void()> completed;

private:
    friend class World;
    bool m_done = false;
    float m_progress = 0;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene& scene)>;
    static constexpr std::string_view kSurvivalSceneName = "DontDestroyOnLoad";

    static void Register(std::string name, Builder builder);
    // Builds the scene now. Single mode first unloads every loaded scene (not the survival scene).
    // Returns false when no scene of that name is registered.
    static bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    // Destroys the scene's objects in the next frame; null when no loaded scene has that name.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
    // The first loaded scene of that name (the survival scene included), or null.
    static Scene* GetSceneByName(std::string_view name);
    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);
    // The loaded scenes in load order, without the survival scene.
    static std::vector<Scene*> LoadedScenes();
};

}  // namespace engine
