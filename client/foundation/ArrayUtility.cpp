/*
 * Switches a list of scene objects on or off, skipping null and dead entries.
 */
#include "client/foundation/ArrayUtility.h"

namespace client {

void ArrayUtility::SetActives(std::span<engine::GameObject* const> array, bool is_active) {
    for (engine::GameObject* go : array)
        if (go && go->IsAlive()) go->SetActive(is_active);
}

}  // namespace client
