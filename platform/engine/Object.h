#pragma once
// The base of every engine object (scene objects and their components): a name, an instance id and
// a life token that the weak handles watch.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class GameObject;
class Transform;
class Template;

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    virtual const std::string& Name() const = 0;
    virtual void SetName(std::string name) = 0;

    std::int64_t GetInstanceID() const { return m_instanceId; }
    // False once the object has been destroyed: the engine's null test.
    bool IsAlive() const { return m_life != nullptr; }
    std::weak_ptr<const void> LifeToken() const { return m_life; }

    // Destroys the object at the end of the current frame. A scene object takes its components and
    // children with it; a component leaves its object in place.
    static void Destroy(Object* object);
    // Destroys the object at once: destroy callbacks run now and every handle reads as none.
    static void DestroyImmediate(Object* object);
    // Moves the root of the object's hierarchy into the scene that survives scene loads.
    static void DontDestroyOnLoad(Object* object);
    // A new copy of the template; see World::Instantiate.
    static GameObject* Instantiate(const Template& original, Transform* parent = nullptr);
    // A copy of a live object; see World::Clone.
    static Object* Instantiate(const Object& original, Transform* parent = nullptr);

protected:
    friend class World;
    Object();
    void Kill() { m_life.reset(); }

private:
    std::int64_t m_instanceId;
    std::shared_ptr<const int> m_life;
};

}  // namespace engine
