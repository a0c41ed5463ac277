#pragma once
// The view side of one simulated entity: the component beside a view's own components that carries
// the entity it shows. The entity view updater sets the entity, tells the view's listeners when it
// came and when it went, and moves the object to the entity's transform every frame.

#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/lockstep/EntityRef.h"

namespace lockstep {
class Runner;
}

namespace client {

class EntityView : public engine::Behaviour {
public:
    lockstep::EntityRef EntityRef;
    // The runner whose predicted frame created the entity's view; none before binding.
    lockstep::Runner* Game = nullptr;

    engine::Event<lockstep::Runner*> OnEntityInstantiated;
    engine::Event<lockstep::Runner*> OnEntityDestroyed;

    [[nodiscard]] bool IsBound() const noexcept { return EntityRef.IsValid(); }
};

}  // namespace client
