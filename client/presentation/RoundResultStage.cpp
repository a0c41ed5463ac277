/*
 * Swaps a cell's shared material for its result and hands out cells, anchors and camera poses by
 * index or screen kind. A cell finds its renderer in Awake, so SetResultCell has no effect before
 * that or on an object without a renderer.
 */
#include "client/presentation/RoundResultStage.h"

namespace client {

void RoundResultCell::Awake() {
    m_Renderer = GetGameObject()->GetComponent<engine::Renderer>();
    if (m_Renderer) m_Renderer->sharedMaterial(m_matPass);
}

void RoundResultCell::SetResultCell(bool isSuccess) {
    if (m_Renderer) m_Renderer->sharedMaterial(isSuccess ? m_matPass : m_matFail);
}

RoundResultCell* BaseRoundResult::GetResultCell(int index) const {
    if (index < 0 || index >= static_cast<int>(m_listCells.size())) return nullptr;
    return m_listCells[static_cast<std::size_t>(index)].Get();
}

engine::Transform* BaseRoundResult::GetRoundResultCamPos(bool isMobile, float& fov, engine::Vector3& left,
                                                         engine::Vector3& right) const {
    // The outputs are written even when the returned camera transform is null.
    left = m_objLeft ? m_objLeft->GetTransform()->Position() : engine::Vector3{};
    right = m_objRight ? m_objRight->GetTransform()->Position() : engine::Vector3{};
    fov = isMobile ? m_FieldOfViewMobile : m_FieldOfViewPC;
    return isMobile ? m_trMainCamMobile.Get() : m_trMainCamPC.Get();
}

}  // namespace client
