#pragma once
// Activation of lists of scene objects.

#include <span>

#include "platform/engine/GameObject.h"

namespace client {

class ArrayUtility {
public:
    static void SetActives(std::span<engine::GameObject* const> array, bool is_active);
};

}  // namespace client
