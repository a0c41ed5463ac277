// The rules of TutorialManager that the topic of this component fills in; the match spine calls them where
// the tick needs them.
#include "simulation/TutorialManager.h"

#include "simulation/Frame.h"

namespace sim {

void TutorialManager::Initialize(Frame& f) {
    (void)f;
}
void TutorialManager::SetTutorialMatch(Frame& f, int32_t player) {
    (void)f, (void)player;
}
void TutorialManager::OnClickAttackButton(Frame& f, EntityRef entity) {
    (void)f, (void)entity;
}
void TutorialManager::SetData(Frame& f, int32_t pauseCount, int32_t pauseDistance) {
    (void)f, (void)pauseCount, (void)pauseDistance;
}

}  // namespace sim
