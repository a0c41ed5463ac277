#pragma once
// A part of a scene object. Components are owned by their object and share its name.

#include <memory>
#include <string>

#include "platform/engine/Object.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    GameObject* GetGameObject() const { return m_gameObject; }
    Transform* GetTransform() const;

    const std::string& Name() const override;
    void SetName(std::string name) override;

    template <class T>
    T* GetComponent() const;

    // A detached copy of this component's settings, for cloning live objects (Object::Instantiate).
    // Components that cannot be copied give null and are left out of the clone. A copy keeps the
    // references of the original as they are; they are not redirected into the clone.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    GameObject* m_gameObject = nullptr;
};

}  // namespace engine
