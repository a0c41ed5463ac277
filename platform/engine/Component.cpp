/*
 * Forwards the transform and the name to the owning object, so these calls need a component
 * already attached to one.
 */
#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"

namespace engine {

Transform* Component::GetTransform() const {
    return m_gameObject->GetTransform();
}
const std::string& Component::Name() const {
    return m_gameObject->Name();
}
void Component::SetName(std::string name) {
    m_gameObject->SetName(std::move(name));
}

}  // namespace engine
