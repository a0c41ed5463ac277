/*
 * Handles a scene object's active state, its components and the messages sent to them. Activity
 * depends on the object's own flag and those of its ancestors, and messages reach only objects
 * active in that sense. The world creates the objects and is told of attached components and of
 * changes in effective activity.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : m_world(world), m_name(std::move(name)) {}

GameObject* GameObject::Create(std::string name) {
    return World::Current().CreateGameObject(std::move(name));
}

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = m_transform; t; t = t->Parent())
        if (!t->GetGameObject()->m_activeSelf) return false;
    return IsAlive();
}

// Under an inactive parent only the flag changes, as the effective state stays the same and the
// world is not told. The flag is set before the callback, so code run from there sees the new
// state.
void GameObject::SetActive(bool active) {
    if (m_activeSelf == active || !IsAlive()) return;
    const Transform* parent = m_transform->Parent();
    const bool parentActive = !parent || parent->GetGameObject()->ActiveInHierarchy();
    m_activeSelf = active;
    if (parentActive) m_world.OnActiveChanged(*this, active);
}

// The back pointer is set before the world is told, because the component reaches its object's
// name and transform through it.
Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->m_gameObject = this;
    m_components.push_back(std::move(component));
    m_world.OnAttached(*c);
    return c;
}

bool GameObject::SendMessage(std::string_view name, const std::any& argument, SendMessageOptions options) {
    bool handled = false;
    if (ActiveInHierarchy()) {
        // Handlers may add or destroy components, so the calls run over a separate list of
        // references, each tested again just before its call.
        std::vector<Ref<Behaviour>> targets;
        for (const auto& c : m_components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->IsAlive()) targets.emplace_back(b);
        for (auto& b : targets)
            if (b && b->OnMessage(name, argument)) handled = true;
    }
    if (!handled && options == SendMessageOptions::RequireReceiver)
        Log::Error("SendMessage " + std::string(name) + " has no receiver!");
    return handled;
}

bool GameObject::BroadcastMessage(std::string_view name, const std::any& argument,
                                  SendMessageOptions options) {
    bool handled = false;
    if (ActiveInHierarchy()) {
        // The object's own behaviours run first, and the children are gathered afterwards, so
        // children added by those handlers are reached too. Inner calls require no receiver, which
        // leaves at most one error, logged by the outermost call.
        handled = SendMessage(name, argument, SendMessageOptions::DontRequireReceiver);
        std::vector<Ref<GameObject>> children;
        for (Transform* t : m_transform->Children())
            children.emplace_back(t->GetGameObject());
        for (auto& child : children)
            if (child && child->BroadcastMessage(name, argument, SendMessageOptions::DontRequireReceiver))
                handled = true;
    }
    if (!handled && options == SendMessageOptions::RequireReceiver)
        Log::Error("BroadcastMessage " + std::string(name) + " has no receiver!");
    return handled;
}

}  // namespace engine
