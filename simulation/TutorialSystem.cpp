// The tutorial manager is made when the run starts and steps once per tick.
#include "simulation/TutorialSystem.h"

#include "simulation/Frame.h"
#include "simulation/TutorialManager.h"

namespace sim {

void TutorialSystem::OnInit(lockstep::Frame& frame) {
    Frame& f = static_cast<Frame&>(frame);
    f.GetOrAddSingleton<TutorialManager>().Initialize(f);
}

void TutorialSystem::Update(lockstep::Frame& frame) {
    Frame& f = static_cast<Frame&>(frame);
    if (TutorialManager* tutorial = f.TryGetSingleton<TutorialManager>()) tutorial->Update(f);
}

}  // namespace sim
