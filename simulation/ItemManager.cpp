// The rules of ItemManager that the topic of this component fills in; the match spine calls them where
// the tick needs them.
#include "simulation/ItemManager.h"

#include "simulation/Frame.h"

namespace sim {

void ItemManager::Initialize(Frame& f) {
    (void)f;
}
void ItemManager::Update(Frame& f) {
    (void)f;
}
void ItemManager::Deinitialize(Frame& f) {
    (void)f;
}

}  // namespace sim
