/*
 * Keeps the material slots of renderers, binds skinned renderers to bones and clones each concrete
 * kind of renderer. Two parallel lists hold a slot's material and whether it is already this
 * renderer's own instance: the setters clear the flag, and asking for an own material sets it.
 * Each Clone copies the common state through CopyRendererTo and then adds the fields of its own
 * kind.
 */
#include "platform/engine/Renderer.h"

#include "platform/engine/GameObject.h"

namespace engine {

void Renderer::sharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    m_shared = std::move(materials);
    // Both lists must keep the same length, since a slot's flag is read by the material's index.
    m_instanced.assign(m_shared.size(), false);
}

void Renderer::sharedMaterial(std::shared_ptr<Material> material) {
    if (m_shared.empty()) {
        AddMaterial(std::move(material));
        return;
    }
    m_shared[0] = std::move(material);
    m_instanced[0] = false;
}

void Renderer::AddMaterial(std::shared_ptr<Material> material) {
    m_shared.push_back(std::move(material));
    m_instanced.push_back(false);
}

// The clone takes the shared material's place in the slot, so sharedMaterial() returns the
// instance afterwards, while other renderers keep the old one.
std::shared_ptr<Material> Renderer::material(std::size_t index) {
    if (index >= m_shared.size() || !m_shared[index]) return nullptr;
    if (!m_instanced[index]) {
        m_shared[index] = Material::Clone(*m_shared[index]);
        m_instanced[index] = true;
    }
    return m_shared[index];
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    std::vector<std::shared_ptr<Material>> out;
    // Empty slots yield null entries, so positions in the result match slot indices.
    for (std::size_t i = 0; i < m_shared.size(); ++i)
        out.push_back(material(i));
    return out;
}

bool Renderer::IsDrawn() const {
    return enabled && IsAlive() && GetGameObject()->ActiveInHierarchy();
}

void Renderer::CopyRendererTo(Renderer& copy) const {
    copy.enabled = enabled;
    copy.sortingOrder = sortingOrder;
    copy.mesh = mesh;
    copy.lightmapIndex = lightmapIndex;
    // The copy shares the materials; its own instances are cloned when it asks for them.
    copy.m_shared = m_shared;
    copy.m_instanced.assign(m_shared.size(), false);
}

std::unique_ptr<Component> MeshRenderer::Clone() const {
    auto copy = std::make_unique<MeshRenderer>();
    CopyRendererTo(*copy);
    return copy;
}

namespace {

// Tests the root itself before its children, so among duplicate names the first in depth-first
// order wins.
Transform* FindByName(const Transform& root, const std::string& name) {
    if (root.GetGameObject()->Name() == name) return const_cast<Transform*>(&root);
    for (Transform* child : root.Children())
        if (Transform* found = FindByName(*child, name)) return found;
    return nullptr;
}

}  // namespace

int SkinnedMeshRenderer::RebindBones(const Transform& skeleton) {
    int missing = 0;
    bones.clear();
    for (const std::string& name : boneNames) {
        Transform* bone = FindByName(skeleton, name);
        if (!bone) ++missing;
        // A bone not found is still appended, which keeps bones[i] paired with boneNames[i].
        bones.emplace_back(bone);
    }
    rootBone = nullptr;
    if (!rootBoneName.empty()) {
        rootBone = FindByName(skeleton, rootBoneName);
        // Counted apart from the bones: if "Hip" is both a bone name and the root bone name and is
        // absent, it adds 2 to the result.
        if (!rootBone) ++missing;
    }
    return missing;
}

Matrix4x4 SkinnedMeshRenderer::DrawMatrix() const {
    return rootBone ? rootBone->LocalToWorldMatrix() : GetTransform()->LocalToWorldMatrix();
}

std::unique_ptr<Component> SkinnedMeshRenderer::Clone() const {
    auto copy = std::make_unique<SkinnedMeshRenderer>();
    CopyRendererTo(*copy);
    copy->boneNames = boneNames;
    copy->rootBoneName = rootBoneName;
    // These still refer to the source's bones until RebindBones is called on the copy.
    copy->bones = bones;
    copy->rootBone = rootBone;
    return copy;
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index >= 0 && index < positionCount()) positions[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions[static_cast<std::size_t>(index)] : Vector3{};
}

std::unique_ptr<Component> LineRenderer::Clone() const {
    auto copy = std::make_unique<LineRenderer>();
    CopyRendererTo(*copy);
    copy->positions = positions;
    copy->startWidth = startWidth;
    copy->endWidth = endWidth;
    copy->useWorldSpace = useWorldSpace;
    return copy;
}

std::unique_ptr<Component> ParticleSystemRenderer::Clone() const {
    auto copy = std::make_unique<ParticleSystemRenderer>();
    CopyRendererTo(*copy);
    return copy;
}

}  // namespace engine
