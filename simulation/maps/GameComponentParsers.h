#pragma once
// The map-file parsers of the game's components: each reads the fields that map data may set and
// refuses any other member. Registered beside the framework's parsers before maps are loaded.

#include "platform/lockstep/maps/ComponentParsers.h"

namespace sim {

struct GameComponentParsers {
    // Adds a parser for each of the game's 18 components.
    static void Register(lockstep::ComponentParsers& parsers);
    // The framework's parsers and the game's.
    static lockstep::ComponentParsers All();
};

}  // namespace sim
