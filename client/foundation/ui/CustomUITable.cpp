/*
 * Lays a table's child cells out in columns and rows, each column as wide as its widest cell and
 * each row as high as its highest. A request sets a flag and enables the component; the next
 * LateUpdate does the layout and disables the component again. Reposition collects and sorts the
 * children, measures and places them, then may shift the whole table into its panel, and calls
 * onReposition last.
 */
#include "client/foundation/ui/CustomUITable.h"

#include <algorithm>

#include "platform/engine/Collider.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/SpringPanel.h"
#include "platform/ui/UIBounds.h"
#include "platform/ui/UIScrollView.h"

namespace client {
namespace {

float Lerp(float a, float b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

}  // namespace

// Passing false does nothing, so it can't cancel a pending request. Enabling matters because
// LateUpdate switches the component off after each run.
void CustomUITable::repositionNow(bool value) {
    if (!value) return;
    mReposition = true;
    SetEnabled(true);
}

void CustomUITable::LateUpdate() {
    if (mReposition) Reposition();
    SetEnabled(false);
}

// mInitDone is set even when no panel is found, so the search isn't repeated; the panel fit in
// Reposition is then skipped.
void CustomUITable::Init() {
    mInitDone = true;
    mPanel = GetGameObject()->GetComponentInParent<ui::UIPanel>(true);
}

void CustomUITable::Sort(std::vector<engine::Transform*>& list) {
    std::stable_sort(list.begin(), list.end(), [](const engine::Transform* a, const engine::Transform* b) {
        // Names compare as text, so "10" sorts before "2".
        return a->GetGameObject()->Name() < b->GetGameObject()->Name();
    });
}

std::vector<engine::Transform*> CustomUITable::GetChildList() {
    std::vector<engine::Transform*> list;
    for (engine::Transform* child : GetTransform()->Children()) {
        // A child without a collider gets no cell, so decorations can sit under the table without
        // taking up a place.
        if (!child->GetGameObject()->GetComponent<engine::Collider>()) continue;
        if (hideInactive && !child->GetGameObject()->ActiveSelf()) continue;
        list.push_back(child);
    }
    switch (sorting) {
        case Sorting::None:
            break;
        case Sorting::Alphabetic:
            // The qualified call bypasses an override of Sort; the Custom case below uses the
            // virtual call, so an override takes effect there when onCustomSort is empty.
            CustomUITable::Sort(list);
            break;
        case Sorting::Horizontal:
            std::stable_sort(list.begin(), list.end(),
                             [](const engine::Transform* a, const engine::Transform* b) {
                                 return a->LocalPosition().x < b->LocalPosition().x;
                             });
            break;
        case Sorting::Vertical:
            std::stable_sort(list.begin(), list.end(),
                             [](const engine::Transform* a, const engine::Transform* b) {
                                 // Larger y comes first, which gives an order from top to bottom.
                                 return a->LocalPosition().y > b->LocalPosition().y;
                             });
            break;
        case Sorting::Custom:
            if (onCustomSort)
                std::stable_sort(list.begin(), list.end(), onCustomSort);
            else
                Sort(list);
            break;
    }
    return list;
}

void CustomUITable::Reposition() {
    // An inactive table puts off the panel lookup. Until it has run, mPanel is empty and
    // keepWithinPanel has no effect.
    if (!mInitDone && GetGameObject()->ActiveInHierarchy()) Init();
    mReposition = false;
    const std::vector<engine::Transform*> children = GetChildList();
    if (!children.empty()) RepositionVariableSize(children);
    if (keepWithinPanel)
        if (ui::UIPanel* p = mPanel.Get()) {
            const ui::UIBounds b = ui::CalculateRelativeWidgetBounds(*p->GetTransform(), *GetTransform());
            const engine::Vector3 offset =
                p->CalculateConstrainOffset({b.min.x, b.min.y}, {b.max.x, b.max.y});
            GetTransform()->SetLocalPosition(GetTransform()->LocalPosition() + offset);
            // The table has just moved inside the scroll view, so the bars are asked to measure
            // the contents again.
            if (ui::UIScrollView* sv = p->GetComponent<ui::UIScrollView>()) sv->UpdateScrollbars(true);
        }
    if (onReposition) onReposition();
}

void CustomUITable::RepositionVariableSize(const std::vector<engine::Transform*>& children) {
    const int count = static_cast<int>(children.size());
    // Rounds up with a spare row: 7 cells in 3 columns give 3 rows, and 6 cells also give 3, the
    // last unused. With columns at 0 everything goes into one row.
    const int rowsCount = columns > 0 ? count / columns + 1 : 1;
    const int columnsCount = columns > 0 ? columns : count;
    std::vector<ui::UIBounds> cells(children.size());
    std::vector<ui::UIBounds> cols(static_cast<std::size_t>(columnsCount)),
        rows(static_cast<std::size_t>(rowsCount));
    // Each box also takes in the cell's own origin, so a cell spanning 10 to 50 makes its column
    // 50 wide, not 40.
    const auto growFromOrigin = [](ui::UIBounds& box, const ui::UIBounds& b) {
        if (box.empty) box.Encapsulate(engine::Vector3{});
        box.Encapsulate(b);
    };
    int x = 0, y = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        engine::Transform* t = children[i];
        ui::UIBounds b = ui::CalculateRelativeWidgetBounds(*t, *t, !hideInactive);
        const engine::Vector3 scale = t->LocalScale();
        // The bounds are measured in the child's own space, which leaves out its scale. A cell 100
        // wide at scale 0.5 must count as 50 in the table.
        b.min = engine::Vector3::Scale(b.min, scale);
        b.max = engine::Vector3::Scale(b.max, scale);
        cells[i] = b;
        growFromOrigin(cols[static_cast<std::size_t>(x)], b);
        growFromOrigin(rows[static_cast<std::size_t>(y)], b);
        if (++x >= columnsCount && columns > 0) {
            x = 0;
            ++y;
        }
    }
    const engine::Vector2 po = ui::UIWidget::PivotOffset(cellAlignment);
    float xOffset = 0, yOffset = 0;
    x = y = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const ui::UIBounds& b = cells[i];
        const ui::UIBounds& col = cols[static_cast<std::size_t>(x)];
        const ui::UIBounds& row = rows[static_cast<std::size_t>(y)];
        engine::Vector3 pos = children[i]->LocalPosition();
        // Extents minus centre puts the cell's left edge at xOffset; the Lerp then shares out the
        // spare width. A cell of 60 in a column of 100 with po.x 0.5 and padding 5 starts at 5 +
        // 20 = 25.
        pos.x =
            xOffset + b.extents().x - b.center().x - (Lerp(0, b.size().x - col.size().x, po.x) - padding.x);
        if (direction == Direction::Down)
            pos.y = -yOffset - b.extents().y - b.center().y +
                    (Lerp(b.size().y - row.size().y, 0, po.y) - padding.y);
        else
            pos.y = yOffset + b.extents().y - b.center().y -
                    (Lerp(0, b.size().y - row.size().y, po.y) - padding.y);
        children[i]->SetLocalPosition(pos);
        // Padding counts on both sides of a cell, hence twice per step.
        xOffset += col.size().x + padding.x * 2;
        if (++x >= columnsCount && columns > 0) {
            x = 0;
            ++y;
            xOffset = 0;
            yOffset += row.size().y + padding.y * 2;
        }
    }
    if (pivot == ui::UIWidget::Pivot::TopLeft) return;
    const engine::Vector2 tp = ui::UIWidget::PivotOffset(pivot);
    const ui::UIBounds all =
        ui::CalculateRelativeWidgetBounds(*GetTransform(), *GetTransform(), !GetGameObject()->ActiveSelf());
    // Turns the pivot into a shift. For a table of 300 by 200 and a pivot offset of (0.5, 0.5), fx
    // is 150 and fy is -100, so the children move 150 left and 100 up.
    const float fx = Lerp(0, all.size().x, tp.x);
    const float fy = Lerp(-all.size().y, 0, tp.y);
    for (engine::Transform* child : GetTransform()->Children()) {
        if (auto* spring = child->GetGameObject()->GetComponent<ui::SpringPosition>()) {
            spring->SetEnabled(false);
            // A child with a spring has its target moved instead of its position, since the spring
            // would pull it back to the old target.
            spring->target = spring->target - engine::Vector3{fx, fy, 0};
            spring->SetEnabled(true);
        } else {
            child->SetLocalPosition(child->LocalPosition() - engine::Vector3{fx, fy, 0});
        }
    }
}

}  // namespace client
