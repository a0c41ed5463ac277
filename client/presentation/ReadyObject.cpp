/*
 * Fits an outline's line pieces and corner objects to a world-aligned box. CheckReadyZone takes
 * the box from the component on the same object, converts it from fixed point to float and passes
 * it to UpdateObject, which moves, stretches and optionally tiles the pieces. SetTiling multiplies
 * a base tiling that InitData reads, so InitData has to run before the first tiling.
 */
#include "client/presentation/ReadyObject.h"

#include "platform/lockstep/FPQuaternion.h"
#include "simulation/CommonDefine.h"

namespace client {

namespace {

using engine::Vector3;

engine::Vector3 ToVector3(const lockstep::FPVector3& v) {
    return {v.X.AsFloat(), v.Y.AsFloat(), v.Z.AsFloat()};
}

lockstep::FPQuaternion ToFP(engine::Quaternion q) {
    using lockstep::FP;
    return {FP::FromFloat(q.x), FP::FromFloat(q.y), FP::FromFloat(q.z), FP::FromFloat(q.w)};
}

}  // namespace

void ReadyObject::InitData() {
    // Runs once, even without a top line to read; the header's scale of 1 and tiling of 0.1 then
    // stay in use. A later read could take a tiling that SetTiling has already multiplied as the
    // base.
    if (m_isInit) return;
    if (!m_TopLines.empty() && m_TopLines[0]) {
        m_DefaultScale = 1;
        const auto material = m_TopLines[0]->sharedMaterial();
        if (material && material->HasProperty(kTilingProperty))
            m_DefaultMatTilingY = material->GetVector(kTilingProperty).y;
    }
    m_isInit = true;
}

void ReadyObject::CheckReadyZone(bool isTiling) {
    InitData();
    const auto* box = GetGameObject()->GetComponent<EntityPrototypeBox>();
    if (!box) return;
    sim::CommonDefine define;
    const lockstep::FPVector3 extents =
        define.RotationExtents(ToFP(GetTransform()->Rotation()), box->Extents);
    UpdateObject(ToVector3(box->PositionOffset), ToVector3(extents), isTiling);
}

void ReadyObject::UpdateObject(Vector3 offset, Vector3 extents, bool isTiling) {
    const Vector3 m = GetTransform()->Position() + offset;
    // Extents are half sizes: a centre x of 10 with an extent of 4 gives xMin 6, xMax 14 and lx 8.
    const float xMin = m.x - extents.x, xMax = m.x + extents.x;
    const float yMin = m.y - extents.y, yMax = m.y + extents.y;
    const float zMin = m.z - extents.z, zMax = m.z + extents.z;
    const float lx = xMax - xMin, ly = yMax - yMin, lz = zMax - zMin;

    if (m_Points.size() == 8) {
        const Vector3 corners[8] = {{xMax, yMax, zMin}, {xMin, yMax, zMin}, {xMax, yMax, zMax},
                                    {xMin, yMax, zMax}, {xMax, yMin, zMin}, {xMin, yMin, zMin},
                                    {xMax, yMin, zMax}, {xMin, yMin, zMax}};
        for (std::size_t i = 0; i < 8; ++i)
            if (m_Points[i]) m_Points[i]->GetTransform()->SetPosition(corners[i]);
    }
    const auto place = [&](std::vector<engine::Ref<engine::Renderer>>& group, Vector3 first, Vector3 second,
                           float length) {
        if (group.size() != 2) return;
        const Vector3 at[2] = {first, second};
        for (std::size_t i = 0; i < 2; ++i) {
            engine::Renderer* piece = group[i].Get();
            if (!piece) continue;
            piece->GetTransform()->SetPosition(at[i]);
            SetScale(piece, length);
            if (isTiling) SetTiling(piece, length);
        }
    };
    // Pieces are placed at the box corner where their edge starts, not at its middle. The two side
    // pairs differ in z and take the x length; the next two differ in x and take the z length; the
    // last two stand on yMin and take the height.
    place(m_TopSideLines, {xMax, yMax, zMin}, {xMax, yMax, zMax}, lx);
    place(m_BottomSideLines, {xMax, yMin, zMin}, {xMax, yMin, zMax}, lx);
    place(m_TopLines, {xMax, yMax, zMin}, {xMin, yMax, zMin}, lz);
    place(m_BottomLines, {xMax, yMin, zMin}, {xMin, yMin, zMin}, lz);
    place(m_LeftLines, {xMax, yMin, zMin}, {xMin, yMin, zMin}, ly);
    place(m_RightLines, {xMax, yMin, zMax}, {xMin, yMin, zMax}, ly);
}

void ReadyObject::SetScale(engine::Renderer* renderer, float scale) {
    if (!renderer) return;
    const Vector3 s = renderer->GetTransform()->LocalScale();
    renderer->GetTransform()->SetLocalScale({s.x, scale, s.z});
}

void ReadyObject::SetTiling(engine::Renderer* renderer, float scale) {
    if (!renderer) return;
    const auto material = renderer->material();
    if (!material || !material->HasProperty(kTilingProperty)) return;
    // Tiling grows with length, which keeps the pattern's density: length 20 / 1 * 0.1 gives 2.
    // The other three components are overwritten.
    material->SetVector(kTilingProperty, {1, scale / m_DefaultScale * m_DefaultMatTilingY, 0, 0});
}

}  // namespace client
