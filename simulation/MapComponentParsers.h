#pragma once
// The game's components in map and asset files: the parsers that turn a component's JSON object into
// its prototype, registered beside the framework's own before a map or asset file is loaded. A parser
// takes the fields that map data sets on the component and refuses any other member.

#include "platform/lockstep/maps/ComponentParsers.h"

namespace sim {

struct MapComponentParsers {
    // The framework's parsers and the game's.
    static lockstep::ComponentParsers Create();
    // Adds the game's parsers to a registry.
    static void Register(lockstep::ComponentParsers& parsers);
};

}  // namespace sim
