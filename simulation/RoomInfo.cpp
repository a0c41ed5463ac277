// The rules of RoomInfo that the topic of this component fills in; the match spine calls them where
// the tick needs them.
#include "simulation/RoomInfo.h"

#include "simulation/Frame.h"

namespace sim {

void RoomInfo::Deinitialize(Frame& f, EntityRef entity) {
    (void)f, (void)entity;
}

}  // namespace sim
