#pragma once
// Searching and re-parenting transforms. Searches walk the descendants children in order, each
// child before its own descendants.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Transform.h"

namespace client {

class TransformUtility {
public:
    // Puts `trans` under `target_trans`, keeping its local values or resetting them; when the two
    // objects' layers differ, everything below `target_trans` takes its layer.
    static void ChangeParent(engine::Transform* trans, engine::Transform* target_trans, bool keep_coord);
    // strType 2: the name contains `name`; 1: equal upper-cased; -1: equal lower-cased; else equal.
    static engine::Transform* FindChildByName(engine::Transform* trans, std::string_view name, int strType);
    static engine::Transform* FindChildByTag(engine::Transform* trans, std::string_view tag);
    static std::vector<engine::Transform*> FindChildsByTag(engine::Transform* trans, std::string_view tag);
    static void FindChildsByTag(engine::Transform* trans, std::string_view tag,
                                std::vector<engine::Transform*>& result);
    // Each of `tags` is matched once, by its first carrier; matched tags leave the caller's list.
    static void FindChildByTags(engine::Transform* trans, std::vector<std::string>& tags,
                                std::vector<engine::Transform*>& list);
};

}  // namespace client
