#include "platform/ui/UICamera.h"

namespace ui {

bool UICamera::Notify(engine::GameObject* go, std::string_view funcName, const std::any& argument) {
    if (!go || !go->IsAlive() || !go->ActiveInHierarchy()) return false;
    return go->SendMessage(funcName, argument, engine::SendMessageOptions::DontRequireReceiver);
}

}  // namespace ui
