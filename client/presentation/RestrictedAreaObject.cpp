/*
 * Shows a ring for the restricted area and keeps the last state read for others to query. Awake
 * registers the object with WorldViewSource; LateUpdate then copies the component from the
 * predicted frame, reveals the ring when the state leaves None and rescales it while the area
 * shrinks. GetNextCircle works from that copy, so it fails until one has been read.
 */
#include "client/presentation/RestrictedAreaObject.h"

#include "client/presentation/WorldViewSource.h"
#include "simulation/Frame.h"

namespace client {

void RestrictedAreaObject::Awake() {
    if (m_objRoot) m_objRoot->SetActive(false);
    WorldViewSource::Get().SetObjRestrictedArea(this);
}

void RestrictedAreaObject::OnDestroy() {
    // The minimap must not keep reading a ring that is gone.
    WorldViewSource& source = WorldViewSource::Get();
    // Clears only its own registration, so another ring that has registered since stays in place.
    if (source.ObjRestrictedArea() == this) source.SetObjRestrictedArea(nullptr);
}

void RestrictedAreaObject::LateUpdate() {
    if (!m_EntityView || m_EntityView->EntityRef == lockstep::EntityRef{}) return;
    WorldViewSource& source = WorldViewSource::Get();
    sim::Frame* frame = source.FramePredicted();
    const auto* area = frame ? frame->GetPointer<sim::RestrictedArea>(m_EntityView->EntityRef) : nullptr;
    if (!area) return;
    m_RestrictArea = *area;
    const float radius = area->SafeAreaCurrRaidus.AsFloat();
    if (area->AreaState != m_CurrState) {
        // Tested against the previous state, before it is updated below, so the warning and the
        // ring are triggered once per departure from None.
        if (m_CurrState == sim::QRestrictedAreaState::None) {
            source.ShowRestrictedArea();
            if (m_objRoot) m_objRoot->SetActive(true);
            if (radius != m_CurrAreaRadius) ScaleRing(radius);
        }
        m_CurrState = area->AreaState;
    }
    if (m_CurrState == sim::QRestrictedAreaState::Decrease && m_objRoot && radius != m_CurrAreaRadius)
        ScaleRing(radius);
}

void RestrictedAreaObject::ScaleRing(float radius) {
    m_CurrAreaRadius = radius;
    if (m_objRoot) m_objRoot->GetTransform()->SetLocalScale({radius, kRingHeight, radius});
}

bool RestrictedAreaObject::GetNextCircle(engine::Vector3& center, float& radius, bool isFirst) const {
    // Both outputs are zeroed first, so every false return leaves a zero centre and radius.
    center = {};
    radius = 0;
    if (!m_RestrictArea) return false;
    sim::Frame* frame = WorldViewSource::Get().FramePredicted();
    if (!frame) return false;
    // The copied component holds only a list handle; its elements are looked up through the
    // current frame.
    sim::ListPtr<sim::RestrictionData> ptr = m_RestrictArea->ListRestrictionDatas();
    if (ptr.IsNone()) return false;
    auto phases = frame->List(ptr);
    if (phases.IsNone() || phases.Count() < 1) return false;
    const int index = isFirst ? 0 : m_RestrictArea->CurrIndex;
    // An index equal to the count means no such phase: with 3 phases, index 3 returns false.
    if (index >= phases.Count()) return false;
    const sim::RestrictionData phase = phases.Get(index);
    center = {phase.CenterPos.X.AsFloat(), phase.CenterPos.Y.AsFloat(), phase.CenterPos.Z.AsFloat()};
    radius = static_cast<float>(phase.SafeAreaStartRadius);
    return true;
}

}  // namespace client
