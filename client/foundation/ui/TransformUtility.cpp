/*
 * Finds descendants by name or tag and moves a transform under a new parent. The searches and the
 * layer change share Walk, a recursive pass whose visitor decides whether to go on, so single
 * searches stop at the first hit and collecting ones see the whole tree. The starting transform is
 * not itself visited. Results are plain pointers into the hierarchy and give the caller no
 * ownership.
 */
#include "client/foundation/ui/TransformUtility.h"

#include <algorithm>
#include <functional>

#include "platform/engine/GameObject.h"

namespace client {
namespace {

// Visits the descendants in search order until `visit` returns false.
bool Walk(const engine::Transform& t, const std::function<bool(engine::Transform&)>& visit) {
    // A false from the visitor is passed up through each level, which ends the whole walk and not
    // just one branch. The visitors here read objects or set layers; none re-parents while
    // Children() is being iterated.
    for (engine::Transform* child : t.Children()) {
        if (!visit(*child)) return false;
        if (!Walk(*child, visit)) return false;
    }
    return true;
}

// Only ASCII letters are changed. Bytes of other UTF-8 characters pass through, so accented
// letters still compare by case.
std::string Cased(std::string_view s, bool upper) {
    std::string out(s);
    for (char& c : out) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool Matches(std::string_view candidate, std::string_view name, int strType) {
    switch (strType) {
        case 2:
            // This search is case-sensitive: "BtnClose" contains "Close" but not "close".
            return candidate.find(name) != std::string_view::npos;
        case 1:
            return Cased(candidate, true) == Cased(name, true);
        case -1:
            return Cased(candidate, false) == Cased(name, false);
        default:
            return candidate == name;
    }
}

// The layer of `t` itself is not set, as Walk starts with its children.
void SetLayerBelow(engine::Transform& t, int layer) {
    Walk(t, [layer](engine::Transform& d) {
        d.GetGameObject()->SetLayer(layer);
        return true;
    });
}

}  // namespace

void TransformUtility::ChangeParent(engine::Transform* trans, engine::Transform* target_trans,
                                    bool keep_coord) {
    if (!trans || !target_trans || !trans->IsAlive() || !target_trans->IsAlive()) return;
    // The local values are read before the parent changes and written back afterwards. A kept
    // position of (10, 0, 0) is therefore (10, 0, 0) under the new parent, and the place in the
    // world may change.
    const engine::Vector3 position = trans->LocalPosition();
    const engine::Vector3 scale = trans->LocalScale();
    const engine::Quaternion rotation = trans->LocalRotation();
    trans->SetParent(target_trans, false);
    trans->SetLocalPosition(keep_coord ? position : engine::Vector3::Zero());
    trans->SetLocalScale(keep_coord ? scale : engine::Vector3::One());
    trans->SetLocalRotation(keep_coord ? rotation : engine::Quaternion::Identity());
    const int layer = target_trans->GetGameObject()->Layer();
    // This runs after SetParent so that `trans` is among the descendants that get the layer; its
    // new siblings get it too. Only the layer of `trans` is compared: if it already matches,
    // differing layers further down stay.
    if (trans->GetGameObject()->Layer() != layer) SetLayerBelow(*target_trans, layer);
}

engine::Transform* TransformUtility::FindChildByName(engine::Transform* trans, std::string_view name,
                                                     int strType) {
    if (!trans) return nullptr;
    // An empty name means the start itself, whereas FindChildByTag returns null for an empty tag.
    if (name.empty()) return trans;
    engine::Transform* found = nullptr;
    Walk(*trans, [&](engine::Transform& d) {
        if (Matches(d.GetGameObject()->Name(), name, strType)) found = &d;
        return !found;
    });
    return found;
}

engine::Transform* TransformUtility::FindChildByTag(engine::Transform* trans, std::string_view tag) {
    if (!trans || tag.empty()) return nullptr;
    engine::Transform* found = nullptr;
    Walk(*trans, [&](engine::Transform& d) {
        if (d.GetGameObject()->CompareTag(tag)) found = &d;
        return !found;
    });
    return found;
}

std::vector<engine::Transform*> TransformUtility::FindChildsByTag(engine::Transform* trans,
                                                                  std::string_view tag) {
    std::vector<engine::Transform*> result;
    FindChildsByTag(trans, tag, result);
    return result;
}

// Hits are appended without clearing `result`, so several searches can share one list.
void TransformUtility::FindChildsByTag(engine::Transform* trans, std::string_view tag,
                                       std::vector<engine::Transform*>& result) {
    if (!trans) return;
    Walk(*trans, [&](engine::Transform& d) {
        if (d.GetGameObject()->CompareTag(tag)) result.push_back(&d);
        return true;
    });
}

void TransformUtility::FindChildByTags(engine::Transform* trans, std::vector<std::string>& tags,
                                       std::vector<engine::Transform*>& list) {
    if (!trans) return;
    // Hits are listed in hierarchy order, not in the order of `tags`. With tags {A, B, A} the
    // first two carriers of A are both taken, each using up one entry. What remains in `tags` was
    // not found.
    Walk(*trans, [&](engine::Transform& d) {
        if (tags.empty()) return false;
        auto it = std::find(tags.begin(), tags.end(), d.GetGameObject()->Tag());
        if (it != tags.end()) {
            list.push_back(&d);
            tags.erase(it);
        }
        // Stops the walk once the last tag is matched, so the rest of the tree is not visited.
        return !tags.empty();
    });
}

}  // namespace client
