#pragma once
// The engine itself: it owns every scene object, runs the frame loop and keeps the per-run state
// (time, input, random, resources, scenes, log, device). One world is current at a time; the
// static engine calls (Time, Input, SceneManager, ...) reach it.
//
// One frame, Step(dt):
//   1. time and input advance; scene loads and unloads due this frame complete;
//   2. Start of every live behaviour that has not started;
//   3. Update;
//   4. routines whose wait is over (next frame, seconds, wait-while), then due named calls;
//   5. animation: animators (with their state callbacks and clip events), legacy clip players,
//      particle systems and audio sources (EvaluatedBehaviour);
//   6. LateUpdate;
//   7. drawing, by the frame renderer when one is set;
//   8. routines waiting for the end of the frame;
//   9. objects destroyed with Destroy go, and destroyed objects are freed.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/AndroidBridge.h"
#include "platform/engine/Application.h"
#include "platform/engine/AudioBackend.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/LightmapSettings.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

namespace engine {

class Clock;

class World {
public:
    enum class Phase { Idle, Start, Update, Routines, Animate, LateUpdate, Render, EndOfFrame, Reclaim };

    explicit World(const Clock& clock);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();
    // Makes `world` (or none) the one the static engine calls reach between frames, for a process
    // that steps several worlds in turn.
    static void MakeCurrent(World* world) noexcept { s_current = world; }

    // Runs one frame whose real length is `unscaledDeltaTime` seconds.
    void Step(float unscaledDeltaTime);
    Phase CurrentPhase() const { return m_phase; }
    // Draws the frame after LateUpdate (a drawing backend sets it; null draws nothing).
    void SetFrameRenderer(std::function<void()> renderer) { m_frameRenderer = std::move(renderer); }
    // The application gains or loses focus, or is paused or resumed: every live behaviour is told.
    void SetApplicationFocus(bool hasFocus);
    void SetApplicationPause(bool paused);

    GameObject* CreateGameObject(std::string name);
    // A copy of the template: its root is named after it with "(Clone)" and placed under `parent`
    // with the local values the template gave it. The creation callbacks run once the whole copy
    // is built, and only when it is active: with `active` false the copy stays inactive and its
    // callbacks wait for its first activation.
    GameObject* Instantiate(const std::shared_ptr<const Template>& original, Transform* parent = nullptr,
                            bool active = true);
    // A copy of a live scene object with its children and their components (those that give a
    // Clone), named after it with "(Clone)". It is built whole first, like a template copy, and
    // wakes when it is active. Under `parent` it keeps the original's local values; without one it
    // sits at the top of the active scene at the original's world position and rotation. Cloning a
    // component clones its object and gives the copy's component in the same place; null for a
    // destroyed original.
    Object* Clone(const Object& original, Transform* parent = nullptr);
    void Destroy(Object* object);
    void DestroyImmediate(Object* object);
    void DontDestroyOnLoad(Object* object);

    // The first T on an object active in the hierarchy, in the loaded scenes in load order (root
    // order, depth first), then in the survival scene.
    template <class T>
    T* FindObjectOfType() const {
        for (Scene* scene : AllScenes())
            for (GameObject* root : scene->m_roots)
                if (T* t = root->GetComponentInChildren<T>(false)) return t;
        return nullptr;
    }

    // Every T on objects active in the hierarchy, in the same order as FindObjectOfType.
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (Scene* scene : AllScenes())
            for (GameObject* root : scene->m_roots)
                for (T* t : root->GetComponentsInChildren<T>(false))
                    out.push_back(t);
        return out;
    }

    // Scenes (see SceneManager).
    void RegisterScene(std::string name, SceneManager::Builder builder);
    bool LoadScene(std::string_view name, LoadSceneMode mode);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
    Scene* FindScene(std::string_view name) const;
    Scene* ActiveScene() const { return m_active; }
    bool SetActiveScene(Scene* scene);
    std::vector<Scene*> LoadedScenes() const;
    Scene& SurvivalScene() { return *m_survival; }

    // Routines and named calls of behaviours.
    RoutineId StartRoutine(Behaviour& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutines(const Behaviour& owner);
    bool IsRoutineRunning(RoutineId id) const;
    std::size_t RunningRoutineCount() const;
    void AddInvoke(Behaviour& owner, std::string name, float delay, std::function<void()> call);
    void CancelInvokes(const Behaviour& owner, std::optional<std::string_view> name);
    bool IsInvoking(const Behaviour& owner, std::string_view name) const;

    Time& GetTime() { return m_time; }
    Input& GetInput() { return m_input; }
    Random& GetRandom() { return m_random; }
    Resources& GetResources() { return m_resources; }
    Application& GetApplication() { return m_application; }
    Log& GetLog() { return m_log; }
    AndroidBridge& GetAndroid() { return m_android; }
    AudioSystem& GetAudio() { return m_audio; }
    LightmapsMode& GetLightmapsMode() { return m_lightmapsMode; }

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;

    struct RoutineRecord;
    struct InvokeRecord;
    struct SceneOp;

    // Activation plumbing.
    void OnAttached(Component& component);
    void OnActiveChanged(GameObject& go, bool nowActive);
    void OnEnabledChanged(Behaviour& b);
    void ActivateSubtree(GameObject& go);
    void DeactivateSubtree(GameObject& go);
    void EnableBehaviour(Behaviour& b);
    void FinishBuild(Scene* scene = nullptr);
    bool IsBuilding(const GameObject& go) const;

    GameObject* CloneSubtree(const GameObject& original, std::string name, const Component* wanted,
                             Component*& found);
    void DestroyObjectNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void Bury(GameObject& go);
    void UnloadNow(Scene& scene);
    void RemoveRoot(GameObject& go);
    static void SetSceneOfSubtree(GameObject& go, Scene* scene);

    void RunBehaviours(Phase phase);
    void RunRoutines(bool endOfFrame);
    void RunInvokes();
    void Resume(RoutineRecord& record);
    void CompactRoutines();
    void ProcessSceneOps();
    void Reclaim();
    std::vector<Scene*> AllScenes() const;

    static World* s_current;
    World* m_previous;

    Time m_time;
    Input m_input;
    Random m_random;
    Resources m_resources;
    Application m_application;
    Log m_log;
    AndroidBridge m_android;
    AudioSystem m_audio;
    LightmapsMode m_lightmapsMode = LightmapsMode::NonDirectional;
    Phase m_phase = Phase::Idle;
    std::function<void()> m_frameRenderer;
    bool m_shuttingDown = false;

    std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> m_objects;
    std::vector<std::unique_ptr<GameObject>> m_deadObjects;
    std::vector<std::unique_ptr<Component>> m_deadComponents;
    std::vector<Behaviour*> m_behaviours;  // creation order; null where one was destroyed
    std::vector<Ref<Object>> m_pendingDestroy;

    std::vector<std::unique_ptr<Scene>> m_scenes;
    std::vector<std::unique_ptr<Scene>> m_deadScenes;
    std::unique_ptr<Scene> m_survival;
    Scene* m_active = nullptr;
    Scene* m_buildScene = nullptr;
    std::map<std::string, SceneManager::Builder, std::less<>> m_sceneBuilders;
    std::vector<SceneOp> m_sceneOps;

    int m_buildDepth = 0;
    std::vector<Ref<GameObject>> m_built;  // objects made during the current build

    std::vector<std::unique_ptr<RoutineRecord>> m_routines;
    RoutineId m_nextRoutineId = 1;
    std::vector<InvokeRecord> m_invokes;
};

}  // namespace engine
