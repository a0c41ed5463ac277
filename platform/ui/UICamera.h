#pragma once
// Delivery of the kit's input events to objects. The touch router (hit tests by collider and depth)
// is built on it; until then, and in tests, events are given to an object directly.
//
// Events and their arguments: "OnClick", "OnPress" (bool), "OnHover" (bool), "OnDrag" (the delta,
// engine::Vector2), "OnDragStart", "OnDragEnd", "OnDragOver" and "OnDragOut" (the dragged object,
// engine::GameObject*).

#include <any>
#include <string_view>

#include "platform/engine/GameObject.h"

namespace ui {

class UICamera {
public:
    // Sends the event to the behaviours of `go` when it is alive and active; a missing receiver is
    // no error. Returns whether some behaviour handled it.
    static bool Notify(engine::GameObject* go, std::string_view funcName, const std::any& argument = {});
};

}  // namespace ui
