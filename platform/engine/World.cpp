/*
 * Holds the objects, scenes, behaviours, routines and named calls of one engine instance and moves
 * them on a frame at a time through Step. Objects made while a template, clone or scene is being
 * built are flagged and collected, and the outermost FinishBuild wakes them once their hierarchy
 * stands. Destruction runs callbacks and unlinks at once, but the memory goes to dead lists that
 * Reclaim empties at the end of a frame, so pointers taken earlier in the frame still point at
 * existing memory. Callbacks may create, destroy or disable objects, hence the snapshots, repeated
 * Ref checks and index loops.
 */
#include "platform/engine/World.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "platform/engine/Clock.h"

namespace engine {

World* World::s_current = nullptr;

// A started coroutine and what it waits for. The record lives on the heap because the coroutine's
// promise keeps a pointer to its state, which must not move when the list grows. The issue frame
// and phase tell when it last suspended, and RunRoutines uses them to avoid resuming it too early.
struct World::RoutineRecord {
    RoutineId id;
    Ref<Behaviour> owner;
    // Compared as an address and never followed, unlike owner, which is asked whether the
    // behaviour still exists.
    const Behaviour* ownerKey;
    Routine routine;
    RoutineState state;
    // Set while the coroutine's code is on the stack; CompactRoutines keeps such a record even
    // when it is stopped.
    bool running = false;
    bool stopped = false;
    std::int64_t issueFrame = 0;
    Phase issuePhase = Phase::Idle;
};

// A named call that runs once, when scaled time has reached due and at least one frame has begun
// since it was added.
struct World::InvokeRecord {
    Ref<Behaviour> owner;
    const Behaviour* ownerKey;
    std::string name;
    double due;
    std::int64_t issueFrame;
    std::function<void()> call;
    bool done = false;
};

// A queued load or unload. The caller shares op and reads progress and completion from it; mode
// matters for loads alone.
struct World::SceneOp {
    bool load;
    std::string name;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> op;
};

namespace {

// Must be called from inside a catch block: the bare throw needs an exception in flight, and
// without one the program terminates.
void LogCurrentException(std::string_view where) {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Exception(std::string(where) + ": " + e.what());
    } catch (...) {
        Log::Exception(std::string(where) + ": unknown exception");
    }
}

// Runs one callback of a behaviour. As in the engine, an exception in a callback is logged and the
// frame goes on; the callback's own work simply ends there.
template <class F>
void Guarded(const char* what, F&& callback) {
    try {
        callback();
    } catch (...) {
        LogCurrentException(what);
    }
}

// Copies a list into Refs, so that callbacks may change the list during the walk. Callers test
// each entry, since it may be null or gone by its turn.
template <class T>
std::vector<Ref<T>> Snapshot(const std::vector<T*>& items) {
    return {items.begin(), items.end()};
}

std::vector<Ref<Behaviour>> BehavioursOf(const GameObject& go) {
    std::vector<Ref<Behaviour>> out;
    for (const auto& c : go.Components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->IsAlive()) out.emplace_back(b);
    return out;
}

std::vector<Ref<GameObject>> ChildrenOf(const GameObject& go) {
    std::vector<Ref<GameObject>> out;
    for (Transform* t : go.GetTransform()->Children())
        out.emplace_back(t->GetGameObject());
    return out;
}

}  // namespace

// The newest world becomes the current one and remembers the one before it, which its destructor
// puts back. The clock is kept by reference and must outlive the world.
World::World(const Clock& clock) : m_previous(s_current), m_time(clock) {
    s_current = this;
    m_random.Seed(static_cast<std::uint32_t>(clock.Now() * 1000.0) ^ 0x9E3779B9u);
    // The survival scene stays outside m_scenes, so a load in Single mode, which unloads the
    // scenes listed there, passes it by.
    m_survival = std::make_unique<Scene>(std::string(SceneManager::kSurvivalSceneName));
    m_scenes.push_back(std::make_unique<Scene>("Untitled"));
    m_active = m_scenes.back().get();
}

World::~World() {
    m_shuttingDown = true;
    // Objects made by destroy callbacks while shutting down go too; the bound stops a callback that
    // keeps making objects from holding the shutdown forever.
    for (int pass = 0; pass < 8 && !m_objects.empty(); ++pass) {
        std::vector<Ref<GameObject>> roots;
        for (Scene* scene : AllScenes())
            for (GameObject* r : scene->m_roots)
                roots.emplace_back(r);
        // Parentless objects without a scene are missing from the root lists and are gathered
        // here; descendants go down with their roots.
        for (auto& [key, go] : m_objects)
            if (!go->GetTransform()->Parent() && !go->GetScene()) roots.emplace_back(go.get());
        for (auto& r : roots)
            if (r) DestroyImmediate(r.Get());
        if (roots.empty()) break;
    }
    m_routines.clear();
    m_invokes.clear();
    m_pendingDestroy.clear();
    m_deadComponents.clear();
    m_deadObjects.clear();
    m_objects.clear();
    // A world destroyed while another is current leaves that one in place.
    if (s_current == this) s_current = m_previous;
}

World& World::Current() {
    assert(s_current && "no engine world exists");
    return *s_current;
}

World* World::CurrentOrNull() {
    return s_current;
}

// ---------------------------------------------------------------------------------------------
// Objects

GameObject* World::CreateGameObject(std::string name) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* go = owned.get();
    // Transform's constructor is private to the world, out of std::make_unique's reach.
    auto transform = std::unique_ptr<Transform>(new Transform());  // NOLINT(modernize-make-unique)
    transform->m_gameObject = go;
    go->m_transform = transform.get();
    go->m_components.push_back(std::move(transform));
    // While a scene is being built, new objects go into it, even when another scene is active.
    Scene* scene = m_buildScene ? m_buildScene : m_active;
    // No scene is active after the last one was unloaded, so a fresh one is made to hold the
    // object.
    if (!scene) {
        m_scenes.push_back(std::make_unique<Scene>("Untitled"));
        scene = m_active = m_scenes.back().get();
    }
    go->m_scene = scene;
    scene->m_roots.push_back(go);
    // Inside a build the object is only noted; FinishBuild wakes it when the outermost build ends.
    if (m_buildDepth > 0) {
        go->m_building = true;
        m_built.emplace_back(go);
    }
    m_objects.emplace(go, std::move(owned));
    return go;
}

GameObject* World::Instantiate(const std::shared_ptr<const Template>& original, Transform* parent,
                               bool active) {
    if (!original) return nullptr;
    // Builds nest. A builder that instantiates another template raises the depth from 1 to 2, and
    // the inner call returns an object that has not woken yet.
    ++m_buildDepth;
    Ref<GameObject> root = CreateGameObject(original->Name() + "(Clone)");
    root->m_template = original;
    try {
        original->Build(*root);
    } catch (...) {
        --m_buildDepth;
        // Even a failed build is finished, or the objects made so far would keep their building
        // flag and be skipped by the frame loop.
        if (m_buildDepth == 0) FinishBuild();
        throw;
    }
    // Parent and active state are set while the depth is still raised, so behaviours wake under
    // their final parent and an inactive root does not wake at all. The local values from the
    // template are kept.
    if (root && parent) root->GetTransform()->SetParent(parent, false);
    if (root && !active) root->SetActive(false);
    --m_buildDepth;
    if (m_buildDepth == 0) FinishBuild();
    return root.Get();
}

// Copies the whole object even when given a component, and then returns the matching component of
// the copy. A destroyed original gives null.
Object* World::Clone(const Object& original, Transform* parent) {
    if (!original.IsAlive()) return nullptr;
    const auto* component = dynamic_cast<const Component*>(&original);
    const GameObject* source =
        component ? component->GetGameObject() : dynamic_cast<const GameObject*>(&original);
    if (!source) return nullptr;
    Component* copiedComponent = nullptr;
    ++m_buildDepth;
    Ref<GameObject> root;
    try {
        root = CloneSubtree(*source, source->Name() + "(Clone)", component, copiedComponent);
    } catch (...) {
        --m_buildDepth;
        if (m_buildDepth == 0) FinishBuild();
        throw;
    }
    if (parent) {
        root->GetTransform()->SetParent(parent, false);
    } else {
        // Without a parent the copy takes the source's world position and rotation: a source at
        // local 1 under a parent at 10 is copied to 11. The scale stays the local one.
        root->GetTransform()->SetLocalPosition(source->GetTransform()->Position());
        root->GetTransform()->SetLocalRotation(source->GetTransform()->Rotation());
    }
    // Held in a Ref because waking the copy in FinishBuild runs callbacks that may destroy it.
    Ref<Component> copied(copiedComponent);
    --m_buildDepth;
    if (m_buildDepth == 0) FinishBuild();
    return component ? static_cast<Object*>(copied.Get()) : root.Get();
}

// Copies one object and then its children, recursively. The wanted component belongs to the top
// object, so the recursive calls pass null and leave found alone.
GameObject* World::CloneSubtree(const GameObject& original, std::string name, const Component* wanted,
                                Component*& found) {
    GameObject* go = CreateGameObject(std::move(name));
    go->m_tag = original.m_tag;
    go->m_layer = original.m_layer;
    go->m_static = original.m_static;
    go->m_activeSelf = original.m_activeSelf;
    go->m_template = original.m_template;
    const Transform& from = *original.GetTransform();
    Transform& to = *go->GetTransform();
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
    // The new object already has its own transform, so values are copied into it and the loop
    // below skips the original's.
    if (wanted == &from) found = &to;
    for (const auto& c : original.Components()) {
        if (!c->IsAlive() || c.get() == &from) continue;
        // A component whose Clone returns nothing is left out of the copy.
        if (auto copy = c->Clone()) {
            Component* attached = go->Attach(std::move(copy));
            if (wanted == c.get()) found = attached;
        }
    }
    for (Transform* child : original.GetTransform()->Children()) {
        GameObject* copy =
            CloneSubtree(*child->GetGameObject(), child->GetGameObject()->Name(), nullptr, found);
        copy->GetTransform()->SetParent(&to, false);
    }
    return go;
}

bool World::IsBuilding(const GameObject& go) const {
    return go.m_building;
}

void World::FinishBuild(Scene* scene) {
    // The list is taken over first, so that builds begun by the callbacks below collect into an
    // empty one.
    std::vector<Ref<GameObject>> built = std::move(m_built);
    m_built.clear();
    // The tops of the built hierarchies, found while the flags still tell built objects apart.
    std::vector<Ref<GameObject>> tops;
    for (auto& r : built) {
        if (!r) continue;
        Transform* parent = r->GetTransform()->Parent();
        if (!parent || !parent->GetGameObject()->m_building) tops.push_back(r);
    }
    // The flags are cleared for the whole set before the first callback, because attaching and
    // activation do nothing for an object still marked as building.
    for (auto& r : built)
        if (r) r->m_building = false;
    // A loaded scene wakes in its root order, depth first; then anything built elsewhere.
    if (scene)
        for (auto& root : Snapshot(scene->m_roots))
            if (root && root->ActiveInHierarchy()) ActivateSubtree(*root);
    // Objects already woken through the scene's roots may turn up again; m_awoken and m_live keep
    // their Awake and OnEnable from repeating.
    for (auto& r : tops)
        if (r && r->ActiveInHierarchy()) ActivateSubtree(*r);
}

void World::OnAttached(Component& component) {
    GameObject& go = *component.GetGameObject();
    auto* b = dynamic_cast<Behaviour*>(&component);
    if (!b) return;
    // The slot is the behaviour's index in m_behaviours, through which destruction blanks the
    // entry without a search. Reclaim renumbers the slots when it closes the gaps.
    b->m_slot = m_behaviours.size();
    m_behaviours.push_back(b);
    // Awake is left to ActivateSubtree, which runs when the build ends or the object becomes
    // active.
    if (IsBuilding(go) || !go.ActiveInHierarchy()) return;
    Ref<Behaviour> self(b);
    // Set before the call, so that an Awake that toggles its own object does not lead to a second
    // Awake.
    b->m_awoken = true;
    Guarded("Awake", [&] { b->Awake(); });
    if (self) EnableBehaviour(*b);
}

// Makes a behaviour live when it is enabled on an active object. The flag is set ahead of
// OnEnable, so a nested request returns at the first test.
void World::EnableBehaviour(Behaviour& b) {
    if (b.m_live || !b.m_enabled || !b.GetGameObject()->ActiveInHierarchy()) return;
    b.m_live = true;
    Guarded("OnEnable", [&] { b.OnEnable(); });
}

// Wakes the object's behaviours in component order, Awake directly followed by OnEnable for each,
// and then the children. A disabled behaviour still gets Awake; its OnEnable waits until it is
// enabled.
void World::ActivateSubtree(GameObject& go) {
    Ref<GameObject> self(&go);
    for (auto& b : BehavioursOf(go)) {
        if (!b) continue;
        if (!b->m_awoken) {
            b->m_awoken = true;
            Guarded("Awake", [&] { b->Awake(); });
            if (!self) return;
        }
        if (b) EnableBehaviour(*b);
        // A callback may have destroyed the object or switched it off, and then the rest of the
        // subtree must not wake.
        if (!self || !go.ActiveInHierarchy()) return;
    }
    for (auto& child : ChildrenOf(go))
        if (child && child->ActiveInHierarchy()) ActivateSubtree(*child);
}

void World::DeactivateSubtree(GameObject& go) {
    for (auto& b : BehavioursOf(go)) {
        if (!b) continue;
        if (b->m_live) {
            b->m_live = false;
            Guarded("OnDisable", [&] { b->OnDisable(); });
        }
        // Deactivation ends the object's routines but leaves its pending named calls. Disabling a
        // single behaviour, in OnEnabledChanged, stops neither.
        if (b) StopRoutines(*b);
    }
    for (auto& child : ChildrenOf(go))
        if (child && child->ActiveSelf()) DeactivateSubtree(*child);
}

void World::OnActiveChanged(GameObject& go, bool nowActive) {
    // Changes during a build have no effect yet; FinishBuild looks at the final state.
    if (IsBuilding(go)) return;
    if (nowActive)
        ActivateSubtree(go);
    else
        DeactivateSubtree(go);
}

void World::OnEnabledChanged(Behaviour& b) {
    GameObject& go = *b.GetGameObject();
    // A behaviour that has not woken needs nothing here, since its activation reads m_enabled
    // later.
    if (IsBuilding(go) || !go.ActiveInHierarchy() || !b.m_awoken) return;
    if (b.m_enabled) {
        EnableBehaviour(b);
    } else if (b.m_live) {
        b.m_live = false;
        Guarded("OnDisable", [&] { b.OnDisable(); });
    }
}

// Queues the object for Reclaim, so it stays alive for the rest of the frame. Queuing it twice
// does no harm, and a call made from a callback during Reclaim waits for the next one.
void World::Destroy(Object* object) {
    if (object && object->IsAlive()) m_pendingDestroy.emplace_back(object);
}

void World::DestroyImmediate(Object* object) {
    if (!object || !object->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyObjectNow(*go);
    } else if (dynamic_cast<Transform*>(object)) {
        Log::Error("Destroying the transform component is not allowed; destroy its object instead.");
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        DestroyComponentNow(*c);
    }
}

// Runs OnDisable through the active subtree, then OnDestroy for the behaviours that had woken, and
// unlinks and buries the hierarchy last. The callbacks may destroy the object themselves, so self
// is checked after each of the two rounds.
void World::DestroyObjectNow(GameObject& go) {
    Ref<GameObject> self(&go);
    if (go.ActiveInHierarchy() && !IsBuilding(go)) DeactivateSubtree(go);
    if (!self) return;
    // Destroy callbacks, the object first, then its descendants.
    std::vector<Ref<GameObject>> subtree{self};
    // The list grows while it is read, giving level order: A with children B and C, and D under B,
    // yields A, B, C, D.
    for (std::size_t i = 0; i < subtree.size(); ++i)
        if (subtree[i])
            for (auto& child : ChildrenOf(*subtree[i]))
                subtree.push_back(child);
    for (auto& o : subtree) {
        if (!o) continue;
        for (auto& b : BehavioursOf(*o)) {
            if (b && b->m_awoken) {
                b->m_awoken = false;
                Guarded("OnDestroy", [&] { b->OnDestroy(); });
            }
        }
    }
    if (!self) return;
    // Unlinking the top object is enough; the links below it are still needed by Bury.
    if (Transform* parent = go.GetTransform()->Parent()) {
        auto& siblings = parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), go.GetTransform()), siblings.end());
        go.GetTransform()->m_parent = nullptr;
    } else {
        RemoveRoot(go);
    }
    Bury(go);
}

// Ends a subtree, children first, without callbacks. It walks the links afresh, so a child
// attached during OnDestroy is included.
void World::Bury(GameObject& go) {
    for (Transform* child : go.GetTransform()->Children())
        Bury(*child->GetGameObject());
    for (auto& c : go.m_components) {
        if (!c->IsAlive()) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            StopRoutines(*b);
            CancelInvokes(*b, std::nullopt);
            // The entry is blanked, not erased, because RunBehaviours may be walking the list by
            // index.
            m_behaviours[b->m_slot] = nullptr;
        }
        c->Kill();
    }
    go.Kill();
    auto it = m_objects.find(&go);
    // Ownership moves to the dead list, so code further up the stack that is still using the
    // object keeps valid memory until Reclaim.
    if (it != m_objects.end()) {
        m_deadObjects.push_back(std::move(it->second));
        m_objects.erase(it);
    }
}

// The counterpart of DestroyObjectNow for one component: the same order of callbacks, the same
// delayed release, while the object itself lives on.
void World::DestroyComponentNow(Component& c) {
    GameObject& go = *c.GetGameObject();
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        Ref<Behaviour> self(b);
        if (b->m_live) {
            b->m_live = false;
            Guarded("OnDisable", [&] { b->OnDisable(); });
        }
        if (self && b->m_awoken) {
            b->m_awoken = false;
            Guarded("OnDestroy", [&] { b->OnDestroy(); });
        }
        if (!self) return;
        StopRoutines(*b);
        CancelInvokes(*b, std::nullopt);
        m_behaviours[b->m_slot] = nullptr;
    }
    c.Kill();
    auto& list = go.m_components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        m_deadComponents.push_back(std::move(*it));
        list.erase(it);
    }
}

void World::RemoveRoot(GameObject& go) {
    if (Scene* scene = go.m_scene) {
        auto& roots = scene->m_roots;
        roots.erase(std::remove(roots.begin(), roots.end(), &go), roots.end());
    }
}

// Sets the scene pointer alone; the root lists are the caller's job.
void World::SetSceneOfSubtree(GameObject& go, Scene* scene) {
    go.m_scene = scene;
    for (Transform* child : go.GetTransform()->Children())
        SetSceneOfSubtree(*child->GetGameObject(), scene);
}

void World::DontDestroyOnLoad(Object* object) {
    if (!object || !object->IsAlive()) return;
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(object)) go = c->GetGameObject();
    if (!go) return;
    // Scenes list roots, so the whole hierarchy has to move, even when a deep child was named.
    go = go->GetTransform()->Root()->GetGameObject();
    if (go->m_scene == m_survival.get()) return;
    // Must precede the change of scene, as RemoveRoot finds the list through the object's scene
    // pointer.
    RemoveRoot(*go);
    m_survival->m_roots.push_back(go);
    SetSceneOfSubtree(*go, m_survival.get());
}

// ---------------------------------------------------------------------------------------------
// Scenes

void World::RegisterScene(std::string name, SceneManager::Builder builder) {
    m_sceneBuilders[std::move(name)] = std::move(builder);
}

// When several loaded scenes share a name, the one loaded first wins.
Scene* World::FindScene(std::string_view name) const {
    for (const auto& s : m_scenes)
        if (s->m_name == name) return s.get();
    if (m_survival->m_name == name) return m_survival.get();
    return nullptr;
}

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : m_scenes)
        out.push_back(s.get());
    return out;
}

std::vector<Scene*> World::AllScenes() const {
    std::vector<Scene*> out = LoadedScenes();
    out.push_back(m_survival.get());
    return out;
}

bool World::SetActiveScene(Scene* scene) {
    if (!scene || scene == m_survival.get() || !scene->m_loaded) return false;
    m_active = scene;
    return true;
}

// Destroys the scene's objects, with their callbacks, and drops the scene from the loaded list;
// its memory remains until Reclaim.
void World::UnloadNow(Scene& scene) {
    for (auto& root : Snapshot(scene.m_roots))
        if (root) DestroyImmediate(root.Get());
    scene.m_loaded = false;
    auto it =
        std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& p) { return p.get() == &scene; });
    if (it == m_scenes.end()) return;
    m_deadScenes.push_back(std::move(*it));
    m_scenes.erase(it);
    // The oldest remaining scene takes over as active. With none left the pointer is null, which
    // CreateGameObject copes with.
    if (m_active == &scene) m_active = m_scenes.empty() ? nullptr : m_scenes.front().get();
}

bool World::LoadScene(std::string_view name, LoadSceneMode mode) {
    // The name is looked up before anything is unloaded, so an unknown scene leaves the loaded
    // ones untouched.
    auto it = m_sceneBuilders.find(name);
    if (it == m_sceneBuilders.end()) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered.");
        return false;
    }
    const SceneManager::Builder builder = it->second;  // the builder may register scenes itself
    if (mode == LoadSceneMode::Single) {
        // A copy of the list, since UnloadNow erases from the original.
        std::vector<Scene*> loaded = LoadedScenes();
        for (Scene* s : loaded)
            UnloadNow(*s);
    }
    m_scenes.push_back(std::make_unique<Scene>(std::string(name)));
    Scene* scene = m_scenes.back().get();
    if (mode == LoadSceneMode::Single || !m_active) m_active = scene;
    // Saved because a builder may load another scene; afterwards new objects must go to the outer
    // one again.
    Scene* previousBuild = m_buildScene;
    ++m_buildDepth;
    m_buildScene = scene;
    try {
        builder(*scene);
    } catch (...) {
        m_buildScene = previousBuild;
        --m_buildDepth;
        if (m_buildDepth == 0) FinishBuild();
        throw;
    }
    m_buildScene = previousBuild;
    --m_buildDepth;
    // A load made inside another build wakes nothing here; its objects wake with the outermost
    // build.
    if (m_buildDepth == 0) FinishBuild(scene);
    return true;
}

// Queues the load for the start of the next Step. The returned operation lets the caller follow it
// or hold it back through allowSceneActivation.
std::shared_ptr<AsyncOperation> World::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    if (!m_sceneBuilders.contains(name)) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered.");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    m_sceneOps.push_back({true, std::string(name), mode, op});
    return op;
}

std::shared_ptr<AsyncOperation> World::UnloadSceneAsync(std::string_view name) {
    if (!FindScene(name) || name == SceneManager::kSurvivalSceneName) return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    m_sceneOps.push_back({false, std::string(name), LoadSceneMode::Additive, op});
    return op;
}

void World::ProcessSceneOps() {
    // Taken out first, so operations queued by builders or completion callbacks wait for the next
    // frame.
    std::vector<SceneOp> ops = std::move(m_sceneOps);
    m_sceneOps.clear();
    std::vector<SceneOp> waiting;
    for (auto& op : ops) {
        if (op.load && !op.op->allowSceneActivation) {
            // A load that may not activate yet stands at 0.9 and is tried again next frame.
            op.op->m_progress = 0.9f;
            waiting.push_back(std::move(op));
            continue;
        }
        if (op.load) {
            LoadScene(op.name, op.mode);
        } else if (Scene* s = FindScene(op.name)) {
            UnloadNow(*s);
        }
        // Set even when the scene to unload has already gone, so a caller waiting for the
        // operation is released.
        op.op->m_progress = 1;
        op.op->m_done = true;
        if (op.op->completed) op.op->completed();
    }
    // Held loads go back in front of newly queued operations, keeping the order of request.
    m_sceneOps.insert(m_sceneOps.begin(), std::make_move_iterator(waiting.begin()),
                      std::make_move_iterator(waiting.end()));
}

// ---------------------------------------------------------------------------------------------
// Frame loop

void World::Step(float unscaledDeltaTime) {
    World* previous = s_current;
    // The static accessors, such as Time::DeltaTime, answer for the current world, so this one
    // takes over for the frame and hands back at the end.
    s_current = this;
    // The frame count must rise first: routines and named calls compare it with the frame in which
    // they were issued.
    m_time.BeginFrame(unscaledDeltaTime);
    m_input.BeginFrame();
    ProcessSceneOps();
    RunBehaviours(Phase::Start);
    RunBehaviours(Phase::Update);
    // Resume records the phase in the routine, which the end-of-frame pass consults later.
    m_phase = Phase::Routines;
    RunRoutines(false);
    RunInvokes();
    RunBehaviours(Phase::Animate);
    RunBehaviours(Phase::LateUpdate);
    m_phase = Phase::Render;
    if (m_frameRenderer) {
        try {
            m_frameRenderer();
        } catch (...) {
            LogCurrentException("frame renderer");
        }
    }
    m_phase = Phase::EndOfFrame;
    RunRoutines(true);
    m_phase = Phase::Reclaim;
    Reclaim();
    m_phase = Phase::Idle;
    s_current = previous;
}

void World::RunBehaviours(Phase phase) {
    m_phase = phase;
    // The count is fixed at the start, so behaviours added by a callback wait. If the second of
    // three behaviours adds a fourth in its Start, the Start pass ends at three, Update skips the
    // fourth as not started, and it starts next frame.
    const std::size_t count = m_behaviours.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = m_behaviours[i];
        if (!b || !b->m_live || IsBuilding(*b->GetGameObject())) continue;
        try {
            switch (phase) {
                case Phase::Animate:
                    if (auto* e = dynamic_cast<EvaluatedBehaviour*>(b)) e->Evaluate();
                    break;
                case Phase::Start:
                    if (!b->m_started) {
                        // Set before the call: a Start that throws is not tried again, and Update
                        // runs from then on.
                        b->m_started = true;
                        b->Start();
                    }
                    break;
                case Phase::Update:
                    if (b->m_started) b->Update();
                    break;
                case Phase::LateUpdate:
                    if (b->m_started) b->LateUpdate();
                    break;
                default:
                    break;
            }
        } catch (...) {
            LogCurrentException("behaviour callback");
        }
    }
}

RoutineId World::StartRoutine(Behaviour& owner, Routine routine) {
    if (!routine) return 0;
    // An inactive object cannot start a routine; 0 tells the caller that none was made. A disabled
    // behaviour on an active object can.
    if (!owner.IsAlive() || !owner.GetGameObject()->ActiveInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" + owner.Name() +
                   "' is inactive!");
        return 0;
    }
    auto record = std::make_unique<RoutineRecord>();
    record->id = m_nextRoutineId++;
    record->owner = Ref<Behaviour>(&owner);
    record->ownerKey = &owner;
    record->routine = std::move(routine);
    record->routine.Handle().promise().state = &record->state;
    record->state.leaf = record->routine.Handle();
    RoutineRecord& r = *record;
    m_routines.push_back(std::move(record));
    // The first stretch runs right here, up to its first wait, so the routine may already have
    // finished when its id is returned.
    Resume(r);
    return r.id;
}

void World::Resume(RoutineRecord& r) {
    r.running = true;
    // Cleared beforehand, so a routine that suspends without naming a wait is left with None and
    // goes on next frame.
    r.state.wait = {};
    r.state.leaf.resume();
    r.running = false;
    r.issueFrame = m_time.m_frameCount;
    r.issuePhase = m_phase;
    if (r.state.error) {
        try {
            // Rethrown merely to put it in flight for LogCurrentException; the routine then counts
            // as stopped.
            std::rethrow_exception(r.state.error);
        } catch (...) {
            LogCurrentException("routine");
        }
        r.stopped = true;
    }
    if (r.state.done) r.stopped = true;
}

// Sets a mark and no more. The record is erased by CompactRoutines, which lets a routine stop
// itself and keeps a running pass's indexes valid.
void World::StopRoutine(RoutineId id) {
    for (auto& r : m_routines)
        if (r->id == id) r->stopped = true;
}

void World::StopRoutines(const Behaviour& owner) {
    for (auto& r : m_routines)
        if (r->ownerKey == &owner) r->stopped = true;
}

bool World::IsRoutineRunning(RoutineId id) const {
    return std::any_of(m_routines.begin(), m_routines.end(),
                       [&](const auto& r) { return r->id == id && !r->stopped; });
}

std::size_t World::RunningRoutineCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_routines.begin(), m_routines.end(), [](const auto& r) { return !r->stopped; }));
}

void World::RunRoutines(bool endOfFrame) {
    // Routines started during this pass lie beyond the count and have already run their first
    // stretch.
    const std::size_t count = m_routines.size();
    const std::int64_t frame = m_time.m_frameCount;
    for (std::size_t i = 0; i < count; ++i) {
        RoutineRecord& r = *m_routines[i];
        if (r.stopped || r.running) continue;
        if (!r.owner) {
            r.stopped = true;
            continue;
        }
        const RoutineWait& w = r.state.wait;
        bool ready = false;
        if (endOfFrame) {
            // A wait issued earlier in this frame ends in the same frame. One issued during the
            // end-of-frame pass itself, say in frame 10, has to wait for frame 11.
            ready = w.kind == RoutineWait::Kind::EndOfFrame &&
                    (r.issueFrame < frame || r.issuePhase != Phase::EndOfFrame);
        } else if (r.issueFrame < frame) {
            switch (w.kind) {
                case RoutineWait::Kind::None:
                case RoutineWait::Kind::NextFrame:
                    ready = true;
                    break;
                case RoutineWait::Kind::ScaledSeconds:
                    ready = m_time.m_time >= w.until;
                    break;
                case RoutineWait::Kind::RealSeconds:
                    ready = m_time.Realtime() >= w.until;
                    break;
                case RoutineWait::Kind::While:
                    try {
                        // The wait lasts while the condition holds; a missing condition ends it at
                        // once.
                        ready = !w.condition || !w.condition();
                    } catch (...) {
                        LogCurrentException("routine wait condition");
                        r.stopped = true;
                    }
                    break;
                case RoutineWait::Kind::EndOfFrame:
                    break;
            }
        }
        // The condition may have stopped its own routine, hence the second look at the flag.
        if (ready && !r.stopped) Resume(r);
    }
    CompactRoutines();
}

void World::CompactRoutines() {
    std::erase_if(m_routines, [](const auto& r) { return r->stopped && !r->running; });
}

void World::AddInvoke(Behaviour& owner, std::string name, float delay, std::function<void()> call) {
    if (!call) return;
    // A negative delay counts as 0. At time 2.0 a delay of 0.5 gives due 2.5, so with frames at
    // 2.4 and 2.6 the call runs in the second.
    m_invokes.push_back({Ref<Behaviour>(&owner), &owner, std::move(name),
                         m_time.m_time + std::max(0.0f, delay), m_time.m_frameCount, std::move(call)});
}

// Without a name, cancels every call of the owner. Records are only marked, since RunInvokes may
// be walking the list.
void World::CancelInvokes(const Behaviour& owner, std::optional<std::string_view> name) {
    for (auto& i : m_invokes)
        if (i.ownerKey == &owner && (!name || i.name == *name)) i.done = true;
}

bool World::IsInvoking(const Behaviour& owner, std::string_view name) const {
    return std::any_of(m_invokes.begin(), m_invokes.end(),
                       [&](const auto& i) { return !i.done && i.ownerKey == &owner && i.name == name; });
}

void World::RunInvokes() {
    const std::size_t count = m_invokes.size();
    for (std::size_t i = 0; i < count; ++i) {
        InvokeRecord& rec = m_invokes[i];
        if (rec.done || rec.issueFrame >= m_time.m_frameCount || m_time.m_time < rec.due) continue;
        // Marked before the call, because rec may no longer be valid afterwards; IsInvoking also
        // answers false for it from here on.
        rec.done = true;
        if (!rec.owner) continue;
        std::function<void()> call = std::move(rec.call);  // the call may add invokes and move the vector
        try {
            call();
        } catch (...) {
            LogCurrentException("named call");
        }
    }
    std::erase_if(m_invokes, [](const InvokeRecord& i) { return i.done; });
}

// Ends the frame by carrying out the queued destructions, closing the gaps they leave and then
// freeing the memory. It comes last in Step, when the passes over the lists are over.
void World::Reclaim() {
    std::vector<Ref<Object>> pending = std::move(m_pendingDestroy);
    m_pendingDestroy.clear();
    for (auto& r : pending)
        if (r) DestroyImmediate(r.Get());
    CompactRoutines();
    std::erase(m_behaviours, nullptr);
    // Closing gaps shifts the entries: in A, null, C the last moves from slot 2 to 1, and a stale
    // slot would blank the wrong behaviour later.
    for (std::size_t i = 0; i < m_behaviours.size(); ++i)
        m_behaviours[i]->m_slot = i;
    m_deadComponents.clear();
    m_deadObjects.clear();
    m_deadScenes.clear();
}

void World::SetApplicationFocus(bool hasFocus) {
    // Stored before the callbacks, so those that ask the application see the new state.
    m_application.m_focused = hasFocus;
    for (auto& b : Snapshot(m_behaviours))
        if (b && b->m_live) Guarded("OnApplicationFocus", [&] { b->OnApplicationFocus(hasFocus); });
}

void World::SetApplicationPause(bool paused) {
    // Reaches live behaviours alone; the check at each turn also skips one that an earlier
    // callback disabled or destroyed.
    for (auto& b : Snapshot(m_behaviours))
        if (b && b->m_live) Guarded("OnApplicationPause", [&] { b->OnApplicationPause(paused); });
}

}  // namespace engine
