#pragma once
// Parsers of component prototypes by component name. The framework registers its own components;
// the game registers its components before it loads maps.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/lockstep/ComponentPrototype.h"
#include "platform/lockstep/maps/PrototypeReader.h"

namespace lockstep {

using ComponentParser =
    std::function<std::shared_ptr<const ComponentPrototype>(const Json&, PrototypeReader&)>;

class ComponentParsers {
public:
    // A registry with the framework's components: Transform3D, PhysicsCollider3D, PhysicsBody3D,
    // CharacterController3D.
    [[nodiscard]] static ComponentParsers WithFrameworkComponents();

    // Registers or replaces the parser of a component name.
    void Register(std::string name, ComponentParser parser);
    [[nodiscard]] const ComponentParser* Find(std::string_view name) const;

private:
    std::map<std::string, ComponentParser, std::less<>> m_parsers;
};

}  // namespace lockstep
