#pragma once
// The result stage of a round: the places the players take, its camera poses for phone and desktop
// screens and its left and right anchors; and the respawn points that scenes mark by index.

#include <cstdint>
#include <memory>
#include <vector>

#include "client/flow/FlowServices.h"
#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/Material.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Renderer.h"

namespace client {

// One place on the result stage, drawn as passed or failed.
class RoundResultCell : public MonoBehaviourObject {
public:
    std::shared_ptr<engine::Material> m_matPass;
    std::shared_ptr<engine::Material> m_matFail;
    float m_MultiplySpeed = 1;

    void Awake() override;
    void SetResultCell(bool isSuccess);
    [[nodiscard]] float MultiplySpeed() const { return m_MultiplySpeed; }
    [[nodiscard]] engine::Renderer* CellRenderer() const { return m_Renderer.Get(); }

private:
    engine::Ref<engine::Renderer> m_Renderer;
};

class BaseRoundResult : public engine::Behaviour, public IRoundResultStage {
public:
    engine::Ref<engine::GameObject> m_objLeft;
    engine::Ref<engine::GameObject> m_objRight;
    engine::Ref<engine::Transform> m_trMainCamPC;
    float m_FieldOfViewPC = 27;
    engine::Ref<engine::Transform> m_trMainCamMobile;
    float m_FieldOfViewMobile = 30;
    std::vector<engine::Ref<RoundResultCell>> m_listCells;

    // None for an index outside the list.
    [[nodiscard]] RoundResultCell* GetResultCell(int index) const override;
    // The camera pose for the screen kind with its field of view; the anchors' world positions, the
    // zero vector for a missing one.
    engine::Transform* GetRoundResultCamPos(bool isMobile, float& fov, engine::Vector3& left,
                                            engine::Vector3& right) const override;
};

class RespawnPoint : public engine::Behaviour {
public:
    std::int32_t Index = 0;
};

}  // namespace client
