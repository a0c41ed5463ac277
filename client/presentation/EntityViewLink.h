#pragma once
// The simulation's side of a view template: the entity the view stands for, and the created and
// destroyed notifications that the entity view updater raises for it. The view components beside
// it (balls, chests, dropped items, the restricted area) bind to these notifications.

#include <functional>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/lockstep/EntityRef.h"

namespace client {

class EntityViewLink : public engine::Behaviour {
public:
    using Notification = std::function<void()>;

    lockstep::EntityRef EntityRef;
    std::vector<Notification> OnEntityInstantiated;
    std::vector<Notification> OnEntityDestroyed;

    // Raised by the updater once the entity is bound, and before the view's object is destroyed.
    void NotifyInstantiated() {
        for (auto handlers = OnEntityInstantiated; auto& h : handlers)
            if (h) h();
    }
    void NotifyDestroyed() {
        for (auto handlers = OnEntityDestroyed; auto& h : handlers)
            if (h) h();
    }
};

}  // namespace client
