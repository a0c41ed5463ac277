// The rules of AIUnit that the topic of this component fills in; the match spine calls them where
// the tick needs them.
#include "simulation/AIUnit.h"

#include "simulation/Frame.h"

namespace sim {

void AIUnit::Update(Frame& f, EntityRef entity) {
    (void)f, (void)entity;
}
void AIUnit::ChangeState(Frame& f, AIMoveStateType state) {
    (void)f;
    targetState = state;
}

void AIUnit::ExecutedInteraction(Frame& f, bool isSuccess) {
    (void)f, (void)isSuccess;
}

}  // namespace sim
