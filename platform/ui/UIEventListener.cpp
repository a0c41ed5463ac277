/*
 * Translates named messages with an untyped argument into typed handler calls that receive the
 * owning object.
 */
#include "platform/ui/UIEventListener.h"

namespace ui {

UIEventListener* UIEventListener::Get(engine::GameObject* go) {
    if (!go || !go->IsAlive()) return nullptr;
    if (auto* listener = go->GetComponent<UIEventListener>()) return listener;
    return go->AddComponent<UIEventListener>();
}

bool UIEventListener::OnMessage(std::string_view name, const std::any& argument) {
    if (!IsActiveAndEnabled()) return false;
    engine::GameObject* go = GetGameObject();
    if (name == "OnClick") {
        onClick(go);
    } else if (name == "OnPress" || name == "OnHover") {
        // The pointer form of any_cast yields null unless the argument holds exactly a bool, so an
        // int or an empty argument is reported as unhandled instead of throwing.
        const auto* flag = std::any_cast<bool>(&argument);
        if (!flag) return false;
        (name == "OnPress" ? onPress : onHover)(go, *flag);
    } else if (name == "OnDrag") {
        const auto* delta = std::any_cast<engine::Vector2>(&argument);
        if (!delta) return false;
        onDrag(go, *delta);
    } else if (name == "OnDragStart") {
        onDragStart(go);
    } else if (name == "OnDragEnd") {
        onDragEnd(go);
    } else if (name == "OnDragOver") {
        onDragOver(go);
    } else if (name == "OnDragOut") {
        onDragOut(go);
    } else {
        return false;
    }
    // True means the name and argument were accepted, even when no handler is subscribed.
    return true;
}

}  // namespace ui
