#pragma once
// A scene object: a name, a tag, a layer, its own active flag, a transform and its components.
// Objects are owned by the world and freed at the end of the frame in which they are destroyed.

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace engine {

class Scene;
class World;
class Template;

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

class GameObject final : public Object {
public:
    // A new active object at the top of the active scene of the current world.
    static GameObject* Create(std::string name = "New Game Object");

    const std::string& Name() const override { return m_name; }
    void SetName(std::string name) override { m_name = std::move(name); }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int Layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    // Marked as not moving (baked lighting).
    bool IsStatic() const { return m_static; }
    void SetStatic(bool isStatic) { m_static = isStatic; }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    Transform* GetTransform() const { return m_transform; }
    Scene* GetScene() const { return m_scene; }
    World& GetWorld() const { return m_world; }
    // The template this object was instantiated from, or null.
    const Template* SourceTemplate() const { return m_template.get(); }

    template <class T, class... Args>
    T* AddComponent(Args&&... args);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) out.push_back(t);
        return out;
    }
    // The first T on this object or its descendants, depth first, self first; only on objects
    // active in the hierarchy unless `includeInactive`.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // The T on this object, else on the nearest ancestor that has one.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Every T on this object and its ancestors, nearest first.
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const Transform* t = m_transform; t; t = t->Parent()) {
            GameObject* go = t->GetGameObject();
            if (!includeInactive && !go->ActiveInHierarchy()) continue;
            for (T* c : go->GetComponents<T>())
                out.push_back(c);
        }
        return out;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

    // Calls OnMessage(name, argument) on every behaviour of this object; objects that are not active
    // in the hierarchy get no messages. Returns whether some behaviour handled it; with
    // RequireReceiver, a message nobody handles is logged as an error.
    bool SendMessage(std::string_view name, const std::any& argument = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);
    // The same for this object and every active descendant, depth first.
    bool BroadcastMessage(std::string_view name, const std::any& argument = {},
                          SendMessageOptions options = SendMessageOptions::RequireReceiver);

private:
    friend class World;
    friend class Transform;
    GameObject(World& world, std::string name);
    Component* Attach(std::unique_ptr<Component> component);

    World& m_world;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_static = false;
    bool m_building = false;  // made during a build whose creation callbacks have not run yet
    Transform* m_transform = nullptr;
    Scene* m_scene = nullptr;
    std::shared_ptr<const Template> m_template;
    std::vector<std::unique_ptr<Component>> m_components;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T> && !std::is_same_v<T, Transform>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    // Asked of the object: a component may have an IsAlive of its own (a particle system's).
    return static_cast<const Object*>(raw)->IsAlive() ? raw : nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : m_transform->Children()) {
        GameObject* go = child->GetGameObject();
        if (!includeInactive && !go->ActiveSelf()) continue;
        if (T* t = go->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ActiveInHierarchy()) return out;
    for (T* t : GetComponents<T>())
        out.push_back(t);
    for (Transform* child : m_transform->Children()) {
        GameObject* go = child->GetGameObject();
        if (!includeInactive && !go->ActiveSelf()) continue;
        for (T* t : go->GetComponentsInChildren<T>(includeInactive))
            out.push_back(t);
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = m_transform; t; t = t->Parent()) {
        GameObject* go = t->GetGameObject();
        if (!includeInactive && !go->ActiveInHierarchy()) continue;
        if (T* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}

}  // namespace engine
