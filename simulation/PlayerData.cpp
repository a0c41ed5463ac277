// The rules of PlayerData that the topic of this component fills in; the match spine calls them where
// the tick needs them.
#include "simulation/PlayerData.h"

#include "simulation/Frame.h"

namespace sim {

void PlayerData::Reset(Frame& f, EntityRef slotEntity) {
    (void)f, (void)slotEntity;
}

}  // namespace sim
