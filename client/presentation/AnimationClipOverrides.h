#pragma once
// The (base clip, override clip) pairs of an override controller, with a setter by base clip name.

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/AnimationClip.h"

namespace client {

class AnimationClipOverrides {
public:
    using Pair =
        std::pair<std::shared_ptr<const engine::AnimationClip>, std::shared_ptr<const engine::AnimationClip>>;

    std::vector<Pair> pairs;

    // Replaces the override of the pair whose base clip has that name; nothing for a name not held.
    void Set(std::string_view name, std::shared_ptr<const engine::AnimationClip> clip) {
        for (Pair& pair : pairs)
            if (pair.first && pair.first->name == name) {
                pair.second = std::move(clip);
                return;
            }
    }
    [[nodiscard]] std::shared_ptr<const engine::AnimationClip> Get(std::string_view name) const {
        for (const Pair& pair : pairs)
            if (pair.first && pair.first->name == name) return pair.second;
        return nullptr;
    }
    void Clear() { pairs.clear(); }
};

}  // namespace client
