// The tutorial steps of TutorialSystem, filled in with the tutorial match.
#include "simulation/TutorialSystem.h"

#include "simulation/Frame.h"

namespace sim {

void TutorialSystem::OnInit(Frame& f) {
    (void)f;
}
void TutorialSystem::Update(Frame& f) {
    (void)f;
}

}  // namespace sim
