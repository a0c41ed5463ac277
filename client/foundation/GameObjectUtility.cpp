#include "client/foundation/GameObjectUtility.h"

namespace client {

void GameObjectUtility::SafeSetActive(engine::GameObject* target, bool isActive) {
    if (Present(target)) target->SetActive(isActive);
}

void GameObjectUtility::SafeSetActive(engine::Transform* target, bool isActive) {
    if (Present(target)) target->GetGameObject()->SetActive(isActive);
}

void GameObjectUtility::SafeSetActive(engine::Component* target, bool isActive) {
    if (Present(target)) target->GetGameObject()->SetActive(isActive);
}

void GameObjectUtility::SafeSetActive(MonoBehaviourObject* target, bool isActive) {
    if (Present(target)) target->SetActive(isActive);
}

void GameObjectUtility::SafeSetEnable(engine::Behaviour* target, bool enable) {
    if (Present(target)) target->SetEnabled(enable);
}

bool GameObjectUtility::IsSafeActive(const engine::GameObject* target) {
    return Present(target) && target->ActiveSelf();
}

bool GameObjectUtility::IsSafeActive(const engine::Transform* target) {
    return Present(target) && target->GetGameObject()->ActiveSelf();
}

}  // namespace client
