// The rules of Ball that the topic of this component fills in; the match spine calls them where
// the tick needs them.
#include "simulation/Ball.h"

#include "simulation/Frame.h"

namespace sim {

void Ball::Deinitialize(Frame& f, EntityRef entity) {
    (void)f, (void)entity;
}

}  // namespace sim
