/*
 * Works out a panel's clip rectangle, tests and constrains content against it, and gathers the
 * widgets to draw. The rectangle from finalClipRegion, a local centre in x and y with width and
 * height in z and w, underlies the corners, the visibility tests and the constraining. Panels
 * enter a shared registry in OnEnable and leave it in OnDisable; List narrows it to the current
 * world and sorts it, and DrawOrder joins the panels' depth-sorted widgets. Widget lists are
 * collected afresh from the transform tree on each call.
 */
#include "platform/ui/UIPanel.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/World.h"
#include "platform/ui/UIBounds.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidget.h"

namespace ui {
namespace {

// The enabled panels of every world; dead handles are dropped as they are found.
std::vector<engine::Ref<UIPanel>>& Registry() {
    // A function-local static is built on first use, so the registry is ready whatever order other
    // static objects are initialised in.
    static std::vector<engine::Ref<UIPanel>> panels;
    return panels;
}

}  // namespace

void UIPanel::clipOffset(engine::Vector2 value) {
    // An unchanged offset returns before the event, so onClipMove handlers run only for a real
    // move.
    if (value == m_clipOffset) return;
    m_clipOffset = value;
    onClipMove(this);
}

void UIPanel::SetClipRegionCentre(engine::Vector2 centre) {
    if (centre.x == baseClipRegion.x && centre.y == baseClipRegion.y) return;
    baseClipRegion.x = centre.x;
    baseClipRegion.y = centre.y;
    onClipMove(this);
}

float UIPanel::finalAlpha() const {
    float a = alpha;
    // Multiplies in each ancestor's own alpha, not its finalAlpha, which would count higher panels
    // twice. A panel at 0.5 under one at 0.5 gives 0.25.
    for (const engine::Transform* t = GetTransform()->Parent(); t; t = t->Parent())
        if (const auto* p = t->GetGameObject()->GetComponent<UIPanel>()) a *= p->alpha;
    return a;
}

engine::Vector4 UIPanel::finalClipRegion() const {
    // Without clipping the region is screen-sized around the clip offset, and baseClipRegion is
    // ignored.
    if (clipping == Clipping::None) {
        const engine::Vector2 screen = UIRoot::ScreenSize();
        return {m_clipOffset.x, m_clipOffset.y, screen.x, screen.y};
    }
    return {baseClipRegion.x + m_clipOffset.x, baseClipRegion.y + m_clipOffset.y, baseClipRegion.z,
            baseClipRegion.w};
}

std::array<engine::Vector3, 4> UIPanel::localCorners() const {
    const engine::Vector4 r = finalClipRegion();
    const float x0 = r.x - r.z * 0.5f, x1 = r.x + r.z * 0.5f;
    const float y0 = r.y - r.w * 0.5f, y1 = r.y + r.w * 0.5f;
    // The order is bottom left, top left, top right, bottom right; callers that treat corners 0
    // and 2 as opposites depend on it. A centre of (10, 0) and size 100 by 40 give x from -40 to
    // 60 and y from -20 to 20.
    return {engine::Vector3{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
}

std::array<engine::Vector3, 4> UIPanel::worldCorners() const {
    std::array<engine::Vector3, 4> c = localCorners();
    for (auto& v : c)
        v = GetTransform()->TransformPoint(v);
    return c;
}

bool UIPanel::IsVisible(engine::Vector3 worldPoint) const {
    if (!hasCumulativeClipping()) return true;
    const engine::Vector3 p = GetTransform()->InverseTransformPoint(worldPoint);
    const engine::Vector4 r = finalClipRegion();
    return p.x >= r.x - r.z * 0.5f && p.x <= r.x + r.z * 0.5f && p.y >= r.y - r.w * 0.5f &&
           p.y <= r.y + r.w * 0.5f;
}

bool UIPanel::IsVisible(const UIWidget& widget) const {
    if (!hasCumulativeClipping()) return true;
    const engine::Vector4 r = finalClipRegion();
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (const engine::Vector3& w : widget.worldCorners()) {
        const engine::Vector3 p = GetTransform()->InverseTransformPoint(w);
        // The first corner seeds the box; starting from the zeros would wrongly stretch it to the
        // panel's origin.
        minX = first ? p.x : std::min(minX, p.x);
        maxX = first ? p.x : std::max(maxX, p.x);
        minY = first ? p.y : std::min(minY, p.y);
        maxY = first ? p.y : std::max(maxY, p.y);
        first = false;
    }
    // Overlap of the two boxes is enough, touching edges included, so a partly clipped widget
    // counts as visible. A rotated widget is judged by its bounding box in panel space.
    return maxX >= r.x - r.z * 0.5f && minX <= r.x + r.z * 0.5f && maxY >= r.y - r.w * 0.5f &&
           minY <= r.y + r.w * 0.5f;
}

engine::Vector3 UIPanel::CalculateConstrainOffset(engine::Vector2 min, engine::Vector2 max) const {
    const engine::Vector4 cr = finalClipRegion();
    engine::Vector2 minArea{cr.x - cr.z * 0.5f, cr.y - cr.w * 0.5f};
    engine::Vector2 maxArea{cr.x + cr.z * 0.5f, cr.y + cr.w * 0.5f};
    if (clipping == Clipping::SoftClip) {
        // The soft border is taken off every side: a region 200 wide centred on 0 with a
        // horizontal softness of 10 leaves -90 to 90.
        minArea = minArea + clipSoftness;
        maxArea = maxArea - clipSoftness;
    }
    const engine::Vector2 o = ConstrainRect(min, max, minArea, maxArea);
    return {o.x, o.y, 0};
}

void UIPanel::CollectWidgets(const engine::Transform& t, std::vector<UIWidget*>& out) const {
    engine::GameObject* go = t.GetGameObject();
    // An inactive object ends the walk for its whole branch.
    if (!go->ActiveInHierarchy()) return;
    for (UIWidget* w : go->GetComponents<UIWidget>())
        if (w->Enabled()) out.push_back(w);
    for (engine::Transform* child : t.Children()) {
        if (child->GetGameObject()->GetComponent<UIPanel>()) continue;  // drawn by that panel
        CollectWidgets(*child, out);
    }
}

std::vector<UIWidget*> UIPanel::Widgets() const {
    std::vector<UIWidget*> out;
    CollectWidgets(*GetTransform(), out);
    // A stable sort keeps widgets of equal depth in the order the tree walk found them.
    std::stable_sort(out.begin(), out.end(),
                     [](const UIWidget* a, const UIWidget* b) { return a->depth < b->depth; });
    return out;
}

bool UIPanel::DrawsBefore(const UIPanel& a, const UIPanel& b) {
    if (a.m_depth != b.m_depth) return a.m_depth < b.m_depth;
    // The instance ID settles equal depths; std::sort alone could put such panels in either order.
    return a.GetInstanceID() < b.GetInstanceID();
}

std::vector<UIPanel*> UIPanel::List() {
    auto& reg = Registry();
    // Dead handles have to go first, because the loop below dereferences each one that remains.
    std::erase_if(reg, [](const engine::Ref<UIPanel>& r) { return !r; });
    const engine::World* world = engine::World::CurrentOrNull();
    std::vector<UIPanel*> out;
    for (const auto& r : reg)
        if (&r->GetGameObject()->GetWorld() == world && r->IsActiveAndEnabled()) out.push_back(r.Get());
    std::sort(out.begin(), out.end(), [](const UIPanel* a, const UIPanel* b) { return DrawsBefore(*a, *b); });
    return out;
}

std::vector<UIWidget*> UIPanel::DrawOrder() {
    std::vector<UIWidget*> out;
    for (const UIPanel* p : List())
        for (UIWidget* w : p->Widgets())
            out.push_back(w);
    return out;
}

void UIPanel::OnEnable() {
    auto& reg = Registry();
    // The search keeps a panel from being listed, and so drawn, twice.
    if (std::find(reg.begin(), reg.end(), engine::Ref<UIPanel>(this)) == reg.end()) reg.emplace_back(this);
}

void UIPanel::OnDisable() {
    auto& reg = Registry();
    std::erase_if(reg, [this](const engine::Ref<UIPanel>& r) { return !r || r.Get() == this; });
}

std::unique_ptr<engine::Component> UIPanel::Clone() const {
    auto copy = std::make_unique<UIPanel>();
    CopyEnabledTo(*copy);
    copy->alpha = alpha;
    copy->clipping = clipping;
    copy->baseClipRegion = baseClipRegion;
    copy->clipSoftness = clipSoftness;
    copy->renderQueue = renderQueue;
    copy->startingRenderQueue = startingRenderQueue;
    copy->sortingOrder = sortingOrder;
    copy->isAnchored = isAnchored;
    copy->m_depth = m_depth;
    copy->m_clipOffset = m_clipOffset;
    // Subscribers of onClipMove are not carried over, and the copy joins the registry only through
    // its own OnEnable.
    return copy;
}

}  // namespace ui
