// The rules of RestrictedArea that the topic of this component fills in; the match spine calls them where
// the tick needs them.
#include "simulation/RestrictedArea.h"

#include "simulation/Frame.h"

namespace sim {

void RestrictedArea::Initialize(Frame& f, EntityRef entity, uint8_t maxX, uint8_t maxY, FP roomSize) {
    (void)f, (void)entity, (void)maxX, (void)maxY, (void)roomSize;
}
FPVector3 RestrictedArea::GetCenterPos(Frame& f) const {
    (void)f;
    const FP unset = FP::FromInt(-32768);
    return {unset, unset, unset};
}
void RestrictedArea::Update(Frame& f, EntityRef entity) {
    (void)f, (void)entity;
}
void RestrictedArea::Deinitialize(Frame& f, EntityRef entity) {
    (void)f, (void)entity;
}

}  // namespace sim
