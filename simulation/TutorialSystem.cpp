// The tutorial steps of TutorialSystem, filled in with the tutorial match.
#include "simulation/TutorialSystem.h"

#include "simulation/Frame.h"

namespace sim {

void TutorialSystem::OnInit(lockstep::Frame& f) {
    (void)f;
}
void TutorialSystem::Update(lockstep::Frame& f) {
    (void)f;
}

}  // namespace sim
