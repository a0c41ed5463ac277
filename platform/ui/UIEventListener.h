#pragma once
// The per-object receiver of the kit's input events: it turns the events that reach its object
// into calls of its handlers, which get the object. Each event is multicast: Set replaces every
// handler with one (Set(nullptr) removes them), Add subscribes one more.

#include <any>
#include <memory>
#include <string_view>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace ui {

class UIEventListener final : public engine::Behaviour {
public:
    using VoidDelegate = engine::Delegate<void(engine::GameObject*)>;
    using BoolDelegate = engine::Delegate<void(engine::GameObject*, bool)>;
    using VectorDelegate = engine::Delegate<void(engine::GameObject*, engine::Vector2)>;
    using ObjectDelegate = engine::Delegate<void(engine::GameObject*, engine::GameObject*)>;

    engine::Event<engine::GameObject*> onClick;
    engine::Event<engine::GameObject*, bool> onPress;
    engine::Event<engine::GameObject*, bool> onHover;
    engine::Event<engine::GameObject*, engine::Vector2> onDrag;  // the drag delta in pixels
    engine::Event<engine::GameObject*> onDragStart;
    engine::Event<engine::GameObject*> onDragEnd;
    engine::Event<engine::GameObject*> onDragOver;  // something dragged came over this object
    engine::Event<engine::GameObject*> onDragOut;   // ... and left it

    // The listener of `go`, added when it has none; null for a missing object.
    static UIEventListener* Get(engine::GameObject* go);

    bool OnMessage(std::string_view name, const std::any& argument) override;
    // Listeners are not copied: handlers belong to the code that set them on this object.
};

}  // namespace ui
