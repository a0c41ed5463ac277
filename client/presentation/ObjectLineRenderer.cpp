/*
 * Builds a polyline under a given parent from two-point pieces, starting at the segment from the
 * last point to the first. InitData puts the template renderer at the head of the piece list, so
 * CreateLine uses the template itself before it makes copies of it.
 */
#include "client/presentation/ObjectLineRenderer.h"

#include "platform/engine/Object.h"

namespace client {

void ObjectLineRenderer::InitData(bool isBox, bool isOnceMove, engine::Transform* parent,
                                  const std::vector<engine::Vector3>* listPos, engine::Vector3 boundsCenter) {
    if (!listPos || listPos->empty() || !m_LineRender) return;
    // The marker source is hidden because only its copies are shown; CreateLine activates each
    // copy itself.
    if (m_objBox) m_objBox->SetActive(false);
    m_listLineRender.insert(m_listLineRender.begin(), m_LineRender);
    engine::Transform* self = GetTransform();
    self->SetParent(parent, false);
    self->SetLocalPosition({});
    self->SetLocalRotation(engine::Quaternion::Identity());
    self->SetLocalScale(engine::Vector3::One());
    CreateLine(isBox, isOnceMove, *listPos, boundsCenter);
    GetGameObject()->SetActive(true);
}

void ObjectLineRenderer::CreateLine(bool isBox, bool isOnceMove, const std::vector<engine::Vector3>& listPos,
                                    engine::Vector3 boundsCenter) {
    const int n = static_cast<int>(listPos.size());
    const int walk = n - (isOnceMove ? 1 : 0);
    if (walk <= 0 || !m_LineRender) return;
    engine::Vector3 prev = listPos.back();
    std::size_t drawn = 0;
    for (int i = 0; i < walk; ++i) {
        const engine::Vector3 point = listPos[static_cast<std::size_t>(i)];
        // On a closed path of two points, step 0 already draws the segment between them, so the
        // last step would draw the same segment backwards and is skipped.
        if (!(n <= 2 && i == walk - 1)) {
            engine::LineRenderer* piece = nullptr;
            // Pieces already in the list are used in order, and a new copy is made and kept once
            // they run out.
            if (drawn < m_listLineRender.size()) {
                piece = m_listLineRender[drawn].Get();
            } else if (auto* copy = dynamic_cast<engine::LineRenderer*>(
                           engine::Object::Instantiate(*m_LineRender.Get(), GetTransform()))) {
                m_listLineRender.emplace_back(copy);
                piece = copy;
            }
            if (!piece) break;
            ++drawn;
            piece->positionCount(2);
            piece->SetPosition(0, point);
            piece->SetPosition(1, prev);
            // The x component carries the piece's length: a piece from (0, 0, 0) to (3, 0, 4) gets
            // 5.
            if (const auto material = piece->material(); material && material->HasProperty(kTilingProperty))
                material->SetVector(kTilingProperty, {(point - prev).Magnitude(), 1, 0, 0});
            prev = point;
        }
        if (isBox && m_objBox) {
            if (auto* marker = dynamic_cast<engine::GameObject*>(
                    engine::Object::Instantiate(*m_objBox.Get(), GetTransform()))) {
                marker->GetTransform()->SetPosition(prev + boundsCenter);
                marker->SetActive(true);
            }
        }
    }
}

}  // namespace client
