/*
 * Gives each object its id and life token, and forwards destruction and copying to the current
 * world, which does the work.
 */
#include "platform/engine/Object.h"

#include "platform/engine/World.h"

namespace engine {

namespace {
std::int64_t g_nextInstanceId = 1;
}  // namespace

// Only the token's existence matters, not its value: once Kill drops it, weak handles expire even
// if the object's memory remains.
Object::Object() : m_instanceId(g_nextInstanceId++), m_life(std::make_shared<const int>(0)) {}

void Object::Destroy(Object* object) {
    World::Current().Destroy(object);
}
void Object::DestroyImmediate(Object* object) {
    World::Current().DestroyImmediate(object);
}
void Object::DontDestroyOnLoad(Object* object) {
    World::Current().DontDestroyOnLoad(object);
}

GameObject* Object::Instantiate(const Template& original, Transform* parent) {
    // Passes a copy of the template, so the world does not depend on the caller's lifetime.
    return World::Current().Instantiate(std::make_shared<const Template>(original), parent);
}

Object* Object::Instantiate(const Object& original, Transform* parent) {
    return World::Current().Clone(original, parent);
}

}  // namespace engine
