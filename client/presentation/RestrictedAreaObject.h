#pragma once
// The view of the restricted area: a ring scaled to the current safe radius, shown with the HUD's
// warning when the area first starts, and the timers and circles that the minimap draws.

#include <cstdint>
#include <optional>

#include "client/foundation/MonoBehaviourObject.h"
#include "client/presentation/EntityViewLink.h"
#include "platform/engine/Ref.h"
#include "simulation/Enums.h"
#include "simulation/RestrictedArea.h"

namespace client {

class RestrictedAreaObject : public MonoBehaviourObject {
public:
    // The ring's height scale.
    static constexpr float kRingHeight = 3;

    engine::Ref<engine::GameObject> m_objRoot;
    engine::Ref<EntityViewLink> m_EntityView;

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    [[nodiscard]] bool IsActiveRestrictedArea() const {
        return m_RestrictArea && m_RestrictArea->AreaState != sim::QRestrictedAreaState::None;
    }
    [[nodiscard]] sim::QRestrictedAreaState AreaState() const { return m_CurrState; }
    [[nodiscard]] float AreaSpawnTime() const {
        return m_RestrictArea ? m_RestrictArea->SpawnTime.AsFloat() : 1;
    }
    [[nodiscard]] float AreaWaitingTime() const {
        return m_RestrictArea ? m_RestrictArea->WaitingTime.AsFloat() : 1;
    }
    [[nodiscard]] float AreaTimer() const { return m_RestrictArea ? m_RestrictArea->CurrTime.AsFloat() : 0; }
    [[nodiscard]] float Radius() const {
        return m_RestrictArea ? m_RestrictArea->SafeAreaCurrRaidus.AsFloat() : 0;
    }
    [[nodiscard]] const std::optional<sim::RestrictedArea>& Area() const { return m_RestrictArea; }
    [[nodiscard]] float CurrAreaRadius() const { return m_CurrAreaRadius; }

    // The centre and start radius of the first phase, or of the running one; false when there is no
    // such phase.
    bool GetNextCircle(engine::Vector3& center, float& radius, bool isFirst) const;

private:
    void ScaleRing(float radius);

    // A copy of the component as last read: the predicted frame is replaced every tick.
    std::optional<sim::RestrictedArea> m_RestrictArea;
    sim::QRestrictedAreaState m_CurrState = sim::QRestrictedAreaState::None;
    float m_CurrAreaRadius = 0;
};

}  // namespace client
