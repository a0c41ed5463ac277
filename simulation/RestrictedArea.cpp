// The rules of RestrictedArea that the topic of this component fills in; the match spine calls them where
// the tick needs them.
#include "simulation/RestrictedArea.h"

#include "simulation/Frame.h"

namespace sim {

void RestrictedArea::Update(Frame& f, EntityRef entity) {
    (void)f, (void)entity;
}
void RestrictedArea::Deinitialize(Frame& f, EntityRef entity) {
    (void)f, (void)entity;
}

}  // namespace sim
