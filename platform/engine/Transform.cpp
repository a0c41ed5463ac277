/*
 * Keeps the scene hierarchy and converts between local and world poses. Only local values are
 * stored; world position, rotation and scale are worked out by walking up the parents on each
 * call. An object's place is held either in its parent's child list or, at the top, in its scene's
 * root list, and the reparenting and reordering methods keep those lists in step with the parent
 * pointer.
 */
#include "platform/engine/Transform.h"

#include <algorithm>

#include "platform/engine/World.h"

namespace engine {

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent || !IsAlive()) return;
    if (parent && (parent == this || parent->IsChildOf(this) || !parent->IsAlive())) {
        Log::Error("Transform::SetParent: the new parent is inside the object's own hierarchy.");
        return;
    }
    GameObject& go = *GetGameObject();
    World& world = go.GetWorld();
    // The active state and world pose depend on the current parent, so they are read before the
    // link is cut.
    const bool wasActive = go.ActiveInHierarchy();
    const Vector3 worldPos = Position();
    const Quaternion worldRot = Rotation();
    const Vector3 worldScale = LossyScale();

    DetachFromParent();
    if (parent) {
        parent->m_children.push_back(this);
        m_parent = parent;
        // The whole subtree takes the new parent's scene. This follows the detach, which needs the
        // old scene to find the root list.
        World::SetSceneOfSubtree(go, parent->GetGameObject()->GetScene());
    } else if (Scene* scene = go.GetScene()) {
        scene->m_roots.push_back(&go);
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vector3 ps = parent ? parent->LossyScale() : Vector3::One();
        // An axis on which the parent's scale is 0 gets local scale 0 instead of a division by
        // zero. A world scale of 6 under a parent scale of 2 becomes 3.
        auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        m_localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    const bool nowActive = go.ActiveInHierarchy();
    // Callbacks run last, when the links and pose are already final.
    if (wasActive != nowActive) world.OnActiveChanged(go, nowActive);
}

void Transform::DetachFromParent() {
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_parent = nullptr;
    } else if (Scene* scene = GetGameObject()->GetScene()) {
        auto& roots = scene->m_roots;
        roots.erase(std::remove(roots.begin(), roots.end(), GetGameObject()), roots.end());
    }
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->m_parent)
        t = t->m_parent;
    return t;
}

// The walk starts at this transform, so it counts as a child of itself; a null ancestor gives
// false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < ChildCount() ? m_children[static_cast<std::size_t>(index)] : nullptr;
}

// An object found in neither a parent's list nor a scene's root list reports 0.
int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    if (m_parent) {
        list = &m_parent->m_children;
    } else if (Scene* scene = GetGameObject()->GetScene()) {
        auto& roots = scene->m_roots;
        auto it = std::find(roots.begin(), roots.end(), GetGameObject());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    if (!list) return 0;
    auto it = std::find(list->begin(), list->end(), this);
    return static_cast<int>(it - list->begin());
}

namespace {
// The item is taken out before the index is clamped, so the index is its final place: moving A to
// 1 in A, B, C gives B, A, C.
template <class T>
void MoveTo(std::vector<T*>& list, T* item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
    if (m_parent)
        MoveTo(m_parent->m_children, this, index);
    else if (Scene* scene = GetGameObject()->GetScene())
        MoveTo(scene->m_roots, GetGameObject(), index);
}

void Transform::SetAsLastSibling() {
    // A number far beyond any real list, which MoveTo clamps to the end.
    SetSiblingIndex(1 << 30);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        // With children of equal name, the first in sibling order is taken, and the search does
        // not come back to try the others.
        for (Transform* c : t->m_children)
            if (c->Name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // An empty path ends here without a step and gives null, not this transform.
    return const_cast<Transform*>(t == this ? nullptr : t);
}

Vector3 Transform::Position() const {
    return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(Vector3 p) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(p) : p;
}

Quaternion Transform::Rotation() const {
    return m_parent ? m_parent->Rotation() * m_localRotation : m_localRotation;
}

void Transform::SetRotation(Quaternion q) {
    // Undoing the parent's rotation first makes Rotation() give q again.
    m_localRotation = m_parent ? m_parent->Rotation().Inverse() * q : q;
}

// A product per axis, without the shear that the matrices of rotated, unevenly scaled parents can
// hold.
Vector3 Transform::LossyScale() const {
    return m_parent ? Vector3::Scale(m_parent->LossyScale(), m_localScale) : m_localScale;
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
    const Matrix4x4 local = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
    return m_parent ? m_parent->LocalToWorldMatrix() * local : local;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return Position() + Rotation() * Vector3::Scale(LossyScale(), local);
}

// Undoes TransformPoint in reverse order. With position 10, scale 2 and no rotation, local 3 maps
// to 16, and (16 - 10) / 2 gives 3 back. An axis with scale 0 answers 0.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const Vector3 v = Rotation().Inverse() * (world - Position());
    const Vector3 s = LossyScale();
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

}  // namespace engine
