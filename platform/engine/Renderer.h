#pragma once
// Renderers: what a scene object draws, inspectable headless and drawn by platform/render. Drawing
// uses placeholder primitives (capsules, spheres, boxes, cylinders, rings, flat quads) instead of
// meshes. A renderer is drawn when it is enabled, its object is active in the hierarchy and the
// object's layer is in the camera's culling mask; renderers with a higher sorting order are drawn
// later among the blended ones.
//
// Materials: `sharedMaterials` are shared with every renderer that holds them; `material()` (and
// `materials()`) give this renderer's own instances, cloned from the shared ones on first use and
// kept until the slot is given another shared material.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace engine {

enum class PrimitiveType { None, Capsule, Sphere, Box, Cylinder, Ring, Quad };

// The placeholder a renderer draws, in its object's local space: a primitive of `size` (the
// extents of its bounding box: a sphere of diameter size.x, a capsule or cylinder of diameter size.x
// and height size.y, a ring of outer diameter size.x with `thickness` as its share of the radius, a
// quad of size.x by size.y in the xy plane) centred at `center`.
struct PrimitiveMesh {
    PrimitiveType type = PrimitiveType::None;
    Vector3 size = Vector3::One();
    Vector3 center;
    float thickness = 0.2f;
};

class Renderer : public Component {
public:
    enum class Kind { Mesh, Skinned, Particle, Line };

    bool enabled = true;
    int sortingOrder = 0;
    PrimitiveMesh mesh;
    // The baked lightmap this renderer samples; -1 for none.
    int lightmapIndex = -1;

    virtual Kind GetKind() const = 0;

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return m_shared; }
    void sharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // The first shared material, or null.
    std::shared_ptr<Material> sharedMaterial() const { return m_shared.empty() ? nullptr : m_shared[0]; }
    void sharedMaterial(std::shared_ptr<Material> material);
    // Appends a material slot.
    void AddMaterial(std::shared_ptr<Material> material);

    // This renderer's own instance of the material in slot `index` (cloned on first use), or null
    // when the slot is empty or missing.
    std::shared_ptr<Material> material(std::size_t index = 0);
    std::vector<std::shared_ptr<Material>> materials();
    bool IsInstance(std::size_t index) const { return index < m_instanced.size() && m_instanced[index]; }

    // The matrix the primitive is drawn with: the object's (or for a skinned renderer the root
    // bone's) local-to-world matrix.
    virtual Matrix4x4 DrawMatrix() const { return GetTransform()->LocalToWorldMatrix(); }
    // Enabled and on an object active in the hierarchy.
    bool IsDrawn() const;

protected:
    void CopyRendererTo(Renderer& copy) const;

private:
    std::vector<std::shared_ptr<Material>> m_shared;
    std::vector<bool> m_instanced;
};

class MeshRenderer final : public Renderer {
public:
    Kind GetKind() const override { return Kind::Mesh; }
    std::unique_ptr<Component> Clone() const override;
};

// A renderer bound to a skeleton. Its bones are known by name so that a part made apart from the
// skeleton (an outfit piece) can be rebound to the bones of the body it is put on; it is drawn at
// its root bone.
class SkinnedMeshRenderer final : public Renderer {
public:
    std::vector<std::string> boneNames;
    std::string rootBoneName;
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;

    Kind GetKind() const override { return Kind::Skinned; }
    // Finds every named bone (and the root bone) among `skeleton` and its descendants by name,
    // depth first, and binds to them. Returns how many names were not found; their bones are none.
    int RebindBones(const Transform& skeleton);
    Matrix4x4 DrawMatrix() const override;
    std::unique_ptr<Component> Clone() const override;
};

// A polyline through its positions, drawn as a flat band of `width`.
class LineRenderer final : public Renderer {
public:
    std::vector<Vector3> positions;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(positions.size()); }
    void positionCount(int count) { positions.resize(count < 0 ? 0 : static_cast<std::size_t>(count)); }
    // Ignored outside [0, positionCount).
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;

    Kind GetKind() const override { return Kind::Line; }
    std::unique_ptr<Component> Clone() const override;
};

// Draws the particles of the ParticleSystem on its object as camera-facing quads.
class ParticleSystemRenderer final : public Renderer {
public:
    Kind GetKind() const override { return Kind::Particle; }
    std::unique_ptr<Component> Clone() const override;
};

}  // namespace engine
