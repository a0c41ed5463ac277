#pragma once
// An entity prototype asset: the component prototypes from which an entity is made, in order.

#include "platform/lockstep/Asset.h"
#include "platform/lockstep/ComponentPrototype.h"

namespace lockstep {

class EntityPrototype : public Asset {
public:
    ComponentPrototypeList Components;

    // The first component prototype of that name, or null.
    [[nodiscard]] const ComponentPrototype* Find(std::string_view componentName) const noexcept {
        for (const auto& c : Components) {
            if (c->ComponentName() == componentName) return c.get();
        }
        return nullptr;
    }
};

}  // namespace lockstep
