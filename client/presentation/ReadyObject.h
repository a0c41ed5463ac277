#pragma once
// The outline of a map's ready zone: twelve line pieces and eight corner objects fitted to the box
// shape of the zone's simulation prototype, the lines' material tiled to their length.

#include <vector>

#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Renderer.h"
#include "platform/lockstep/FPVector3.h"

namespace client {

// The simulation prototype's 3D box shape carried by a scene object: its offset from the object and
// its half extents.
class EntityPrototypeBox : public engine::Behaviour {
public:
    lockstep::FPVector3 PositionOffset;
    lockstep::FPVector3 Extents;
};

class ReadyObject : public MonoBehaviourObject {
public:
    static constexpr const char* kTilingProperty = "_Tiling";

    // Each group is used only with exactly two pieces; each piece stretches along its local y axis.
    std::vector<engine::Ref<engine::Renderer>> m_TopLines, m_BottomLines, m_TopSideLines, m_BottomSideLines,
        m_LeftLines, m_RightLines;
    // Used only with exactly eight corners.
    std::vector<engine::Ref<engine::GameObject>> m_Points;
    float m_DefaultScale = 1;
    float m_DefaultMatTilingY = 0.1f;

    void Awake() override { InitData(); }
    void Start() override { CheckReadyZone(true); }

    void InitData();
    void CheckReadyZone(bool isTiling);
    void UpdateObject(engine::Vector3 offset, engine::Vector3 extents, bool isTiling);
    void SetScale(engine::Renderer* renderer, float scale);
    void SetTiling(engine::Renderer* renderer, float scale);

private:
    bool m_isInit = false;
};

}  // namespace client
