/*
 * Finds the active child nearest the middle of the panel's view and shifts the panel until that
 * child sits there. Start hooks Recenter to the end of a drag; Recenter compares distances in
 * world space and passes its choice, possibly null, to CenterOn, which works in the panel's local
 * space. CenterOn reaches Finished directly after a jump or without a target, otherwise through
 * the spring's callback.
 */
#include "platform/ui/UICenterOnChild.h"

#include <limits>

#include "platform/ui/SpringPanel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIScrollView.h"

namespace ui {
namespace {

engine::Vector3 ViewCentreWorld(const UIPanel& panel) {
    const auto c = panel.worldCorners();
    // Corners 0 and 2 are diagonal opposites, so their midpoint is the centre.
    return (c[0] + c[2]) * 0.5f;
}

}  // namespace

UIScrollView* UICenterOnChild::scrollView() const {
    return GetGameObject()->GetComponentInParent<UIScrollView>(true);
}

void UICenterOnChild::Start() {
    if (UIScrollView* sv = scrollView()) sv->onDragFinished.Add([this] { Recenter(); });
}

void UICenterOnChild::Recenter() {
    UIScrollView* sv = scrollView();
    const UIPanel* p = sv ? sv->panel() : nullptr;
    if (!p) return;
    const engine::Vector3 centre = ViewCentreWorld(*p);
    engine::Transform* closest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (engine::Transform* child : GetTransform()->Children()) {
        if (!child->GetGameObject()->ActiveInHierarchy()) continue;
        const float d = (child->Position() - centre).SqrMagnitude();
        // Squared distances order the same as real ones; on a tie the earlier child stays chosen.
        if (d < best) {
            best = d;
            closest = child;
        }
    }
    CenterOn(closest, false);
}

void UICenterOnChild::CenterOn(engine::Transform* target, bool isForce) {
    UIScrollView* sv = scrollView();
    UIPanel* p = sv ? sv->panel() : nullptr;
    if (!p || !target) {
        Finished();
        return;
    }
    engine::Transform* pt = p->GetTransform();
    const engine::Vector3 cp = pt->InverseTransformPoint(target->Position());
    const engine::Vector3 cc = pt->InverseTransformPoint(ViewCentreWorld(*p));
    engine::Vector3 offset = cp - cc;
    if (!sv->canMoveHorizontally()) offset.x = 0;
    if (!sv->canMoveVertically()) offset.y = 0;
    offset.z = 0;
    m_centeredObject = target->GetGameObject();
    sv->currentMomentum({});
    if (isForce) {
        SpringPanel::Stop(p->GetGameObject());
        // The content moves against the offset: a child 100 units right of the centre needs a
        // shift of -100.
        sv->MoveRelative(-offset);
        Finished();
    } else {
        SpringPanel* spring =
            SpringPanel::Begin(p->GetGameObject(), pt->LocalPosition() - offset, springStrength);
        spring->onFinished = [this] { Finished(); };
    }
    if (onCenter) onCenter(target->GetGameObject());
}

void UICenterOnChild::Finished() {
    if (UIScrollView* sv = scrollView()) sv->scrollEnabled = true;
    if (onFinished) {
        // Runs a copy, so the callback may replace or clear onFinished without destroying the
        // function being executed.
        const std::function<void()> callback = onFinished;
        callback();
    }
}

}  // namespace ui
